/*
 * Adds the loop's pass number and music speed to the strip's time row, and draws nothing when the
 * play has no loop. The painter keeps the font and pen set here.
 */
#include "app/LoopStripUnit.h"

#include "app/FontMapUnit.h"
#include "app/StripUnit.h"
#include "app/TimedStripUnit.h"
#include "data/ConfigUnit.h"
#include "play/PlayUnit.h"

#include <QPainter>
#include <QPalette>

void DrawLoop(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
              const QPalette& APalette) {
    const TLoopPractice* loop = APlay.Loop();
    if (!loop)
        return;
    // In the time's font, on its line, after the bar and the lost characters.
    const TFontSpec timeSpec = AConfig.TimeFont();
    const QFont timeFont = MakeFont(timeSpec);
    // With TimeX 10, a bar sample 120 wide and a lost text 50 wide, drawing starts at 180; it
    // shifts right as the lost count gains digits.
    const int x = AConfig.TimeX() + AStrip.TextWidth(timeFont, QString::fromUtf8(TimeBarSample)) +
                  AStrip.TextWidth(timeFont, QStringLiteral(" %1 Lost").arg(APlay.Timed().Lost()));
    APainter.setFont(timeFont);
    APainter.setPen(MakeColor(timeSpec.Color, APalette));
    AStrip.TextOut(
        APainter, x, AConfig.TimeY(),
        QStringLiteral("　くり返し %1 回目 ×%2").arg(loop->Pass()).arg(RateText(loop->Rate())));
}
