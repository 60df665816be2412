/*
 * Checks how plays are kept as lines of a CSV file and turned into figures for charts. Play builds
 * the records; PlayLine, ParsePlay and ReadBytes are then tried on bytes, Append and ReadFile on
 * files in temporary folders, and TitleSeries and DailyPlays on lists in memory. PlayLine ends its
 * line with CR LF while ParsePlay wants the line without it, hence the chopped(2) between them.
 * Append returns true on success, but ReadFile returns an optional error, so there false means it
 * worked.
 */
#include "data/CsvUnit.h"
#include "data/HistorySeriesUnit.h"
#include "data/HistoryUnit.h"
#include "typing/ScoreUnit.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Builds a play with a fixed title, character count and combo, so a test names only what matters
// to it. AWhen must be a complete time with an offset, as in a line of the file.
THistoryPlay Play(const char* AWhen, const QString& AFileName, int ASuccess, int AMiss,
                  quint32 ATime, int AScore, int ARank = 1) {
    THistoryPlay play;
    play.FileName = AFileName;
    play.Title = QStringLiteral("シャボン玉");
    play.CharCnt = 120;
    play.Success = ASuccess;
    play.Miss = AMiss;
    play.Combo = 42;
    play.TotalTime = ATime;
    play.Score = AScore;
    play.Rank = ARank;
    // The time fields as a line with AWhen gives them.
    const QByteArray line = THistory::PlayLine(play).chopped(2);
    // A date holds no comma, so everything before the first comma is the date field. It is swapped
    // for AWhen and the line parsed, which makes Time, Offset and Day agree with each other
    // exactly as they do for a line read from disk.
    const std::optional<THistoryPlay> read =
        THistory::ParsePlay(QByteArray(AWhen) + line.mid(line.indexOf(',')));
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // check below it keeps an empty optional from being read.
    EXPECT_TRUE(read.has_value()) << AWhen;
    if (read) {
        play.Time = read->Time;
        play.Offset = read->Offset;
        play.Day = read->Day;
    }
    return play;
}

