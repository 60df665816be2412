// The typing display painted onto the strip's off-screen image, and the text
// geometry that the layout mode shares with it: texts are placed by the top-left
// corner of their cell and measured by the font's advance and line height.
#pragma once

#include <QImage>
#include <QString>

class QFont;
class QPainter;
class QPalette;
class TConfig;
class TEffect;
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
    // AConfig, AEffect and ABackImage are borrowed and must outlive the strip.
    TStrip(const TConfig* AConfig, TEffect* AEffect, const QImage* ABackImage);

    // The off-screen image of the drawing surface.
    const QImage& Image() const { return FImage; }
    // The x at which the target character stood at the last drawing of a play:
    // where the next completed characters' effects start.
    int EffectX() const { return FEffectX; }

    // Paints the strip at ASize: the background stretched over it, and over that
    // the play of ATyping unless AShowPlay is false or the play is not running.
    // Spawns the effects of the characters just completed and moves every effect
    // one step on.
    void Draw(const QSize& ASize, TTyping& ATyping, bool AShowPlay, const QPalette& APalette);

private:
    void DrawPlay(QPainter& APainter, TTyping& ATyping, const QPalette& APalette);
    // The background stretched to ASize, made once per picture and size.
    const QImage& ScaledBackImage(const QSize& ASize);

    const TConfig* FConfig;
    TEffect* FEffect;
    const QImage* FBackImage;
    int FEffectX = 0;
    QImage FImage;
    QImage FScaledBack;
    QSize FScaledBackSize;
    qint64 FScaledBackKey = 0;
};
