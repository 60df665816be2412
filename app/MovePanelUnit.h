// A panel of the strip that hands the mouse to the window, so that a drag on it
// moves the window (the layout tool panel, and the left tool bar between its
// buttons).
#pragma once

#include <QMouseEvent>
#include <QWidget>

#include <functional>

class TMovePanel : public QWidget {
public:
    TMovePanel(std::function<void(QMouseEvent*)> AOnMouse, QWidget* AParent)
        : QWidget(AParent), FOnMouse(std::move(AOnMouse)) {}

protected:
    void mousePressEvent(QMouseEvent* AEvent) override { Hand(AEvent); }
    void mouseMoveEvent(QMouseEvent* AEvent) override { Hand(AEvent); }
    void mouseReleaseEvent(QMouseEvent* AEvent) override { Hand(AEvent); }

private:
    void Hand(QMouseEvent* AEvent) {
        if (FOnMouse)
            FOnMouse(AEvent);
        else
            AEvent->ignore();
    }

    std::function<void(QMouseEvent*)> FOnMouse;
};
