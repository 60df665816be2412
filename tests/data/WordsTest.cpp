/*
 * Checks how lyrics titles are read from the files of a words folder, edited, written back,
 * searched and deleted. The first tests feed lines or a fake reading service to a single title;
 * the folder tests put exact bytes into a temporary current directory, load them through TWords
 * and compare what is in memory and on disk afterwards. Much of it guards the player's files: a
 * title that could not be read in full keeps its bytes until it is edited, and links or names
 * leading out of the folder are neither written nor deleted. The last test follows the signals
 * that TWords sends.
 */
#include "data/WordsUnit.h"
#include "reading/ReadingUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the size explicitly because some contents hold a zero byte, as in "a\0b", where a plain C
// string would end.
QByteArray Bytes(const char* AText, qsizetype ASize) {
    return QByteArray(AText, ASize);
}
// A macro, since sizeof has to see the literal itself; through a pointer it would give the size of
// the pointer. The 1 taken off is the terminating zero.
#define B(text) Bytes(text, sizeof(text) - 1)

// The lines of one file and the title expected from them. Partly is the expected PartlyLoaded,
// true when something is missing from the file or was not kept.
struct TReadCase {
    const char* Name;
    QStringList Lines;
    QStringList Fields; // Title, Genre1, Genre2, ExecData
    QStringList Base;
    QStringList Input;
    bool Partly;
};

// The six keys are looked for in one fixed order, and lines without the key being looked for are
// passed over. A missing key therefore uses up the rest of the file: without GENRE2= the search
// runs past DATA=d to the end, and the music stays empty too.
TEST(WordsItem, ReadsTheKeysInOrder) {
    // A key is cut out of its line wherever it stands, so "xTITLE=a" leaves "xa" and
    // "TITLE=aTITLE=b" leaves "ab". The two section keys drop their whole line instead, as with
    // "BASE_WORDS=extra". After INPUT_WORDS= no key is looked for, so a later "TITLE=x" is an
    // ordinary reading line.
    const TReadCase cases[] = {
        {"complete",
         {"TITLE=t", "GENRE1=g1", "GENRE2=g2", "DATA=m.mp3", "BASE_WORDS=", "a", "", "b",
          "INPUT_WORDS=", "x", ""},
         {"t", "g1", "g2", "m.mp3"},
         {"a", "", "b"},
         {"x", ""},
         false},
        {"title only", {"TITLE=abc"}, {"abc", "", "", ""}, {}, {}, true},
        {"every occurrence removed", {"TITLE=aTITLE=b"}, {"ab", "", "", ""}, {}, {}, true},
        {"text before the key stays", {"xTITLE=a"}, {"xa", "", "", ""}, {}, {}, true},
        {"missing genre 2 stops reading",
         {"TITLE=t", "GENRE1=g", "DATA=d", "BASE_WORDS=", "a"},
         {"t", "g", "", ""},
         {},
         {},
         true},
        {"lines before a key are skipped",
         {"junk", "TITLE=t", "GENRE1=", "GENRE2=", "DATA=", "BASE_WORDS=", "INPUT_WORDS="},
         {"t", "", "", ""},
         {},
         {},
         true},
        {"keys out of order", {"GENRE1=g", "TITLE=t", "GENRE2=h"}, {"t", "", "", ""}, {}, {}, true},
        {"text after a section key is dropped",
         {"TITLE=", "GENRE1=", "GENRE2=", "DATA=", "BASE_WORDS=extra", "a",
          "INPUT_WORDS=", "TITLE=x", "", "INPUT_WORDS="},
         {"", "", "", ""},
         {"a"},
         {"TITLE=x", "", "INPUT_WORDS="},
         true},
        {"no reading section",
         {"TITLE=", "GENRE1=", "GENRE2=", "DATA=", "BASE_WORDS=", "a", "", "DATA=b"},
         {"", "", "", ""},
         {"a", "", "DATA=b"},
         {},
         true},
        {"a lyrics line holding the reading key ends the lyrics",
         {"TITLE=", "GENRE1=", "GENRE2=", "DATA=", "BASE_WORDS=", "a", "zINPUT_WORDS=z", "b"},
         {"", "", "", ""},
         {"a"},
         {"b"},
         true},
        {"keys compared with case", {"title=t", "TITLE=T"}, {"T", "", "", ""}, {}, {}, true},
        {"empty file", {}, {"", "", "", ""}, {}, {}, true},
    };
    for (const TReadCase& c : cases) {
        // Each row needs a new item, because reading into one that already has lines can add to
        // them.
        TWordsItem item;
        item.ReadLines(c.Lines);
        EXPECT_EQ((QStringList{item.Title(), item.Genre1(), item.Genre2(), item.ExecData()}),
                  c.Fields)
            << c.Name;
        EXPECT_EQ(item.Base(), c.Base) << c.Name;
        EXPECT_EQ(item.Input(), c.Input) << c.Name;
        EXPECT_EQ(item.PartlyLoaded(), c.Partly) << c.Name;
    }
}

