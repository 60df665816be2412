// Colours as the settings keep them: 32-bit values $00BBGGRR, system colours
// $FF0000nn and two special values, written as a colour name where one fits.
#pragma once

#include <QColor>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

using TColor = quint32;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The name of a named colour, otherwise "$" and eight upper-case hex digits.
QString ColorToString(TColor AColor);
// A colour name (any letter case), or an integer as ParseInteger reads it.
std::optional<TColor> StringToColor(QStringView AText);

// A whole integer in decimal or in hex after "$" or "0x", with an optional
// sign. Decimal must fit 32 signed bits; hex may use all 32 bits.
std::optional<qint32> ParseInteger(QStringView AText);

// The colour to paint with. System colours take the standard Windows palette,
// clDefault is the default text colour (black), clNone is transparent.
QColor ColorToQColor(TColor AColor);
