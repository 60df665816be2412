/*
 * Checks how key presses become Windows virtual key codes, by two paths: from the evdev code with
 * the Qt key and the key's unshifted layout character, and from the Qt key with its modifiers
 * alone. Keyboard layouts are held as tables; KeysOf flattens them into single keys, and Keysym
 * and EventKey imitate what X and Qt report for each printed character. One test derives the
 * expected code of each table key from what it prints, while the others compare fixed cases.
 */
#include "app/KeyCodeUnit.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A keyboard layout as data: what each key of the main block prints without and with
// Shift, row by row from its first key's evdev code, as the layout files of X
// describe them. U'\x01' stands for a dead key.
struct TLayoutRow {
    // Key i of the row has the code FirstEvdev + i, so a gap in the codes needs a new row. Plain
    // and Shifted must be equally long, as KeysOf indexes both by the length of Plain.
    quint32 FirstEvdev;
    std::u32string Plain;
    std::u32string Shifted;
};

struct TLayout {
    const char* Name;
    std::vector<TLayoutRow> Rows;
};

const TLayout UsLayout = {"us",
                          {{2, U"1234567890-=", U"!@#$%^&*()_+"},
                           {16, U"qwertyuiop[]", U"QWERTYUIOP{}"},
                           {30, U"asdfghjkl;'`", U"ASDFGHJKL:\"~"},
                           {43, U"\\zxcvbnm,./", U"|ZXCVBNM<>?"}}};
// The third row stops at 40, one key short of the US row, because key 41 is zenkaku here and
// prints nothing. Key 89 has no counterpart in the US table.
const TLayout JisLayout = {"jp106",
                           {{2, U"1234567890-^", U"!\"#$%&'()~=~"},
                            {16, U"qwertyuiop@[", U"QWERTYUIOP`{"},
                            {30, U"asdfghjkl;:", U"ASDFGHJKL+*"},
                            {43, U"]zxcvbnm,./", U"}ZXCVBNM<>?"},
                            {89, U"\\", U"_"}}};
// Y and Z change places against the US table: key 21 prints z and key 44 prints y, so a letter's
// code must follow the print and not the place.
const TLayout GermanLayout = {"de",
                              {{2, U"1234567890\u00DF\x01", U"!\"\u00A7$%&/()=?\x01"},
                               {16, U"qwertzuiop\u00FC+", U"QWERTZUIOP\u00DC*"},
                               {30, U"asdfghjkl\u00F6\u00E4\x01", U"ASDFGHJKL\u00D6\u00C4\u00B0"},
                               {43, U"#yxcvbnm,.-", U"'YXCVBNM;:_"},
                               {86, U"<", U">"}}};
// Digits need Shift here, and the minus is the plain character of key 7, whose Shift gives 6. The
// full stop exists only as Shift with the semicolon key.
const TLayout FrenchLayout = {"fr",
                              {{2, U"&\u00E9\"'(-\u00E8_\u00E7\u00E0)=", U"1234567890\u00B0+"},
                               {16, U"azertyuiop\x01$", U"AZERTYUIOP\x01\u00A3"},
                               {30, U"qsdfghjklm\u00F9\u00B2", U"QSDFGHJKLM%~"},
                               {43, U"*wxcvbn,;:!", U"\u00B5WXCVBN?./\u00A7"},
                               {86, U"<", U">"}}};
// No key prints a Latin letter, so A to Z can be reached only by the keys' places.
const TLayout RussianLayout = {
    "ru",
    {{2, U"1234567890-=", U"!\"\u2116;%:?*()_+"},
     {16, U"\u0439\u0446\u0443\u043A\u0435\u043D\u0433\u0448\u0449\u0437\u0445\u044A",
      U"\u0419\u0426\u0423\u041A\u0415\u041D\u0413\u0428\u0429\u0417\u0425\u042A"},
     {30, U"\u0444\u044B\u0432\u0430\u043F\u0440\u043E\u043B\u0434\u0436\u044D\u0451",
      U"\u0424\u042B\u0412\u0410\u041F\u0420\u041E\u041B\u0414\u0416\u042D\u0401"},
     {43, U"\\\u044F\u0447\u0441\u043C\u0438\u0442\u044C\u0431\u044E.",
      U"/\u042F\u0427\u0421\u041C\u0418\u0422\u042C\u0411\u042E,"}}};