// Stands in for the reading service: it answers by a fixed rule and logs each call, so a test can
// check the order of the calls as well as their results.
class TFakeReading : public TReadingService {
public:
    bool FOpens = true;
    QStringList FLog;
    bool Open() override {
        FLog << "Open";
        return FOpens;
    }
    bool GetPhonetic(const QString& ALine, QString& AReading) override {
        // Logs the length instead of the text, which is enough to show that a long line arrives
        // whole and in one call.
        FLog << "Get " + QString::number(ALine.size());
        if (ALine == u"bad") {
            // Fills in a reading although the call fails, so that a caller ignoring the return
            // value is caught.
            AReading = "garbage";
            return false;
        }
        // The prefix and the first three characters show which line a reading was made from.
        AReading = "r:" + ALine.left(3);
        return true;
    }
    void Close() override { FLog << "Close"; }
};

TEST(WordsItem, AutoInputAsksTheServiceLineByLine) {
    TWordsItem item;
    const QString longLine(5000, u'字');
    item.SetWords({"abc", "bad", QString(1023, u'字'), longLine}, {"old"});
    TFakeReading service;
    item.AutoInput(service);
    EXPECT_EQ(service.FLog,
              (QStringList{"Open", "Get 3", "Get 3", "Get 1023", "Get 5000", "Close"}));
    // A failed line gets an empty reading instead of being left out, so reading n still belongs to
    // lyrics line n. The old reading is gone.
    EXPECT_EQ(item.Input(), (QStringList{"r:abc", "", "r:字字字", "r:字字字"}));

    TFakeReading closed;
    // If the service does not open, it is neither asked nor closed, and the four readings from
    // before stay.
    closed.FOpens = false;
    item.AutoInput(closed);
    EXPECT_EQ(closed.FLog, QStringList{"Open"});
    EXPECT_EQ(item.Input().size(), 4);

    TWordsItem empty;
    // Input() gives access to the list itself, so this leaves a reading without a lyrics line.
    // AutoInput must clear it although there is no line to ask for.
    empty.Input() << "old";
    TFakeReading service2;
    empty.AutoInput(service2);
    EXPECT_EQ(service2.FLog, (QStringList{"Open", "Close"}));
    EXPECT_TRUE(empty.Input().isEmpty());
}

TEST(Words, FileNamesThatStayInsideTheFolder) {
    // The names follow the Windows rules on every system: no separators, colons, wildcards, quotes
    // or control characters, no dot or space at the end, and no device name in either case, with
    // or without a suffix. CONSOLE and COM0 merely look like device names. Dots at the start or in
    // the middle are fine as long as the name is not "." or "..".
    const struct {
        const char* Name;
        bool Allowed;
    } cases[] = {
        {"Song.txt", true},    {"ふるさと.txt", true}, {".hidden", true},
        {"a..b", true},        {"😀.txt", true},        {"", false},
        {".", false},          {"..", false},          {"../x.txt", false},
        {"a/b.txt", false},    {"a\\b.txt", false},    {"C:x.txt", false},
        {"a?.txt", false},     {"a*.txt", false},      {"a|b", false},
        {"a\"b", false},       {"<a>", false},         {"tab\t.txt", false},
        {"a\nb", false},       {"a.txt.", false},      {"a.txt ", false},
        {"CON.txt", false},    {"nul", false},         {"com1.txt", false},
        {"CONSOLE.txt", true}, {"COM0.txt", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TWords::IsFileNameAllowed(QString::fromUtf8(c.Name)), c.Allowed) << c.Name;
    }
    // Too long for a file name, though each character is allowed.
    EXPECT_FALSE(TWords::IsFileNameAllowed(QString(300, u'a')));
    // Half of a surrogate pair has no valid UTF-8 form, so it cannot be part of a name.
    EXPECT_FALSE(TWords::IsFileNameAllowed(QString(1, QChar(0xD800)) + ".txt"));
}

// Each test runs in a fresh current directory.
class WordsFolder : public testing::Test {
protected:
    QTemporaryDir FDir;
    QString FOldCurrent = QDir::currentPath();

