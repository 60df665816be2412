#include "app/WindowMoveUnit.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

const QPoint WindowAt(10, 20);

// A quick click, press and release together, must start no move: a move started
// after the release would wait for a release that never comes.
TEST(WindowMove, OnlyADragWithTheButtonDownStartsAMove) {
    const int far = QApplication::startDragDistance();
    const QPoint at(100, 100);
    TWindowMove move;

    move.Press(at, Qt::LeftButton, {}, WindowAt);
    move.Release(Qt::LeftButton);
    EXPECT_FALSE(move.Pending());
    EXPECT_EQ(move.Move(at + QPoint(far, 0), Qt::LeftButton), TMoveStep::None); // after it

    move.Press(at, Qt::LeftButton, {}, WindowAt);
    EXPECT_EQ(move.Move(at + QPoint(far - 1, 0), Qt::LeftButton), TMoveStep::None);
    EXPECT_TRUE(move.Pending());
    EXPECT_EQ(move.Move(at + QPoint(far, 0), Qt::LeftButton), TMoveStep::SystemMove);
    EXPECT_EQ(move.Move(at + QPoint(2 * far, 0), Qt::LeftButton), TMoveStep::None); // once
    EXPECT_FALSE(move.Pending());

    // The release was lost: the first move without the button ends the press.
    move.Press(at, Qt::LeftButton, Qt::RightEdge, WindowAt);
    EXPECT_EQ(move.Move(at + QPoint(0, far), Qt::NoButton), TMoveStep::None);
    EXPECT_FALSE(move.Pending());
    EXPECT_EQ(move.Move(at + QPoint(0, 2 * far), Qt::LeftButton), TMoveStep::None);

    move.Press(at, Qt::LeftButton, Qt::RightEdge, WindowAt);
    EXPECT_EQ(move.Move(at - QPoint(far, 0), Qt::LeftButton), TMoveStep::SystemMove);
    EXPECT_EQ(move.Edges(), Qt::RightEdge);
}

// The system's move waits for the left button's release, so another button's drag
// makes the window follow the pointer until that button, and only that one, is up.
TEST(WindowMove, AnotherButtonsDragFollowsThePointerUntilItsRelease) {
    const int far = QApplication::startDragDistance();
    const QPoint at(100, 100);
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        TWindowMove move;
        move.Press(at, button, Qt::BottomEdge, WindowAt);
        EXPECT_EQ(move.Move(at + QPoint(far - 1, 0), button), TMoveStep::None);
        EXPECT_EQ(move.Move(at + QPoint(far, 0), button), TMoveStep::Follow);
        EXPECT_EQ(move.Edges(), Qt::Edges()); // moved from the edge, not resized
        EXPECT_EQ(move.Move(at + QPoint(30, -5), button | Qt::LeftButton), TMoveStep::Follow);
        EXPECT_EQ(move.Place(), WindowAt + QPoint(30, -5));
        // A left press and release on the way neither restart nor end the drag.
        move.Press(at + QPoint(30, -5), Qt::LeftButton, {}, QPoint());
        move.Release(Qt::LeftButton);
        EXPECT_EQ(move.Move(at + QPoint(40, 0), button), TMoveStep::Follow);
        EXPECT_EQ(move.Place(), WindowAt + QPoint(40, 0));
        move.Release(button);
        EXPECT_FALSE(move.Following());
        EXPECT_EQ(move.Move(at + QPoint(90, 90), Qt::NoButton), TMoveStep::None);
        EXPECT_EQ(move.Place(), WindowAt + QPoint(40, 0));

        // Its release lost: the first move without it ends the drag.
        move.Press(at, button, {}, WindowAt);
        EXPECT_EQ(move.Move(at + QPoint(far, 0), button), TMoveStep::Follow);
        EXPECT_EQ(move.Move(at + QPoint(2 * far, 0), Qt::LeftButton), TMoveStep::None);
        EXPECT_FALSE(move.Following());
    }
}

// Where the system cannot move the window, the left button's drag follows too.
TEST(WindowMove, TheLeftButtonFollowsWhereTheSystemCannotMove) {
    const int far = QApplication::startDragDistance();
    const QPoint at(100, 100);
    TWindowMove move;
    move.Press(at, Qt::LeftButton, {}, WindowAt);
    ASSERT_EQ(move.Move(at + QPoint(far, 0), Qt::LeftButton), TMoveStep::SystemMove);
    move.FollowInstead();
    EXPECT_EQ(move.Place(), WindowAt + QPoint(far, 0));
    EXPECT_EQ(move.Move(at + QPoint(far, 9), Qt::LeftButton), TMoveStep::Follow);
    move.Release(Qt::RightButton);
    EXPECT_TRUE(move.Following());
    move.Release(Qt::LeftButton);
    EXPECT_FALSE(move.Following());
}

} // namespace