const TLayout* const Layouts[] = {&UsLayout, &JisLayout, &GermanLayout, &FrenchLayout,
                                  &RussianLayout};

// The X keysym of a printed character: Latin-1 as it is, everything else as a
// Unicode keysym; a dead key as dead_circumflex.
quint32 Keysym(char32_t AChar) {
    if (AChar == U'\x01')
        return 0xFE52;
    // For example й, U+0439, becomes 0x01000439.
    return AChar <= 0xFF ? quint32(AChar) : 0x01000000 + quint32(AChar);
}

// The Qt key Qt makes of a printed character: capitals for letters of any script.
int EventKey(char32_t AChar) {
    if (AChar == U'\x01')
        return Qt::Key_Dead_Circumflex;
    // Qt numbers its letter keys by the capitals, so q and Q both end as Key_Q; the capital passes
    // through the next branch unchanged.
    if (AChar >= U'a' && AChar <= U'z')
        return int(AChar - U'a' + Qt::Key_A);
    if (AChar <= 0xFF)
        return int(AChar);
    return int(QChar::toUpper(AChar));
}

struct TLayoutKey {
    quint32 Evdev;
    char32_t Plain;
    char32_t Shifted;
};

std::vector<TLayoutKey> KeysOf(const TLayout& ALayout) {
    std::vector<TLayoutKey> keys;
    for (const TLayoutRow& row : ALayout.Rows)
        for (std::size_t i = 0; i < row.Plain.size(); ++i)
            keys.push_back({quint32(row.FirstEvdev + i), row.Plain[i], row.Shifted[i]});
    return keys;
}

// Gives 0 for a key outside the table, such as Enter or a keypad key, which is also what
// LayoutKeyFromKeysym gives for a character that is not Latin.
int UnshiftedKey(const TLayout& ALayout, quint32 AEvdev) {
    for (const TLayoutKey& k : KeysOf(ALayout))
        if (k.Evdev == AEvdev)
            return LayoutKeyFromKeysym(Keysym(k.Plain));
    return 0;
}

// 0 means that the character is none of the three marks; callers test for it.
quint16 MarkCode(char32_t AChar) {
    switch (AChar) {
    case U',':
        return 188;
    case U'.':
        return 190;
    case U'-':
        return 189;
    default:
        return 0;
    }
}

// Digits are not counted, since a key may rightly give one while printing something else: Shift+1
// prints ! on a US keyboard and still gives 49.
bool IsLetterOrMarkCode(quint16 AVk) {
    return (AVk >= 65 && AVk <= 90) || (AVk >= 188 && AVk <= 190);
}

// The code of the letter or mark at a key's place on a US keyboard, which a key
// printing no Latin character keeps; 0 for the other keys.
quint16 UsCode(quint32 AEvdev) {
    // Key 16 prints q on the US layout, so й on the Russian one is expected to give 81, the code
    // of Q. The digit keys fall to MarkCode and give 0.
    for (const TLayoutKey& k : KeysOf(UsLayout))
        if (k.Evdev == AEvdev)
            return k.Plain >= U'a' && k.Plain <= U'z' ? quint16(k.Plain - U'a' + 'A')
                                                      : MarkCode(k.Plain);
    return 0;
}