// A missing file and an empty one both give an empty array, so tests that care about the
// difference ask QFile::exists.
QByteArray ReadAll(const QString& AFileName) {
    QFile file(AFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any earlier content. The bytes are on disk once the function returns, because the QFile
// closes as it is destroyed.
void WriteAll(const QString& AFileName, const QByteArray& ABytes) {
    QFile file(AFileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ABytes);
}

// An empty line is one empty field, and each comma starts another, so a,, has three. Inside quotes
// a comma or line break is plain text and a doubled mark stands for one. A mark anywhere else
// makes the whole line invalid.
TEST(Csv, SplitsQuotedAndPlainFields) {
    const struct {
        const char* Line;
        bool Ok;
        QStringList Fields;
    } cases[] = {
        {"a,b,c", true, {"a", "b", "c"}},
        {"", true, {""}},
        {"a,,", true, {"a", "", ""}},
        {"\"x,y\",\"say \"\"hi\"\"\",\"\"", true, {"x,y", "say \"hi\"", ""}},
        {"\"line\r\nbreak\",z", true, {"line\r\nbreak", "z"}},
        {"a\"b,c", false, {}},   // a quotation mark inside a plain field
        {"\"open,c", false, {}}, // a quoted field that does not close
        {"\"x\"y,c", false, {}}, // text after the closing mark
    };
    for (const auto& c : cases) {
        // Views own no bytes, so line and scratch have to live until the fields have been copied
        // into texts.
        std::vector<QByteArrayView> fields;
        QByteArray scratch;
        const QByteArray line(c.Line);
        ASSERT_EQ(SplitCsvLine(line, fields, scratch), c.Ok) << c.Line;
        // A refused line has no fields worth comparing or writing back.
        if (!c.Ok) {
            continue;
        }
        QStringList texts;
        for (QByteArrayView f : fields) {
            texts << QString::fromUtf8(f);
        }
        EXPECT_EQ(texts, c.Fields) << c.Line;
        // Written back, the fields give a line that splits into them again.
        const QByteArray written = CsvLine(c.Fields).chopped(2);
        ASSERT_TRUE(SplitCsvLine(written, fields, scratch)) << c.Line;
        EXPECT_EQ(fields.size(), c.Fields.size()) << c.Line;
    }
}

// Only fields that need quotes get them: the comma in the file name and the marks in the title
// force quoting, while the date stays bare. Rank 5 is written as NONE, and a rate of 100 percent
// as 1.00.
TEST(History, WritesOneQuotedUtf8LinePerPlay) {
    THistoryPlay play = Play("2026-12-16T10:15:30+09:00", "a,b.txt", 100, 20, 60000, 3210, 5);
    play.Title = QStringLiteral("「夢」の \"歌\"");
    EXPECT_EQ(THistory::PlayLine(play),
              QStringLiteral("2026-12-16T10:15:30+09:00,\"a,b.txt\",\"「夢」の \"\"歌\"\"\","
                             "120,100,20,42,60000,3210,NONE,untimed,1.00\r\n")
                  .toUtf8());
    EXPECT_EQ(
        THistory::HeaderLine(),
        "date,file,title,characters,successes,misses,combo,time_ms,score,rank,timed,rate\r\n");
}

TEST(History, PlayOfTakesTheRecordAndTheLocalTimeWithItsOffset) {
    TScoreItem score;
    score.Clear();
    score.SetRank(2);
    score.SetCharCnt(50);
    score.SetSuccess(48);
    score.SetMiss(7);
    score.SetCombo(30);
    // The largest value of an unsigned 32-bit number; it must come back without turning negative
    // or being cut.
    score.SetTotalTime(4294967295u);
    score.SetScore(2140000000);
    // A negative offset with a half hour shows that sign and minutes both survive: -19800 seconds
    // is written as -05:30.
    const QDateTime when(QDate(2026, 3, 1), QTime(0, 5, 9), QTimeZone(-(5 * 3600 + 30 * 60)));
    const THistoryPlay play = THistory::PlayOf(when, "s.txt", "歌", score);
    EXPECT_TRUE(THistory::PlayLine(play).startsWith("2026-03-01T00:05:09-05:30,s.txt,"));
    const std::optional<THistoryPlay> read =
        THistory::ParsePlay(THistory::PlayLine(play).chopped(2));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, play);
    // Time is the moment itself in milliseconds, here 05:35:09 UTC. The offset is kept beside it,
    // so the local clock time can be written again.
    EXPECT_EQ(read->Time, when.toMSecsSinceEpoch());
    EXPECT_EQ(read->Day, QDate(2026, 3, 1).toJulianDay()); // the local date, not the UTC one
}

TEST(History, RejectsLinesThatAreNotWholePlays) {
    const QByteArray good =
        THistory::PlayLine(Play("2026-12-16T10:15:30Z", "a.txt", 1, 2, 3, 4)).chopped(2);
    // Cut anywhere, a line is never taken for a play.
    for (qsizetype n = 0; n < good.size(); ++n) {
        // The fixed two decimals of the rate matter here: 1.00 cut to 1.0 is refused, where a
        // looser number format would take it for a whole play.
        EXPECT_FALSE(THistory::ParsePlay(good.first(n))) << good.first(n).constData();
    }
    EXPECT_TRUE(THistory::ParsePlay(good));
    const char* const bad[] = {
        "2026-02-30T10:00:00Z,a.txt,t,1,1,0,1,10,5,S",      // no such date
        "2026-12-16T24:00:00Z,a.txt,t,1,1,0,1,10,5,S",      // no such hour
        "2026-12-16 10:00:00Z,a.txt,t,1,1,0,1,10,5,S",      // no T
        "2026-12-16T10:00:00+9,a.txt,t,1,1,0,1,10,5,S",     // a broken offset
        "2026-12-16T10:00:00+14:01,a.txt,t,1,1,0,1,10,5,S", // no such offset
        "2026-12-16T10:00:00Z,a.txt,t,1,1,0,1,-10,5,S",     // a negative time
        "2026-12-16T10:00:00Z,a.txt,t,1,1,0,1,4294967296,5,S",
        "2026-12-16T10:00:00Z,a.txt,t,1,x,0,1,10,5,S",
        "2026-12-16T10:00:00Z,a.txt,t,1, 1,0,1,10,5,S",
        "2026-12-16T10:00:00Z,a.txt,t,1,1,0,1,10,5,s",             // rank letters are capitals
        "2026-12-16T10:00:00Z,a.txt,t,1,1,0,1,10,5,S,",            // an empty last field
        "2026-12-16T10:00:00Z,a.txt,t,1,1,0,1,10,5,S,timed,1.00,", // thirteen fields
        "2026-12-16T10:00:00Z,a.txt,t,1,1,0,1,10,5,S,timed,0.00",  // no speed
        "2026-12-16T10:00:00Z,a.txt,t,1,1,0,1,10,5,S,timed,.75",
        "2026-12-16T10:00:00Z,a.txt,t,1,1,0,1,10,5,S,timed,0.750",
        "2026-12-16T10:00:00Z,a.txt,t,1,1,0,1,10,5,S,timed,0,75",
        "2026-12-16T10:00:00Z,a.txt,\"t,1,1,0,1,10,5,S", // a quote that never closes
        "\x00\x00\x00\x00",
    };
    // Rows with the ten fields of the oldest format are refused by ParsePlay for their length
    // alone. ParseOlderPlay is asked as well, so that the error named beside such a row is tried
    // by a parser that accepts shorter rows.
    for (const char* line : bad) {
        EXPECT_FALSE(THistory::ParsePlay(QByteArrayView(line))) << line;
        EXPECT_FALSE(THistory::ParseOlderPlay(QByteArrayView(line))) << line;
    }
}

TEST(History, EveryRowSaysWhetherThePlayWasTimedAndHowFastAndOlderRowsWereNeither) {
    THistoryPlay timed = Play("2026-12-16T10:15:30Z", "a.txt", 100, 20, 60000, 3210);
    timed.Timed = true;
    // The rate is held in whole percent and written as a factor: 80 becomes 0.80.
    timed.Rate = 80;
    const QByteArray line = THistory::PlayLine(timed);
    EXPECT_TRUE(line.endsWith(",A,timed,0.80\r\n"));
    EXPECT_EQ(THistory::ParsePlay(line.chopped(2)), timed);

    // Files begun by older versions: their header and rows lack the last
    // fields, and the newer rows appended later have them.
    const QByteArray untimedRow = "2026-12-16T10:15:30Z,a.txt,t,120,100,20,42,60000,3210,B";
    // Ten fields, ending with the rank.
    const QByteArray oldest = "date,file,title,characters,successes,misses,combo,time_ms,"
                              "score,rank\r\n" +
                              untimedRow + "\r\n";
    const QByteArray timedRow = "2026-12-16T10:15:31Z,a.txt,t,120,100,20,42,60000,3210,B,timed";
    // Eleven fields: timed was added, but not yet the rate.
    const QByteArray older = "date,file,title,characters,successes,misses,combo,time_ms,"
                             "score,rank,timed\r\n" +
                             timedRow + "\r\n";
    int skipped = -1;
    // One file may hold all three row lengths in the order in which they came into use. The header
    // stays as it was when the file was begun, so it cannot tell the length of later rows.
    std::vector<THistoryPlay> plays =
        THistory::ReadBytes(oldest + timedRow + "\r\n" + line, &skipped);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_FALSE(plays[0].Timed);
    // A row without a rate counts as played at normal speed, 100 percent.
    EXPECT_EQ(plays[0].Rate, 100);
    EXPECT_EQ(plays[0].Success, 100);
    EXPECT_TRUE(plays[1].Timed);
    EXPECT_EQ(plays[1].Rate, 100);
    EXPECT_EQ(plays[2].Rate, 80);
    EXPECT_EQ(skipped, 0);
    plays = THistory::ReadBytes(older + line, &skipped);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].Rate, 100);
    EXPECT_EQ(plays[1].Rate, 80);
    // ParsePlay accepts only the full twelve fields. Shorter rows need ParseOlderPlay, and
    // ReadBytes decides from the header and the rows before whether one may be that short.
    EXPECT_FALSE(THistory::ParsePlay(untimedRow));
    EXPECT_FALSE(THistory::ParsePlay(timedRow));
    EXPECT_TRUE(THistory::ParseOlderPlay(timedRow));

    // A row cut right after a field is no older row: not in a file begun since,
    // nor after a newer row, nor with fewer fields than its file's header.
    const QByteArray cut = line.first(line.lastIndexOf(','));
    // One field fewer again, the ten of the oldest format.
    const QByteArray cutAtRank = cut.first(cut.lastIndexOf(','));
    const QByteArray cases[] = {
        THistory::HeaderLine() + cut + "\r\n",
        older + line + cut + "\r\n",
        oldest + line + cutAtRank + "\r\n",
        older + cutAtRank + "\r\n",
    };
    for (const QByteArray& bytes : cases) {
        THistory::ReadBytes(bytes, &skipped);
        // Only the cut row is skipped; the whole rows and the header before it do not count.
        EXPECT_EQ(skipped, 1) << bytes.constData();
    }
}

