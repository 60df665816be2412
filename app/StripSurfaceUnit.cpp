/*
 * Paints a borrowed image unscaled from the top-left corner. SetImage keeps only the pointer and
 * schedules a repaint, so the pixels are read later, in paintEvent.
 */
#include "app/StripSurfaceUnit.h"

#include <QImage>
#include <QPainter>

TStripSurface::TStripSurface(std::function<void(QMouseEvent*)> AOnMouse, QWidget* AParent)
    : QWidget(AParent), FOnMouse(std::move(AOnMouse)) {
    setObjectName(QStringLiteral("Image1"));
    // The whole surface is painted from the image: no background to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TStripSurface::SetImage(const QImage* AImage) {
    FImage = AImage;
    update();
}

void TStripSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Nothing clears the widget beforehand, so without an image it is filled white.
    if (FImage)
        painter.drawImage(0, 0, *FImage);
    else
        painter.fillRect(rect(), Qt::white);
}
