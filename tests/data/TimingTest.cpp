/*
 * Checks how timed lyrics are parsed, stored and deleted. Time tags are converted to milliseconds
 * and back, whole files are turned into one start for each lyrics line plus an optional end, and
 * the result is saved to and loaded from a timing folder under the current directory. Because
 * those paths are relative, the folder tests move into a temporary directory first and back
 * afterwards. A last group compares the sample songs with their timing files and with the length
 * of their music.
 */
#include "data/TimingUnit.h"
#include "data/WordsUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(LrcTag, TimesInEveryForm) {
    // The digits of the fraction set its unit: ".3" is 300 ms, ".34" is 340 ms and ".345" is 345
    // ms, so "01:02.34" is 60000 + 2000 + 340 = 62340. Minutes may run past two digits (123 *
    // 60000 = 7380000), but seconds need exactly two digits and must stay below 60. An empty Ms
    // means the text has to be refused.
    const struct {
        const char* Text;
        std::optional<qint64> Ms;
    } cases[] = {
        {"01:02.34", 62340},    {"01:02:34", 62340}, {"01:02", 62000},
        {"01:02.345", 62345},   {"01:02.3", 62300},  {"0:05.00", 5000},
        {"123:00.00", 7380000}, {"01:60.00", {}},    {"01:2.00", {}},
        {"01:02.3456", {}},     {"01-02.00", {}},    {"ab:02.00", {}},
        {"01:02.", {}},         {"01:02.00x", {}},   {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLrcTime(QString::fromUtf8(c.Text)), c.Ms) << c.Text;
    }
    EXPECT_EQ(FormatLrcTime(62340), "01:02.34");
    // Hundredths would lose the last 5 ms here, so a third digit is written when the time is no
    // multiple of ten.
    EXPECT_EQ(FormatLrcTime(62345), "01:02.345");
    EXPECT_EQ(FormatLrcTime(0), "00:00.00");
    EXPECT_EQ(FormatLrcTime(7380000), "123:00.00");
    // Formatting and parsing must be exact inverses. 10 and 59990 fit in hundredths, while 999,
    // 61001 and 3599999 need the third digit.
    for (qint64 ms : {0, 10, 999, 59990, 61001, 3599999}) {
        EXPECT_EQ(ParseLrcTime(FormatLrcTime(ms)), ms) << ms;
    }
}

// One file and what must come of it. ErrorLine picks which fields count: at 0 Starts and End are
// compared, otherwise Message and the line number are. The unnamed namespace keeps this type apart
// from the TReadCase in WordsTest.cpp.
struct TReadCase {
    const char* Name;
    QStringList Lines;
    // The number of lines in the title's lyrics. It decides what a last tag without text means:
    // with one time more than there are lines it is the end of the song, with equal numbers it is
    // the start of an empty line.
    int LyricsLines;
    QList<qint64> Starts;      // when it matches
    std::optional<qint64> End; // when it matches
    int ErrorLine = 0;         // 0: it matches
    const char* Message = "";
};