TEST(KeyCode, EveryLayoutTypesWhatItsKeysPrint) {
    for (const TLayout* layout : Layouts) {
        // Collects the codes of both presses, because some characters need Shift: the French
        // digits would be missing otherwise.
        std::set<quint16> reachable;
        for (const TLayoutKey& k : KeysOf(*layout)) {
            // Taken from the plain character for both presses, as the layout key describes the key
            // itself and does not change with Shift.
            const int layoutKey = LayoutKeyFromKeysym(Keysym(k.Plain));
            const quint16 plain = VirtualKeyFromEvdev(k.Evdev, EventKey(k.Plain), layoutKey);
            const quint16 shifted = VirtualKeyFromEvdev(k.Evdev, EventKey(k.Shifted), layoutKey);
            reachable.insert(plain);
            reachable.insert(shifted);
            const std::string where = std::string(layout->Name) + " key " + std::to_string(k.Evdev);
            // The order of the branches is the priority of the rules. French key 7 prints - and,
            // with Shift, 6: the digit rule comes before the one that keeps a mark's code, so the
            // shifted press must give 54 and not 189. French key 50 prints a comma and ?, and
            // there ? does keep 188.
            for (const auto& [printed, vk] :
                 {std::pair{k.Plain, plain}, std::pair{k.Shifted, shifted}}) {
                const char32_t lower = printed >= U'A' && printed <= U'Z' ? printed + 32 : printed;
                if (lower >= U'a' && lower <= U'z')
                    EXPECT_EQ(vk, lower - U'a' + 'A') << where;
                else if (printed >= U'0' && printed <= U'9')
                    EXPECT_EQ(vk, quint16(printed)) << where;
                else if (MarkCode(printed) != 0)
                    EXPECT_EQ(vk, MarkCode(printed)) << where;
                else if (printed > 0xFF && UsCode(k.Evdev) != 0)
                    EXPECT_EQ(vk, UsCode(k.Evdev)) << where; // Cyrillic: by place
                else if (MarkCode(k.Plain) != 0)
                    EXPECT_EQ(vk, MarkCode(k.Plain)) << where; // Shift keeps the mark's code
                else
                    EXPECT_FALSE(IsLetterOrMarkCode(vk)) << where << " gives " << vk;
            }
        }
        // So every title can be typed: each letter, digit and mark has a key.
        for (quint16 vk = 'A'; vk <= 'Z'; ++vk)
            EXPECT_TRUE(reachable.count(vk)) << layout->Name << " lacks " << char(vk);
        for (quint16 vk = '0'; vk <= '9'; ++vk)
            EXPECT_TRUE(reachable.count(vk)) << layout->Name << " lacks " << char(vk);
        for (quint16 vk : {188, 189, 190})
            EXPECT_TRUE(reachable.count(vk)) << layout->Name << " lacks " << vk;
    }
}

TEST(KeyCode, LatinKeysyms) {
    EXPECT_EQ(LayoutKeyFromKeysym('z'), Qt::Key_Z);
    EXPECT_EQ(LayoutKeyFromKeysym('-'), Qt::Key_Minus);
    EXPECT_EQ(LayoutKeyFromKeysym(0xDF), 0xDF);                // ß
    EXPECT_EQ(LayoutKeyFromKeysym(0x0100002C), Qt::Key_Comma); // Unicode keysym of ,
    // Cyrillic letters have an older keysym besides the Unicode one; both must give 0, or such a
    // key would not be coded by its place.
    EXPECT_EQ(LayoutKeyFromKeysym(0x6CA), 0);                  // Cyrillic_shorti
    EXPECT_EQ(LayoutKeyFromKeysym(0x01000439), 0);             // й as a Unicode keysym
    EXPECT_EQ(LayoutKeyFromKeysym(0xFE52), 0);                 // dead_circumflex
    EXPECT_EQ(LayoutKeyFromKeysym(0xFF0D), 0);                 // Return
    EXPECT_EQ(LayoutKeyFromKeysym(0x20), 0);                   // space
}