TEST(History, AppendsAndReadsBack) {
    QTemporaryDir dir;
    THistory history(dir.filePath("history.csv"));
    const THistoryPlay first = Play("2026-12-16T10:15:30+09:00", "a.txt", 100, 20, 60000, 3210);
    const THistoryPlay second = Play("2026-12-16T10:20:00+09:00", "b.txt", 90, 0, 1000, 99, 0);
    ASSERT_TRUE(history.Append(first));
    ASSERT_TRUE(history.Append(second));
    EXPECT_FALSE(history.WriteError());
    // The header is written once, by the append that creates the file.
    EXPECT_EQ(ReadAll(history.FileName()),
              THistory::HeaderLine() + THistory::PlayLine(first) + THistory::PlayLine(second));
    std::vector<THistoryPlay> plays;
    // Starts at a value no count can have, so the 0 below must have been set by ReadFile.
    int skipped = -1;
    EXPECT_FALSE(history.ReadFile(plays, &skipped));
    EXPECT_EQ(plays, (std::vector<THistoryPlay>{first, second}));
    EXPECT_EQ(skipped, 0);
}

TEST(History, SkipsAndKeepsATornLastLineAndGarbage) {
    QTemporaryDir dir;
    THistory history(dir.filePath("history.csv"));
    const THistoryPlay a = Play("2026-12-16T10:00:00Z", "a.txt", 10, 1, 5000, 300);
    const THistoryPlay b = Play("2026-12-16T11:00:00Z", "a.txt", 12, 0, 4000, 400);
    const THistoryPlay c = Play("2026-12-16T12:00:00Z", "a.txt", 14, 2, 3000, 500);
    // The start of a line without its end and without CR LF, as a write broken off midway leaves
    // it.
    const QByteArray torn = THistory::PlayLine(b).first(30);
    const QByteArray before = THistory::HeaderLine() + THistory::PlayLine(a) +
                              "not a play at all\r\n" + THistory::PlayLine(b) + torn;
    WriteAll(history.FileName(), before);

    std::vector<THistoryPlay> plays;
    int skipped = 0;
    EXPECT_FALSE(history.ReadFile(plays, &skipped));
    EXPECT_EQ(plays, (std::vector<THistoryPlay>{a, b}));
    // The garbage line and the torn one; a bad line in the middle does not stop the reading of the
    // good one after it.
    EXPECT_EQ(skipped, 2);

    // The next play goes on a line of its own after the torn one, which stays.
    ASSERT_TRUE(history.Append(c));
    // Append sees that the file does not end with a line break and adds one first. Without it the
    // new play would be glued to the torn line and both would be lost.
    EXPECT_EQ(ReadAll(history.FileName()), before + "\r\n" + THistory::PlayLine(c));
    EXPECT_FALSE(history.ReadFile(plays, &skipped));
    EXPECT_EQ(plays, (std::vector<THistoryPlay>{a, b, c}));
    // Still two: closing the torn line makes no extra bad line.
    EXPECT_EQ(skipped, 2);
}

