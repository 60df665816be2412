#include "app/StripUnit.h"

#include "app/FiguresStripUnit.h"
#include "app/FontMapUnit.h"
#include "app/GhostStripUnit.h"
#include "app/LoopStripUnit.h"
#include "app/ResultStripUnit.h"
#include "app/TimedStripUnit.h"
#include "data/ConfigUnit.h"
#include "effects/EffectUnit.h"
#include "play/PlayUnit.h"
#include "typing/TypingUnit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace {

// The target's colour just after a miss.
const QColor MissColor(220, 0, 0);

void SetFont(QPainter& APainter, const TFontSpec& ASpec, const QPalette& APalette) {
    APainter.setFont(MakeFont(ASpec));
    APainter.setPen(MakeColor(ASpec.Color, APalette));
}

} // namespace

int TextWidth(const QFont& AFont, const QString& AText) {
    return QFontMetrics(AFont).horizontalAdvance(AText);
}

int TextHeight(const QFont& AFont) {
    return QFontMetrics(AFont).height();
}

TStrip::TStrip(const TConfig* AConfig, const QImage* ABackImage, TTextCache::TUse ATexts)
    : FConfig(AConfig), FBackImage(ABackImage), FTexts(ATexts) {}

void TStrip::TextOut(QPainter& APainter, int AX, int AY, const QString& AText) {
    FTexts.TextOut(APainter, AX, AY, AText);
}

void TStrip::TextOutRightBottom(QPainter& APainter, int AX, int AY, const QString& AText) {
    const QFont& font = APainter.font();
    TextOut(APainter, AX - TextWidth(font, AText), AY - TextHeight(font), AText);
}

int TStrip::TextWidth(const QFont& AFont, const QString& AText) const {
    return FTexts.TextWidth(AFont, AText);
}

int TStrip::TextHeight(const QFont& AFont) const {
    return FTexts.TextHeight(AFont);
}

TTargetPlace TStrip::TargetPlace(const TTyping& ATyping, const QPalette& APalette) const {
    const TFontSpec& spec = FConfig->KanaFont();
    // The font as a painter on the strip's image holds it.
    const QFont font(MakeFont(spec), &FMeasure);
    return {FConfig->KanaX() + TextWidth(font, ATyping.InputOld()), FConfig->KanaY(), font,
            MakeColor(spec.Color, APalette)};
}

