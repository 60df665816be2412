#include "data/AssReaderUnit.h"
#include "data/LrcReaderUnit.h"
#include "data/LyricEncodingUnit.h"
#include "data/LyricImportUnit.h"
#include "data/WordsUnit.h"
#include "reading/ReadingUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Reads a line as "<line>", so that a test sees what the service was asked.
class TBracketReading final : public TReadingService {
public:
    bool FOpens = true;
    QStringList FAsked;
    bool Open() override { return FOpens; }
    // Notes the question before answering and always succeeds, so FAsked holds the pieces of text
    // in the order they were asked for. The brackets show which part of a reading came from here:
    // "かえ<る道>" means that only る道 was asked.
    bool GetPhonetic(const QString& ALine, QString& AReading) override {
        FAsked << ALine;
        AReading = u'<' + ALine + u'>';
        return true;
    }
    void Close() override {}
};

struct TLine {
    qint64 Start;
    QString Text;
};

// Keeps only the start and the text of each line, so a case need not spell out anything else a
// sheet line carries.
QList<TLine> LinesOf(const TLyricSheet& ASheet) {
    QList<TLine> lines;
    for (const TLyricSheetLine& line : ASheet.Lines) {
        lines.append({line.Start, line.Text});
    }
    return lines;
}

// EXPECT_EQ on two lists of TLine compares them element by element through this operator.
bool operator==(const TLine& A, const TLine& B) {
    return A.Start == B.Start && A.Text == B.Text;
}

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of TLine. A
// failed comparison then shows lines such as 1000:a.
void PrintTo(const TLine& ALine, std::ostream* AOut) {
    *AOut << ALine.Start << ":" << ALine.Text.toStdString();
}

// One file and the sheet expected from it. The ASS test does not compare Artist and Timed, so
// setting them in one of its cases has no effect.
struct TSheetCase {
    const char* Name;
    QStringList File;
    QList<TLine> Lines;
    // Milliseconds, like the starts; empty when nothing in the file tells where the last line
    // ends.
    std::optional<qint64> End;
    const char* Title = "";
    const char* Artist = "";
    bool Timed = true;
};

TEST(LrcSheet, ReadsEveryForm) {
    // The offset is subtracted from every time: with +500 the line at 1000 starts at 500, and the
    // empty line at 5000 gives the end 4500. In the pause case the empty line at 4000 sets the
    // end, and the later one at 9000 does not move it.
    const TSheetCase cases[] = {
        {"the four time forms",
         {"[00:01.00]a", "[00:02:50]b", "[00:03]c", "[00:04.125]d"},
         {{1000, "a"}, {2500, "b"}, {3000, "c"}, {4125, "d"}},
         {}},
        {"a line sung more than once, in time order",
         {"[00:10.00][00:30.00]サビ", "[00:20.00]間"},
         {{10000, "サビ"}, {20000, "間"}, {30000, "サビ"}},
         {}},
        {"title, artist and offset",
         {"[ti:故郷]", "[ar:文部省]", "[al:唱歌集]", "[offset:+500]", "[00:01.00]兎追いし",
          "[00:05.00]"},
         {{500, "兎追いし"}},
         4500,
         "故郷",
         "文部省"},
        {"word times taken out, the line's time kept",
         {"[00:01.00]<00:01.00>春が <00:01.50>来た", "<00:03.00>どこに <00:03.40>来た"},
         {{1000, "春が 来た"}, {3000, "どこに 来た"}},
         {}},
        {"an empty line ends the last words; one between lines is a pause",
         {"[00:01.00]a", "[00:02.00]", "[00:03.00]b", "[00:04.00]", "[00:09.00]"},
         {{1000, "a"}, {3000, "b"}},
         4000},
        {"karaoke: a time before every character, the last one ends the line",
         {"[00:10:00]帰[00:10:50]り[00:11:00]た[00:11:50]い[00:12:00]"},
         {{10000, "帰りたい"}},
         12000},
        {"lines without times in a timed file are skipped",
         {"作詞 だれか", "[00:01.00]a"},
         {{1000, "a"}},
         {}},
        {"lyrics without any time",
         {"兎追いし", "", "小鮒釣りし"},
         {{0, "兎追いし"}, {0, "小鮒釣りし"}},
         {},
         "",
         "",
         false},
    };
    for (const auto& c : cases) {
        TLineError error;
        const std::optional<TLyricSheet> sheet = ReadLrcSheet(c.File, &error);
        // Has to be an ASSERT: the checks below dereference the sheet. It leaves the whole test,
        // so the cases after a failed one do not run.
        ASSERT_TRUE(sheet) << c.Name << ": " << error.Message.toStdString();
        EXPECT_EQ(LinesOf(*sheet), c.Lines) << c.Name;
        EXPECT_EQ(sheet->End, c.End) << c.Name;
        EXPECT_EQ(sheet->Title, QString::fromUtf8(c.Title)) << c.Name;
        EXPECT_EQ(sheet->Artist, QString::fromUtf8(c.Artist)) << c.Name;
        EXPECT_EQ(sheet->Timed, c.Timed) << c.Name;
    }
}