    // TWords finds "words" relative to the current directory, so each test sees just the files it
    // puts there.
    void SetUp() override { ASSERT_TRUE(QDir::setCurrent(FDir.path())); }
    void TearDown() override { QDir::setCurrent(FOldCurrent); }

    static void Put(const QString& APath, const QByteArray& ABytes) {
        QFile file(APath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << APath.toStdString();
        file.write(ABytes);
    }
    // The marker keeps a missing file apart from an empty one when contents are compared.
    static QByteArray Get(const QString& APath) {
        QFile file(APath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The names in "words" as the system has them, sorted.
    static QByteArrayList NativeNames() {
        // Uses readdir because its names are raw bytes; names that are not UTF-8 would not survive
        // the conversion to QString unchanged.
        QByteArrayList names;
        if (DIR* dir = ::opendir("words")) {
            while (const dirent* entry = ::readdir(dir)) {
                // readdir also reports the folder itself and its parent.
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                    names << entry->d_name;
                }
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static QStringList Titles(const TWords& AWords) {
        QStringList titles;
        for (int i = 0; i < AWords.Count(); ++i) {
            titles << AWords.GetItem(i)->Title();
        }
        // Titles load in the order the system lists the files, which is not fixed, so they are
        // sorted before comparing.
        titles.sort();
        return titles;
    }
};

TEST_F(WordsFolder, MissingFolderIsCreatedEmpty) {
    TWords words;
    // A missing folder is no error: ReadData creates it and returns an empty list.
    EXPECT_TRUE(words.ReadData().isEmpty());
    EXPECT_EQ(words.Count(), 0);
    EXPECT_TRUE(QFileInfo("words").isDir());
}

TEST_F(WordsFolder, WritesAndReadsBackByteExact) {
    TWords words;
    // The returned pointer refers to the title held by words, so the setters below change what
    // WriteData saves. The file name, Song.txt, comes from the title.
    TWordsItem* item = words.Add("Song");
    item->SetGenre1("童謡");
    item->SetExecData("music/a.mp3");
    // Two lyrics lines and one reading: the lists may differ in length, and neither is filled up.
    // The empty second line is saved as the blank line before INPUT_WORDS=.
    item->SetWords({"シャボン玉とんだ", ""}, {"しゃぼんだまとんだ"});
    ASSERT_TRUE(words.WriteData().isEmpty());
    // Text is written in code page 932 with CR LF line ends, and each key is present even when its
    // value is empty.
    EXPECT_EQ(Get("words/Song.txt"),
              B("TITLE=Song\r\nGENRE1=\x93\xb6\x97\x77\r\nGENRE2=\r\nDATA=music/a.mp3\r\n"
                "BASE_WORDS=\r\n\x83\x56\x83\x83\x83\x7b\x83\x93\x8b\xca\x82\xc6\x82\xf1\x82\xbe"
                "\r\n\r\nINPUT_WORDS=\r\n\x82\xb5\x82\xe1\x82\xda\x82\xf1\x82\xbe\x82\xdc\x82\xc6"
                "\x82\xf1\x82\xbe\r\n"));

    TWords loaded;
    ASSERT_TRUE(loaded.ReadData().isEmpty());
    ASSERT_EQ(loaded.Count(), 1);
    const TWordsItem& back = *loaded.GetItem(0);
    EXPECT_EQ(back.FileName(), "Song.txt");
    EXPECT_EQ(back.Title(), "Song");
    EXPECT_EQ(back.Genre1(), "童謡");
    EXPECT_EQ(back.ExecData(), "music/a.mp3");
    EXPECT_EQ(back.Base(), (QStringList{"シャボン玉とんだ", ""}));
    EXPECT_EQ(back.Input(), QStringList{"しゃぼんだまとんだ"});
    EXPECT_FALSE(back.PartlyLoaded());
}

// The folder is read through buffers shared by its files; each title must
// still read as its lines alone read.
TEST_F(WordsFolder, EveryTitleReadsAsItsLinesAlone) {
    // The small files vary in encoding, line ends, bytes that do not decode, and where they break
    // off, since a slip at the border between two files in a shared buffer would show there. The
    // expected values are computed below instead of being listed here.
    const QByteArray files[] = {
        B("TITLE=a\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n\x82\xa0\r\n\r\n"
          "INPUT_WORDS=\r\n\x82\xa0\r\nx\r\n"),
        B("TITLE=b\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS="),
        B("TITLE=c\nGENRE1=g\nGENRE2=\nDATA=d\njunk\nBASE_WORDS=\nl1\nl2\nl3"),
        B("TITLE=d\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n\x80\r\n"
          "INPUT_WORDS=\r\n"),
        B("\xEF\xBB\xBFTITLE=e\nGENRE1=\nGENRE2=\nDATA=\nBASE_WORDS=\n\xE3\x81\x82\n"
          "INPUT_WORDS=\n\xE3\x81\x82"),
        B("TITLE=f\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\na\0b\r\n"
          "INPUT_WORDS=\r\nb\r\n"),
        B(""),
        B("TITLE=h\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=x\r\na\r\n"
          "INPUT_WORDS=y\r\nb\r\n"),
        // Blank lines at the edges of both sections, with every kind of line end.
        B("TITLE=i\rGENRE1=\rGENRE2=\rDATA=\rBASE_WORDS=\r\r\ra\n\r\rINPUT_WORDS=\r\r\n\rb\r\r"),
        B("TITLE=j\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\nINPUT_WORDS=\r\n\r\n"),
        B("TITLE=k\nGENRE1=\nGENRE2=\nDATA=\nBASE_WORDS=\na\n\nINPUT_WORDS="),
        B("TITLE=l\nGENRE1=\nGENRE2=\nDATA=\nBASE_WORDS=\n\n"),
        // Keys where the usual header is not: twice in a line, after other
        // text, a key's letters after a two-byte character whose second byte
        // is a letter of it, out of order.
        B("TITLE=aTITLE=b\r\nGENRE1=GENRE1=\r\nGENRE2=\r\nDATA=d\r\nBASE_WORDS=\r\na\r\n"),
        B("xTITLE=a\r\nGENRE1=\r\n GENRE2=g\r\nDATA=\r\n BASE_WORDS=\r\na\r\n"),
        B("TITLE=\x83TITLE=\r\nGENRE1=\x83T\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\na\r\n"),
        B("GENRE1=g\r\nTITLE=t\r\nDATA=\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\na\r\n"),
    };
    // Enough copies that a large folder's load, read on several threads, is
    // checked too: every title as its file alone, in the folder's listing order.
    constexpr int Copies = 150;
    ASSERT_TRUE(QDir().mkdir("words"));
    for (int i = 0; i < int(std::size(files)); ++i) {
        for (int k = 0; k < Copies; ++k) {
            // The number before the underscore is the index into files; the check below reads it
            // back from the file name.
            Put(QStringLiteral("words/%1_%2.txt").arg(i).arg(k), files[i]);
        }
    }
    TWords words;
    ASSERT_TRUE(words.ReadData().isEmpty());
    // 16 files in 150 copies make 2400 titles.
    ASSERT_EQ(words.Count(), int(std::size(files)) * Copies);
    const QStringList listed = QDir(QStringLiteral("words")).entryList(QDir::Files, QDir::Unsorted);
    for (int i = 0; i < words.Count(); ++i) {
        const TWordsItem& item = *words.GetItem(i);
        // Reading on several threads must not show in the order: title i is the i-th name of the
        // unsorted listing.
        EXPECT_EQ(item.FileName(), listed.value(i));
        const QByteArray& bytes = files[item.FileName().section(u'_', 0, 0).toInt()];
        // The reference result comes from this file's bytes alone, decoded, split and read line by
        // line without the shared buffers.
        const TDecodedText text = DecodeText(bytes);
        TWordsItem alone;
        alone.ReadLines(SplitLines(text.Text));
        EXPECT_EQ((QStringList{item.Title(), item.Genre1(), item.Genre2(), item.ExecData()}),
                  (QStringList{alone.Title(), alone.Genre1(), alone.Genre2(), alone.ExecData()}))
            << item.FileName().toStdString();
        EXPECT_EQ(item.Base(), alone.Base()) << item.FileName().toStdString();
        EXPECT_EQ(item.Input(), alone.Input()) << item.FileName().toStdString();
        // ReadLines sees text that is already decoded and cannot know of bytes lost on the way. A
        // decoding that is not exact therefore counts as partly loaded too.
        EXPECT_EQ(item.PartlyLoaded(), alone.PartlyLoaded() || !text.Exact)
            << item.FileName().toStdString();
    } // A title read again appends the lines once more.
    TWordsItem& first = *words.GetItem(0);
    const QStringList base = first.Base();
    const QStringList input = first.Input();
    TWordsItem again;
    again.SetFileName(first.FileName());
    ASSERT_TRUE(again.ReadFile());
    // The first read gives the title's lines, the second adds them again, so the lists come out as
    // base + base. A reload needs a new item.
    ASSERT_TRUE(again.ReadFile());
    EXPECT_EQ(again.Base(), base + base);
    EXPECT_EQ(again.Input(), input + input);
}

// The first load of a process reads files while the decoding table is still
// being made, and decodes them once it is: run alone in a process of its own,
// every title must still come out whole and in the listing's order.
TEST_F(WordsFolder, TheFirstLoadOfAProcessReadsEveryTitleWhole) {
    // In this style the child process starts the test program anew instead of going on from a
    // fork, so nothing that earlier tests set up is there yet. The code above EXPECT_EXIT runs in
    // the child as well and creates its own files.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int Count = 600;
    ASSERT_TRUE(QDir().mkdir("words"));
    for (int i = 0; i < Count; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The number appears in the file name, the title, the music and both sections, so a title
        // mixed from two files is noticed. The two-byte characters before it make the decoding
        // table necessary.
        Put(QStringLiteral("words/%1.txt").arg(i),
            "TITLE=\x82\xa0" + n + "\r\nGENRE1=g\r\nGENRE2=\r\nDATA=d" + n +
                "\r\nBASE_WORDS=\r\n\x82\xa2" + n + "\r\nINPUT_WORDS=\r\n" + n + "\r\n");
    }
    const auto load = [] {
        TWords words;
        const bool read = words.ReadData().isEmpty();
        const QStringList listed = QDir("words").entryList(QDir::Files, QDir::Unsorted);
        int whole = 0;
        for (int i = 0; i < words.Count(); ++i) {
            const TWordsItem& item = *words.GetItem(i);
            const QString n = item.FileName().section(u'.', 0, 0);
            // Adds 1 for a title in which every field and its place in the listing are right.
            whole += item.FileName() == listed.value(i) &&
                     item.Title() == QStringLiteral("あ") + n && item.Genre1() == u"g" &&
                     item.ExecData() == QStringLiteral("d") + n &&
                     item.Base() == QStringList{QStringLiteral("い") + n} &&
                     item.Input() == QStringList{n} && !item.PartlyLoaded();
        }
        // stderr is where EXPECT_EXIT looks for its text, and it is not buffered, so the line gets
        // out although _Exit flushes nothing.
        std::fprintf(stderr, "%d whole\n", whole);
        // The exit code carries the result to the parent: 0 needs both a load without errors and
        // all 600 titles whole.
        std::_Exit(read && whole == Count ? 0 : 1);
    };
    EXPECT_EXIT(load(), testing::ExitedWithCode(0), "600 whole");
}

TEST_F(WordsFolder, LoadsOnlyRegularFilesDirectlyInside) {
    ASSERT_TRUE(QDir().mkpath("words/sub"));
    Put("words/a.txt", "TITLE=a\r\n");
    Put("words/.hidden", "TITLE=hidden\r\n");
    Put("words/b.lyr", "\xEF\xBB\xBFTITLE=b\r\n");
    Put("words/sub/c.txt", "TITLE=nested\r\n");
    Put("outside.txt", "TITLE=outside\r\n");
    // The target is absolute because a relative one would be resolved from the folder the link is
    // in, not from the current directory.
    ASSERT_TRUE(QFile::link(QDir::current().absoluteFilePath("outside.txt"), "words/link.txt"));
    ASSERT_EQ(mkfifo("words/pipe.txt", 0600), 0); // reading a pipe would never end
    TWords words;
    EXPECT_TRUE(words.ReadData().isEmpty());
    // Hidden files and other suffixes count as titles; the file in the subfolder, the link and the
    // pipe do not.
    EXPECT_EQ(Titles(words), (QStringList{"a", "b", "hidden"}));
}

// A words folder that cannot be listed is named at start, not taken for an
// empty one. Root lists every folder, so as root the load runs as another
// user in a child process.
TEST_F(WordsFolder, AFolderThatCannotBeListedIsReported) {
    ASSERT_TRUE(QDir().mkdir("words"));
    Put("words/a.txt", "TITLE=a\r\n");
    // A temporary directory is open to its owner only, and the other user has to pass through it
    // to reach "words".
    ASSERT_EQ(::chmod(".", 0755), 0);
    // Write and search permission without read: files inside can be opened by name, but the folder
    // cannot be listed.
    ASSERT_EQ(::chmod("words", 0300), 0);
    const auto load = [] {
        // The group goes first, since after setuid the process no longer has the right to change
        // it. Exit code 2 tells a failed change of user from a wrong result, which gives 1.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            std::_Exit(2);
        }
        TWords words;
        const TFileErrors errors = words.ReadData();
        for (const TFileError& error : errors) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(error.FileName), qPrintable(error.Message));
        }
        std::_Exit(errors.size() == 1 && errors[0].FileName == "words" &&
                           errors[0].Message == QStringLiteral("フォルダーの中を読めません。") &&
                           words.Count() == 0
                       ? 0
                       : 1);
    };
    // The change of user happens in the child, so the parent keeps its rights and can open up the
    // folder again for its removal.
    EXPECT_EXIT(load(), testing::ExitedWithCode(0), "words: ");
    ::chmod("words", 0755);
}

TEST_F(WordsFolder, PartlyLoadedTitleIsRewrittenOnlyAfterAnEdit) {
    ASSERT_TRUE(QDir().mkdir("words"));
    // "note" stands before the first key and "lost" is passed over in the search for GENRE2=, so
    // neither is held in the loaded title.
    const QByteArray partly = B("note\r\nTITLE=p\r\nGENRE1=g\r\nlost\r\n");
    const QByteArray utf8 = B("\xEF\xBB\xBFTITLE=u\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\n"
                              "BASE_WORDS=\r\nINPUT_WORDS=\r\n");
    // The byte 0x80 does not decode exactly, so this file counts as partly loaded although all its
    // keys are there.
    const QByteArray badBytes = B("TITLE=\x80\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n"
                                  "INPUT_WORDS=\r\n");
    Put("words/partly.txt", partly);
    Put("words/edited.txt", partly);
    Put("words/utf8.txt", utf8);
    Put("words/bad.txt", badBytes);
    TWords words;
    ASSERT_TRUE(words.ReadData().isEmpty());
    words.GetItem(words.Search("edited"))->SetGenre2("h");
    // WriteData goes over all the titles but leaves the partly loaded ones alone unless they were
    // edited. The edited one loses "note" and "lost" and gains the keys it lacked.
    EXPECT_TRUE(words.WriteData().isEmpty());
    EXPECT_EQ(Get("words/partly.txt"), partly);
    EXPECT_EQ(Get("words/bad.txt"), badBytes);
    EXPECT_EQ(Get("words/edited.txt"),
              B("TITLE=p\r\nGENRE1=g\r\nGENRE2=h\r\nDATA=\r\nBASE_WORDS=\r\nINPUT_WORDS=\r\n"));
    // A complete file is rewritten in the program's own encoding.
    EXPECT_EQ(Get("words/utf8.txt"), utf8.sliced(3));
}

TEST_F(WordsFolder, FailedWriteIsListedAndTheOthersAreWritten) {
    // A folder stands where the title's file would go, so this one save has to fail.
    ASSERT_TRUE(QDir().mkpath("words/Blocked.txt"));
    TWords words;
    words.Add("First");
    words.Add("Blocked");
    // Joined to the folder, this name would lead to escape.txt in the current directory.
    words.Add("a/../../escape");
    words.Add("Last");
    const TFileErrors errors = words.WriteData();
    // The errors come in the order of the titles, and a failure does not stop the loop: "Last" is
    // written after both.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0].FileName, "words/Blocked.txt");
    EXPECT_EQ(errors[1].FileName, "words/a/../../escape.txt");
    EXPECT_TRUE(QFileInfo("words/First.txt").isFile());
    EXPECT_TRUE(QFileInfo("words/Last.txt").isFile());
    EXPECT_TRUE(QFileInfo("words/Blocked.txt").isDir());
    EXPECT_FALSE(QFileInfo::exists("escape.txt"));
}

TEST_F(WordsFolder, SearchAddAndDelete) {
    ASSERT_TRUE(QDir().mkdir("words"));
    TWords words;
    // Both the first and the second title now have the file name Song.txt, and the first is still
    // titled "Other".
    words.Add("Other")->SetFileName("Song.txt");
    words.Add("Song");
    words.Add("../outside");
    EXPECT_EQ(words.Search("Song"), 0); // the file name of the first item matches first
    EXPECT_EQ(words.Search("Other"), 0);
    // The search minds upper and lower case, and a file name is compared without its suffix, so
    // "Song.txt" finds nothing.
    EXPECT_EQ(words.Search("song"), -1);
    EXPECT_EQ(words.Search("Song.txt"), -1);

    Put("words/Song.txt", "TITLE=Other\r\n");
    Put("outside.txt", "keep");
    // This title's file would be words/../outside.txt. The title goes, but the file outside the
    // folder must stay. Deleting the last index first leaves 0 and 1 where they are.
    words.Delete(2);
    EXPECT_EQ(Get("outside.txt"), "keep");
    words.Delete(0);
    EXPECT_FALSE(QFileInfo::exists("words/Song.txt"));
    ASSERT_EQ(words.Count(), 1);
    // The titles behind a deleted one move up, so index 0 is now "Song", whose file went with the
    // first title.
    EXPECT_EQ(words.GetItem(0)->Title(), "Song");
    words.Delete(0); // never written: no file, no error
    EXPECT_EQ(words.Count(), 0);
}

// A title file unpacked from an archive made on Windows has a code page 932
// name, which is no UTF-8: it is shown decoded, and read, written back and
// deleted through its own bytes.
TEST_F(WordsFolder, CodePage932FileNameIsReadWrittenAndDeleted) {
    ASSERT_TRUE(QDir().mkdir("words"));
    // The second byte of the first character, 0x5C, is a backslash in ASCII, so this also checks
    // that the name is not split there.
    const QByteArray native = "words/\x83\x5C\x83\x93\x83\x4F.txt"; // ソング.txt
    // Opened through the system call, since QFile would encode a QString name itself and could not
    // produce these bytes.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray old = B("TITLE=\x83\x5C\x83\x93\x83\x4F\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\n"
                             "BASE_WORDS=\r\nINPUT_WORDS=\r\n\x82\xa0\r\n");
    ASSERT_EQ(::write(fd, old.constData(), old.size()), old.size());
    ::close(fd);
    Put("words/plain.txt", "TITLE=plain\r\n");

    TWords words;
    EXPECT_TRUE(words.ReadData().isEmpty());
    const int index = words.Search("ソング");
    ASSERT_GE(index, 0);
    TWordsItem* item = words.GetItem(index);
    EXPECT_EQ(item->FileName(), "ソング.txt");
    EXPECT_EQ(item->Title(), "ソング");
    EXPECT_EQ(item->Input(), QStringList{"あ"});

    // Makes the saved content differ from the old, so the check below can tell that the file
    // really was written.
    item->SetGenre1("g");
    EXPECT_TRUE(words.WriteData().isEmpty());
    // Still two names: the title was saved under its own bytes and not as a second file with a
    // UTF-8 name. sliced(6) takes off "words/".
    EXPECT_EQ(NativeNames(), (QByteArrayList{"plain.txt", native.sliced(6)}));
    std::optional<QByteArray> written = ReadFileBytes(TFilePath("", native));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, B("TITLE=\x83\x5C\x83\x93\x83\x4F\r\nGENRE1=g\r\nGENRE2=\r\nDATA=\r\n"
                          "BASE_WORDS=\r\nINPUT_WORDS=\r\n\x82\xa0\r\n"));

