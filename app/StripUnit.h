// The typing display painted onto the strip's off-screen image, and the text
// geometry that the layout mode shares with it: texts are placed by the top-left
// corner of their cell, the way Windows places text, and measured by the font's
// advance and line height. The drawing reads the play and changes nothing of it.
#pragma once

#include "app/TextCacheUnit.h"
#include "play/PlayUnit.h"

#include <QImage>
#include <QString>

class QFont;
class QPainter;
class QPalette;
class TConfig;
class TTyping;

int TextWidth(const QFont& AFont, const QString& AText);
// The height of a text like Windows measures it: the font's line height, whatever
// the text.
int TextHeight(const QFont& AFont);

class TStrip {
public:
    // AConfig and ABackImage are borrowed and must outlive the strip. ATexts says
    // whether the texts drawn are remembered between redraws (the picture is the
    // same either way).
    TStrip(const TConfig* AConfig, const QImage* ABackImage,
           TTextCache::TUse ATexts = TTextCache::TUse::Remember);

    // The off-screen image of the drawing surface.
    const QImage& Image() const { return FImage; }

    // Where the target character of ATyping stands on the strip, in the reading
    // line's font and colour.
    TTargetPlace TargetPlace(const TTyping& ATyping, const QPalette& APalette) const;

    // Paints the strip's image at ASize.
    void Draw(const QSize& ASize, const TPlay& APlay, bool AShowPlay, const QPalette& APalette);
    // Paints the strip onto the whole of ATarget, at its size and pixel ratio: the
    // background stretched over it (the window colour without one), and over
    // that APlay unless AShowPlay is false or the play is not running. Every
    // pixel is painted, so a picture shows the state and nothing of the last one.
    void Paint(QImage& ATarget, const TPlay& APlay, bool AShowPlay, const QPalette& APalette);

    // The text routines of the strip's drawing, through the memo of its texts;
    // what else draws on the strip draws its texts with these.
    void TextOut(QPainter& APainter, int AX, int AY, const QString& AText);
    void TextOutRightBottom(QPainter& APainter, int AX, int AY, const QString& AText);
    int TextWidth(const QFont& AFont, const QString& AText) const;
    int TextHeight(const QFont& AFont) const;

private:
    void DrawPlay(QPainter& APainter, const TPlay& APlay, const QPalette& APalette);
    // The target and the rest of the reading line from AX while a miss shows,
    // in the painter's reading line font and colour.
    void DrawMissedTarget(QPainter& APainter, const TPlay& APlay, int AX);
    // The background stretched to ASize device pixels at ARatio of them per unit,
    // made once per picture and size.
    const QImage& ScaledBackImage(const QSize& ASize, qreal ARatio);

    const TConfig* FConfig;
    const QImage* FBackImage;
    // Measures texts the way they are drawn: on an image of the strip's kind.
    QImage FMeasure{1, 1, QImage::Format_RGB32};
    QImage FImage;
    QImage FScaledBack;
    QSize FScaledBackSize;
    qint64 FScaledBackKey = 0;
    // A memo of what drawing and measuring texts gave: it changes nothing of what
    // is drawn, so the strip's drawing and measuring stay reads of the play, and
    // TargetPlace stays const.
    mutable TTextCache FTexts;
};
