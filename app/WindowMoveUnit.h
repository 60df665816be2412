// Moving the borderless window with the mouse: a press on the strip becomes a
// window move (or a resize on its edge) only once the pointer has travelled the
// platform's drag distance with the button still down. A click, however quick,
// starts nothing, so no move is ever left waiting for a release that has
// already happened.
#pragma once

#include <QPoint>
#include <Qt>

class TWindowMove {
public:
    // A button went down at AGlobal (screen coordinates); AEdges are the window
    // edges under the pointer (none for a move).
    void Press(const QPoint& AGlobal, Qt::Edges AEdges);
    // The pointer is at AGlobal with AButtons held. True once, when the move or
    // resize is to start now; the press is then used up.
    bool Move(const QPoint& AGlobal, Qt::MouseButtons AButtons);
    // The button came up: whatever was pending is dropped.
    void Release() { FPending = false; }

    bool Pending() const { return FPending; }
    Qt::Edges Edges() const { return FEdges; }

private:
    bool FPending = false;
    QPoint FStart;
    Qt::Edges FEdges;
};