    words.Delete(index);
    EXPECT_EQ(NativeNames(), QByteArrayList{"plain.txt"});
}

// A save killed before its rename left its temporary file in the save folder:
// it is no title, and the next start removes it. A title named as the
// temporaries once were is the player's and stays.
TEST_F(WordsFolder, LeftoverSaveIsNoTitleAndIsRemoved) {
    ASSERT_TRUE(QDir().mkpath("words/.lyrikey-save"));
    Put("words/a.txt", "TITLE=a\r\n");
    // Its name resembles the save folder's, but it is a regular file directly in "words" and so
    // loads as a title.
    Put("words/.lyrikey-save-x7Yz09", "TITLE=b\r\n");
    Put("words/.lyrikey-save/x7Yz09Ab.tmp", "TITLE=leftover\r\n");
    TWords words;
    EXPECT_TRUE(words.ReadData().isEmpty());
    QStringList titles = Titles(words);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"a", "b"}));
    // Both names of interest start with a dot, so without the Hidden flag the listing would miss a
    // save folder that was left behind.
    QStringList names =
        QDir("words").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names, (QStringList{".lyrikey-save-x7Yz09", "a.txt"}));
}

// A UTF-16 file holding a lone surrogate cannot be written back the same in
// another encoding: it keeps its bytes until the title is edited, and an
// edited title keeps the code unit.
TEST_F(WordsFolder, LoneSurrogateKeepsTheFileUntilEdited) {
    ASSERT_TRUE(QDir().mkdir("words"));
    // All the keys are present and in order, so the lone surrogate added next is the one reason
    // for the title to count as partly loaded.
    QString text = "TITLE=a\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\nINPUT_WORDS=\r\nx";
    text += QChar(0xD800);
    text += "\r\n";
    // The byte order mark of little-endian UTF-16. utf16() gives the units in the machine's own
    // order, which agrees with the mark on a little-endian machine; each unit takes two bytes.
    QByteArray bytes = B("\xFF\xFE");
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    Put("words/a.txt", bytes);
    TWords words;
    ASSERT_TRUE(words.ReadData().isEmpty());
    EXPECT_TRUE(words.GetItem(0)->PartlyLoaded());
    EXPECT_TRUE(words.WriteData().isEmpty());
    EXPECT_EQ(Get("words/a.txt"), bytes);

    words.GetItem(0)->SetGenre1("g");
    EXPECT_TRUE(words.WriteData().isEmpty());
    TWords back;
    // What matters here is that the rewritten file loads the same text again; the test does not
    // fix the encoding it is written in.
    ASSERT_TRUE(back.ReadData().isEmpty());
    EXPECT_EQ(back.GetItem(0)->Input(), QStringList{QStringLiteral("x") + QChar(0xD800)});
    EXPECT_EQ(back.GetItem(0)->Genre1(), "g");
}

