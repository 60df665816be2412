/*
 * Finds the image a painter draws on, testing the device type before the downcast; a failed test
 * returns null and leaves ARatio unwritten.
 */
#include "effects/PlainCanvasUnit.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

QImage* PlainCanvas(QPainter& APainter, int& ARatio) {
    QPaintDevice* device = APainter.device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const qreal ratio = image->devicePixelRatio();
    // A ratio of 1.5 differs from its rounding, 2, and is refused, so the cast to int below loses
    // nothing.
    if (image->depth() != 32 || ratio < 1 || ratio != std::round(ratio) ||
        APainter.worldTransform().type() != QTransform::TxNone || APainter.hasClipping() ||
        APainter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        APainter.opacity() != 1.0)
        return nullptr;
    ARatio = int(ratio);
    return image;
}
