// Moving the borderless window with the mouse: a press on the strip becomes a
// window move (or a resize on its edge) only once the pointer has travelled the
// platform's drag distance with the button still down. A click, however quick,
// starts nothing, so no move is ever left waiting for a release that has
// already happened. Any button moves the window, and the move ends with the
// release of the button that began it: the left button hands the move to the
// system; the others, whose release a window manager would not wait for, make
// the window follow the pointer itself.
#pragma once

#include <QPoint>
#include <Qt>

// What a pointer move asks of the window.
enum class TMoveStep {
    None,       // nothing to do
    SystemMove, // start the system's move (or resize, on an edge) now
    Follow,     // put the window at Place()
};

class TWindowMove {
public:
    // AButton went down at AGlobal (screen coordinates) on the window placed at
    // AWindowPos; AEdges are the window edges under the pointer (none for a
    // move). A press while the window follows another button changes nothing.
    void Press(const QPoint& AGlobal, Qt::MouseButton AButton, Qt::Edges AEdges,
               const QPoint& AWindowPos);
    // The pointer is at AGlobal with AButtons held. SystemMove once, when the
    // left button's move or resize is to start now (the press is then used up);
    // Follow at every move of a drag with another button.
    TMoveStep Move(const QPoint& AGlobal, Qt::MouseButtons AButtons);
    // The system could not move the window: it follows the pointer instead.
    void FollowInstead();
    // AButton came up: the press or drag it began ends; other buttons' do not.
    void Release(Qt::MouseButton AButton);

    bool Pending() const { return FPending; }
    bool Following() const { return FFollowing; }
    Qt::Edges Edges() const { return FEdges; }
    // Where the window belongs while it follows the pointer.
    QPoint Place() const { return FWindowPos + (FPointer - FStart); }

private:
    bool FPending = false;
    bool FFollowing = false;
    Qt::MouseButton FButton = Qt::NoButton;
    QPoint FStart;
    QPoint FPointer;
    QPoint FWindowPos;
    Qt::Edges FEdges;
};