TEST(Timing, ReadsTheFileForItsTitle) {
    const TReadCase cases[] = {
        {"one time per line", {"[00:01.00]a", "[00:02.50]b"}, 2, {1000, 2500}, {}},
        {"the end alone", {"[00:01.00]a", "[00:02.50]b", "[00:04.00]"}, 2, {1000, 2500}, 4000},
        {"an empty last lyrics line is a line", {"[00:01.00]a", "[00:02.00]"}, 2, {1000, 2000}, {}},
        {"metadata and blank lines skipped",
         {"[ti:x]", "", "[by:y]", "[00:01.00]a", "  ", "[00:02.00]b"},
         2,
         {1000, 2000},
         {}},
        {"offset shows the lines sooner",
         {"[offset:+500]", "[00:01.00]a", "[00:02.00]b", "[00:03.00]"},
         2,
         {500, 1500},
         2500},
        {"a negative offset later, and nothing before the music",
         {"[offset:-250]", "[00:00.00]a"},
         1,
         {250},
         {}},
        {"offset clamps at the start",
         {"[offset:2000]", "[00:01.00]a", "[00:03.00]b"},
         2,
         {0, 1000},
         {}},
        {"no lyrics, no times", {}, 0, {}, {}},
        {"fewer times",
         {"[00:01.00]a", "[00:02.00]b"},
         3,
         {},
         {},
         2,
         "歌詞は3行ですが、時刻は2行分しかありません。"},
        {"more times",
         {"[00:01.00]a", "", "[00:02.00]b", "[00:03.00]c"},
         1,
         {},
         {},
         3,
         "歌詞は1行なので、この行の時刻に当たる歌詞がありません。"},
        {"an end with text is one more line",
         {"[00:01.00]a", "[00:02.00]b"},
         1,
         {},
         {},
         2,
         "歌詞は1行なので、この行の時刻に当たる歌詞がありません。"},
        {"backwards",
         {"[00:01.00]a", "[00:03.00]b", "[00:02.00]c"},
         3,
         {},
         {},
         3,
         "時刻が前の行の時刻（00:03.00）より前に戻っています。"},
        {"an end before the last line",
         {"[00:05.00]a", "[00:04.00]"},
         1,
         {},
         {},
         2,
         "時刻が前の行の時刻（00:05.00）より前に戻っています。"},
        {"two times on a line",
         {"[00:01.00][00:09.00]a"},
         2,
         {},
         {},
         1,
         "時刻が2個あります。一行に一つだけ書きます。"},
        {"a line without a time", {"[00:01.00]a", "b"}, 2, {}, {}, 2, "時刻のない行です。"},
        {"a broken time",
         {"[00:01.00]a", "[00:6x.00]b"},
         2,
         {},
         {},
         2,
         "「[00:6x.00]」は時刻として読めません。"},
        {"an unclosed time", {"[00:01.00"}, 1, {}, {}, 1, "時刻の「[」を閉じる「]」がありません。"},
        {"a bad offset",
         {"[offset:soon]", "[00:01.00]a"},
         1,
         {},
         {},
         1,
         "offset の値「soon」はミリ秒の数ではありません。"},
    };
    for (const auto& c : cases) {
        TLineError error;
        const std::optional<TTiming> timing = TTiming::ReadLines(c.Lines, c.LyricsLines, &error);
        if (c.ErrorLine == 0) {
            // The assertion leaves the test at the first row that should match but does not, since
            // the lines below dereference the result.
            ASSERT_TRUE(timing) << c.Name << ": " << error.Message.toStdString();
            EXPECT_EQ(timing->LineCount(), c.Starts.size()) << c.Name;
            for (int i = 0; i < timing->LineCount(); ++i) {
                EXPECT_EQ(timing->LineStart(i), c.Starts[i]) << c.Name;
            }
            EXPECT_EQ(timing->End(), c.End) << c.Name;
            // Reading does not count as an edit, even where an offset has moved the times.
            EXPECT_FALSE(timing->Edited()) << c.Name;
        } else {
            EXPECT_FALSE(timing) << c.Name;
            EXPECT_EQ(error.Line, c.ErrorLine) << c.Name;
            EXPECT_EQ(error.Message, QString::fromUtf8(c.Message)) << c.Name;
        }
    }
}

TEST(Timing, LineEndsAreTheNextStartOrTheEnd) {
    const TTiming ended({1000, 2000, 3500}, 5000);
    EXPECT_EQ(ended.LineEnd(0), 2000);
    EXPECT_EQ(ended.LineEnd(1), 3500);
    EXPECT_EQ(ended.LineEnd(2), 5000);
    const TTiming open({1000});
    EXPECT_EQ(open.LineEnd(0), std::nullopt); // until the music ends
}

TEST(Timing, FileNamesBesideTheTitles) {
    // Just the last suffix is exchanged, so "a.b.txt" keeps its "a.b". The leading dot of
    // ".hidden" starts no suffix; otherwise nothing would be left of the name.
    EXPECT_EQ(TimingFileName("故郷.txt"), "timing/故郷.lrc");
    EXPECT_EQ(TimingFileName("a.b.txt"), "timing/a.b.lrc");
    EXPECT_EQ(TimingFileName("noext"), "timing/noext.lrc");
    EXPECT_EQ(TimingFileName(".hidden"), "timing/.hidden.lrc");
}

// Gives each test an empty current directory and a title of two lyrics lines, so a timing that
// fits it has two starts.
class TimingFolder : public testing::Test {
protected:
    QTemporaryDir FDir;
    // Taken while the fixture is constructed, before SetUp changes the directory.
    QString FOldCurrent = QDir::currentPath();
    TWordsItem FTitle;

    void SetUp() override {
        ASSERT_TRUE(QDir::setCurrent(FDir.path()));
        FTitle.SetFileName("故郷.txt");
        FTitle.SetWords({"兎追いし", "小鮒釣りし"}, {});
    }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time FDir removes it.
    void TearDown() override { QDir::setCurrent(FOldCurrent); }

