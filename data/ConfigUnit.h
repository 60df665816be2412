// The settings: every setting of the program as a plain property, read from
// "lyrikey.ini" in the current directory at start and written back at close.
#pragma once

#include "data/ColorUnit.h"
#include "data/IniFileUnit.h"
#include "data/TextItemUnit.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <span>

// Font style bits of the *Style settings.
inline constexpr quint8 FontBold = 1;
// Each style has its own bit, so they are combined with "or": bold and underline together are 1 +
// 4 = 5. All four give 15, well within the byte that the settings keep.
inline constexpr quint8 FontItalic = 2;
inline constexpr quint8 FontUnderline = 4;
inline constexpr quint8 FontStrikeOut = 8;

// The six settings of one text item's font, as the settings file keeps them.
struct TFontSpec {
    // An int, though TConfig stores style and pitch in one byte. A value above 255 fits here but
    // loses its upper bits when it is handed to one of the font setters.
    int Style = 0;     // the style bits above
    int Pitch = 0;     // 0 default, 1 variable, 2 fixed
    // The default 0 is black. The value is a TColor, so red is in the lowest byte: 0x000000FF is
    // red, not blue.
    quint32 Color = 0; // $00BBGGRR, a system colour $FF0000nn, clNone or clDefault
    QString Name;      // the face name as written
    int Size = 0;      // points
    int CSet = 1;      // Windows character set number, kept as it is

    // Compares all six members as they stand. The face name is compared with regard to letter
    // case, and a style of 257 differs from 1 although both are stored alike.
    friend bool operator==(const TFontSpec&, const TFontSpec&) = default;
};

// Which earlier play races the player.
enum class TGhostChoice { None = 0, Best = 1, Previous = 2 };

class TConfig {
public:
    // Reads "lyrikey.ini" of the current directory; the file keeps that path
    // even when the current directory changes later.
    TConfig();
    // Also removes what unfinished saves left in the file's directory, then reads the file at
    // once, so the object is ready to use. Explicit, so that a plain string does not turn into a
    // settings object by accident.
    explicit TConfig(const QString& AFileName);
    // Does not save. Changes made after the last Write are lost unless the owner calls it first.
    ~TConfig();
    // Two copies would write to the same file, and the later one would overwrite the settings of
    // the other. FFile cannot be copied in any case. Declaring this also leaves the class without
    // a move, so pass it by reference.
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    const QString& FileName() const { return FFile->FileName(); }
    // Why the file could not be read in full at the last Read; nothing when
    // it was read or is missing. Such a file is never written over: Write
    // first gives it another name beside it (AsideName), as the error says.
    const std::optional<TFileError>& LoadError() const { return FLoadError; }

    // Every key from the file, or its default where it is missing or unreadable.
    void Read();
    // The same from lines already parsed, without the file.
    void Read(const TIniFile& AFile);
    // Every key into the file as it is now on disk, every other line kept.
    // Nothing is written when the existing file cannot be read in full.
    std::optional<TFileError> Write();
    // The same into lines, without the file.
    void Write(TIniFile& AFile) const;

