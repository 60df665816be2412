#include "app/KeyCodeUnit.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// One physical key: its evdev code, what Qt makes of it and the Windows code both
// paths must give.
struct TKeyCase {
    const char* Name;
    quint32 Evdev;
    int QtKey;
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
        EXPECT_EQ(VirtualKeyFromEvdev(c.Evdev, c.QtKey), c.Vk) << c.Name;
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
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromEvdev(c.Evdev, c.QtKey), c.Vk) << c.Name;
}

TEST(KeyCode, KeypadWithoutNumLockGivesMovementKeys) {
    EXPECT_EQ(VirtualKeyFromEvdev(71, Qt::Key_Home), 36);
    EXPECT_EQ(VirtualKeyFromEvdev(82, Qt::Key_Insert), 45);
    EXPECT_EQ(VirtualKeyFromEvdev(83, Qt::Key_Delete), 46);
    EXPECT_EQ(VirtualKeyFromEvdev(76, Qt::Key_Clear), 12);
    // A keypad whose decimal key prints a comma (some locales) is still the decimal key.
    EXPECT_EQ(VirtualKeyFromEvdev(83, Qt::Key_Comma), 110);
}

TEST(KeyCode, UnknownKeysGiveZero) {
    EXPECT_EQ(VirtualKeyFromEvdev(0, Qt::Key_unknown), 0);
    EXPECT_EQ(VirtualKeyFromEvdev(600, Qt::Key_A), 0);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_unknown, Qt::NoModifier), 0);
    EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Adiaeresis, Qt::NoModifier), 0);
}

TEST(KeyCode, EventWithoutScanCodeUsesTheQtKey) {
    const QKeyEvent lower(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    const QKeyEvent pad(QEvent::KeyPress, Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"));
    EXPECT_EQ(VirtualKeyCode(lower), 75);
    EXPECT_EQ(VirtualKeyCode(pad), 103);
}

} // namespace