struct TRubyCase {
    const char* Name;
    QStringList File;
    QStringList Readings;
    QStringList Asked; // what the reading service was asked
};

TEST(LrcSheet, ReadingsFromTheRubiesFirst) {
    // Definitions of the same base are used up in order. 今日 occurs three times with two
    // definitions: the first occurrence takes きょう, the second こんにち, and the third こんにち again
    // because it is the last. Kana left over beside a ruby needs no service, so 帰る asks nothing,
    // while 帰る道 asks for る道 as one piece.
    const TRubyCase cases[] = {
        {"ruby text replaces its base, kana kept",
         {"@Ruby1=帰,かえ", "[00:10:00]帰[00:10:50]り[00:11:00]た[00:11:50]い[00:12:00]"},
         {"かえりたい"},
         {}},
        {"the service reads only what no ruby covers",
         {"@Ruby1=帰,かえ", "[00:01:00]帰る道[00:02:00]"},
         {"かえ<る道>"},
         {"る道"}},
        {"a line without rubies is the service's whole",
         {"@Ruby1=帰,かえ", "[00:01:00]帰る", "[00:02:00]山の道"},
         {"かえる", "<山の道>"},
         {"山の道"}},
        {"the n-th definition at the n-th occurrence, the last one after",
         {"@Ruby1=今日,きょう", "@Ruby2=今日,こんにち", "[00:01:00]今日も", "[00:02:00]今日と今日"},
         {"きょうも", "こんにちとこんにち"},
         {}},
        {"a time range picks its occurrences",
         {"@Ruby1=空,そら,[00:00:00],[00:20:00]", "@Ruby2=空,から,[00:20:00]",
          "[00:05:00]空[00:06:00]", "[00:25:00]空[00:26:00]"},
         {"そら", "から"},
         {}},
        {"the longest base first, katakana rubies typed as hiragana",
         {"@Ruby1=明日,あした", "@Ruby2=明,アカ", "[00:01:00]明日明るい"},
         {"あしたあかるい"},
         {}},
    };
    for (const auto& c : cases) {
        TLineError error;
        const std::optional<TLyricSheet> sheet = ReadLrcSheet(c.File, &error);
        ASSERT_TRUE(sheet) << c.Name << ": " << error.Message.toStdString();
        // A new service for each case, so that FAsked starts empty.
        TBracketReading service;
        const TImportedTitle title = MakeImportedTitle(*sheet, "x.lrc", service);
        EXPECT_EQ(title.Input, c.Readings) << c.Name;
        EXPECT_EQ(service.FAsked, c.Asked) << c.Name;
    }
}

