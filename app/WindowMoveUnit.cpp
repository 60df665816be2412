#include "app/WindowMoveUnit.h"

#include <QApplication>

void TWindowMove::Press(const QPoint& AGlobal, Qt::MouseButton AButton, Qt::Edges AEdges,
                        const QPoint& AWindowPos) {
    if (FFollowing)
        return;
    FPending = true;
    FButton = AButton;
    FStart = AGlobal;
    FPointer = AGlobal;
    FWindowPos = AWindowPos;
    FEdges = AEdges;
}

TMoveStep TWindowMove::Move(const QPoint& AGlobal, Qt::MouseButtons AButtons) {
    if (!FPending && !FFollowing)
        return TMoveStep::None;
    // A release that never reached the window: the button is not held any more.
    if (!(AButtons & FButton)) {
        FPending = false;
        FFollowing = false;
        return TMoveStep::None;
    }
    FPointer = AGlobal;
    if (FFollowing)
        return TMoveStep::Follow;
    if ((AGlobal - FStart).manhattanLength() < QApplication::startDragDistance())
        return TMoveStep::None;
    FPending = false;
    if (FButton == Qt::LeftButton)
        return TMoveStep::SystemMove;
    // The window's edge resizes with the left button only, as a sizing frame does;
    // another button moves the window from there too.
    FEdges = {};
    FFollowing = true;
    return TMoveStep::Follow;
}

void TWindowMove::FollowInstead() {
    FEdges = {};
    FFollowing = true;
}

void TWindowMove::Release(Qt::MouseButton AButton) {
    if (AButton != FButton)
        return;
    FPending = false;
    FFollowing = false;
}