    int X() const { return FX; }
    void SetX(int AValue) { FX = AValue; }
    int Y() const { return FY; }
    void SetY(int AValue) { FY = AValue; }
    int Width() const { return FWidth; }
    void SetWidth(int AValue) { FWidth = AValue; }
    int Height() const { return FHeight; }
    void SetHeight(int AValue) { FHeight = AValue; }
    const QString& BackImg() const { return FBackImg; }
    void SetBackImg(const QString& AValue) { FBackImg = AValue; }
    const QString& Effect() const { return FEffect; }
    void SetEffect(const QString& AValue) { FEffect = AValue; }
    // The loudness of the music played inside the game, in percent of full.
    int Volume() const { return FVolume; }
    void SetVolume(int AValue) { FVolume = AValue; }
    // The address the About window links to; whoever ships the game sets theirs.
    const QString& HomePage() const { return FHomePage; }
    void SetHomePage(const QString& AValue) { FHomePage = AValue; }
    // Whether the strip shows the keys still to type; any value but 0 is on.
    bool RomajiGuide() const { return FRomajiGuide != 0; }
    void SetRomajiGuide(bool AValue) { FRomajiGuide = AValue ? 1 : 0; }
    // Whether keys, misses and finished lines sound; any value but 0 is on.
    bool KeySound() const { return FKeySound != 0; }
    void SetKeySound(bool AValue) { FKeySound = AValue ? 1 : 0; }
    // Which earlier play of the title races the player as the ghost: 0 none, 1
    // the best, 2 the play before; any other value is the best.
    TGhostChoice Ghost() const {
        return FGhost == 0   ? TGhostChoice::None
               : FGhost == 2 ? TGhostChoice::Previous
                             : TGhostChoice::Best;
    }
    void SetGhost(TGhostChoice AValue) { FGhost = int(AValue); }
    // How much later than the game's clock the player hears the music, in
    // milliseconds: a timed play's lines come that much later.
    int Latency() const { return FLatency; }
    void SetLatency(int AValue) { FLatency = AValue; }
    // How long after a line starts the player presses a key for it, in
    // milliseconds: the tap editor stamps each line that much earlier.
    int Reaction() const { return FReaction; }
    void SetReaction(int AValue) { FReaction = AValue; }
    int TitleFormX() const { return FTitleFormX; }
    void SetTitleFormX(int AValue) { FTitleFormX = AValue; }
    int TitleFormY() const { return FTitleFormY; }
    void SetTitleFormY(int AValue) { FTitleFormY = AValue; }
    int TitleFormWidth() const { return FTitleFormWidth; }
    void SetTitleFormWidth(int AValue) { FTitleFormWidth = AValue; }
    int TitleFormHeight() const { return FTitleFormHeight; }
    void SetTitleFormHeight(int AValue) { FTitleFormHeight = AValue; }
    int ScoreFormX() const { return FScoreFormX; }
    void SetScoreFormX(int AValue) { FScoreFormX = AValue; }
    int ScoreFormY() const { return FScoreFormY; }
    void SetScoreFormY(int AValue) { FScoreFormY = AValue; }
    int ScoreFormWidth() const { return FScoreFormWidth; }
    void SetScoreFormWidth(int AValue) { FScoreFormWidth = AValue; }
    int ScoreFormHeight() const { return FScoreFormHeight; }
    void SetScoreFormHeight(int AValue) { FScoreFormHeight = AValue; }
    // How many of the newest plays' key logs the weak kana are read from; at least 1.
    int WeakPlays() const { return FWeakPlays > 0 ? FWeakPlays : 1; }
    void SetWeakPlays(int AValue) { FWeakPlays = AValue; }
    // The text items' positions and fonts, by item; a following item's position
    // is not kept.
    int X(TTextItem AItem) const { return Text(AItem).X; }
    void SetX(TTextItem AItem, int AValue) { Text(AItem).X = AValue; }
    int Y(TTextItem AItem) const { return Text(AItem).Y; }
    void SetY(TTextItem AItem, int AValue) { Text(AItem).Y = AValue; }
    // The six font settings at once. Style and pitch keep the low byte of what
    // they are given, as when they are read from the file.
    TFontSpec Font(TTextItem AItem) const;
    void SetFont(TTextItem AItem, const TFontSpec& AValue);

