#include "play/SongClockUnit.h"

#include "play/SongSourceUnit.h"
#include "typing/FakeTick.h"

#include <gtest/gtest.h>

namespace {

// A player that reports what the test tells it, stamped with the fake tick.
class TFakeSong : public TSongSource {
public:
    TSongReport Report() const override { return FReport; }
    void Send(TSongState AState, qint64 APosition, int ARate = 100) {
        FReport = {AState, APosition, FakeTickNow, FReport.Serial + 1, ARate};
    }

private:
    TSongReport FReport;
};

class SongClockTest : public testing::Test {
protected:
    // The time passes by AMilliseconds and the clock is read.
    qint64 After(quint32 AMilliseconds) {
        FakeTickNow += AMilliseconds;
        return Clock.Now();
    }

    // Set before the clock is made, which reads it.
    quint32 StartTick = FakeTickNow = 1000;
    TFakeSong Song;
    TSongClock Clock{FakeTick};
};

TEST_F(SongClockTest, WithoutSongRunsOnTheTickFromTheRestart) {
    EXPECT_EQ(After(250), 250);
    EXPECT_FALSE(Clock.FollowsSong());
    Clock.Restart();
    EXPECT_EQ(Clock.Now(), 0);
    EXPECT_EQ(After(40), 40);
}

TEST_F(SongClockTest, RunsOnAcrossTheWrapOfTheTick) {
    FakeTickNow = 0xFFFFFF00u;
    Clock.Restart();
    EXPECT_EQ(After(0x200), 0x200);
    // Read seldom: every difference of ticks stays short all the same.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(After(0x40000000u), 0x200 + qint64(i) * 0x40000000);
    // A song's report that came at the wrap.
    Clock.SetSource(&Song);
    FakeTickNow = 0xFFFFFFF0u;
    Song.Send(TSongState::Playing, 5000);
    EXPECT_EQ(After(0x20), 5032);
}

TEST_F(SongClockTest, BetweenReportsTheSongsPositionRunsOnTheTick) {
    Clock.SetSource(&Song);
    After(300);
    Song.Send(TSongState::Playing, 0);
    EXPECT_TRUE(Clock.FollowsSong());
    EXPECT_EQ(After(0), 0);
    EXPECT_EQ(After(37), 37);
    // The report is read after it came: the time since counts.
    FakeTickNow += 63;
    Song.Send(TSongState::Playing, 100);
    EXPECT_EQ(After(20), 120);
}

TEST_F(SongClockTest, FollowsTheSongsReportOnlyBeyondTheDriftLimit) {
    struct TCase {
        qint64 Reported; // 100 ms after a report of 1000
        qint64 Read;     // the clock at once
    };
    const qint64 limit = TSongClock::DriftLimit;
    const TCase cases[] = {
        {1100, 1100},
        {1100 + limit, 1100},
        {1100 - limit, 1100},
        {1100 + limit + 1, 1100 + limit + 1},
        {1100 - limit - 1, 1100 - limit - 1},
        {40000, 40000}, // a seek ahead
    };
    for (const TCase& c : cases) {
        TSongClock clock(FakeTick);
        clock.SetSource(&Song);
        Song.Send(TSongState::Playing, 1000);
        clock.Now();
        FakeTickNow += 100;
        Song.Send(TSongState::Playing, c.Reported);
        EXPECT_EQ(clock.Now(), c.Read) << c.Reported;
    }
}

TEST_F(SongClockTest, SmallDriftsDoNotAddUpPastTheLimit) {
    Clock.SetSource(&Song);
    Song.Send(TSongState::Playing, 0);
    // A song that runs 4 % slow: the clock takes its position back every few reports.
    qint64 worst = 0;
    for (int i = 1; i <= 50; ++i) {
        FakeTickNow += 100;
        Song.Send(TSongState::Playing, i * 96);
        worst = std::max(worst, qAbs(Clock.Now() - i * 96));
    }
    EXPECT_LE(worst, TSongClock::DriftLimit);
}

TEST_F(SongClockTest, AtAnotherRateRunsAtThatRateBetweenReports) {
    for (const int rate : {75, 80, 95, 100, 150}) {
        TSongClock clock(FakeTick);
        clock.SetSource(&Song);
        Song.Send(TSongState::Playing, 10000, rate);
        clock.Now();
        // Read every millisecond between reports every 100 ms: no fraction is
        // lost, and the reports never find the clock off by a millisecond.
        qint64 worst = 0;
        for (int ms = 1; ms <= 2000; ++ms) {
            FakeTickNow += 1;
            if (ms % 100 == 0)
                Song.Send(TSongState::Playing, 10000 + ms * rate / 100, rate);
            worst = std::max(worst, qAbs(clock.Now() - (10000 + ms * rate / 100)));
        }
        EXPECT_LE(worst, 1) << rate;
        // Back to full speed, and stopped: the tick alone at full speed.
        Song.Send(TSongState::Playing, 20000, 100);
        FakeTickNow += 40;
        EXPECT_EQ(clock.Now(), 20040) << rate;
        Song.Send(TSongState::Stopped, 0, rate);
        FakeTickNow += 60;
        EXPECT_EQ(clock.Now(), 20100) << rate;
    }
}

TEST_F(SongClockTest, RestartAtAPlaceReadsThatPlace) {
    Clock.SetSource(&Song);
    Song.Send(TSongState::Playing, 9000, 75);
    EXPECT_EQ(After(100), 9075);
    Clock.Restart(3000);
    EXPECT_EQ(After(100), 3075);
    // The player's report of the seek, a moment later, is within the limit.
    Song.Send(TSongState::Playing, 3078, 75);
    EXPECT_EQ(After(4), 3078);
}

TEST_F(SongClockTest, PausedStandsStillAndResumesFromThePosition) {
    Clock.SetSource(&Song);
    Song.Send(TSongState::Playing, 2000);
    EXPECT_EQ(After(50), 2050);
    Song.Send(TSongState::Paused, 2050);
    EXPECT_EQ(After(500), 2050);
    EXPECT_TRUE(Clock.FollowsSong());
    Song.Send(TSongState::Playing, 2050);
    EXPECT_EQ(After(30), 2080);
}

TEST_F(SongClockTest, StoppedGoesOnOnTheTickFromWhereTheSongWas) {
    Clock.SetSource(&Song);
    Song.Send(TSongState::Playing, 3000);
    EXPECT_EQ(After(80), 3080);
    Song.Send(TSongState::Stopped, 0);
    EXPECT_EQ(After(500), 3580);
    EXPECT_FALSE(Clock.FollowsSong());
    // The player goes away: nothing jumps.
    Clock.SetSource(nullptr);
    EXPECT_EQ(After(20), 3600);
}

TEST_F(SongClockTest, RestartFollowsTheSongSoughtBackToItsStart) {
    Clock.SetSource(&Song);
    Song.Send(TSongState::Playing, 0);
    EXPECT_EQ(After(5000), 5000);
    Clock.Restart();
    EXPECT_EQ(After(3), 3);
    // The player's report of the seek, a moment later, is within the limit of
    // the clock's own run.
    Song.Send(TSongState::Playing, 0);
    EXPECT_EQ(After(10), 13);
    // A player that took its time to seek: the clock follows its position.
    Clock.Restart();
    FakeTickNow += 200;
    Song.Send(TSongState::Playing, 0);
    EXPECT_EQ(After(0), 0);
}

} // namespace