TEST(AssSheet, ReadsTheDialogueLines) {
    // The Format line names ten fields with Text last, which is why commas after the ninth belong
    // to the lyrics.
    const QStringList head = {"[Script Info]",
                              "Title: 紅葉",
                              "",
                              "[V4+ Styles]",
                              "Format: Name, Fontname",
                              "Style: Default,Arial",
                              "",
                              "[Events]",
                              "Format: Layer, Start, End, Style, Name, MarginL, MarginR, "
                              "MarginV, Effect, Text"};
    // Lines that are left out do not count for the end either. In the first case the dialogue
    // holding only an override ends at 10000, yet the end stays 8500; in the second the Title line
    // after one hour is dropped, and the end is 6000. A \N break becomes a full-width space.
    const TSheetCase cases[] = {
        {"all lines without a lyrics style, in time order, overrides removed",
         head +
             QStringList{"Dialogue: 0,0:00:05.00,0:00:08.50,Default,,0,0,0,,{\\k40}照る{\\k30}山",
                         "Comment: 0,0:00:00.00,0:00:01.00,Default,,0,0,0,,template",
                         "Dialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,,秋の夕日に",
                         "Dialogue: 0,0:00:09.00,0:00:10.00,Default,,0,0,0,,{\\pos(1,2)}"},
         {{1000, "秋の夕日に"}, {5000, "照る山"}},
         8500,
         "紅葉"},
        {"the lyrics style alone, in any case; commas and breaks in the text",
         head +
             QStringList{"Dialogue: 0,0:00:01.00,0:00:02.00,Title,,0,0,0,,紅葉",
                         "Dialogue: 0,0:00:03.00,0:00:06.00,LYRICS,,0,0,0,,濃いも,薄いも\\N数ある",
                         "Dialogue: 0,1:00:00.00,1:00:02.5,Title,,0,0,0,,終"},
         {{3000, "濃いも,薄いも　数ある"}},
         6000,
         "紅葉"},
        {"SSA fields",
         {"[Events]",
          "Format: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, "
          "Effect, Text",
          "Dialogue: Marked=0,0:00:02.00,0:00:03.00,*Default,NTP,0000,0000,0000,,山のふもとの"},
         {{2000, "山のふもとの"}},
         3000},
    };
    for (const auto& c : cases) {
        TLineError error;
        const std::optional<TLyricSheet> sheet = ReadAssSheet(c.File, &error);
        ASSERT_TRUE(sheet) << c.Name << ": " << error.Message.toStdString();
        EXPECT_EQ(LinesOf(*sheet), c.Lines) << c.Name;
        EXPECT_EQ(sheet->End, c.End) << c.Name;
        EXPECT_EQ(sheet->Title, QString::fromUtf8(c.Title)) << c.Name;
    }
}

struct TBrokenCase {
    const char* File; // the fixture's name: ".ass" is read as subtitles
    QByteArray Bytes;
    const char* Message; // the whole message, file name and line included
};

TEST(LyricFile, BrokenFilesSayWhereAndWhy) {
    QTemporaryDir dir;
    const QByteArray events = "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, "
                              "MarginR, MarginV, Effect, Text\n";
    const TBrokenCase cases[] = {
        {"time.lrc", "[00:01.00]a\n[00:0x.00]b\n", "2行目: 「[00:0x.00]」は時刻として読めません。"},
        {"open.lrc", "[00:01.00]a\n\n[01:02.00 b\n",
         "3行目: 時刻の「[」を閉じる「]」がありません。"},
        {"offset.lrc", "[offset:later]\n[00:01.00]a\n",
         "1行目: offset の値「later」はミリ秒の数ではありません。"},
        {"ruby.lrc", "@Ruby1=帰\n[00:01:00]帰る\n",
         "1行目: ルビは「親文字,ルビ」か「親文字,ルビ,[開始時刻],[終了時刻]」の形で書きます。"},
        {"rubytime.lrc", "[00:01:00]帰る\n@Ruby1=帰,かえ,[00:aa:00]\n",
         "2行目: ルビの時刻「[00:aa:00]」を読めません。"},
        {"empty.lrc", "", "1行目: 歌詞の行がありません。"},
        {"tags.lrc", "[ti:x]\n[00:01.00]\n", "2行目: 歌詞の行がありません。"},
        {"format.ass", "[Events]\nFormat: Layer, Start, Text, End\n",
         "2行目: Format 行には Start と End があり、最後が Text でなければなりません。"},
        {"fields.ass", events + "Dialogue: 0,0:00:01.00,0:00:02.00\n",
         "3行目: Dialogue 行の欄が足りません（10欄のはずが3欄）。"},
        {"start.ass", events + "Dialogue: 0,0:0x:01.00,0:00:02.00,Default,,0,0,0,,a\n",
         "3行目: 開始時刻「0:0x:01.00」を読めません。"},
        {"end.ass", events + "Dialogue: 0,0:00:01.00,0:00:02.000x,Default,,0,0,0,,a\n",
         "3行目: 終了時刻「0:00:02.000x」を読めません。"},
        {"backwards.ass", events + "Dialogue: 0,0:00:03.00,0:00:02.00,Default,,0,0,0,,a\n",
         "3行目: 終了時刻が開始時刻より前です。"},
        {"none.ass", "[Script Info]\nTitle: x\n", "2行目: Dialogue の行がありません。"},
        {"blank.ass", events + "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,{\\k1}\n",
         "3行目: 歌詞の行がありません。"},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.File));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        // Closing writes out the buffered bytes; ReadLyricFile opens the same path by itself and
        // would otherwise find them missing.
        file.close();
        TFileError error;
        EXPECT_FALSE(ReadLyricFile(path, &error)) << c.File;
        EXPECT_EQ(error.FileName, path) << c.File;
        EXPECT_EQ(error.Message, QString::fromUtf8(c.Message)) << c.File;
    }
    TFileError error;
    // A file that cannot be opened has no line to name, so the message comes without a line
    // number.
    EXPECT_FALSE(ReadLyricFile(dir.filePath("missing.lrc"), &error));
    EXPECT_EQ(error.Message, "ファイルまたはフォルダーが存在しません。");
}