// One physical key: its evdev code, what Qt makes of it and the Windows code both
// paths must give.
struct TKeyCase {
    const char* Name;
    quint32 Evdev;
    int QtKey;
    // Used only by the path without a scan code, where KeypadModifier alone tells keypad 0 (96)
    // from the main 0 (48). The evdev path knows the keypad by its key codes.
    Qt::KeyboardModifiers Modifiers;
    quint16 Vk;
};

const TKeyCase KeyCases[] = {
    {"a", 30, Qt::Key_A, Qt::NoModifier, 65},
    {"Shift+a", 30, Qt::Key_A, Qt::ShiftModifier, 65},
    {"z", 44, Qt::Key_Z, Qt::NoModifier, 90},
    {"1", 2, Qt::Key_1, Qt::NoModifier, 49},
    {"Shift+1 (!)", 2, Qt::Key_Exclam, Qt::ShiftModifier, 49},
    {"Shift+2 (@, US)", 3, Qt::Key_At, Qt::ShiftModifier, 50},
    {"0", 11, Qt::Key_0, Qt::NoModifier, 48},
    {"Shift+0 ()), US", 11, Qt::Key_ParenRight, Qt::ShiftModifier, 48},
    {"keypad 0", 82, Qt::Key_0, Qt::KeypadModifier, 96},
    {"keypad 9", 73, Qt::Key_9, Qt::KeypadModifier, 105},
    {"keypad .", 83, Qt::Key_Period, Qt::KeypadModifier, 110},
    {"keypad -", 74, Qt::Key_Minus, Qt::KeypadModifier, 109},
    {"keypad , (JIS)", 95, Qt::Key_Comma, Qt::KeypadModifier, 108},
    {"keypad Enter", 96, Qt::Key_Enter, Qt::KeypadModifier, 13},
    {",", 51, Qt::Key_Comma, Qt::NoModifier, 188},
    {"Shift+, (<)", 51, Qt::Key_Less, Qt::ShiftModifier, 188},
    {".", 52, Qt::Key_Period, Qt::NoModifier, 190},
    {"-", 12, Qt::Key_Minus, Qt::NoModifier, 189},
    {"Shift+- (_, US)", 12, Qt::Key_Underscore, Qt::ShiftModifier, 189},
    {"Enter", 28, Qt::Key_Return, Qt::NoModifier, 13},
    {"left Shift", 42, Qt::Key_Shift, Qt::ShiftModifier, 16},
    {"right Shift", 54, Qt::Key_Shift, Qt::ShiftModifier, 16},
    {"Ctrl", 29, Qt::Key_Control, Qt::ControlModifier, 17},
    {"Alt", 56, Qt::Key_Alt, Qt::AltModifier, 18},
    {"Space", 57, Qt::Key_Space, Qt::NoModifier, 32},
    {"Backspace", 14, Qt::Key_Backspace, Qt::NoModifier, 8},
    {"Escape", 1, Qt::Key_Escape, Qt::NoModifier, 27},
    {"F1", 59, Qt::Key_F1, Qt::NoModifier, 112},
    {"F10", 68, Qt::Key_F10, Qt::NoModifier, 121},
    {"F12", 88, Qt::Key_F12, Qt::NoModifier, 123},
    {"Left", 105, Qt::Key_Left, Qt::NoModifier, 37},
    {"Delete", 111, Qt::Key_Delete, Qt::NoModifier, 46},
    {"; (US)", 39, Qt::Key_Semicolon, Qt::NoModifier, 186},
    {"/", 53, Qt::Key_Slash, Qt::NoModifier, 191},
};

TEST(KeyCode, ScanCodeAndQtKeyGiveTheSameCode) {
    for (const TKeyCase& c : KeyCases) {
        EXPECT_EQ(VirtualKeyFromEvdev(c.Evdev, c.QtKey, UnshiftedKey(UsLayout, c.Evdev)), c.Vk)
            << c.Name;
        // With no scan code the printed symbol is read as on a US keyboard, so @ gives 50, the
        // code of 2.
        EXPECT_EQ(VirtualKeyFromQtKey(c.QtKey, c.Modifiers), c.Vk) << c.Name;
    }
}

