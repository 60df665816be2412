/*
 * Turns a finished play's figures into four lines of text and paints them down the strip.
 * ResultLines only builds strings; DrawResult takes the result, the lost count and the replay flag
 * from the play, has the lines made, then fits and draws them one after another. Measuring and
 * drawing both go through the strip, so they share its memo of texts.
 */
#include "app/ResultStripUnit.h"

#include "app/FontMapUnit.h"
#include "app/StripUnit.h"
#include "data/ConfigUnit.h"
#include "play/PlayUnit.h"

#include <QPainter>
#include <QPalette>

namespace {

constexpr const char16_t* RankLetters[] = {u"S", u"A", u"B", u"C", u"D"};
// The keys the result offers: after a play of the player's, and after a replay.
constexpr const char16_t* PlayHint = u"Enter・スペース: もう一度　Esc: 曲の一覧";
constexpr const char16_t* ReplayHint = u"Enter・スペース: もう一度見る　Esc: 曲の一覧";
// The strip's margin around the result.
constexpr int Margin = 8;
// The headline is this many points larger than the reading line; the other
// lines this many smaller, and no smaller than MinSize.
constexpr int HeadlineGrowth = 4;
constexpr int DetailShrink = 4;
constexpr int MinSize = 7;

// Ranks run from 0 (S) to 4 (D); a number outside the table gives "-" instead of a read past its
// end.
QString RankText(int ARank) {
    return ARank >= 0 && ARank < int(std::size(RankLetters))
               ? QString::fromUtf16(RankLetters[ARank])
               : QStringLiteral("-");
}

// Cuts to whole tenths without rounding up: 83456 ms is 834 tenths, so 834 / 600 = 1 minute, 83 %
// 60 = 23 seconds and 4 tenths, shown as 1:23.4.
QString TimeText(qint64 AMs) {
    const qint64 tenths = AMs / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(tenths / 600)
        .arg(tenths / 10 % 60, 2, 10, QLatin1Char('0'))
        .arg(tenths % 10);
}

} // namespace

QStringList ResultLines(const TPlayResult& AResult, std::optional<int> ALost, bool AReplay) {
    QString head =
        QStringLiteral("ランク %1　スコア %2").arg(RankText(AResult.Rank)).arg(AResult.Score);
    // Tests whether a count was given, not its value: a timed play that lost 0 characters still
    // says so.
    if (ALost)
        head += QStringLiteral("　失った文字 %1").arg(*ALost);
    if (AResult.NewBest)
        head += QStringLiteral("　自己ベスト更新");
    // Accuracy is a fraction here: 0.985 shows as 98.5%.
    const QString figures =
        QStringLiteral("正確率 %1%　%2 打鍵/分　%3 かな/秒　ミス %4　最大コンボ %5　入力時間 %6")
            .arg(AResult.Accuracy * 100, 0, 'f', 1)
            .arg(qRound(AResult.KeysPerMinute))
            .arg(AResult.KanaPerSecond, 0, 'f', 2)
            .arg(AResult.Misses)
            .arg(AResult.BestCombo)
            .arg(TimeText(AResult.TypingTime));
    QStringList missed;
    for (const TMissedChar& c : AResult.MostMissed)
        missed << QStringLiteral("%1 ×%2").arg(c.Name).arg(c.Misses);
    const QString most =
        QStringLiteral("よく間違えた文字　") +
        (missed.isEmpty() ? QStringLiteral("なし") : missed.join(QStringLiteral("　")));
    return {head, figures, most, QString::fromUtf16(AReplay ? ReplayHint : PlayHint)};
}

void DrawResult(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
                const QPalette& APalette, const QSize& ASize) {
    if (!APlay.Result())
        return;
    const std::optional<int> lost =
        APlay.Timed().Timed() ? std::optional<int>(APlay.Timed().Lost()) : std::nullopt;
    const QStringList lines = ResultLines(*APlay.Result(), lost, APlay.Replaying());
    // A working copy: the loop changes its size and style, while kanaSize keeps the size each line
    // starts from.
    TFontSpec spec = AConfig.KanaFont();
    const int kanaSize = spec.Size;
    APainter.setPen(MakeColor(spec.Color, APalette));
    const int width = ASize.width() - 2 * Margin;
    int y = Margin / 2;
    for (int i = 0; i < lines.size(); ++i) {
        // A reading line of 20 points gives a headline of 24 and other lines of 16; one of 9 gives
        // 13 and, as 5 is too small, 7.
        spec.Size = qMax(MinSize, i == 0 ? kanaSize + HeadlineGrowth : kanaSize - DetailShrink);
        // Only the headline keeps the reading line's style.
        spec.Style = i == 0 ? AConfig.KanaFont().Style : 0;
        QFont font = MakeFont(spec);
        // Each line shrinks on its own, a point at a time. One still too wide at MinSize is drawn
        // anyway and runs past the margin.
        while (spec.Size > MinSize && AStrip.TextWidth(font, lines[i]) > width) {
            --spec.Size;
            font = MakeFont(spec);
        }
        APainter.setFont(font);
        AStrip.TextOut(APainter, Margin, y, lines[i]);
        y += AStrip.TextHeight(font);
    }
}
