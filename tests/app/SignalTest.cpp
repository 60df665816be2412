#include "app/SignalUnit.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(SignalWatcher, TerminationSignalsArriveOnTheWindowThread) {
    TSignalWatcher watcher;
    QSignalSpy spy(&watcher, &TSignalWatcher::Terminated);
    std::raise(SIGTERM);
    std::raise(SIGINT);
    // Nothing happens inside the handler; the signal comes through the event loop.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(spy.wait(2000) || spy.count() > 0);
    QTest::qWait(50);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGINT);
}

// A signal during start-up, before anything watches, waits for the watcher instead
// of ending the program.
TEST(SignalWatcher, ASignalHeldBeforeTheWatcherArrivesThroughIt) {
    TSignalWatcher::HoldSignals();
    std::raise(SIGTERM); // would end the test program if it were not held
    TSignalWatcher watcher;
    QSignalSpy spy(&watcher, &TSignalWatcher::Terminated);
    EXPECT_TRUE(spy.wait(2000) || spy.count() > 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
}

} // namespace
