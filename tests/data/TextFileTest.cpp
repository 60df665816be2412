#include "data/Cp932Unit.h"
#include "data/TextFileUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#ifndef Q_OS_WIN
#include <iconv.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The size is passed along because QByteArray would otherwise stop at the first NUL, and several
// inputs hold NUL bytes on purpose.
QByteArray Bytes(const char* AText, qsizetype ASize) {
    return QByteArray(AText, ASize);
}
// sizeof counts the terminating NUL, hence the minus one. This works only for string literals; for
// a pointer, sizeof would give the size of the pointer.
#define B(text) Bytes(text, sizeof(text) - 1)

struct TDecodeCase {
    const char* Name;
    QByteArray Input;
    QStringList Lines;
    TTextEncoding Encoding;
    // False when the bytes cannot be had back from the text, as after a replaced byte or text cut
    // at a NUL, and also for a lone surrogate, although its code unit is kept.
    bool Exact;
};

TEST(TextFile, DecodesByteOrderMarksLineBreaksAndNul) {
    const QString a = QStringLiteral("あ");
    // Some literals are split in two because a hex escape takes as many hex digits as follow:
    // "\x80a" would be one escape, not the byte 80 and the letter a. In "a\r\r\nb" the first CR
    // ends "a", the CR LF pair ends an empty line, and "b" needs no break to count, which makes
    // three lines.
    const TDecodeCase cases[] = {
        {"empty", B(""), {}, TTextEncoding::Cp932, true},
        {"crlf", B("a\r\nb\r\n"), {"a", "b"}, TTextEncoding::Cp932, true},
        {"mixed breaks", B("a\rb\nc"), {"a", "b", "c"}, TTextEncoding::Cp932, true},
        {"blank lines kept", B("a\n\n"), {"a", ""}, TTextEncoding::Cp932, true},
        {"only a break", B("\r\n"), {""}, TTextEncoding::Cp932, true},
        {"cr then crlf", B("a\r\r\nb"), {"a", "", "b"}, TTextEncoding::Cp932, true},
        {"cp932", B("\x82\xa0\x8a\xbf\r\n\xb1"), {a + "漢", "ｱ"}, TTextEncoding::Cp932, true},
        {"backslash and tilde", B("\\~"), {"\\~"}, TTextEncoding::Cp932, true},
        {"utf-8", B("\xEF\xBB\xBF\xE3\x81\x82\n"), {a}, TTextEncoding::Utf8, true},
        {"utf-16 le", B("\xFF\xFE\x42\x30\r\0\n\0x\0"), {a, "x"}, TTextEncoding::Utf16LE, true},
        {"utf-16 be", B("\xFE\xFF\x30\x42\0\n"), {a}, TTextEncoding::Utf16BE, true},
        {"nul ends the text", B("ab\0cd\r\nef"), {"ab"}, TTextEncoding::Cp932, false},
        {"utf-16 nul",
         B("\xFF\xFE"
           "a\0\0\0b\0"),
         {"a"},
         TTextEncoding::Utf16LE,
         false},
        {"utf-16 odd byte",
         B("\xFF\xFE"
           "a\0b"),
         {"a"},
         TTextEncoding::Utf16LE,
         false},
        {"invalid byte",
         B("\x80"
           "a"),
         {"\uFFFDa"},
         TTextEncoding::Cp932,
         false},
        {"bad trail byte", B("\x81\x7f"), {"\uFFFD\x7f"}, TTextEncoding::Cp932, false},
        {"lead byte at end", B("a\x82"), {"a\uFFFD"}, TTextEncoding::Cp932, false},
        {"second mark is text",
         B("\xEF\xBB\xBF\xEF\xBB\xBF"
           "a"),
         {QChar(0xFEFF) + QStringLiteral("a")},
         TTextEncoding::Utf8,
         true},
        {"bad utf-8", B("\xEF\xBB\xBF\xFF"), {"\uFFFD"}, TTextEncoding::Utf8, false},
        {"utf-16 lone surrogate",
         B("\xFF\xFE"
           "a\0\x00\xD8"),
         {QStringLiteral("a") + QChar(0xD800)},
         TTextEncoding::Utf16LE,
         false},
    };
    for (const TDecodeCase& c : cases) {
        const TDecodedText decoded = DecodeText(c.Input);
        // A break ends a line and does not start another: "a\n\n" gives "a" and one empty line,
        // and empty input gives no line at all.
        EXPECT_EQ(SplitLines(decoded.Text), c.Lines) << c.Name;
        EXPECT_EQ(decoded.Encoding, c.Encoding) << c.Name;
        EXPECT_EQ(decoded.Exact, c.Exact) << c.Name;
    }
}

