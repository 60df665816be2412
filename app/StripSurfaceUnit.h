// The strip's drawing surface: shows the off-screen image the strip is drawn on,
// and hands the mouse's presses, moves and releases to the window, which moves
// itself.
#pragma once

#include <QWidget>

#include <functional>

class QImage;

class TStripSurface : public QWidget {
public:
    TStripSurface(std::function<void(QMouseEvent*)> AOnMouse, QWidget* AParent);

    // The image shown; none (an empty surface) while null. Borrowed.
    void SetImage(const QImage* AImage);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override { FOnMouse(AEvent); }
    void mouseMoveEvent(QMouseEvent* AEvent) override { FOnMouse(AEvent); }
    void mouseReleaseEvent(QMouseEvent* AEvent) override { FOnMouse(AEvent); }

private:
    const QImage* FImage = nullptr;
    std::function<void(QMouseEvent*)> FOnMouse;
};