    // Creates the parent folder as well. The file is closed when the function returns, so its
    // bytes are out before the code under test opens it.
    static void Put(const QString& APath, const QByteArray& ABytes) {
        QDir().mkpath(QFileInfo(APath).path());
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
    }
    // A file that cannot be opened reads as empty, which suits comparisons with contents that are
    // not empty.
    static QByteArray Get(const QString& APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(TimingFolder, WrittenAndReadBackTheSame) {
    const TTiming timing({1230, 4560}, 9001);
    EXPECT_EQ(SaveTiming(FTitle, timing), std::nullopt);
    // The file starts with a UTF-8 byte order mark and ends each line with CR LF. 1230 and 4560
    // fit in hundredths, 9001 takes three digits, and the end is a tag with no text after it.
    EXPECT_EQ(
        Get("timing/故郷.lrc"),
        QByteArray("\xEF\xBB\xBF[00:01.23]兎追いし\r\n[00:04.56]小鮒釣りし\r\n[00:09.001]\r\n"));
    const TTimingLoad load = LoadTiming(FTitle);
    ASSERT_TRUE(load.Timing);
    EXPECT_EQ(load.Error, std::nullopt);
    EXPECT_EQ(*load.Timing, timing);

    // Without an end no closing tag is expected, and reading back must not invent one.
    const TTiming open({0, 60000});
    EXPECT_EQ(SaveTiming(FTitle, open), std::nullopt);
    EXPECT_EQ(*LoadTiming(FTitle).Timing, open);
}

TEST_F(TimingFolder, AnUnchangedTimingIsNotRewritten) {
    // Another tool's file: code page 932, an offset, no end.
    const QByteArray theirs = "[offset:100]\r\n[00:01.00]\x93\x65\r\n[00:02.00]\x8F\xAC\r\n";
    Put("timing/故郷.lrc", theirs);
    TTimingLoad load = LoadTiming(FTitle);
    ASSERT_TRUE(load.Timing);
    // 1000 less the offset of 100.
    EXPECT_EQ(load.Timing->LineStart(0), 900);
    EXPECT_EQ(SaveTiming(FTitle, *load.Timing), std::nullopt);
    EXPECT_EQ(Get("timing/故郷.lrc"), theirs);

    // One edit makes the whole file be written anew: the offset is folded into the times (1000
    // becomes 00:00.90), the text comes from the title's own lyrics, and the encoding becomes
    // UTF-8.
    load.Timing->SetLineStart(1, 1500);
    EXPECT_EQ(SaveTiming(FTitle, *load.Timing), std::nullopt);
    EXPECT_EQ(Get("timing/故郷.lrc"),
              QByteArray("\xEF\xBB\xBF[00:00.90]兎追いし\r\n[00:01.50]小鮒釣りし\r\n"));
}

TEST_F(TimingFolder, AMismatchIsReportedWithTheFileAndLine) {
    // The second time, 500 ms, lies before the first, 1000 ms. LoadTiming puts the line number
    // into the message, as its error names a file and has no line checked here.
    Put("timing/故郷.lrc", "[00:01.00]a\n[00:00.50]b\n");
    const TTimingLoad load = LoadTiming(FTitle);
    EXPECT_FALSE(load.Timing);
    ASSERT_TRUE(load.Error);
    EXPECT_EQ(load.Error->FileName, "timing/故郷.lrc");
    EXPECT_EQ(load.Error->Message, "2行目: 時刻が前の行の時刻（00:01.00）より前に戻っています。");

    QFile::remove("timing/故郷.lrc");
    const TTimingLoad none = LoadTiming(FTitle);
    EXPECT_FALSE(none.Timing);
    EXPECT_FALSE(none.Error); // no file: the title plays untimed, nothing to say
}

TEST_F(TimingFolder, NeverWritesThroughLinksOrOutOfTheFolder) {
    const TTiming timing({0, 1000});
    QTemporaryDir outside;
    // The file a link.
    QDir().mkdir("timing");
    // The link points to a file that does not exist yet. A save that followed it would create
    // x.lrc, which the check below would find.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(outside.filePath("x.lrc")).constData(), "timing/故郷.lrc"), 0);
    // SaveTiming returns an error or nothing, so true means that the save was refused.
    EXPECT_TRUE(SaveTiming(FTitle, timing));
    EXPECT_FALSE(QFileInfo::exists(outside.filePath("x.lrc")));
    // The folder a link.
    QFile::remove("timing/故郷.lrc");
    // rmdir removes empty folders only. Had the refused save left anything behind, the folder
    // would remain and the next symlink would fail.
    QDir().rmdir("timing");
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(), "timing"), 0);
    const std::optional<TFileError> error = SaveTiming(FTitle, timing);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message, "シンボリックリンクなので書き込みません。");
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    // A name that leaves the folder.
    ::unlink("timing");
    TWordsItem escaping;
    // Simply joined to the folder this would be timing/../x.lrc, that is x.lrc in the current
    // directory, the path checked below.
    escaping.SetFileName("../x.txt");
    EXPECT_TRUE(SaveTiming(escaping, timing));
    EXPECT_FALSE(QFileInfo::exists("x.lrc"));
}

