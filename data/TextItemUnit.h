// The strip's text items in one list: the settings' properties, their keys in the
// settings file and the layout mode's sample labels all follow it. An item is
// placed by its own position, or follows the reading line (the romaji). The last
// two show only in a timed play: the bar of the line's time left with the lost
// characters (and a loop's pass after them), by default in the band below the
// counts, and the count-in before a line, under the score at the end of the
// romaji's row, where none of the others is. After them the play's live
// figures: the speed, the accuracy and the line the player is on, in the gaps of
// the count row; and the romaji guide, on the romaji's row, where it gives way
// to the romaji typed under the target.
#pragma once

// PLACED(Item, Section, X, Y, Style, Pitch, Colour, Size) and
// FOLLOWING(Item, Section, Style, Pitch, Colour, Size), in the order the settings
// file keeps the sections; the numbers are the defaults.
#define LYRIKEY_TEXT_ITEMS(PLACED, FOLLOWING)                                                      \
    PLACED(Word, "WORDS", 10, 10, 1, 0, "clBlack", 19)                                             \
    PLACED(Kana, "KANA", 15, 40, 1, 0, "clBlack", 16)                                              \
    FOLLOWING(Input, "INPUT", 0, 0, "clBlue", 16)                                                  \
    PLACED(Score, "SCORE", 750, 40, 0, 0, "clPurple", 23)                                          \
    PLACED(Combo, "COMBO", 80, 90, 0, 0, "clPurple", 16)                                           \
    PLACED(Success, "SUCCESS", 380, 90, 0, 0, "clPurple", 16)                                      \
    PLACED(Miss, "MISS", 680, 90, 0, 0, "clPurple", 16)                                            \
    PLACED(Time, "TIME", 15, 122, 0, 0, "clGreen", 9)                                              \
    PLACED(Count, "COUNT", 735, 52, 1, 0, "clRed", 14)                                             \
    PLACED(Speed, "SPEED", 172, 96, 0, 0, "clTeal", 10)                                            \
    PLACED(Accuracy, "ACCURACY", 466, 96, 0, 0, "clTeal", 10)                                      \
    PLACED(Line, "LINE", 566, 96, 0, 0, "clTeal", 10)                                              \
    PLACED(Guide, "GUIDE", 15, 70, 0, 0, "clGray", 10)

#define LYRIKEY_TEXT_ITEM_ID(AItem, ...) AItem,
enum class TTextItem { LYRIKEY_TEXT_ITEMS(LYRIKEY_TEXT_ITEM_ID, LYRIKEY_TEXT_ITEM_ID) };
#undef LYRIKEY_TEXT_ITEM_ID

#define LYRIKEY_TEXT_ITEM_ONE(...) +1
inline constexpr int TextItemCount =
    0 LYRIKEY_TEXT_ITEMS(LYRIKEY_TEXT_ITEM_ONE, LYRIKEY_TEXT_ITEM_ONE);
#undef LYRIKEY_TEXT_ITEM_ONE

// An item's keys and their defaults.
struct TTextItemInfo {
    const char* Section;
    bool Placed; // false: no position of its own
    int X;
    int Y;
    int Style;
    int Pitch;
    const char* Color;
    int Size;
};

#define LYRIKEY_TEXT_ITEM_PLACED(AItem, ASection, AX, AY, AStyle, APitch, AColor, ASize)           \
    {ASection, true, AX, AY, AStyle, APitch, AColor, ASize},
#define LYRIKEY_TEXT_ITEM_FOLLOWING(AItem, ASection, AStyle, APitch, AColor, ASize)                \
    {ASection, false, 0, 0, AStyle, APitch, AColor, ASize},
inline constexpr TTextItemInfo TextItems[TextItemCount] = {
    LYRIKEY_TEXT_ITEMS(LYRIKEY_TEXT_ITEM_PLACED, LYRIKEY_TEXT_ITEM_FOLLOWING)};
#undef LYRIKEY_TEXT_ITEM_PLACED
#undef LYRIKEY_TEXT_ITEM_FOLLOWING
