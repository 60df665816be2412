#include "app/KeyCodeUnit.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cstdlib>

#if defined(LYRIKEY_HAVE_XCB)
#include <xcb/xcb.h>
#endif

namespace {

// Windows virtual-key codes used below that are not plain characters.
enum : quint16 {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_CONVERT = 0x1C,
    VK_NONCONVERT = 0x1D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_VOLUME_MUTE = 0xAD,
    VK_VOLUME_DOWN = 0xAE,
    VK_VOLUME_UP = 0xAF,
    VK_OEM_1 = 0xBA,      // US ;:   JIS :*
    VK_OEM_PLUS = 0xBB,   // US =+   JIS ;+
    VK_OEM_COMMA = 0xBC,  // ,<
    VK_OEM_MINUS = 0xBD,  // US -_   JIS -=
    VK_OEM_PERIOD = 0xBE, // .>
    VK_OEM_2 = 0xBF,      // /?
    VK_OEM_3 = 0xC0,      // US `~   JIS @`
    VK_OEM_4 = 0xDB,      // [{
    VK_OEM_5 = 0xDC,      // US \|   JIS yen key
    VK_OEM_6 = 0xDD,      // ]}
    VK_OEM_7 = 0xDE,      // US '"   JIS ^~
    VK_OEM_8 = 0xDF,      // a key whose character has no place on a US keyboard
    VK_OEM_102 = 0xE2,    // JIS \_ (ro), the extra key of ISO keyboards
    VK_DBE_HIRAGANA = 0xF2,
    VK_OEM_AUTO = 0xF3, // JIS half-width/full-width key
};

// One physical key by its evdev code, as a US keyboard numbers it on Windows.
// Keypad keys also carry the movement key they give with Num Lock off.
struct TEvdevKey {
    quint16 Evdev;
    quint16 Vk;
    quint16 VkNoNumLock;
};

constexpr TEvdevKey EvdevKeys[] = {
    {1, VK_ESCAPE, 0},
    {2, '1', 0},
    {3, '2', 0},
    {4, '3', 0},
    {5, '4', 0},
    {6, '5', 0},
    {7, '6', 0},
    {8, '7', 0},
    {9, '8', 0},
    {10, '9', 0},
    {11, '0', 0},
    {12, VK_OEM_MINUS, 0},
    {13, VK_OEM_PLUS, 0},
    {14, VK_BACK, 0},
    {15, VK_TAB, 0},
    {16, 'Q', 0},
    {17, 'W', 0},
    {18, 'E', 0},
    {19, 'R', 0},
    {20, 'T', 0},
    {21, 'Y', 0},
    {22, 'U', 0},
    {23, 'I', 0},
    {24, 'O', 0},
    {25, 'P', 0},
    {26, VK_OEM_4, 0},
    {27, VK_OEM_6, 0},
    {28, VK_RETURN, 0},
    {29, VK_CONTROL, 0},
    {30, 'A', 0},
    {31, 'S', 0},
    {32, 'D', 0},
    {33, 'F', 0},
    {34, 'G', 0},
    {35, 'H', 0},
    {36, 'J', 0},
    {37, 'K', 0},
    {38, 'L', 0},
    {39, VK_OEM_1, 0},
    {40, VK_OEM_7, 0},
    {41, VK_OEM_3, 0},
    {42, VK_SHIFT, 0},
    {43, VK_OEM_5, 0},
    {44, 'Z', 0},
    {45, 'X', 0},
    {46, 'C', 0},
    {47, 'V', 0},
    {48, 'B', 0},
    {49, 'N', 0},
    {50, 'M', 0},
    {51, VK_OEM_COMMA, 0},
    {52, VK_OEM_PERIOD, 0},
    {53, VK_OEM_2, 0},
    {54, VK_SHIFT, 0},
    {55, VK_MULTIPLY, 0},
    {56, VK_MENU, 0},
    {57, VK_SPACE, 0},
    {58, VK_CAPITAL, 0},
    {59, VK_F1 + 0, 0},
    {60, VK_F1 + 1, 0},
    {61, VK_F1 + 2, 0},
    {62, VK_F1 + 3, 0},
    {63, VK_F1 + 4, 0},
    {64, VK_F1 + 5, 0},
    {65, VK_F1 + 6, 0},
    {66, VK_F1 + 7, 0},
    {67, VK_F1 + 8, 0},
    {68, VK_F1 + 9, 0},
    {69, VK_NUMLOCK, 0},
    {70, VK_SCROLL, 0},
    {71, VK_NUMPAD0 + 7, VK_HOME},
    {72, VK_NUMPAD0 + 8, VK_UP},
    {73, VK_NUMPAD0 + 9, VK_PRIOR},
    {74, VK_SUBTRACT, 0},
    {75, VK_NUMPAD0 + 4, VK_LEFT},
    {76, VK_NUMPAD0 + 5, VK_CLEAR},
    {77, VK_NUMPAD0 + 6, VK_RIGHT},
    {78, VK_ADD, 0},
    {79, VK_NUMPAD0 + 1, VK_END},
    {80, VK_NUMPAD0 + 2, VK_DOWN},
    {81, VK_NUMPAD0 + 3, VK_NEXT},
    {82, VK_NUMPAD0 + 0, VK_INSERT},
    {83, VK_DECIMAL, VK_DELETE},
    {85, VK_OEM_AUTO, 0},
    {86, VK_OEM_102, 0},
    {87, VK_F1 + 10, 0},
    {88, VK_F1 + 11, 0},
    {89, VK_OEM_102, 0}, // JIS ro
    {92, VK_CONVERT, 0},
    {93, VK_DBE_HIRAGANA, 0},
    {94, VK_NONCONVERT, 0},
    {95, VK_SEPARATOR, 0}, // JIS keypad comma
    {96, VK_RETURN, 0},    // keypad Enter
    {97, VK_CONTROL, 0},
    {98, VK_DIVIDE, 0},
    {99, VK_SNAPSHOT, 0},
    {100, VK_MENU, 0},
    {102, VK_HOME, 0},
    {103, VK_UP, 0},
    {104, VK_PRIOR, 0},
    {105, VK_LEFT, 0},
    {106, VK_RIGHT, 0},
    {107, VK_END, 0},
    {108, VK_DOWN, 0},
    {109, VK_NEXT, 0},
    {110, VK_INSERT, 0},
    {111, VK_DELETE, 0},
    {113, VK_VOLUME_MUTE, 0},
    {114, VK_VOLUME_DOWN, 0},
    {115, VK_VOLUME_UP, 0},
    {119, VK_PAUSE, 0},
    {121, VK_SEPARATOR, 0}, // keypad comma
    {124, VK_OEM_5, 0},     // JIS yen
    {125, VK_LWIN, 0},
    {126, VK_RWIN, 0},
    {127, VK_APPS, 0},
};

// Keys that a Japanese layout prints differently from the US one at the same place,
// told apart by the character Qt made of them. On Windows these keys get the code of
// their Japanese character. The unshifted ; key prints ; in both layouts and keeps
// the US code.
struct TJisKey {
    quint16 Evdev;
    int QtKey;
    quint16 Vk;
};

constexpr TJisKey JisKeys[] = {
    {13, Qt::Key_AsciiCircum, VK_OEM_7},  {13, Qt::Key_AsciiTilde, VK_OEM_7},
    {26, Qt::Key_At, VK_OEM_3},           {26, Qt::Key_QuoteLeft, VK_OEM_3},
    {27, Qt::Key_BracketLeft, VK_OEM_4},  {27, Qt::Key_BraceLeft, VK_OEM_4},
    {43, Qt::Key_BracketRight, VK_OEM_6}, {43, Qt::Key_BraceRight, VK_OEM_6},
    {39, Qt::Key_Plus, VK_OEM_PLUS},      {40, Qt::Key_Colon, VK_OEM_1},
    {40, Qt::Key_Asterisk, VK_OEM_1},     {41, Qt::Key_Zenkaku_Hankaku, VK_OEM_AUTO},
    {41, Qt::Key_Zenkaku, VK_OEM_AUTO},   {41, Qt::Key_Hankaku, VK_OEM_AUTO},
    {41, Qt::Key_Kanji, VK_OEM_AUTO},
};

// Qt keys alone, for events without a scan code. Shifted marks of the top row give
// their digit as on a US keyboard.
struct TQtKey {
    int QtKey;
    quint16 Vk;
};

constexpr TQtKey QtKeys[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_VolumeMute, VK_VOLUME_MUTE},
    {Qt::Key_VolumeDown, VK_VOLUME_DOWN},
    {Qt::Key_VolumeUp, VK_VOLUME_UP},
    {Qt::Key_Henkan, VK_CONVERT},
    {Qt::Key_Muhenkan, VK_NONCONVERT},
    {Qt::Key_Hiragana_Katakana, VK_DBE_HIRAGANA},
    {Qt::Key_Zenkaku_Hankaku, VK_OEM_AUTO},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_yen, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
};

