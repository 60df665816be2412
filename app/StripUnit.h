// The typing display painted onto the strip's off-screen image, and the text
// geometry that the layout mode shares with it: texts are placed by the top-left
// corner of their cell and measured by the font's advance and line height. The
// drawing reads the play and changes nothing of it.
#pragma once

#include "play/PlayUnit.h"

#include <QImage>
#include <QString>

class QFont;
class QPainter;
class QPalette;
class TConfig;
class TTyping;

// Draws AText with the painter's font so that its cell's top-left corner is at
// (AX, AY), the way Windows places text.
void TextOut(QPainter& APainter, int AX, int AY, const QString& AText);
// Draws AText with the painter's font so that its bottom-right corner is at (AX, AY).
void TextOutRightBottom(QPainter& APainter, int AX, int AY, const QString& AText);
int TextWidth(const QFont& AFont, const QString& AText);
// The height of a text like Windows measures it: the font's line height, whatever
// the text.
int TextHeight(const QFont& AFont);

class TStrip {
public:
    // AConfig and ABackImage are borrowed and must outlive the strip.
    TStrip(const TConfig* AConfig, const QImage* ABackImage);

    // The off-screen image of the drawing surface.
    const QImage& Image() const { return FImage; }

    // Where the target character of ATyping stands on the strip, in the reading
    // line's font and colour.
    TTargetPlace TargetPlace(const TTyping& ATyping, const QPalette& APalette) const;

    // Paints the strip at ASize: the background stretched over it, and over that
    // APlay unless AShowPlay is false or the play is not running.
    void Draw(const QSize& ASize, const TPlay& APlay, bool AShowPlay, const QPalette& APalette);

private:
    void DrawPlay(QPainter& APainter, const TPlay& APlay, const QPalette& APalette);
    // The background stretched to ASize, made once per picture and size.
    const QImage& ScaledBackImage(const QSize& ASize);

    const TConfig* FConfig;
    const QImage* FBackImage;
    // Measures texts the way they are drawn: on an image of the strip's kind.
    QImage FMeasure{1, 1, QImage::Format_RGB32};
    QImage FImage;
    QImage FScaledBack;
    QSize FScaledBackSize;
    qint64 FScaledBackKey = 0;
};
