// Fonts and colours as the settings write them (Windows face names, sizes in
// points, style bits, $00BBGGRR colours and system colours) turned into Qt fonts and
// colours, and back. The settings keep the names as written; only drawing uses the
// installed face that stands in for a Windows face.
#pragma once

#include "data/ConfigUnit.h"
#include "windows/FaceUnit.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPalette;

// The font for drawing: face, style, pitch and size (in pixels at 96 per inch, the
// way Windows sizes a point, so layouts in pixels look alike everywhere).
QFont MakeFont(const TFontSpec& ASpec);

// The colour for drawing. System colours come from APalette; clNone is transparent;
// clDefault ($20000000) is the palette's text colour.
QColor MakeColor(quint32 AColor, const QPalette& APalette);

// The $00BBGGRR value of an opaque colour.
quint32 ColorValue(const QColor& AColor);

// The settings of a font chosen in a dialog. The face name written back is the one
// the settings held when the chosen family is its stand-in, and the character set
// is kept from AOld.
TFontSpec FontSpecOf(const QFont& AFont, const QColor& AColor, const TFontSpec& AOld,
                     const QPalette& APalette);