// Append reports failure by its result alone, while the history counts the plays lost and keeps
// the reason until WriteError is asked.
TEST(History, AWriteFailureIsKeptForTheClosingReport) {
    QTemporaryDir dir;
    // A folder where the file should be: every append fails.
    THistory history(dir.filePath("history.csv"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("history.csv"));
    const THistoryPlay play = Play("2026-12-16T10:00:00Z", "a.txt", 10, 1, 5000, 300);
    EXPECT_FALSE(history.Append(play));
    EXPECT_FALSE(history.Append(play));
    const std::optional<TFileError> error = history.WriteError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->FileName, history.FileName());
    // Two failed appends give one message, which opens with their number, 2, and ends with the
    // reason that the path is a folder.
    EXPECT_EQ(error->Message,
              "2 回分のプレイを記録できませんでした。ファイルではなくフォルダーです。");

    // Filled beforehand, so that the empty list afterwards proves that a failed read clears it.
    std::vector<THistoryPlay> plays{play};
    EXPECT_TRUE(history.ReadFile(plays)); // a folder cannot be read either
    EXPECT_TRUE(plays.empty());
    // A file that does not exist is no error, only a history without plays.
    EXPECT_FALSE(THistory(dir.filePath("missing.csv")).ReadFile(plays));
}