// Keys of the keypad that differ from their main-block twins.
constexpr TQtKey QtKeypadKeys[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},       {Qt::Key_Comma, VK_SEPARATOR},
    {Qt::Key_Minus, VK_SUBTRACT},    {Qt::Key_Period, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

// The three marks a layout may put anywhere; each has its code on whatever key
// prints it unshifted.
constexpr TQtKey LayoutMarks[] = {
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Minus, VK_OEM_MINUS},
};

bool IsLetterOrMark(quint16 AVk) {
    return (AVk >= 'A' && AVk <= 'Z') || (AVk >= VK_OEM_COMMA && AVk <= VK_OEM_PERIOD);
}

bool IsKeypadCharacter(int AQtKey) {
    return (AQtKey >= Qt::Key_0 && AQtKey <= Qt::Key_9) || AQtKey == Qt::Key_Period ||
           AQtKey == Qt::Key_Comma;
}

template <typename T, std::size_t N> const T* FindKey(const T (&ATable)[N], int AQtKey) {
    const auto it = std::find_if(std::begin(ATable), std::end(ATable),
                                 [AQtKey](const T& k) { return k.QtKey == AQtKey; });
    return it == std::end(ATable) ? nullptr : it;
}

} // namespace

quint16 VirtualKeyFromEvdev(quint32 AEvdev, int AQtKey, int ALayoutKey) {
    quint16 place = 0;
    for (const TJisKey& k : JisKeys)
        if (k.Evdev == AEvdev && (k.QtKey == AQtKey || k.QtKey == ALayoutKey))
            place = k.Vk;
    if (place == 0) {
        // Sorted by evdev code, so a binary search finds the key.
        const auto it =
            std::lower_bound(std::begin(EvdevKeys), std::end(EvdevKeys), AEvdev,
                             [](const TEvdevKey& k, quint32 AValue) { return k.Evdev < AValue; });
        if (it == std::end(EvdevKeys) || it->Evdev != AEvdev)
            return 0;
        // The keypad keeps its codes whatever the layout prints on it.
        if (it->VkNoNumLock != 0)
            return IsKeypadCharacter(AQtKey) ? it->Vk : it->VkNoNumLock;
        if (it->Vk >= VK_NUMPAD0 && it->Vk <= VK_DIVIDE)
            return it->Vk;
        place = it->Vk;
    }
    // A digit or mark the key prints right now, Shift or not (the digits of an AZERTY
    // top row come with Shift, its - without).
    if (AQtKey >= Qt::Key_0 && AQtKey <= Qt::Key_9)
        return quint16(AQtKey);
    if (const TQtKey* k = FindKey(LayoutMarks, AQtKey))
        return k->Vk;
    if (ALayoutKey < 0x21 || ALayoutKey > 0xFF)
        return place; // no Latin character: the key's place decides
    if (ALayoutKey >= Qt::Key_A && ALayoutKey <= Qt::Key_Z)
        return quint16(ALayoutKey);
    if (const TQtKey* k = FindKey(LayoutMarks, ALayoutKey))
        return k->Vk;
    // The layout prints another character here. The place still gives the digits of
    // the main block (0 on an AZERTY top row is still 0) and the keys no rule knows,
    // but no letter or mark that the layout has put on another key.
    if (!IsLetterOrMark(place))
        return place;
    const quint16 vk = VirtualKeyFromQtKey(ALayoutKey, Qt::NoModifier);
    return vk != 0 && !IsLetterOrMark(vk) ? vk : quint16(VK_OEM_8);
}

