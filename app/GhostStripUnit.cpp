#include "app/GhostStripUnit.h"

#include "app/FontMapUnit.h"
#include "app/StripUnit.h"
#include "data/ConfigUnit.h"
#include "play/PlayUnit.h"
#include "typing/TypingUnit.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cstdlib>

namespace {

// The ghost's colour: apart from every text of the sample layout.
const QColor GhostColor(255, 128, 0);

} // namespace

QString GhostBehindText(qint64 AMilliseconds) {
    // Tenths of a second, rounded half away from zero; no sign for a tie.
    const qint64 tenths = (std::llabs(AMilliseconds) + 50) / 100;
    const QString sign = tenths == 0         ? QStringLiteral("±")
                         : AMilliseconds > 0 ? QStringLiteral("+")
                                             : QStringLiteral("-");
    return QStringLiteral("ゴースト %1%2.%3秒").arg(sign).arg(tenths / 10).arg(tenths % 10);
}

void DrawGhost(TStrip& AStrip, QPainter& APainter, const TConfig& AConfig, const TPlay& APlay,
               const QPalette& APalette) {
    const std::optional<TGhostPlace> place = APlay.GhostPlace();
    if (!place)
        return;
    const TTyping& typing = *APlay.Typing();
    const QString line = typing.InputOld() + typing.InputNow() + typing.InputNew();
    const QFont kanaFont = MakeFont(AConfig.KanaFont());
    int column = place->Column;
    if (place->Line < typing.LineIndex())
        column = 0;
    else if (place->Line > typing.LineIndex())
        column = int(line.size());
    const int x = AConfig.KanaX() + AStrip.TextWidth(kanaFont, line.left(column));
    const int width = column < line.size() ? AStrip.TextWidth(kanaFont, line.mid(column, 1))
                                           : AStrip.TextWidth(kanaFont, QStringLiteral("あ"));
    // A small triangle pointing up at the bottom of the reading line's cell,
    // under the middle of the ghost's character.
    const int size = qMax(4, AStrip.TextHeight(kanaFont) / 6);
    const int bottom = AConfig.KanaY() + AStrip.TextHeight(kanaFont) + size / 2;
    const int middle = x + width / 2;
    QPainterPath mark;
    mark.moveTo(middle, bottom - size);
    mark.lineTo(middle + size, bottom);
    mark.lineTo(middle - size, bottom);
    mark.closeSubpath();
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.fillPath(mark, GhostColor);
    APainter.restore();

    const std::optional<qint64> behind = APlay.GhostBehind();
    if (!behind)
        return;
    // Under the score, right-aligned with it, in the accuracy's font.
    APainter.setFont(MakeFont(AConfig.AccuracyFont()));
    APainter.setPen(MakeColor(AConfig.AccuracyFont().Color, APalette));
    const QString text = GhostBehindText(*behind);
    AStrip.TextOut(APainter, AConfig.ScoreX() - AStrip.TextWidth(APainter.font(), text),
                   AConfig.ScoreY() + 2, text);
}