TEST(LyricFile, EveryEncodingReadsTheSame) {
    // The half-width ｱ tests the differing lengths: it is the single byte B1 in code page 932 and
    // the pair 8E B1 in EUC-JP.
    const QString text = QStringLiteral("[00:01.00]故郷ｱ\n[00:02.00]兎追いし\n");
    QByteArray utf16le("\xFF\xFE", 2);
    QByteArray utf16be("\xFE\xFF", 2);
    // Splits each UTF-16 unit by hand, low byte first for one array and high byte first for the
    // other. 故 is U+6545, so it adds 45 65 to the first and 65 45 to the second.
    for (QChar c : text) {
        utf16le += char(c.unicode() & 0xFF);
        utf16le += char(c.unicode() >> 8);
        utf16be += char(c.unicode() >> 8);
        utf16be += char(c.unicode() & 0xFF);
    }
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16LE", utf16le},
        {"UTF-16BE", utf16be},
        {"code page 932",
         "[00:01.00]\x8C\xCC\x8B\xBD\xB1\n[00:02.00]\x93\x65\x92\xC7\x82\xA2\x82\xB5\n"},
        {"EUC-JP",
         "[00:01.00]\xB8\xCE\xB6\xBF\x8E\xB1\n[00:02.00]\xC5\xC6\xC4\xC9\xA4\xA4\xA4\xB7\n"},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the check fails if the decoder leaves
        // it unset.
        bool exact = false;
        EXPECT_EQ(DecodeLyricText(c.Bytes, &exact), text) << c.Name;
        EXPECT_TRUE(exact) << c.Name;
    }
    bool exact = true;
    // The three bytes from 8F on give one replacement character, not three, and the stray FF gives
    // another. The literal is split before b because b is a hex digit and would be taken into the
    // escape \xA1.
    EXPECT_EQ(EucJpDecode("a\x8F\xB0\xA1"
                          "b\xFF",
                          &exact),
              QStringLiteral("a\uFFFDb\uFFFD"));
    EXPECT_FALSE(exact);
}

// Compares the decoder with Qt's own, cell by cell, over the kana rows and the kanji rows of JIS X
// 0208.
TEST(LyricFile, EucJpAgreesWithTheSystemOnKanaAndKanji) {
    QStringDecoder system("EUC-JP");
    if (!system.isValid()) {
        GTEST_SKIP() << "this Qt has no EUC-JP decoder to compare with";
    }
    int compared = 0;
    // Row 4 is hiragana and row 5 katakana. A cell's two bytes are its row and cell number, each
    // plus A0: row 4, cell 2 is A4 A2, あ.
    for (int row : {4, 5}) {
        for (int cell = 1; cell <= 94; ++cell) {
            const QByteArray bytes{char(0xA0 + row), char(0xA0 + cell)};
            // A decoder keeps its state and its error flag between calls, so each cell gets a new
            // one; otherwise one unassigned cell would make the rest be skipped.
            QStringDecoder decoder("EUC-JP");
            const QString expected = decoder(bytes);
            // Cells the system cannot decode offer nothing to compare with.
            if (decoder.hasError() || expected == u"\uFFFD") {
                continue;
            }
            EXPECT_EQ(EucJpDecode(bytes), expected) << row << "-" << cell;
            ++compared;
        }
    }
    for (int row = 16; row <= 84; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            const QByteArray bytes{char(0xA0 + row), char(0xA0 + cell)};
            QStringDecoder decoder("EUC-JP");
            const QString expected = decoder(bytes);
            if (decoder.hasError() || expected == u"\uFFFD") {
                continue;
            }
            // Stops at the first difference, since a wrong table could otherwise report thousands.
            ASSERT_EQ(EucJpDecode(bytes), expected) << row << "-" << cell;
            ++compared;
        }
    }
    // Keeps the test from passing when nearly every cell was skipped. The loops visit 71 rows of
    // 94 cells, 6674 in all.
    EXPECT_GT(compared, 6000);
}

class ImportFolder : public testing::Test {
protected:
    QTemporaryDir FDir;
    // Read while the fixture is constructed, before SetUp changes the current folder.
    QString FOldCurrent = QDir::currentPath();

