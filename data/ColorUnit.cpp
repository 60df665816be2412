/*
 * Turns 32-bit colour values into names or hex text, reads such text back, and maps the values to
 * QColor for painting. One name table serves both text directions, so a named colour survives a
 * round trip, and ParseInteger takes what is not a name. Text that cannot be read gives nullopt,
 * which leaves the choice of a default to the caller. Painting uses a fixed palette, not the
 * colours of the running system.
 */
#include "data/ColorUnit.h"

#include <array>

namespace {

struct TColorName {
    const char* Name;
    TColor Value;
};

// Both lookups scan from the top and take the first match. No two rows share a value, so the name
// written for a colour does not depend on the order.
constexpr TColorName ColorNames[] = {
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", clNone},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
};

// The standard Windows palette, as red-green-blue, by system colour index.
constexpr std::array<QRgb, 31> SystemColors = {
    0xC8C8C8, // 0 scroll bar
    0x000000, // 1 desktop
    0x99B4D1, // 2 active caption
    0xBFCDDB, // 3 inactive caption
    0xF0F0F0, // 4 menu
    0xFFFFFF, // 5 window
    0x646464, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0x000000, // 9 caption text
    0xB4B4B4, // 10 active border
    0xF4F7FC, // 11 inactive border
    0xABABAB, // 12 application workspace
    0x0078D7, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xF0F0F0, // 15 button face
    0xA0A0A0, // 16 button shadow
    0x6D6D6D, // 17 grey text
    0x000000, // 18 button text
    0x000000, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x696969, // 21 3D dark shadow
    0xE3E3E3, // 22 3D light
    0x000000, // 23 tooltip text
    0xFFFFE1, // 24 tooltip background
    0x000000, // 25 unused
    0x0066CC, // 26 hot light
    0xB9D1EA, // 27 gradient active caption
    0xD7E4F2, // 28 gradient inactive caption
    0x3399FF, // 29 menu highlight
    0xF0F0F0, // 30 menu bar
};

// Takes bare digits, without sign or prefix. A character that is no hex digit becomes 99, which
// fails for base 10 and 16 alike; "a" becomes 10 and so fails in decimal.
std::optional<quint64> ParseDigits(QStringView AText, int ABase) {
    if (AText.isEmpty()) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (QChar c : AText) {
        const int digit = c >= u'0' && c <= u'9'   ? c.unicode() - u'0'
                          : c >= u'a' && c <= u'f' ? c.unicode() - u'a' + 10
                          : c >= u'A' && c <= u'F' ? c.unicode() - u'A' + 10
                                                   : 99;
        if (digit >= ABase) {
            return std::nullopt;
        }
        value = value * ABase + digit;
        // Checked after each digit, so the value before the next multiplication is at most
        // 0x100000000 and 64 bits cannot overflow, however long the text is.
        if (value > 0xFFFFFFFFull + 1) {
            return std::nullopt;
        }
    }
    return value;
}

} // namespace

std::optional<qint32> ParseInteger(QStringView AText) {
    // The sign comes before the hex prefix: "-$10" gives -16, while "$-10" fails in ParseDigits. A
    // lone sign or prefix leaves no digits and fails too.
    bool negative = false;
    if (AText.startsWith(u'-') || AText.startsWith(u'+')) {
        negative = AText.front() == u'-';
        AText = AText.sliced(1);
    }
    bool hex = false;
    if (AText.startsWith(u'$')) {
        hex = true;
        AText = AText.sliced(1);
    } else if (AText.startsWith(u"0x", Qt::CaseInsensitive)) {
        hex = true;
        AText = AText.sliced(2);
    }
    const std::optional<quint64> digits = ParseDigits(AText, hex ? 16 : 10);
    if (!digits) {
        return std::nullopt;
    }
    // Decimal allows one more below zero than above, so "-2147483648" is read and "2147483648" is
    // not.
    const quint64 limit = hex ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (*digits > limit) {
        return std::nullopt;
    }
    const quint32 magnitude = static_cast<quint32>(*digits);
    // Negating as unsigned keeps the lowest value defined: 0 - 0x80000000 is 0x80000000 again,
    // which becomes -2147483648. Hex "$FFFFFFFF" becomes -1.
    return static_cast<qint32>(negative ? 0u - magnitude : magnitude);
}

QString ColorToString(TColor AColor) {
    for (const TColorName& entry : ColorNames) {
        if (entry.Value == AColor) {
            return QString::fromLatin1(entry.Name);
        }
    }
    // Upper case is applied to the digits after padding: 0x00123abc gives "$00123ABC", which
    // StringToColor reads back to the same value.
    return u'$' + QStringLiteral("%1").arg(AColor, 8, 16, QChar(u'0')).toUpper();
}

std::optional<TColor> StringToColor(QStringView AText) {
    for (const TColorName& entry : ColorNames) {
        if (AText.compare(QLatin1StringView(entry.Name), Qt::CaseInsensitive) == 0) {
            return entry.Value;
        }
    }
    if (std::optional<qint32> value = ParseInteger(AText)) {
        // The cast restores the upper half of the range: "$FF00000F" arrives as a negative number
        // and becomes clBtnFace again.
        return static_cast<TColor>(*value);
    }
    return std::nullopt;
}

QColor ColorToQColor(TColor AColor) {
    // Must come before the split into bytes, which would turn 0x1FFFFFFF into opaque white.
    if (AColor == clNone) {
        return QColor(Qt::transparent);
    }
    if (AColor == clDefault) {
        return QColor(Qt::black);
    }
    if ((AColor & 0xFF000000) == 0xFF000000) {
        const TColor index = AColor & 0xFF;
        // The low byte is the index: clHighlight, 0xFF00000D, takes entry 13. An index past the
        // table's 31 entries gives black.
        return QColor(index < SystemColors.size() ? SystemColors[index] : 0);
    }
    // Red is in the lowest byte, the reverse of QRgb: clSkyBlue, 0x00F0CAA6, has red A6, green CA
    // and blue F0.
    return QColor(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF);
}