TEST(TextFile, EncodesCodePage932WithCrLfAndNoMark) {
    // No lines means no bytes, not even a line break.
    EXPECT_EQ(EncodeLines({}), QByteArray());
    // The last line gets its CR LF too. The half-width kana takes the single byte B1, and
    // backslash and tilde keep their ASCII bytes.
    EXPECT_EQ(EncodeLines({"TITLE=あ", "", "ｱ\\~"}), B("TITLE=\x82\xa0\r\n\r\n\xb1\\~\r\n"));
}

// Text the code page cannot hold is written as UTF-8 with a mark rather than
// lost; everything reads back as it was.
TEST(TextFile, FallsBackToUtf8ForTextTheCodePageCannotHold) {
    const QStringList cases[] = {
        {"emoji \U0001F600"},
        {"㋿"},
        {"한국어"},
        {"café"},
        {"¥100"},          // would come back as a backslash
        {"波〜"},          // U+301C would come back as U+FF5E
        {"ok", "あ", "é"}, // one line decides for the whole file
    };
    for (const QStringList& lines : cases) {
        const QByteArray bytes = EncodeLines(lines);
        // The mark is what tells DecodeText to read UTF-8; without it the bytes would be taken for
        // code page 932.
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << lines.join('|').toStdString();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        const TDecodedText back = DecodeText(bytes);
        EXPECT_EQ(SplitLines(back.Text), lines);
        EXPECT_TRUE(back.Exact);
    }
}

// A lone surrogate has no UTF-8 form: such text is written in UTF-16, which
// keeps every code unit.
TEST(TextFile, KeepsALoneSurrogateInUtf16) {
    // DC00 is the second half of a surrogate pair, and here no first half stands before it.
    const QStringList lines = {QStringLiteral("あ") + QChar(0xDC00), "b"};
    const QByteArray bytes = EncodeLines(lines);
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    // Only the lines are compared, not Exact, since decoding a lone surrogate reports false there.
    EXPECT_EQ(SplitLines(DecodeText(bytes).Text), lines);
}