TEST(KeyCode, JapaneseLayoutKeysByScanCode) {
    // Same places as on a US keyboard, other characters and so other codes.
    const struct {
        const char* Name;
        quint32 Evdev;
        int QtKey;
        quint16 Vk;
    } cases[] = {
        {"^", 13, Qt::Key_AsciiCircum, 0xDE},
        {"@", 26, Qt::Key_At, 0xC0},
        {"[", 27, Qt::Key_BracketLeft, 0xDB},
        {"]", 43, Qt::Key_BracketRight, 0xDD},
        {":", 40, Qt::Key_Colon, 0xBA},
        {"Shift+; (+)", 39, Qt::Key_Plus, 0xBB},
        {"ro", 89, Qt::Key_Backslash, 0xE2},
        {"yen", 124, Qt::Key_yen, 0xDC},
        {"henkan", 92, Qt::Key_Henkan, 0x1C},
        {"muhenkan", 94, Qt::Key_Muhenkan, 0x1D},
        {"zenkaku", 41, Qt::Key_Zenkaku_Hankaku, 0xF3},
        // Letters, digits and , . - stand where they stand on a US keyboard.
        {"Shift+2 (\")", 3, Qt::Key_QuoteDbl, 50},
        {"Shift+- (=)", 12, Qt::Key_Equal, 189},
        {"Shift+6 (&)", 7, Qt::Key_Ampersand, 54},
    };
    // Only the scan code path can be checked here: Key_At alone gives 50, but key 26 of this
    // layout must give 0xC0.
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromEvdev(c.Evdev, c.QtKey, UnshiftedKey(JisLayout, c.Evdev)), c.Vk)
            << c.Name;
}

TEST(KeyCode, KeypadWithoutNumLockGivesMovementKeys) {
    // Key 71 is the keypad's 7. The Qt key decides between the digit and the movement, here Home.
    EXPECT_EQ(VirtualKeyFromEvdev(71, Qt::Key_Home, 0), 36);
    EXPECT_EQ(VirtualKeyFromEvdev(82, Qt::Key_Insert, 0), 45);
    EXPECT_EQ(VirtualKeyFromEvdev(83, Qt::Key_Delete, 0), 46);
    EXPECT_EQ(VirtualKeyFromEvdev(76, Qt::Key_Clear, 0), 12);
    // A keypad whose decimal key prints a comma (some locales) is still the decimal key.
    EXPECT_EQ(VirtualKeyFromEvdev(83, Qt::Key_Comma, Qt::Key_Comma), 110);
    // The place wins over the layout character: 109 is the keypad's minus, while the main block's
    // gives 189.
    EXPECT_EQ(VirtualKeyFromEvdev(74, Qt::Key_Minus, Qt::Key_Minus), 109);
}

TEST(KeyCode, UnknownKeysGiveZero) {
    EXPECT_EQ(VirtualKeyFromEvdev(0, Qt::Key_unknown, 0), 0);
    // An unknown evdev code gives 0 even with a usable Qt key; this function does not fall back on
    // Key_A.
    EXPECT_EQ(VirtualKeyFromEvdev(600, Qt::Key_A, Qt::Key_A), 0);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_unknown, Qt::NoModifier), 0);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Adiaeresis, Qt::NoModifier), 0);
}

TEST(KeyCode, EventWithoutScanCodeUsesTheQtKey) {
    // Events built this way carry a native scan code of 0, which sends VirtualKeyCode to the Qt
    // key. The keypad 7 then gives 96 + 7 = 103.
    const QKeyEvent lower(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    const QKeyEvent pad(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"));
    EXPECT_EQ(VirtualKeyCode(lower), 75);
    EXPECT_EQ(VirtualKeyCode(pad), 103);
}

} // namespace