// "words" being a plain file, or a title file replaced by a link while the
// game runs: an error each, no crash, and nothing outside is written.
TEST_F(WordsFolder, FolderOrTitleThatIsNoFileOfTheFolder) {
    Put("words", "not a folder");
    TWords words;
    const TFileErrors errors = words.ReadData();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].FileName, "words");
    EXPECT_EQ(words.Count(), 0);
    words.Add("new");
    // One title and one error: nothing can be saved below a plain file, and that file must keep
    // its contents.
    EXPECT_EQ(words.WriteData().size(), 1);
    EXPECT_EQ(Get("words"), "not a folder");

    ASSERT_TRUE(QFile::remove("words"));
    ASSERT_TRUE(QDir().mkdir("words"));
    Put("words/a.txt", "TITLE=a\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\nINPUT_WORDS=\r\n");
    Put("outside.txt", "keep");
    TWords linked;
    ASSERT_TRUE(linked.ReadData().isEmpty());
    // The file is exchanged after the load, so the link has to be noticed at the time of saving
    // and not just while reading.
    ASSERT_TRUE(QFile::remove("words/a.txt"));
    ASSERT_TRUE(QFile::link(QDir::current().absoluteFilePath("outside.txt"), "words/a.txt"));
    linked.GetItem(0)->SetGenre1("g");
    const TFileErrors linkErrors = linked.WriteData();
    ASSERT_EQ(linkErrors.size(), 1);
    EXPECT_EQ(linkErrors[0].FileName, "words/a.txt");
    EXPECT_EQ(Get("outside.txt"), "keep");
}