    // The collection and its timings are found relative to the current folder. No timing folder is
    // made here: one test needs the import to create it, the other puts a link in its place.
    void SetUp() override {
        ASSERT_TRUE(QDir::setCurrent(FDir.path()));
        QDir().mkdir("words");
        QDir().mkdir("in");
    }
    // Leaves the temporary folder before FDir is destroyed and removes it.
    void TearDown() override { QDir::setCurrent(FOldCurrent); }

    // A failed ASSERT returns from this helper only; the test that called it goes on.
    static void Put(const QString& APath, const QByteArray& ABytes) {
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ABytes);
    }
    static QByteArray Get(const QString& APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ImportFolder, AFileBecomesATitleWithItsTimingAndMusic) {
    Put("in/song.lrc",
        "[ti:故郷]\n[ar:文部省]\n[00:01.00]兎追いし\n[00:05.00]かの山\n[00:09.00]\n");
    // The music has to match the whole base name, whatever the case of its extension: song.OGG is
    // expected below, and songs.ogg shares only the beginning of the name.
    Put("in/song.OGG", "music");
    Put("in/song.mp3", "music");
    Put("in/songs.ogg", "music");
    TFileError error;
    const std::optional<TLyricSheet> sheet = ReadLyricFile("in/song.lrc", &error);
    ASSERT_TRUE(sheet) << error.Message.toStdString();
    TBracketReading service;
    const TImportedTitle title = MakeImportedTitle(*sheet, "in/song.lrc", service);
    EXPECT_EQ(title.Title, "故郷");
    EXPECT_EQ(title.Genre1, "文部省");
    EXPECT_EQ(title.ExecData,
              QDir::toNativeSeparators(QFileInfo("in/song.OGG").absoluteFilePath()));
    EXPECT_EQ(title.Input, (QStringList{"<兎追いし>", "<かの山>"}));

    TWords words;
    EXPECT_EQ(AddImportedTitle(words, title.Title, title), std::nullopt);
    ASSERT_EQ(words.Count(), 1);
    const TWordsItem& added = *words.GetItem(0);
    EXPECT_EQ(added.FileName(), "故郷.txt");
    EXPECT_EQ(added.Base(), title.Base);
    // Both files are there at once, and read back as the title and its timing.
    TWords loaded;
    EXPECT_TRUE(loaded.ReadData().isEmpty());
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetItem(0)->Input(), title.Input);
    EXPECT_EQ(loaded.GetItem(0)->Genre1(), "文部省");
    const TTimingLoad timing = LoadTiming(*loaded.GetItem(0));
    ASSERT_TRUE(timing.Timing);
    // The two lyric lines give the starts, and the empty line at nine seconds gives the end
    // instead of a third line.
    EXPECT_EQ(*timing.Timing, TTiming({1000, 5000}, 9000));

    EXPECT_EQ(MusicBeside("in/none.lrc"), QString());
}

TEST_F(ImportFolder, NothingIsHalfImported) {
    TImportedTitle title;
    title.Base = {"a"};
    title.Input = {"a"};
    // Having a timing makes the import write two files, the title and then its timing, so the
    // second can fail after the first was made.
    title.Timing = TTiming({0});
    // The timing cannot be written: the title file goes again.
    ASSERT_EQ(::symlink("/tmp", "timing"), 0);
    TWords words;
    // A returned error counts as true here. Both the collection and the words folder must be as
    // they were before the call.
    EXPECT_TRUE(AddImportedTitle(words, "a", title));
    EXPECT_EQ(words.Count(), 0);
    EXPECT_FALSE(QFileInfo::exists("words/a.txt"));
    // A file the collection does not hold is left alone.
    ::unlink("timing");
    // The target does not exist, so a plain test for existence, which follows links, would call
    // the name free. The import has to notice the link itself.
    ASSERT_EQ(::symlink("../in/x", "words/b.txt"), 0);
    const std::optional<TFileError> error = AddImportedTitle(words, "b", title);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Message, "同じ名前のものがすでにあります。");
    EXPECT_EQ(words.Count(), 0);
    // Asks about the link, because exists() would be false here even with the link still in place.
    EXPECT_TRUE(QFileInfo("words/b.txt").isSymLink());
    // An untimed title takes away a timing file an older title of its name left.
    QDir().mkdir("timing");
    // Only the timing is left over; there is no words/c.txt, so the name c is free. Were the old
    // file kept, the new untimed title would pick up its times.
    Put("timing/c.lrc", "[00:01.00]old\n");
    title.Timing.reset();
    EXPECT_EQ(AddImportedTitle(words, "c", title), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists("timing/c.lrc"));
}

} // namespace