// An append that fails half-way (here the process may not grow a file beyond
// 4 KiB, as on a full disk) leaves the file exactly as it was: no torn line
// in an old file, no file where there was none.
TEST(History, AFailedAppendLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    THistory history(dir.filePath("history.csv"));
    THistory fresh(dir.filePath("new.csv"));
    const THistoryPlay small = Play("2026-12-16T10:00:00Z", "a.txt", 10, 1, 5000, 300);
    ASSERT_TRUE(history.Append(small));
    const QByteArray before = ReadAll(history.FileName());
    THistoryPlay large = small;
    // More than twice the limit of 4,096 bytes set below, so the append cannot fit whether or not
    // the file already holds a play.
    large.Title = QString(3000, QChar(u'歌')); // 9,000 bytes of UTF-8

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that Append can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    // Only the soft limit is lowered. The hard one stays, so an ordinary user may raise the soft
    // limit again.
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The results are stored and checked only after limit and handler are restored, so that a
    // failing check neither writes its report under the limit nor leaves it on for later tests.
    const bool appended = history.Append(large);
    const bool created = fresh.Append(large);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(appended);
    // Bytes that did fit before the failure must have been taken away again.
    EXPECT_EQ(ReadAll(history.FileName()), before);
    EXPECT_FALSE(created);
    EXPECT_FALSE(QFile::exists(fresh.FileName()));
    // The history stays usable after a failure, and the play follows directly: the file ends with
    // a whole line, so no extra line break is added.
    ASSERT_TRUE(history.Append(small));
    EXPECT_EQ(ReadAll(history.FileName()), before + THistory::PlayLine(small));
}

// The history is written only as a file of its own: a symbolic link could
// lead out of the data folder, and a pipe is no file.
TEST(History, ALinkOrAPipeIsNotWrittenThrough) {
    QTemporaryDir dir;
    const THistoryPlay play = Play("2026-12-16T10:00:00Z", "a.txt", 10, 1, 5000, 300);
    WriteAll(dir.filePath("outside.csv"), "keep\r\n");
    ASSERT_TRUE(QFile::link(dir.filePath("outside.csv"), dir.filePath("history.csv")));
    // A link to nothing: writing through it would create missing.csv.
    ASSERT_TRUE(QFile::link(dir.filePath("missing.csv"), dir.filePath("dangling.csv")));
    // Nothing reads from this pipe, so a plain blocking open for writing would wait forever.
    // Append has to refuse it without hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.csv")).constData(), 0600), 0);
    const struct {
        const char* Name;
        const char* Reason;
    } cases[] = {{"history.csv", "シンボリックリンクには書き込みません。"},
                 {"dangling.csv", "シンボリックリンクには書き込みません。"},
                 {"pipe.csv", "通常のファイルではありません。"}};
    for (const auto& c : cases) {
        THistory history(dir.filePath(c.Name));
        EXPECT_FALSE(history.Append(play)) << c.Name;
        ASSERT_TRUE(history.WriteError());
        // A new THistory is made for each case, so the count of lost plays is 1 each time.
        EXPECT_EQ(history.WriteError()->Message,
                  QStringLiteral("1 回分のプレイを記録できませんでした。%1")
                      .arg(QString::fromUtf8(c.Reason)))
            << c.Name;
    }
    // The reported failure is not enough: the link's target must be untouched, and the target of
    // the dangling link must not have appeared.
    EXPECT_EQ(ReadAll(dir.filePath("outside.csv")), "keep\r\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.csv")));
}