TEST_F(WordsFolder, ExecResolvesAgainstTheCurrentDirectory) {
    TWordsItem item;
    // Without music data the URL is empty and does not point to the current directory.
    EXPECT_TRUE(item.ExecUrl().isEmpty());
    item.SetExecData("music/a b.mp3");
    EXPECT_EQ(item.ExecUrl(), QUrl::fromLocalFile(FDir.path() + "/music/a b.mp3"));
    item.SetExecData("/abs/x.mp3");
    // An absolute path is used as it is.
    EXPECT_EQ(item.ExecUrl(), QUrl::fromLocalFile("/abs/x.mp3"));
    item.Exec(); // no GUI application here: nothing happens
}

// Whoever plays a title learns that it goes or that its lines change, while the
// title is still there to compare with.
TEST(Words, AnnouncesRemovedAndChangedTitles) {
    TWords words;
    TWordsItem* a = words.Add("a");
    TWordsItem* b = words.Add("b");
    // Set before the signals are connected, so it does not appear in the log.
    b->SetWords({"x"}, {"y"});
    QStringList log;
    // The handler looks the title up by its index, which works because the signal comes before the
    // removal.
    QObject::connect(&words, &TWords::TitleAboutToBeRemoved, [&](int AIndex) {
        log << QStringLiteral("remove %1 %2").arg(AIndex).arg(words.GetItem(AIndex)->Title());
    });
    QObject::connect(&words, &TWords::TitleChanged,
                     [&](int AIndex) { log << QStringLiteral("change %1").arg(AIndex); });

    b->SetWords({"x"}, {"y"}); // the same lines: nothing changed
    // A new title name leaves the lines as they are and is not announced.
    b->SetTitle("B");
    EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
    b->SetWords({"x", "z"}, {"y"});
    TFakeReading service;
    // The readings become "r:x" and "r:z" in place of "y", so this call is announced; the second
    // call gives the same lines and is not.
    b->AutoInput(service);
    b->AutoInput(service); // the same readings again
    a->SetWords({}, {"q"});
    // After this b moves from index 1 to 0, so its next change is logged as "change 0". The
    // pointer b itself stays usable.
    words.Delete(0);
    b->SetWords({}, {});
    // Clear announces each title it removes, just as Delete does; here that is b under its new
    // name.
    words.Clear();
    EXPECT_EQ(log, (QStringList{"change 1", "change 1", "change 0", "remove 0 a", "change 0",
                                "remove 0 B"}));
}

} // namespace