int LayoutKeyFromKeysym(quint32 AKeysym) {
    // Unicode keysyms carry the code point above 0x01000000.
    const quint32 unicode = AKeysym >= 0x01000000 ? AKeysym - 0x01000000 : AKeysym;
    if (AKeysym >= 0x01000000 ? unicode > 0xFF : AKeysym > 0xFF)
        return 0;
    if (unicode < 0x21 || (unicode >= 0x7F && unicode < 0xA1))
        return 0;
    if (unicode >= 'a' && unicode <= 'z')
        return int(unicode - 'a' + Qt::Key_A);
    return int(unicode);
}

quint16 VirtualKeyFromQtKey(int AQtKey, Qt::KeyboardModifiers AModifiers) {
    if (AQtKey >= Qt::Key_A && AQtKey <= Qt::Key_Z)
        return quint16(AQtKey); // Qt gives letters as their capitals, like the codes
    const bool keypad = AModifiers.testFlag(Qt::KeypadModifier);
    if (AQtKey >= Qt::Key_0 && AQtKey <= Qt::Key_9)
        return keypad ? quint16(VK_NUMPAD0 + (AQtKey - Qt::Key_0)) : quint16(AQtKey);
    if (AQtKey >= Qt::Key_F1 && AQtKey <= Qt::Key_F24)
        return quint16(VK_F1 + (AQtKey - Qt::Key_F1));
    if (keypad)
        if (const TQtKey* k = FindKey(QtKeypadKeys, AQtKey))
            return k->Vk;
    if (const TQtKey* k = FindKey(QtKeys, AQtKey))
        return k->Vk;
    return 0;
}

