#include "app/WindowMoveUnit.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// A quick click, press and release together, must start no move: a move started
// after the release would wait for a release that never comes.
TEST(WindowMove, OnlyADragWithTheButtonDownStartsAMove) {
    const int far = QApplication::startDragDistance();
    const QPoint at(100, 100);
    TWindowMove move;

    move.Press(at, {});
    move.Release();
    EXPECT_FALSE(move.Pending());
    EXPECT_FALSE(move.Move(at + QPoint(far, 0), Qt::LeftButton)); // after the release

    move.Press(at, {});
    EXPECT_FALSE(move.Move(at + QPoint(far - 1, 0), Qt::LeftButton));
    EXPECT_TRUE(move.Pending());
    EXPECT_TRUE(move.Move(at + QPoint(far, 0), Qt::LeftButton));
    EXPECT_FALSE(move.Move(at + QPoint(2 * far, 0), Qt::LeftButton)); // once per press
    EXPECT_FALSE(move.Pending());

    // The release was lost: the first move without a button ends the press.
    move.Press(at, Qt::RightEdge);
    EXPECT_FALSE(move.Move(at + QPoint(0, far), Qt::NoButton));
    EXPECT_FALSE(move.Pending());
    EXPECT_FALSE(move.Move(at + QPoint(0, 2 * far), Qt::LeftButton));

    move.Press(at, Qt::RightEdge);
    EXPECT_TRUE(move.Move(at - QPoint(far, 0), Qt::RightButton));
    EXPECT_EQ(move.Edges(), Qt::RightEdge);
}

} // namespace