TEST(TextFile, FileNamesAreUtf8ElseCodePage932) {
    // In the code page 932 name the byte 5C is the second half of a character and must not be
    // taken for a backslash. The half-width name begins with BF, which cannot start a UTF-8
    // sequence, while its next two bytes, DD B8, would be valid UTF-8 alone; so the name has to be
    // judged as a whole.
    const struct {
        const char* Name;
        QByteArray Native;
        QString Text;
    } cases[] = {
        {"ascii", "a.txt", "a.txt"},
        {"utf-8", "\xE3\x82\xBD\xE3\x83\xB3\xE3\x82\xB0.txt", "ソング.txt"},
        {"code page 932 with a backslash byte", "\x83\x5C\x83\x93\x83\x4F.txt", "ソング.txt"},
        {"half-width kana", "\xBF\xDD\xB8\xDE", "ｿﾝｸﾞ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeFileName(c.Native), c.Text) << c.Name;
    }
}

struct TRegion {
    const char* Name;
    // Both ends of the lead byte range are included.
    unsigned FirstLead;
    unsigned LastLead;
    int Count;       // characters the region defines
    bool BytesExact; // its characters are written with the same bytes
};

// Every character of JIS X 0208 and of the NEC and IBM extensions comes back
// from a round trip; JIS X 0208 keeps its bytes too (the extensions hold
// duplicates, which are written in one of their two forms). 524 + 4375 + 1980
// is the whole 6,879 characters of JIS X 0208.
TEST(TextFile, Cp932RoundTripsJisX0208AndExtensions) {
    const TRegion regions[] = {
        {"JIS X 0208 non-kanji", 0x81, 0x84, 524, true},
        {"NEC row 13", 0x87, 0x87, 83, false},
        {"JIS X 0208 kanji", 0x88, 0x9F, 4375, true},
        {"JIS X 0208 kanji", 0xE0, 0xEA, 1980, true},
        {"NEC-selected IBM", 0xED, 0xEE, 374, false},
        {"IBM", 0xFA, 0xFC, 388, false},
    };
    for (const TRegion& region : regions) {
        int count = 0;
        QString all;
        for (unsigned lead = region.FirstLead; lead <= region.LastLead; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char code[2] = {char(lead), char(trail)};
                bool exact = false;
                const QString text = Cp932Decode(QByteArrayView(code, 2), &exact);
                if (!exact) {
                    continue;
                }
                ++count;
                all += text;
                ASSERT_EQ(text.size(), 1) << region.Name << ' ' << lead << ' ' << trail;
                const std::optional<QByteArray> encoded = Cp932Encode(text);
                ASSERT_TRUE(encoded) << region.Name << ' ' << lead << ' ' << trail;
                EXPECT_EQ(Cp932Decode(*encoded), text);
                if (region.BytesExact) {
                    EXPECT_EQ(*encoded, QByteArray(code, 2)) << lead << ' ' << trail;
                }
            }
        }
        EXPECT_EQ(count, region.Count) << region.Name;
        EXPECT_FALSE(EncodeLines({all}).startsWith("\xEF\xBB\xBF")) << region.Name;
    }
    const struct {
        const char* Bytes;
        char16_t Char;
    } pinned[] = {{"\x82\xa0", u'あ'}, {"\x87\x40", u'①'},  {"\xfa\x40", u'ⅰ'},
                  {"\xed\x40", u'纊'}, {"\x81\x60", u'～'}, {"\x81\x7c", u'－'}};
    for (const auto& p : pinned) {
        EXPECT_EQ(Cp932Decode(p.Bytes), QString(QChar(p.Char))) << p.Bytes;
    }
}

#ifndef Q_OS_WIN
// The decoder's table is made from the system's converter a row at a time;
// every pair of bytes must still decode as the converter decodes it alone.
TEST(TextFile, Cp932PairsDecodeAsTheSystemConverterHasThem) {
    const iconv_t conv = iconv_open("UTF-16LE", "CP932");
    ASSERT_NE(conv, iconv_t(-1));
    int characters = 0;
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            char code[2] = {char(lead), char(trail)};
            char* in = code;
            size_t inLeft = 2;
            unsigned char out[8];
            char* outPtr = reinterpret_cast<char*>(out);
            size_t outLeft = sizeof(out);
            iconv(conv, nullptr, nullptr, nullptr, nullptr);
            // The converter takes both bytes for one character, or has none for them.
            const bool one = iconv(conv, &in, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
                             inLeft == 0 && sizeof(out) - outLeft == 2;
            bool exact = false;
            const QString text = Cp932Decode(QByteArrayView(code, 2), &exact);
            ASSERT_EQ(exact && text.size() == 1, one) << lead << ' ' << trail;
            if (one) {
                ++characters;
                EXPECT_EQ(text, QString(QChar(char16_t(out[0] | out[1] << 8))))
                    << lead << ' ' << trail;
            }
        }
    }
    iconv_close(conv);
    EXPECT_GT(characters, 7000);
}
#endif

