#include "app/StripUnit.h"

#include "app/FontMapUnit.h"
#include "data/ConfigUnit.h"
#include "effects/EffectUnit.h"
#include "typing/TypingUnit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace {

void SetFont(QPainter& APainter, const TFontSpec& ASpec, const QPalette& APalette) {
    APainter.setFont(MakeFont(ASpec));
    APainter.setPen(MakeColor(ASpec.Color, APalette));
}

} // namespace

void TextOut(QPainter& APainter, int AX, int AY, const QString& AText) {
    APainter.drawText(AX, AY + QFontMetrics(APainter.font()).ascent(), AText);
}

void TextOutRightBottom(QPainter& APainter, int AX, int AY, const QString& AText) {
    const QFont& font = APainter.font();
    TextOut(APainter, AX - TextWidth(font, AText), AY - TextHeight(font), AText);
}

int TextWidth(const QFont& AFont, const QString& AText) {
    return QFontMetrics(AFont).horizontalAdvance(AText);
}

int TextHeight(const QFont& AFont) {
    return QFontMetrics(AFont).height();
}

TStrip::TStrip(const TConfig* AConfig, TEffect* AEffect, const QImage* ABackImage)
    : FConfig(AConfig), FEffect(AEffect), FBackImage(ABackImage) {}

const QImage& TStrip::ScaledBackImage(const QSize& ASize) {
    if (FScaledBackSize != ASize || FScaledBackKey != FBackImage->cacheKey()) {
        FScaledBack = FBackImage->scaled(ASize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        FScaledBackSize = ASize;
        FScaledBackKey = FBackImage->cacheKey();
    }
    return FScaledBack;
}

void TStrip::Draw(const QSize& ASize, TTyping& ATyping, bool AShowPlay, const QPalette& APalette) {
    // The bitmap follows the surface's size; what was drawn before stays where it
    // was (Windows keeps a bitmap's pixels when it is resized).
    const QSize size = ASize.expandedTo(QSize(1, 1));
    if (FImage.size() != size) {
        QImage resized(size, QImage::Format_RGB32);
        resized.fill(Qt::white);
        if (!FImage.isNull()) {
            QPainter copy(&resized);
            copy.drawImage(0, 0, FImage);
        }
        FImage = std::move(resized);
    }
    QPainter painter(&FImage);
    // Without a picture the old pixels stay.
    if (!FBackImage->isNull())
        painter.drawImage(0, 0, ScaledBackImage(size));
    // Texts are drawn without a box behind them, which is the painter's way.
    // Without a running play (and in the layout mode) only the background shows,
    // and the effects stand still.
    if (AShowPlay && !ATyping.Finished())
        DrawPlay(painter, ATyping, APalette);
}

void TStrip::DrawPlay(QPainter& APainter, TTyping& ATyping, const QPalette& APalette) {
    const TConfig& config = *FConfig;

    SetFont(APainter, config.WordFont(), APalette);
    TextOut(APainter, config.WordX(), config.WordY(), ATyping.Words());

    // The reading line: the typed part keeps its place, blank.
    SetFont(APainter, config.KanaFont(), APalette);
    const QFont kanaFont = APainter.font();
    int x = config.KanaX() + TextWidth(kanaFont, ATyping.InputOld());

    // Two effects for every completion, where the character stood at the last
    // drawing (the key handler draws after every key).
    if (!ATyping.FinishChar().isEmpty()) {
        const QColor kanaColor = APainter.pen().color();
        FEffect->Add(FEffectX, config.KanaY(), kanaFont, kanaColor, ATyping.FinishChar());
        FEffect->Add(FEffectX, config.KanaY(), kanaFont, kanaColor, ATyping.FinishChar());
        ATyping.SetFinishChar(QString());
    }
    FEffectX = x;

    // The target (while romaji is pending for it) and the rest of the line.
    TextOut(APainter, x, config.KanaY(), ATyping.InputNow());
    const int targetX = x;
    x += TextWidth(kanaFont, ATyping.InputNow());
    TextOut(APainter, x, config.KanaY(), ATyping.InputNew());

    // The pending romaji, one line of its own font under the target.
    SetFont(APainter, config.InputFont(), APalette);
    TextOut(APainter, targetX, config.KanaY() + TextHeight(APainter.font()), ATyping.TypeChar());

    // The rolling score; each read moves the roll on.
    SetFont(APainter, config.ScoreFont(), APalette);
    TextOutRightBottom(APainter, config.ScoreX(), config.ScoreY(), ATyping.DispScore());

    // The combo pops: larger by the pop counter, growing up and left from the
    // bottom of the normal-size number, away from its label.
    TFontSpec comboSpec = config.ComboFont();
    SetFont(APainter, comboSpec, APalette);
    const int comboHeight = TextHeight(APainter.font());
    comboSpec.Size = config.ComboSize() + ATyping.ComboTime();
    APainter.setFont(MakeFont(comboSpec));
    TextOutRightBottom(APainter, config.ComboX(), config.ComboY() + comboHeight,
                       QString::number(ATyping.Score().ComboNow()));
    comboSpec.Size = config.ComboSize();
    APainter.setFont(MakeFont(comboSpec));
    TextOut(APainter, config.ComboX(), config.ComboY(), QStringLiteral(" Combo!!"));

    // The counts stand right-aligned just left of their labels.
    SetFont(APainter, config.SuccessFont(), APalette);
    TextOutRightBottom(APainter, config.SuccessX(), config.SuccessY() + TextHeight(APainter.font()),
                       QString::number(ATyping.Score().Success()));
    TextOut(APainter, config.SuccessX(), config.SuccessY(), QStringLiteral(" Success"));

    SetFont(APainter, config.MissFont(), APalette);
    TextOutRightBottom(APainter, config.MissX(), config.MissY() + TextHeight(APainter.font()),
                       QString::number(ATyping.Score().Miss()));
    TextOut(APainter, config.MissX(), config.MissY(), QStringLiteral(" Miss"));

    FEffect->Draw(APainter);
}
