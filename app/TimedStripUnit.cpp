/*
 * Draws a timed play's share of the strip in one pass and keeps nothing between redraws. An
 * untimed play returns at once. Otherwise a single reading of the play's heard time serves both
 * the bar and the count-in, so the two agree within a picture. Text is measured and drawn through
 * the strip, while the bar is painted directly.
 */
#include "app/TimedStripUnit.h"

#include "app/FontMapUnit.h"
#include "app/StripUnit.h"
#include "data/ConfigUnit.h"
#include "play/PlayUnit.h"

#include <QPainter>
#include <QPalette>

void DrawTimed(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
               const QPalette& APalette) {
    const TTimedPlay& timed = APlay.Timed();
    if (!timed.Timed())
        return;
    const qint64 now = APlay.HeardTime();

    // The bar shrinks from its full length towards its left end as the line's
    // time runs out; the lost characters stand after its full length.
    const TFontSpec timeSpec = AConfig.TimeFont();
    const QFont timeFont = MakeFont(timeSpec);
    const QColor timeColor = MakeColor(timeSpec.Color, APalette);
    const QString bar = QString::fromUtf8(TimeBarSample);
    const int fullWidth = AStrip.TextWidth(timeFont, bar);
    const int height = AStrip.TextHeight(timeFont);
    // A third of the line's height, centred on it: a height of 30 gives a bar of 10, placed 10
    // below TimeY.
    const int barHeight = qMax(3, height / 3);
    const int barY = AConfig.TimeY() + (height - barHeight) / 2;
    if (const std::optional<double> left = timed.TimeLeft(now)) {
        APainter.fillRect(AConfig.TimeX(), barY, qRound(fullWidth * *left), barHeight, timeColor);
        APainter.setPen(timeColor);
        APainter.drawRect(AConfig.TimeX(), barY, fullWidth, barHeight - 1);
    }
    APainter.setFont(timeFont);
    APainter.setPen(timeColor);
    AStrip.TextOut(APainter, AConfig.TimeX() + fullWidth, AConfig.TimeY(),
                   QStringLiteral(" %1 Lost").arg(timed.Lost()));

    // Rounding up keeps 0 off the strip while time remains: 3000 and 2001 ms show 3, 2000 shows 2,
    // 1 shows 1.
    if (const std::optional<qint64> wait = timed.Waiting(now); wait && *wait <= CountInMs) {
        const TFontSpec countSpec = AConfig.CountFont();
        APainter.setFont(MakeFont(countSpec));
        APainter.setPen(MakeColor(countSpec.Color, APalette));
        AStrip.TextOut(APainter, AConfig.CountX(), AConfig.CountY(),
                       QString::number((*wait + 999) / 1000));
    }
}