namespace {

// What the active X keyboard layout prints on the key of AEvent without Shift, as
// LayoutKeyFromKeysym gives it; -1 when the server cannot be asked. The core keyboard
// mapping lists the unshifted keysym of the first two layout groups at 0 and 2; the
// group of the event is in bits 13 and 14 of its state.
int X11LayoutKey(const QKeyEvent& AEvent) {
#if defined(LYRIKEY_HAVE_XCB)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr)
        return -1;
    const quint32 group = (AEvent.nativeModifiers() >> 13) & 3;
    if (group > 1 || AEvent.nativeScanCode() > 255)
        return -1;
    xcb_connection_t* connection = x11->connection();
    const xcb_keycode_t code = xcb_keycode_t(AEvent.nativeScanCode());
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, code, 1), nullptr);
    if (reply == nullptr)
        return -1;
    const int count = xcb_get_keyboard_mapping_keysyms_length(reply);
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int index = group == 0 ? 0 : 2;
    // A group of one keysym repeats it; a missing second group means the first.
    xcb_keysym_t sym = index < count ? syms[index] : 0;
    if (sym == 0 && count > 0)
        sym = syms[0];
    std::free(reply);
    return LayoutKeyFromKeysym(sym);
#else
    Q_UNUSED(AEvent);
    return -1;
#endif
}

// The layout's key where the platform cannot say what is printed without Shift: the
// Qt key itself when Shift is up or it is a letter (Qt gives letters as capitals
// whatever the Shift state), otherwise unknown.
int EventLayoutKey(const QKeyEvent& AEvent) {
    const int key = AEvent.key();
    if (!AEvent.modifiers().testFlag(Qt::ShiftModifier) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key >= 0x21 && key <= 0xFF ? key : 0;
    return 0;
}

} // namespace

quint16 VirtualKeyCode(const QKeyEvent& AEvent) {
    static const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("windows") && AEvent.nativeVirtualKey() != 0)
        return quint16(AEvent.nativeVirtualKey());
    const bool xcb = platform == QLatin1String("xcb");
    if ((xcb || platform.startsWith(QLatin1String("wayland"))) && AEvent.nativeScanCode() > 8) {
        int layoutKey = xcb ? X11LayoutKey(AEvent) : -1;
        if (layoutKey < 0)
            layoutKey = EventLayoutKey(AEvent);
        if (const quint16 vk =
                VirtualKeyFromEvdev(AEvent.nativeScanCode() - 8, AEvent.key(), layoutKey))
            return vk;
    }
    return VirtualKeyFromQtKey(AEvent.key(), AEvent.modifiers());
}