const QImage& TStrip::ScaledBackImage(const QSize& ASize, qreal ARatio) {
    if (FScaledBackSize != ASize || FScaledBack.devicePixelRatio() != ARatio ||
        FScaledBackKey != FBackImage->cacheKey()) {
        FScaledBack = FBackImage->scaled(ASize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        FScaledBack.setDevicePixelRatio(ARatio);
        FScaledBackSize = ASize;
        FScaledBackKey = FBackImage->cacheKey();
    }
    return FScaledBack;
}

void TStrip::Draw(const QSize& ASize, const TPlay& APlay, bool AShowPlay,
                  const QPalette& APalette) {
    // The bitmap follows the surface's size.
    const QSize size = ASize.expandedTo(QSize(1, 1));
    if (FImage.size() != size)
        FImage = QImage(size, QImage::Format_RGB32);
    Paint(FImage, APlay, AShowPlay, APalette);
}

void TStrip::Paint(QImage& ATarget, const TPlay& APlay, bool AShowPlay, const QPalette& APalette) {
    if (FBackImage->isNull())
        ATarget.fill(APalette.color(QPalette::Active, QPalette::Window));
    QPainter painter(&ATarget);
    if (!FBackImage->isNull())
        painter.drawImage(0, 0, ScaledBackImage(ATarget.size(), ATarget.devicePixelRatio()));
    // Texts are drawn without a box behind them, which is the painter's way.
    // Without a running play (and in the layout mode) only the background
    // shows, or after a play its result.
    if (AShowPlay && !APlay.Typing()->Finished())
        DrawPlay(painter, APlay, APalette);
    else if (AShowPlay)
        DrawResult(*this, painter, *FConfig, APlay, APalette,
                   ATarget.deviceIndependentSize().toSize());
    FTexts.EndFrame();
}
void TStrip::DrawMissedTarget(QPainter& APainter, const TPlay& APlay, int AX) {
    // Just after a miss the target shows it: in the miss colour, underlined and
    // shaken. Without romaji typed for it the target is the first character of
    // the rest.
    const TTyping& typing = *APlay.Typing();
    const bool pending = !typing.InputNow().isEmpty();
    const QString target = pending ? typing.InputNow() : typing.InputNew().left(1);
    const QString rest = pending ? typing.InputNew() : typing.InputNew().mid(1);
    const QFont font = APainter.font();
    const QPen pen = APainter.pen();
    const int y = FConfig->KanaY();
    const int width = TextWidth(font, target);
    const int shaken = AX + APlay.MissCue().Shake();
    APainter.setPen(MissColor);
    TextOut(APainter, shaken, y, target);
    const int thickness = qMax(2, TextHeight(font) / 12);
    APainter.fillRect(shaken, y + TextHeight(font) - thickness, width, thickness, MissColor);
    APainter.setPen(pen);
    TextOut(APainter, AX + width, y, rest);
}

void TStrip::DrawPlay(QPainter& APainter, const TPlay& APlay, const QPalette& APalette) {
    const TConfig& config = *FConfig;
    const TTyping& typing = *APlay.Typing();

    SetFont(APainter, config.WordFont(), APalette);
    TextOut(APainter, config.WordX(), config.WordY(), typing.Words());

    // The reading line: the typed part keeps its place, blank.
    SetFont(APainter, config.KanaFont(), APalette);
    const QFont kanaFont = APainter.font();
    int x = TargetPlace(typing, APalette).X;

    // The target (while romaji is pending for it) and the rest of the line.
    const int targetX = x;
    if (APlay.MissCue().Showing()) {
        DrawMissedTarget(APainter, APlay, x);
    } else {
        TextOut(APainter, x, config.KanaY(), typing.InputNow());
        x += TextWidth(kanaFont, typing.InputNow());
        TextOut(APainter, x, config.KanaY(), typing.InputNew());
    }

    // The pending romaji, one line of its own font under the target.
    SetFont(APainter, config.InputFont(), APalette);
    TextOut(APainter, targetX, config.KanaY() + TextHeight(APainter.font()), typing.TypeChar());

    // The rolling score as the last frame left it.
    SetFont(APainter, config.ScoreFont(), APalette);
    TextOutRightBottom(APainter, config.ScoreX(), config.ScoreY(),
                       QString::number(typing.ShownScore()));

    // The combo pops: larger by the pop of the last frame, growing up and left
    // from the bottom of the normal-size number, away from its label.
    TFontSpec comboSpec = config.ComboFont();
    SetFont(APainter, comboSpec, APalette);
    const int comboHeight = TextHeight(APainter.font());
    comboSpec.Size = config.ComboSize() + APlay.ComboPop();
    APainter.setFont(MakeFont(comboSpec));
    TextOutRightBottom(APainter, config.ComboX(), config.ComboY() + comboHeight,
                       QString::number(typing.Score().ComboNow()));
    comboSpec.Size = config.ComboSize();
    APainter.setFont(MakeFont(comboSpec));
    TextOut(APainter, config.ComboX(), config.ComboY(), QStringLiteral(" Combo!!"));

    // The counts stand right-aligned just left of their labels.
    SetFont(APainter, config.SuccessFont(), APalette);
    TextOutRightBottom(APainter, config.SuccessX(), config.SuccessY() + TextHeight(APainter.font()),
                       QString::number(typing.Score().Success()));
    TextOut(APainter, config.SuccessX(), config.SuccessY(), QStringLiteral(" Success"));

    SetFont(APainter, config.MissFont(), APalette);
    TextOutRightBottom(APainter, config.MissX(), config.MissY() + TextHeight(APainter.font()),
                       QString::number(typing.Score().Miss()));
    TextOut(APainter, config.MissX(), config.MissY(), QStringLiteral(" Miss"));

    DrawTimed(*this, APainter, config, APlay, APalette);
    DrawLoop(*this, APainter, config, APlay, APalette);
    DrawFigures(*this, APainter, config, APlay, APalette, targetX);
    DrawGhost(*this, APainter, config, APlay, APalette);

    APlay.Effect()->Paint(APainter);
}