    // The same by name: WordX, WordStyle .. WordCSet, WordFont and so on.
#define LYRIKEY_TEXT_FONT_PROPERTIES(AItem)                                                        \
    quint8 AItem##Style() const {                                                                  \
        return Text(TTextItem::AItem).Style;                                                       \
    }                                                                                              \
    void Set##AItem##Style(quint8 AValue) {                                                        \
        Text(TTextItem::AItem).Style = AValue;                                                     \
    }                                                                                              \
    quint8 AItem##Pitch() const {                                                                  \
        return Text(TTextItem::AItem).Pitch;                                                       \
    }                                                                                              \
    void Set##AItem##Pitch(quint8 AValue) {                                                        \
        Text(TTextItem::AItem).Pitch = AValue;                                                     \
    }                                                                                              \
    TColor AItem##Color() const {                                                                  \
        return Text(TTextItem::AItem).Color;                                                       \
    }                                                                                              \
    void Set##AItem##Color(TColor AValue) {                                                        \
        Text(TTextItem::AItem).Color = AValue;                                                     \
    }                                                                                              \
    const QString& AItem##Name() const {                                                           \
        return Text(TTextItem::AItem).Name;                                                        \
    }                                                                                              \
    void Set##AItem##Name(const QString& AValue) {                                                 \
        Text(TTextItem::AItem).Name = AValue;                                                      \
    }                                                                                              \
    int AItem##Size() const {                                                                      \
        return Text(TTextItem::AItem).Size;                                                        \
    }                                                                                              \
    void Set##AItem##Size(int AValue) {                                                            \
        Text(TTextItem::AItem).Size = AValue;                                                      \
    }                                                                                              \
    int AItem##CSet() const {                                                                      \
        return Text(TTextItem::AItem).CSet;                                                        \
    }                                                                                              \
    void Set##AItem##CSet(int AValue) {                                                            \
        Text(TTextItem::AItem).CSet = AValue;                                                      \
    }                                                                                              \
    TFontSpec AItem##Font() const {                                                                \
        return Font(TTextItem::AItem);                                                             \
    }                                                                                              \
    void Set##AItem##Font(const TFontSpec& AValue) {                                               \
        SetFont(TTextItem::AItem, AValue);                                                         \
    }
#define LYRIKEY_TEXT_PLACED_PROPERTIES(AItem, ...)                                                 \
    int AItem##X() const {                                                                         \
        return X(TTextItem::AItem);                                                                \
    }                                                                                              \
    void Set##AItem##X(int AValue) {                                                               \
        SetX(TTextItem::AItem, AValue);                                                            \
    }                                                                                              \
    int AItem##Y() const {                                                                         \
        return Y(TTextItem::AItem);                                                                \
    }                                                                                              \
    void Set##AItem##Y(int AValue) {                                                               \
        SetY(TTextItem::AItem, AValue);                                                            \
    }                                                                                              \
    LYRIKEY_TEXT_FONT_PROPERTIES(AItem)
#define LYRIKEY_TEXT_FOLLOWING_PROPERTIES(AItem, ...) LYRIKEY_TEXT_FONT_PROPERTIES(AItem)
    LYRIKEY_TEXT_ITEMS(LYRIKEY_TEXT_PLACED_PROPERTIES, LYRIKEY_TEXT_FOLLOWING_PROPERTIES)
#undef LYRIKEY_TEXT_FOLLOWING_PROPERTIES
#undef LYRIKEY_TEXT_PLACED_PROPERTIES
#undef LYRIKEY_TEXT_FONT_PROPERTIES

private:
    // The settings of one text item.
    struct TText {
        int X = 0;
        int Y = 0;
        quint8 Style = 0;
        quint8 Pitch = 0;
        TColor Color = 0;
        QString Name;
        int Size = 0;
        int CSet = 0;
    };
    struct TKey;
    static std::span<const TKey> Keys();
    // The storage a key names: a field of the settings or of text item AItem.
    template <class TSelf, class TValue>
    static auto& At(TSelf& ASelf, int /*AItem*/, TValue TConfig::*AField) {
        return ASelf.*AField;
    }
    template <class TSelf, class TValue>
    static auto& At(TSelf& ASelf, int AItem, TValue TText::*AField) {
        return ASelf.FText[AItem].*AField;
    }
    const TText& Text(TTextItem AItem) const {
        return FText[static_cast<int>(AItem)];
    }
    TText& Text(TTextItem AItem) {
        return FText[static_cast<int>(AItem)];
    }

    std::unique_ptr<TIniFile> FFile;
    std::optional<TFileError> FLoadError;
    int FX = 0;
    int FY = 0;
    int FWidth = 0;
    int FHeight = 0;
    QString FBackImg;
    QString FEffect;
    int FVolume = 0;
    QString FHomePage;
    int FRomajiGuide = 0;
    int FKeySound = 0;
    int FGhost = 1;
    int FTitleFormX = 0;
    int FTitleFormY = 0;
    int FTitleFormWidth = 0;
    int FTitleFormHeight = 0;
    int FScoreFormX = 0;
    int FScoreFormY = 0;
    int FScoreFormWidth = 0;
    int FScoreFormHeight = 0;
    int FWeakPlays = 0;
    int FLatency = 0;
    int FReaction = 0;
    std::array<TText, TextItemCount> FText;
};