class TextFileWrite : public testing::Test {
protected:
    QTemporaryDir FDir;
    QString Path(const QString& AName) const { return FDir.filePath(AName); }
    // The marker text tells a file that cannot be opened from an empty one.
    QByteArray Contents(const QString& AName) const {
        QFile file(Path(AName));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Hidden entries are listed because the temporary files of a save have names starting with a
    // dot.
    QStringList Entries() const {
        return QDir(FDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

// One set of buffers read file after file must give what each file alone
// gives: nothing of a longer, inexact or otherwise encoded file before stays.
TEST_F(TextFileWrite, ReusedBuffersKeepNothingOfTheFileBefore) {
    // The order matters: a long inexact file comes before a short exact one, the encodings
    // alternate, and an empty file follows one with text, so that a leftover length, flag or
    // encoding would show in the next result.
    const QByteArray files[] = {
        B("\x82\xa0\x80long line\r\nsecond\r\nthird\r\n"),
        B("ab\r\n"),
        B("\xEF\xBB\xBF\xE3\x81\x82\nb"),
        B("\x82\xa0\n"),
        B(""),
        B("cd\0ef\r\n"),
        B("\xFF\xFE"
          "x\0\n\0"),
        B("\xb1"),
    };
    TTextBuffers buffers;
    int i = 0;
    for (const QByteArray& bytes : files) {
        // The counter goes up here, so the messages below print a number one above the name of the
        // file.
        const QString name = Path(QString::number(i++));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(ReadTextLines(name, buffers)) << i;
        const TDecodedText alone = DecodeText(bytes);
        QStringList lines;
        // Lines holds views, which own no characters; they are copied into strings to be compared
        // with the list from SplitLines.
        for (QStringView line : buffers.Lines) {
            lines << line.toString();
        }
        EXPECT_EQ(lines, SplitLines(alone.Text)) << i;
        EXPECT_EQ(buffers.Text.Text, alone.Text) << i;
        EXPECT_EQ(buffers.Text.Encoding, alone.Encoding) << i;
        EXPECT_EQ(buffers.Text.Exact, alone.Exact) << i;
        // The raw bytes are kept whole, including what follows a NUL that ended the text.
        EXPECT_EQ(buffers.Bytes, bytes) << i;
    }

    TFileError error;
    EXPECT_FALSE(ReadTextLines(Path("missing"), buffers, &error));
    EXPECT_EQ(error.FileName, Path("missing"));
    EXPECT_FALSE(error.Message.isEmpty());
    // A failed read must leave the buffers usable: file "0", with its three lines, is read through
    // them again.
    EXPECT_TRUE(ReadTextLines(Path("0"), buffers));
    EXPECT_EQ(buffers.Lines.size(), 3u);
}

// Only regular files are read: opening a pipe would wait for a writer that
// never comes and a device gives bytes without end. A file beyond its kind's
// limit is not read either; one at the limit is.
TEST_F(TextFileWrite, OnlyRegularFilesWithinTheLimitAreRead) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", Path("zero")));
    constexpr qint64 Limit = qint64(1) << 20;
    for (const qint64 size : {Limit, Limit + 1}) {
        QFile file(Path(QString::number(size)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
    const struct {
        const char* Name;
        const char* Reason;
    } refused[] = {
        {"pipe", "通常のファイルではありません。"},
        {"zero", "通常のファイルではありません。"},
        {"1048577", "ファイルが大きすぎます（1 MB まで）。"},
    };
    for (const auto& c : refused) {
        TFileError error;
        EXPECT_FALSE(ReadFileBytes(Path(c.Name), &error, Limit)) << c.Name;
        EXPECT_EQ(error.FileName, Path(c.Name));
        EXPECT_EQ(error.Message, QString::fromUtf8(c.Reason)) << c.Name;
    }
    const std::optional<QByteArray> atLimit = ReadFileBytes(Path("1048576"), nullptr, Limit);
    ASSERT_TRUE(atLimit);
    EXPECT_EQ(atLimit->size(), Limit);
    // Every reader goes the same way, with the text files' own limit.
    TTextBuffers buffers;
    EXPECT_FALSE(ReadTextLines(Path("pipe"), buffers));
    EXPECT_FALSE(ReadTextLines(Path("zero")));
}

TEST_F(TextFileWrite, ReplacesTheFileWhole) {
    // The returned optional holds an error, so an empty one, which tests as false, means success.
    ASSERT_FALSE(WriteTextLines(Path("a.txt"), {"one", "two", "three"}));
    ASSERT_FALSE(WriteTextLines(Path("a.txt"), {"新"}));
    EXPECT_EQ(Contents("a.txt"), B("\x90\x56\r\n"));
    EXPECT_EQ(Entries(), QStringList{"a.txt"});
    EXPECT_EQ(ReadTextLines(Path("a.txt")), QStringList{"新"});

    // The same bytes again leave the file alone (same inode); new bytes replace it.
    auto inode = [&] {
        // The word struct is needed, since the function stat has the same name.
        struct stat info {};
        stat(Path("a.txt").toLocal8Bit().constData(), &info);
        return info.st_ino;
    };
    const auto before = inode();
    ASSERT_FALSE(WriteTextLines(Path("a.txt"), {"新"}));
    EXPECT_EQ(inode(), before);
    // Both characters take two bytes, so the file size is the same and only comparing the contents
    // shows the change.
    ASSERT_FALSE(WriteTextLines(Path("a.txt"), {"旧"}));
    // The old file still exists while its replacement is written, so the two cannot share an
    // inode.
    EXPECT_NE(inode(), before);
}

TEST_F(TextFileWrite, FailureIsReportedAndLeavesNoTrace) {
    ASSERT_TRUE(QDir(FDir.path()).mkdir("folder"));
    const struct {
        const char* Name;
        QString Target;
        QString Message;
    } cases[] = {{"target is a folder", Path("folder"), "ファイルではなくフォルダーです。"},
                 {"missing parent folder", Path("missing/a.txt"),
                  "ファイルまたはフォルダーが存在しません。"}};
    for (const auto& c : cases) {
        const std::optional<TFileError> error = WriteTextLines(c.Target, {"x"});
        ASSERT_TRUE(error) << c.Name;
        EXPECT_EQ(error->FileName, c.Target);
        EXPECT_EQ(error->Message, c.Message) << c.Name;
        EXPECT_EQ(Entries(), QStringList{"folder"}) << c.Name;
        EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
    }
    TFileError error;
    EXPECT_FALSE(ReadTextLines(Path("missing.txt"), &error));
    EXPECT_EQ(error.FileName, Path("missing.txt"));
    EXPECT_EQ(error.Message, "ファイルまたはフォルダーが存在しません。");
    EXPECT_FALSE(ReadTextLines(Path("folder"), &error));
    EXPECT_EQ(error.Message, "ファイルではなくフォルダーです。");
}

// The player reads why in Japanese, whichever way the file was reached; a
// failure without a reason of its own is named by its number.
TEST_F(TextFileWrite, ReasonsAreTheSystemFailuresInJapanese) {
    QFile missing(Path("missing.txt"));
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(FileErrorReason(missing), "ファイルまたはフォルダーが存在しません。");
    EXPECT_EQ(FileErrorReason(EACCES), "アクセス権がありません。");
    EXPECT_EQ(FileErrorReason(ENOLINK),
              QStringLiteral("システムのエラーです（エラー番号 %1）。").arg(ENOLINK));

    // Only where a file can be unreadable (not for root).
    ASSERT_FALSE(WriteTextLines(Path("locked.txt"), {"x"}));
    ASSERT_TRUE(QFile::setPermissions(Path("locked.txt"), QFileDevice::WriteOwner));
    if (!QFile(Path("locked.txt")).open(QIODevice::ReadOnly)) {
        TFileError error;
        EXPECT_FALSE(ReadTextLines(Path("locked.txt"), &error));
        EXPECT_EQ(error.Message, "アクセス権がありません。");
    }
}

// A write that fails half-way (here the process may not grow a file beyond
// 4 KiB, as with a full disk) keeps the old file.
TEST_F(TextFileWrite, WriteFailingHalfWayKeepsTheOldFile) {
    ASSERT_FALSE(WriteTextLines(Path("a.txt"), {"old"}));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit goes down, so the process may raise it again afterwards without special
    // rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::optional<TFileError> error = WriteTextLines(Path("a.txt"), {QString(100000, 'x')});
    // The limit and the signal handler belong to the whole process, so they are put back before
    // the checks and not after them.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(error);
    EXPECT_EQ(Contents("a.txt"), B("old\r\n"));
    EXPECT_EQ(Entries(), QStringList{"a.txt"});
}

// A writer whose system calls fail on request, as on a full disk.
class TFailingWriter : public TFileWriter {
public:
    qint64 FRoom = -1;       // bytes the disk still takes; -1: no limit
    qint64 FChunk = 0;       // at most this many bytes per write; 0: no limit
    bool FZeroWrite = false; // a write that cannot go on returns 0, not -1
    // This and the next two fields hold the errno value to fail with; 0 lets the call through.
    int FSyncError = 0;
    int FCloseError = 0;
    int FRenameError = 0;

    // The chunk limit applies first, then the room. With FRoom 4096 and FChunk 1000, a caller that
    // goes on after short writes gets 1000 bytes four times, then 96, and then the error.
    qint64 Write(int AFile, const char* AData, qint64 ASize) override {
        qint64 size = FChunk > 0 ? std::min(ASize, FChunk) : ASize;
        if (FRoom >= 0) {
            size = std::min(size, FRoom);
            if (size == 0) {
                // errno is set for the 0 result too, though a real write returning 0 would not
                // have to set it.
                errno = ENOSPC;
                return FZeroWrite ? 0 : -1;
            }
            FRoom -= size;
        }
        return TFileWriter::Write(AFile, AData, size);
    }
    int Sync(int AFile) override {
        return Fail(FSyncError, [&] { return TFileWriter::Sync(AFile); });
    }
    int Close(int AFile) override {
        // The real close comes first, so a reported failure does not leave the descriptor open.
        const int result = TFileWriter::Close(AFile);
        return Fail(FCloseError, [&] { return result; });
    }
    int Rename(const char* AFrom, const char* ATo) override {
        return Fail(FRenameError, [&] { return TFileWriter::Rename(AFrom, ATo); });
    }

private:
    // The call comes as a function so that a requested failure can skip it: a failing Rename
    // leaves both names untouched.
    template <class TCall> static int Fail(int AError, TCall ACall) {
        if (AError) {
            errno = AError;
            return -1;
        }
        return ACall();
    }
};

// Whatever step of a save fails, the old file stays as it was, the error
// names the file, and no temporary file is left behind.
TEST_F(TextFileWrite, FailedSaveStepKeepsTheOldFile) {
    const QByteArray old = B("old\r\n");
    const QStringList lines = {QString(5000, u'x'), "new"};
    const struct {
        const char* Name;
        TFailingWriter Writer;
        const char* Message;
    } cases[] = {
        {"disk full at the start",
         [] {
             TFailingWriter w;
             w.FRoom = 0;
             return w;
         }(),
         "ディスクがいっぱいです。"},
        {"disk full half-way",
         [] {
             TFailingWriter w;
             w.FRoom = 4096;
             w.FChunk = 1000;
             return w;
         }(),
         "ディスクがいっぱいです。"},
        {"write that takes nothing",
         [] {
             TFailingWriter w;
             w.FRoom = 10;
             w.FZeroWrite = true;
             return w;
         }(),
         "ディスクがいっぱいです。"},
        {"flush fails",
         [] {
             TFailingWriter w;
             w.FSyncError = EIO;
             return w;
         }(),
         "ディスクの読み書きに失敗しました。"},
        {"close fails",
         [] {
             TFailingWriter w;
             w.FCloseError = ENOSPC;
             return w;
         }(),
         "ディスクがいっぱいです。"},
        {"rename fails",
         [] {
             TFailingWriter w;
             w.FRenameError = EXDEV;
             return w;
         }(),
         "別のドライブへは移せません。"},
    };
    for (auto c : cases) {
        ASSERT_FALSE(WriteFileAtomically(Path("a.txt"), old));
        const std::optional<TFileError> error = WriteTextLines(Path("a.txt"), lines, c.Writer);
        ASSERT_TRUE(error) << c.Name;
        EXPECT_EQ(error->FileName, Path("a.txt")) << c.Name;
        EXPECT_EQ(error->Message, c.Message) << c.Name;
        EXPECT_EQ(Contents("a.txt"), old) << c.Name;
        EXPECT_EQ(Entries(), QStringList{"a.txt"}) << c.Name;
    }
    // Short writes that go on to the end are no failure.
    TFailingWriter shortWrites;
    shortWrites.FChunk = 7;
    ASSERT_FALSE(WriteTextLines(Path("a.txt"), lines, shortWrites));
    EXPECT_EQ(ReadTextLines(Path("a.txt")), lines);
    EXPECT_EQ(Entries(), QStringList{"a.txt"});
}

// A file replaced by a symbolic link is neither written through nor replaced:
// the link could lead anywhere.
TEST_F(TextFileWrite, SymbolicLinkIsNotWrittenThrough) {
    ASSERT_TRUE(QDir(FDir.path()).mkdir("inside"));
    ASSERT_FALSE(WriteTextLines(Path("outside.txt"), {"keep"}));
    ASSERT_TRUE(QFile::link(Path("outside.txt"), Path("inside/a.txt")));
    const std::optional<TFileError> error = WriteTextLines(Path("inside/a.txt"), {"new"});
    ASSERT_TRUE(error);
    EXPECT_EQ(Contents("outside.txt"), B("keep\r\n"));
    EXPECT_TRUE(QFileInfo(Path("inside/a.txt")).isSymLink());
    // QDir::System is added so that links and special files cannot hide from the listing.
    EXPECT_EQ(QDir(Path("inside"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"a.txt"});
}

TEST_F(TextFileWrite, NewFileKeepsTheOldPermissions) {
    ASSERT_FALSE(WriteTextLines(Path("a.txt"), {"old"}));
    ASSERT_TRUE(QFile::setPermissions(Path("a.txt"), QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_FALSE(WriteTextLines(Path("a.txt"), {"new"}));
    // Qt reports the rights of the current user beside those of the owner, so both pairs are
    // expected.
    EXPECT_EQ(QFile::permissions(Path("a.txt")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

// A save killed between writing its temporary file and the rename leaves the
// temporary file in the save folder; the next start removes exactly those, and
// the folder once empty. Nothing outside that folder is touched, whatever its
// name: a player's file may be named as anything.
TEST_F(TextFileWrite, LeftoverTemporariesAreRemovedAndNothingElse) {
    ASSERT_TRUE(QDir(FDir.path()).mkdir(".lyrikey-save"));
    const char* const removed[] = {"Ab12Cd34.tmp", "00000000.tmp"};
    const char* const kept[] = {"Ab12Cd3.tmp", "Ab12Cd345.tmp", "Ab12Cd34.txt", "Ab-2Cd34.tmp"};
    for (const char* name : removed) {
        ASSERT_FALSE(WriteTextLines(Path(".lyrikey-save/") + name, {"TITLE=leftover"}));
    }
    for (const char* name : kept) {
        ASSERT_FALSE(WriteTextLines(Path(".lyrikey-save/") + name, {"TITLE=keep"}));
    }
    ASSERT_TRUE(QFile::link(Path("a.txt"), Path(".lyrikey-save/linkln00.tmp")));
    // Beside the save folder: names a save once gave its temporaries, and the
    // same names as in the folder.
    const char* const beside[] = {".lyrikey-save-Ab12Cd", ".lyrikey-save-000000", "Ab12Cd34.tmp",
                                  "a.txt"};
    for (const char* name : beside) {
        ASSERT_FALSE(WriteTextLines(Path(name), {"TITLE=keep"}));
    }
    RemoveSaveTemporaries(FDir.path());
    QStringList expected = {"linkln00.tmp"};
    for (const char* name : kept) {
        expected << name;
    }
    expected.sort();
    QStringList inside = QDir(Path(".lyrikey-save"))
                             .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    inside.sort();
    EXPECT_EQ(inside, expected);
    QStringList besideList(std::begin(beside), std::end(beside));
    besideList << ".lyrikey-save";
    besideList.sort();
    QStringList entries = Entries();
    entries.sort();
    EXPECT_EQ(entries, besideList);

    // An empty save folder goes; a save leaves none behind.
    for (const QString& name : expected) {
        QFile::remove(Path(".lyrikey-save/") + name);
    }
    RemoveSaveTemporaries(FDir.path());
    EXPECT_FALSE(QFileInfo::exists(Path(".lyrikey-save")));
    ASSERT_FALSE(WriteTextLines(Path("a.txt"), {"new"}));
    EXPECT_FALSE(QFileInfo::exists(Path(".lyrikey-save")));
}

} // namespace