TEST(HistorySeries, SpeedAccuracyAndBestOfOneTitleInTimeOrder) {
    // The clock was set back before the third line: time order is not file order.
    const std::vector<THistoryPlay> plays = {
        Play("2026-12-10T20:00:00+09:00", "a.txt", 100, 25, 50000, 900),
        Play("2026-12-11T20:00:00+09:00", "b.txt", 10, 0, 1000, 5000),
        Play("2026-12-09T20:00:00+09:00", "a.txt", 60, 0, 40000, 700),
        Play("2026-12-12T20:00:00+09:00", "a.txt", 120, 30, 48000, 900), // ties the best
        Play("2026-12-12T21:00:00+09:00", "a.txt", 0, 0, 0, 0),
        Play("2026-12-12T22:00:00+09:00", "A.txt", 1, 0, 1000, 99999), // another file
    };
    // File names are compared exactly, so A.txt does not belong to a.txt. That leaves four of the
    // six plays, sorted by time, with the one from the 9th first.
    const TTitleSeries series = TitleSeries(plays, "a.txt");
    ASSERT_EQ(series.Points.size(), 4u);
    const struct {
        double Speed, Accuracy;
        int Score;
    } expected[] = {{1.5, 100, 700}, {2, 80, 900}, {2.5, 80, 900}, {0, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        // Speed is successes per second: 100 in 50,000 ms is 2. Accuracy is the share of successes
        // among all keys: 100 of 125 is 80. The play with no keys and no time gives 0 for both
        // instead of a division by zero.
        EXPECT_DOUBLE_EQ(series.Points[i].Speed, expected[i].Speed) << i;
        EXPECT_DOUBLE_EQ(series.Points[i].Accuracy, expected[i].Accuracy) << i;
        EXPECT_EQ(series.Points[i].Score, expected[i].Score) << i;
    }
    EXPECT_LT(series.Points[0].Time, series.Points[1].Time);
    // An index into the sorted points. Points 1 and 2 both have 900, and a tie goes to the earlier
    // one.
    EXPECT_EQ(series.Best, 1); // the first to reach 900

    const TTitleSeries none = TitleSeries(plays, "c.txt");
    EXPECT_TRUE(none.Points.empty());
    // With no points there is no valid index, so callers must test for -1 before using Best.
    EXPECT_EQ(none.Best, -1);
}

// The window is 90 local days with today as the last, so 16 December reaches back 89 days to 18
// September. Plays outside it on either side are left out, including those dated after today.
TEST(HistorySeries, PlaysPerLocalDayOverTheLastDays) {
    const std::vector<THistoryPlay> plays = {
        Play("2026-09-17T12:00:00+09:00", "a.txt", 1, 0, 1, 1), // 90 days before: out
        Play("2026-09-18T00:00:00+09:00", "a.txt", 1, 0, 1, 1), // the first day
        Play("2026-12-16T00:30:00+09:00", "a.txt", 1, 0, 1, 1), // the 15th in UTC
        Play("2026-12-16T23:59:59+09:00", "b.txt", 1, 0, 1, 1),
        Play("2026-12-17T08:00:00+09:00", "a.txt", 1, 0, 1, 1), // after today: out
    };
    const std::vector<int> days = DailyPlays(plays, QDate(2026, 12, 16));
    ASSERT_EQ(days.size(), 90u);
    std::vector<int> expected(90, 0);
    // Index 0 is the oldest day and 89 is today.
    expected[0] = 1;
    // The play at 00:30+09:00 falls on the 15th in UTC, but its own offset puts it on the 16th, so
    // today has two.
    expected[89] = 2;
    EXPECT_EQ(days, expected);
}

} // namespace
