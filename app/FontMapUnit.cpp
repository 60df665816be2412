#include "app/FontMapUnit.h"

#include <QPalette>

#include <cmath>

namespace {

// The two special colour values of the settings.
constexpr quint32 ColorNone = 0x1FFFFFFF;
constexpr quint32 ColorDefault = 0x20000000;

// Windows system colour indexes (COLOR_SCROLLBAR 0 .. COLOR_MENUBAR 30) and the
// palette colour that plays the same part.
struct TSystemColor {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

constexpr TSystemColor SystemColors[] = {
    {QPalette::Active, QPalette::Mid},             // 0 scroll bar
    {QPalette::Active, QPalette::Window},          // 1 desktop
    {QPalette::Active, QPalette::Highlight},       // 2 active caption
    {QPalette::Active, QPalette::Mid},             // 3 inactive caption
    {QPalette::Active, QPalette::Window},          // 4 menu
    {QPalette::Active, QPalette::Base},            // 5 window
    {QPalette::Active, QPalette::Shadow},          // 6 window frame
    {QPalette::Active, QPalette::WindowText},      // 7 menu text
    {QPalette::Active, QPalette::Text},            // 8 window text
    {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
    {QPalette::Active, QPalette::Window},          // 10 active border
    {QPalette::Active, QPalette::Window},          // 11 inactive border
    {QPalette::Active, QPalette::Dark},            // 12 application work space
    {QPalette::Active, QPalette::Highlight},       // 13 highlight
    {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
    {QPalette::Active, QPalette::Button},          // 15 button face
    {QPalette::Active, QPalette::Dark},            // 16 button shadow
    {QPalette::Disabled, QPalette::Text},          // 17 grey text
    {QPalette::Active, QPalette::ButtonText},      // 18 button text
    {QPalette::Disabled, QPalette::WindowText},    // 19 inactive caption text
    {QPalette::Active, QPalette::Light},           // 20 button highlight
    {QPalette::Active, QPalette::Shadow},          // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},     // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},     // 24 info background
    {QPalette::Active, QPalette::Window},          // 25 (unused by Windows)
    {QPalette::Active, QPalette::Link},            // 26 hot light
    {QPalette::Active, QPalette::Highlight},       // 27 gradient active caption
    {QPalette::Active, QPalette::Mid},             // 28 gradient inactive caption
    {QPalette::Active, QPalette::Highlight},       // 29 menu highlight
    {QPalette::Active, QPalette::Window},          // 30 menu bar
};

} // namespace

QFont MakeFont(const TFontSpec& ASpec) {
    QFont font(InstalledFace(ASpec.Name));
    font.setBold(ASpec.Style & 1);
    font.setItalic(ASpec.Style & 2);
    font.setUnderline(ASpec.Style & 4);
    font.setStrikeOut(ASpec.Style & 8);
    font.setFixedPitch(ASpec.Pitch == 2);
    // Windows makes a point 96/72 pixels on a standard screen and rounds to the
    // nearest pixel; a negative size means the same size here.
    const int points = std::abs(ASpec.Size);
    const int pixels = points == 0 ? 16 : (points * 96 + 36) / 72;
    font.setPixelSize(std::max(1, pixels));
    return font;
}

QColor MakeColor(quint32 AColor, const QPalette& APalette) {
    if (AColor == ColorNone)
        return Qt::transparent;
    if (AColor == ColorDefault)
        return APalette.color(QPalette::Active, QPalette::WindowText);
    if ((AColor & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = AColor & 0xFFu;
        if (index < std::size(SystemColors))
            return APalette.color(SystemColors[index].Group, SystemColors[index].Role);
        return APalette.color(QPalette::Active, QPalette::WindowText);
    }
    // Windows reads the low three bytes as red, green, blue.
    return QColor(int(AColor & 0xFF), int((AColor >> 8) & 0xFF), int((AColor >> 16) & 0xFF));
}

quint32 ColorValue(const QColor& AColor) {
    return quint32(AColor.red()) | (quint32(AColor.green()) << 8) | (quint32(AColor.blue()) << 16);
}

TFontSpec FontSpecOf(const QFont& AFont, const QColor& AColor, const TFontSpec& AOld,
                     const QPalette& APalette) {
    TFontSpec spec;
    spec.Style = (AFont.bold() ? 1 : 0) | (AFont.italic() ? 2 : 0) | (AFont.underline() ? 4 : 0) |
                 (AFont.strikeOut() ? 8 : 0);
    spec.Pitch = AFont.fixedPitch() ? 2 : (AOld.Pitch == 2 ? 0 : AOld.Pitch);
    const QString family = AFont.family();
    spec.Name = family == InstalledFace(AOld.Name) ? AOld.Name : family;
    if (AFont.pointSize() > 0 && AFont.pixelSize() <= 0)
        spec.Size = AFont.pointSize();
    else
        spec.Size = std::max(1, int(std::lround(AFont.pixelSize() * 72.0 / 96.0)));
    spec.CSet = AOld.CSet;
    // A colour that still looks like the stored one keeps its stored form, so that
    // system colours and the special values survive a round trip.
    const QColor old = MakeColor(AOld.Color, APalette);
    spec.Color = (AColor == old) ? AOld.Color : ColorValue(AColor);
    return spec;
}
