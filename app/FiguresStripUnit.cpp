/*
 * Formats the figures of a play and draws them at the places and in the fonts of the settings.
 * DrawFigures sets the painter up through UseFont before each text, as font and pen stay set from
 * one text to the next. The guide comes last, since it may have to move aside for the romaji.
 */
#include "app/FiguresStripUnit.h"

#include "app/FontMapUnit.h"
#include "app/StripUnit.h"
#include "data/ConfigUnit.h"
#include "play/PlayUnit.h"
#include "typing/TypingUnit.h"

#include <QPainter>
#include <QPalette>

namespace {

void UseFont(QPainter& APainter, const TFontSpec& ASpec, const QPalette& APalette) {
    APainter.setFont(MakeFont(ASpec));
    APainter.setPen(MakeColor(ASpec.Color, APalette));
}

} // namespace

QString SpeedText(const TPlaySpeed& ASpeed) {
    return QStringLiteral("%1 打鍵/分　%2 かな/秒")
        .arg(qRound(ASpeed.KeysPerMinute()))
        .arg(ASpeed.KanaPerSecond(), 0, 'f', 1);
}

QString AccuracyText(const TPlaySpeed& ASpeed) {
    // Before the first key there is nothing to be accurate about.
    if (ASpeed.Keys() + ASpeed.Misses() == 0)
        return QStringLiteral("正確率 --.-%");
    // Accuracy is a fraction, so 0.956 shows as 95.6.
    return QStringLiteral("正確率 %1%").arg(ASpeed.Accuracy() * 100, 0, 'f', 1);
}

QString LineText(int ALine, int ACount) {
    return QStringLiteral("%1 / %2 行").arg(ALine).arg(ACount);
}

void DrawFigures(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
                 const QPalette& APalette, int ATargetX) {
    const TPlaySpeed& speed = APlay.ShownSpeed();
    UseFont(APainter, AConfig.SpeedFont(), APalette);
    AStrip.TextOut(APainter, AConfig.SpeedX(), AConfig.SpeedY(), SpeedText(speed));
    UseFont(APainter, AConfig.AccuracyFont(), APalette);
    AStrip.TextOut(APainter, AConfig.AccuracyX(), AConfig.AccuracyY(), AccuracyText(speed));
    UseFont(APainter, AConfig.LineFont(), APalette);
    AStrip.TextOut(APainter, AConfig.LineX(), AConfig.LineY(),
                   LineText(APlay.LineNumber(), APlay.LineCount()));

    if (!AConfig.RomajiGuide())
        return;
    const QString& guide = APlay.Guide();
    if (guide.isEmpty())
        return;
    // Where the guide shares the romaji's row it goes on after the romaji typed
    // under the target, so that neither covers the other.
    const QFont inputFont = MakeFont(AConfig.InputFont());
    // The romaji's row starts right under the kana: with KanaY 40 and heights 30 and 20 it spans
    // 70 to 90.
    const int romajiY = AConfig.KanaY() + AStrip.TextHeight(MakeFont(AConfig.KanaFont()));
    const int romajiBottom = romajiY + AStrip.TextHeight(inputFont);
    UseFont(APainter, AConfig.GuideFont(), APalette);
    // Measures with the font UseFont has just set, so it must come after that call.
    const int guideBottom = AConfig.GuideY() + AStrip.TextHeight(APainter.font());
    int x = AConfig.GuideX();
    // Rows that only touch don't count as shared. The guide moves right only: GuideX 10, target
    // 200 and typed width 35 give 235, while a GuideX of 300 stays.
    if (AConfig.GuideY() < romajiBottom && guideBottom > romajiY)
        x = qMax(x, ATargetX + AStrip.TextWidth(inputFont, APlay.Typing()->TypeChar()));
    AStrip.TextOut(APainter, x, AConfig.GuideY(), guide);
}
