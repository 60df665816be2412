#include "app/TextCacheUnit.h"

#include "effects/PlainCanvasUnit.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstring>

namespace {

// Whether the pixels of AArea on AImage are those of APixels.
bool SamePixels(const QImage& AImage, const QRect& AArea, const QImage& APixels) {
    const qsizetype bytes = qsizetype(AArea.width()) * 4;
    for (int y = 0; y < AArea.height(); ++y)
        if (std::memcmp(AImage.constScanLine(AArea.top() + y) + AArea.left() * 4,
                        APixels.constScanLine(y), bytes) != 0)
            return false;
    return true;
}

void PutPixels(QImage& AImage, const QRect& AArea, const QImage& APixels) {
    const qsizetype bytes = qsizetype(AArea.width()) * 4;
    for (int y = 0; y < AArea.height(); ++y)
        std::memcpy(AImage.scanLine(AArea.top() + y) + AArea.left() * 4, APixels.constScanLine(y),
                    bytes);
}

// The smallest rectangle of AArea (on AImage) that holds every pixel that differs
// from ABefore, the pixels AArea had; empty when none does.
QRect ChangedArea(const QImage& AImage, const QRect& AArea, const QImage& ABefore) {
    int left = AArea.width();
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < AArea.height(); ++y) {
        const auto* now =
            reinterpret_cast<const quint32*>(AImage.constScanLine(AArea.top() + y)) + AArea.left();
        const auto* was = reinterpret_cast<const quint32*>(ABefore.constScanLine(y));
        if (std::memcmp(now, was, qsizetype(AArea.width()) * 4) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int x = 0;
        while (now[x] == was[x])
            ++x;
        left = std::min(left, x);
        x = AArea.width() - 1;
        while (now[x] == was[x])
            --x;
        right = std::max(right, x);
    }
    if (top < 0)
        return {};
    return QRect(AArea.left() + left, AArea.top() + top, right - left + 1, bottom - top + 1);
}

} // namespace

const TTextCache::TFontMetrics& TTextCache::Metrics(const QFont& AFont) {
    auto it = FMetrics.find(AFont);
    if (it == FMetrics.end()) {
        const QFontMetrics metrics(AFont);
        it = FMetrics.insert(AFont, {metrics.ascent(), metrics.height()});
    }
    it->Frame = FFrame;
    return *it;
}

int TTextCache::TextWidth(const QFont& AFont, const QString& AText) {
    if (FUse == TUse::DrawEachTime)
        return QFontMetrics(AFont).horizontalAdvance(AText);
    auto it = FWidths.find({AFont, AText});
    if (it == FWidths.end())
        it = FWidths.insert({AFont, AText}, {QFontMetrics(AFont).horizontalAdvance(AText)});
    it->Frame = FFrame;
    return it->Width;
}

int TTextCache::TextHeight(const QFont& AFont) {
    if (FUse == TUse::DrawEachTime)
        return QFontMetrics(AFont).height();
    return Metrics(AFont).Height;
}

void TTextCache::TextOut(QPainter& APainter, int AX, int AY, const QString& AText) {
    int ratio = 1;
    QImage* target = FUse == TUse::Remember ? PlainCanvas(APainter, ratio) : nullptr;
    if (!target) {
        APainter.drawText(AX, AY + QFontMetrics(APainter.font()).ascent(), AText);
        return;
    }
    const TTextKey key{APainter.font(), AText, APainter.pen().color().rgba(), QPoint(AX, AY),
                       ratio};
    auto it = FPatches.find(key);
    if (it == FPatches.end())
        it = FPatches.insert(key, {});
    TPatch& patch = *it;
    patch.Frame = FFrame;
    // Blending a glyph's edge depends on the pixel under it: the remembered pixels
    // stand in for a drawing only over the pixels they were made on.
    if (patch.Kept && SamePixels(*target, patch.Area, patch.Before))
        PutPixels(*target, patch.Area, patch.After);
    else
        DrawAndKeep(APainter, *target, key, patch);
}

void TTextCache::DrawAndKeep(QPainter& APainter, QImage& ATarget, const TTextKey& AKey,
                             TPatch& APatch) {
    const TFontMetrics& metrics = Metrics(AKey.Font);
    const int ascent = metrics.Ascent;
    const int height = metrics.Height;
    const QPoint place = AKey.Place;
    // Everything the drawing may touch: the text's cell with room around it for
    // overhangs and decorations.
    const int margin = height / 2 + 2;
    const QRect reach = QRect(place.x(), place.y(), TextWidth(AKey.Font, AKey.Text), height)
                            .adjusted(-margin, -margin, margin, margin);
    const QRect device =
        QRect(reach.topLeft() * AKey.Ratio, reach.size() * AKey.Ratio).intersected(ATarget.rect());

    // (A copy of an empty rectangle would be the whole image.)
    const QImage before = device.isEmpty() ? QImage() : ATarget.copy(device);
    APainter.drawText(place.x(), place.y() + ascent, AKey.Text);
    const QRect changed = device.isEmpty() ? QRect() : ChangedArea(ATarget, device, before);

    // A change that reaches the edge of the room, where the image goes on, may
    // have gone further than was looked at: such a text is drawn every time.
    const QRect image = ATarget.rect();
    APatch.Kept = changed.isEmpty() ||
                  ((changed.left() > device.left() || device.left() == image.left()) &&
                   (changed.top() > device.top() || device.top() == image.top()) &&
                   (changed.right() < device.right() || device.right() == image.right()) &&
                   (changed.bottom() < device.bottom() || device.bottom() == image.bottom()));
    APatch.Area = changed;
    APatch.Before =
        changed.isEmpty() ? QImage() : before.copy(changed.translated(-device.topLeft()));
    APatch.After = changed.isEmpty() ? QImage() : ATarget.copy(changed);
}

void TTextCache::EndFrame() {
    const quint64 frame = FFrame++;
    const auto unused = [frame](const auto& AEntry) { return AEntry.value().Frame != frame; };
    FMetrics.removeIf(unused);
    FWidths.removeIf(unused);
    FPatches.removeIf(unused);
}
