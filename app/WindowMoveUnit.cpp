#include "app/WindowMoveUnit.h"

#include <QApplication>

void TWindowMove::Press(const QPoint& AGlobal, Qt::Edges AEdges) {
    FPending = true;
    FStart = AGlobal;
    FEdges = AEdges;
}

bool TWindowMove::Move(const QPoint& AGlobal, Qt::MouseButtons AButtons) {
    if (!FPending)
        return false;
    // A release that never reached the window: nothing is held any more.
    if (AButtons == Qt::NoButton) {
        FPending = false;
        return false;
    }
    if ((AGlobal - FStart).manhattanLength() < QApplication::startDragDistance())
        return false;
    FPending = false;
    return true;
}