// The length of an Ogg Vorbis file: the last page's sample position over the
// sample rate of the identification header.
std::optional<qint64> OggMilliseconds(const QByteArray& AOgg) {
    // The identification header starts with the packet type 1 and "vorbis", 7 bytes. The version
    // (4 bytes) and the channel count (1 byte) follow, so the sample rate is at offset 12 and ends
    // at 16.
    const qsizetype id = AOgg.indexOf("\x01vorbis");
    // The position in a page header counts samples from the start of the stream, so the last page
    // holds the total. It takes 8 bytes from offset 6, hence the 14 bytes needed below.
    const qsizetype last = AOgg.lastIndexOf("OggS");
    if (id < 0 || last < 0 || last + 14 > AOgg.size() || id + 16 > AOgg.size()) {
        return std::nullopt;
    }
    const quint32 rate = qFromLittleEndian<quint32>(AOgg.constData() + id + 12);
    const quint64 samples = qFromLittleEndian<quint64>(AOgg.constData() + last + 6);
    // Multiplying before dividing keeps the milliseconds: 441000 samples at a rate of 44100 give
    // 10000. A rate of zero would divide by zero and yields no length instead.
    return rate == 0 ? std::nullopt : std::optional<qint64>(qint64(samples * 1000 / rate));
}

TEST(SampleTiming, EverySampleSongIsTimedToItsMusic) {
    const QString sample = QStringLiteral(LYRIKEY_SOURCE_DIR "/sample");
    const QString old = QDir::currentPath();
    // The words, timing and music paths are all relative, so the sample folder has to be the
    // current directory while they are opened.
    ASSERT_TRUE(QDir::setCurrent(sample));
    TWords words;
    EXPECT_TRUE(words.ReadData().isEmpty());
    // Without a title the loop would check nothing and the test would still pass.
    ASSERT_GT(words.Count(), 0);
    for (int i = 0; i < words.Count(); ++i) {
        const TWordsItem& title = *words.GetItem(i);
        const std::string name = title.FileName().toStdString();
        const TTimingLoad load = LoadTiming(title);
        ASSERT_TRUE(load.Timing) << name << ": "
                                 << (load.Error ? load.Error->Message.toStdString() : "no file");
        const TTiming& timing = *load.Timing;
        EXPECT_EQ(timing.LineCount(), title.Base().size()) << name;
        // As the game writes it: it is never rewritten.
        QFile file(TimingFileName(title.FileName()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text;
        // WriteLines returns lines without line ends, so the CR LF and the byte order mark are
        // added here to match the bytes SaveTiming writes.
        for (const QString& line : timing.WriteLines(title.Base())) {
            text += line + QStringLiteral("\r\n");
        }
        EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + text.toUtf8()) << name;
        // Every line has time to be typed, and the last one ends with the music.
        for (int n = 0; n < timing.LineCount(); ++n) {
            // The last line has an end only if the timing has one, so for a title with lyrics this
            // also makes it valid to dereference End() further down.
            ASSERT_TRUE(timing.LineEnd(n)) << name;
            EXPECT_GE(*timing.LineEnd(n) - timing.LineStart(n), 1500) << name << " line " << n;
        }
        QFile music(title.ExecData());
        ASSERT_TRUE(music.open(QIODevice::ReadOnly)) << name;
        const std::optional<qint64> length = OggMilliseconds(music.readAll());
        ASSERT_TRUE(length) << name;
        // The end may differ from the length of the music by up to 50 ms either way.
        EXPECT_NEAR(double(*timing.End()), double(*length), 50.0) << name;
    }
    QDir::setCurrent(old);
}

} // namespace

namespace {

TEST_F(TimingFolder, DeletingATitleDeletesItsTiming) {
    TWords words;
    // Goes through TWords instead of the fixture's title, because it is TWords::Delete that has to
    // remove both files. One lyrics line matches the single start saved below.
    words.Add("故郷")->SetWords({"a"}, {"a"});
    ASSERT_TRUE(words.WriteData().isEmpty());
    ASSERT_EQ(SaveTiming(*words.GetItem(0), TTiming({0})), std::nullopt);
    // A timing that belongs to no title here; it shows that Delete removes one file and leaves the
    // rest of the folder alone.
    Put("timing/other.lrc", "[00:01.00]x\n");
    words.Delete(0);
    EXPECT_FALSE(QFileInfo::exists("timing/故郷.lrc"));
    EXPECT_TRUE(QFileInfo::exists("timing/other.lrc"));
}

} // namespace
