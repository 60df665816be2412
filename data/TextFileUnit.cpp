/*
 * Reads text files of several encodings into lines, and writes lines back so that the target holds
 * either its old or its new content whole. Reading runs from ReadFileBytes through DecodeText to
 * SplitLines; writing runs from EncodeLines to WriteFileAtomically, which on Unix fills a
 * temporary file in a save folder beside the target and renames it over. RemoveSaveTemporaries
 * recognizes leftovers by the names the write gives out, so the two must change together.
 * KeepAside gives an existing file another name before a save would replace it. Failures come back
 * with a reason worded for the player.
 */
#include "data/TextFileUnit.h"

#include "data/Cp932Unit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct TByteOrderMark {
    QByteArrayView Bytes;
    TTextEncoding Encoding;
};

constexpr TByteOrderMark ByteOrderMarks[] = {
    {"\xEF\xBB\xBF", TTextEncoding::Utf8},
    {"\xFF\xFE", TTextEncoding::Utf16LE},
    {"\xFE\xFF", TTextEncoding::Utf16BE},
};

// These two take their marks by index, so the order of ByteOrderMarks matters here.
constexpr QByteArrayView Utf8Mark = ByteOrderMarks[0].Bytes;
constexpr QByteArrayView Utf16LEMark = ByteOrderMarks[1].Bytes;

// A save's temporary files live in a folder of their own inside the target's
// folder, where no file of the player's is: the start-up clean-up removes
// only what a save made.
constexpr QStringView SaveFolderName = u".lyrikey-save";
constexpr int SaveTemporaryLetters = 8;
constexpr QStringView SaveTemporarySuffix = u".tmp";
// ASCII letters and digits only: IsSaveTemporary accepts nothing else before the suffix, so a name
// made with another character would stay behind after a killed save.
constexpr char SaveTemporaryAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QString DecodeUtf16(QByteArrayView ABytes, bool ABigEndian) {
    // A lone byte at the end has no character and is dropped.
    const qsizetype count = ABytes.size() / 2;
    QString result(count, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(ABytes.data());
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < count; ++i, in += 2) {
        // The code unit is put together by value, so the machine's own byte order plays no part:
        // the little-endian bytes 42 30 give U+3042.
        out[i] = ABigEndian ? char16_t(in[0] << 8 | in[1]) : char16_t(in[1] << 8 | in[0]);
    }
    return result;
}

// Calls AOnLine with each line of AText as a view: lines end at CR, LF or CR
// LF, and a line break at the very end adds no empty line.
template <typename TOnLine> void ForEachLine(QStringView AText, TOnLine&& AOnLine) {
    const char16_t* const begin = AText.utf16();
    const char16_t* const end = begin + AText.size();
    const char16_t* start = begin;
    // For example, "a\r\n\nb" gives "a", an empty line and "b"; an empty text gives no line at
    // all.
    for (const char16_t* p = begin; p < end; ++p) {
        // Most characters are far above both line ends.
        if (*p > u'\r' || (*p != u'\r' && *p != u'\n')) {
            continue;
        }
        AOnLine(QStringView(start, p));
        if (*p == u'\r' && p + 1 < end && p[1] == u'\n') {
            ++p;
        }
        start = p + 1;
    }
    if (start < end) {
        AOnLine(QStringView(start, end));
    }
}

// The reasons of the system's common failures; any other one is named by its
// number.
struct TErrorReason {
    int Error;
    const char16_t* Reason;
};

constexpr TErrorReason ErrorReasons[] = {
    {ENOENT, u"ファイルまたはフォルダーが存在しません。"},
    {ENOTDIR, u"パスの途中にフォルダーでないものがあります。"},
    {EISDIR, u"ファイルではなくフォルダーです。"},
    {EACCES, u"アクセス権がありません。"},
    {EPERM, u"アクセス権がありません。"},
    {EROFS, u"読み取り専用の場所なので書き込めません。"},
    {ENOSPC, u"ディスクがいっぱいです。"},
#ifdef EDQUOT
    {EDQUOT, u"ディスクの使用量が上限に達しました。"},
#endif
    {EFBIG, u"ファイルが大きすぎます。"},
    {EIO, u"ディスクの読み書きに失敗しました。"},
    {EXDEV, u"別のドライブへは移せません。"},
    {ENAMETOOLONG, u"名前が長すぎます。"},
    {ELOOP, u"シンボリックリンクが多すぎるか、循環しています。"},
    {EEXIST, u"同じ名前のものがすでにあります。"},
    {EBUSY, u"ほかのプログラムが使用中です。"},
    {ETXTBSY, u"ほかのプログラムが使用中です。"},
    {EMFILE, u"開いているファイルが多すぎます。"},
    {ENFILE, u"開いているファイルが多すぎます。"},
    {ENOMEM, u"メモリーが足りません。"},
    {ENXIO, u"つながっている装置がありません。"},
    {ENODEV, u"つながっている装置がありません。"},
};

} // namespace

QString FileErrorReason(int ASystemError) {
    for (const TErrorReason& r : ErrorReasons) {
        if (r.Error == ASystemError) {
            return QString::fromUtf16(r.Reason);
        }
    }
    return QStringLiteral("システムのエラーです（エラー番号 %1）。").arg(ASystemError);
}

QString FileErrorReason(const QFileDevice& AFile) {
    switch (AFile.error()) {
    case QFileDevice::NoError:
        return QString();
    case QFileDevice::OpenError:
        // OpenError does not tell the cause, so a look at the path separates a missing file from
        // one that is there but refused.
        return QFileInfo::exists(AFile.fileName())
                   ? QStringLiteral(
                         "開けません。アクセス権がないか、ほかのプログラムが使用中です。")
                   : FileErrorReason(ENOENT);
    case QFileDevice::ReadError:
        return QStringLiteral("読み込めません。");
    case QFileDevice::WriteError:
        return QStringLiteral("書き込めません。");
    case QFileDevice::ResourceError:
        return QStringLiteral("ディスクがいっぱいか、メモリーが足りません。");
    case QFileDevice::PermissionsError:
        return FileErrorReason(EACCES);
    case QFileDevice::RenameError:
    case QFileDevice::CopyError:
        return QStringLiteral("新しいファイルを古いファイルと置き換えられません。");
    default:
        return QStringLiteral("ファイルを扱えません。");
    }
}

bool HasByteOrderMark(QByteArrayView ABytes) {
    // Asked of every title at start: compared here, not by a call per mark.
    return std::any_of(std::begin(ByteOrderMarks), std::end(ByteOrderMarks),
                       [ABytes](const TByteOrderMark& AMark) {
                           // The size is tested first because std::equal reads as many bytes as
                           // the mark has.
                           return ABytes.size() >= AMark.Bytes.size() &&
                                  std::equal(AMark.Bytes.begin(), AMark.Bytes.end(),
                                             ABytes.begin());
                       });
}

TDecodedText DecodeText(QByteArrayView ABytes) {
    TDecodedText result;
    DecodeText(ABytes, result);
    return result;
}

// Sets every field of AText anew, so a caller can decode many files into one object. Bytes without
// a mark are taken as CP932.
void DecodeText(QByteArrayView ABytes, TDecodedText& AText) {
    TDecodedText& result = AText;
    result.Encoding = TTextEncoding::Cp932;
    result.Exact = true;
    for (const TByteOrderMark& mark : ByteOrderMarks) {
        if (ABytes.startsWith(mark.Bytes)) {
            result.Encoding = mark.Encoding;
            ABytes = ABytes.sliced(mark.Bytes.size());
            break;
        }
    }
    switch (result.Encoding) {
    case TTextEncoding::Cp932:
        Cp932Decode(ABytes, result.Text, &result.Exact);
        break;
    case TTextEncoding::Utf8: {
        // A second mark is text (U+FEFF), not another mark to skip.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        result.Text = decoder(ABytes);
        // Undecodable bytes become U+FFFD, which encodes to EF BF BD and so no longer equals the
        // input.
        result.Exact = result.Text.toUtf8() == ABytes;
        break;
    }
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
        // DecodeUtf16 drops an odd last byte without telling, so the odd size is what shows the
        // loss in Exact.
        result.Text = DecodeUtf16(ABytes, result.Encoding == TTextEncoding::Utf16BE);
        // A lone surrogate has no character in any other encoding.
        result.Exact = ABytes.size() % 2 == 0 && QStringView(result.Text).isValidUtf16();
        break;
    }
    // The text ends at the first NUL. What follows is lost, so the result is not exact, even when
    // the NUL is the last character.
    const qsizetype nul = result.Text.indexOf(QChar(0));
    if (nul >= 0) {
        result.Text.truncate(nul);
        result.Exact = false;
    }
}

QStringList SplitLines(QStringView AText) {
    QStringList lines;
    lines.reserve(AText.count(u'\n') + 1);
    ForEachLine(AText, [&lines](QStringView ALine) { lines.append(ALine.toString()); });
    return lines;
}

// The views point into AText, so its characters must outlive ALines and stay unchanged.
void SplitLines(QStringView AText, std::vector<QStringView>& ALines) {
    ALines.clear();
    ForEachLine(AText, [&ALines](QStringView ALine) { ALines.push_back(ALine); });
}

QByteArray EncodeLines(const QStringList& ALines) {
    qsizetype length = 0;
    for (const QString& line : ALines) {
        length += line.size() + 2;
    }
    QString text;
    text.reserve(length);
    for (const QString& line : ALines) {
        text += line;
        text += u"\r\n";
    }
    // CP932 is tried first, and a text it cannot hold falls back to a marked Unicode form. The
    // mark is what makes DecodeText choose that encoding again, since unmarked bytes are read as
    // CP932.
    if (std::optional<QByteArray> bytes = Cp932Encode(text)) {
        return *bytes;
    }
    if (!QStringView(text).isValidUtf16()) {
        // UTF-8 has no form for a lone surrogate; UTF-16 keeps every code unit.
        QByteArray bytes = Utf16LEMark.toByteArray();
        bytes.reserve(bytes.size() + text.size() * 2);
        for (QChar c : std::as_const(text)) {
            bytes += char(c.unicode() & 0xFF);
            bytes += char(c.unicode() >> 8);
        }
        return bytes;
    }
    return Utf8Mark.toByteArray() + text.toUtf8();
}

QByteArray TFilePath::Native() const {
    // Stored bytes win over the text: a name that DecodeFileName read as CP932 could encode to
    // other bytes and so name another file.
    return FNative.isEmpty() ? QFile::encodeName(FText) : FNative;
}

QString DecodeFileName(QByteArrayView ANative) {
    if (std::all_of(ANative.begin(), ANative.end(), [](char c) { return uchar(c) < 0x80; })) {
        return QString::fromLatin1(ANative); // the usual name
    }
    // Stateless makes a sequence cut off at the end an error. Otherwise the decoder would hold it
    // back for a next call, and the name would pass as UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString name = utf8(ANative);
    if (!utf8.hasError()) {
        return name;
    }
    return Cp932Decode(ANative);
}

#ifdef Q_OS_UNIX

namespace {

bool SameBytes(int AFile, QByteArrayView ABytes) {
    // One byte more than expected, so that a longer file shows itself by filling the buffer. For
    // 100 bytes the buffer holds 101: a file of equal size leaves one free, and the next read
    // returns 0.
    QByteArray old(ABytes.size() + 1, Qt::Uninitialized);
    qsizetype size = 0;
    for (;;) {
        const ssize_t count = ::read(AFile, old.data() + size, size_t(old.size() - size));
        if (count > 0) {
            size += count;
            if (size == old.size()) {
                return false;
            }
        } else if (count == 0) {
            return size == ABytes.size() && QByteArrayView(old.constData(), size) == ABytes;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

// The folder part of a native path, "." when it has none.
QByteArray FolderOf(const QByteArray& APath) {
    // "data/a.txt" gives "data", "/a.txt" gives "/" and "a.txt" gives ".".
    const qsizetype slash = APath.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : APath.left(slash);
}

} // namespace

#endif

namespace {

QString NotRegularText() {
    return QStringLiteral("通常のファイルではありません。");
}

QString TooLargeText(qint64 AMaxSize) {
    return QStringLiteral("ファイルが大きすぎます（%1 MB まで）。").arg(AMaxSize >> 20);
}

} // namespace

std::optional<QByteArray> ReadFileBytes(const TFilePath& AFileName, TFileError* AError,
                                        qint64 AMaxSize) {
    QByteArray bytes;
    if (!ReadFileBytes(AFileName, bytes, AError, AMaxSize)) {
        return std::nullopt;
    }
    return bytes;
}

#ifdef Q_OS_UNIX

// A relative path starts at AFolder, an open folder or AT_FDCWD. AMemory is called at most once,
// with the size found by fstat, and must return room for that many bytes; ASize then tells how
// many were read. AReason is set only on failure, and the file is closed on both outcomes.
bool ReadFileBytesAt(int AFolder, const char* ANative,
                     const std::function<char*(qsizetype)>& AMemory, qsizetype& ASize,
                     QString& AReason, qint64 AMaxSize) {
    // Loading the titles opens thousands of small files at start: one open,
    // one fstat and the reads, which is half the system calls QFile makes.
    // The open does not wait (a pipe's would, for a writer that never comes)
    // and the fstat says whether the file is one to read at all.
    const int fd = ::openat(AFolder, ANative, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        AReason = FileErrorReason(errno);
    } else if (S_ISDIR(info.st_mode)) {
        AReason = FileErrorReason(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        AReason = NotRegularText();
    } else if (info.st_size > AMaxSize) {
        AReason = TooLargeText(AMaxSize);
    } else {
        // Read to the size the file has now: no read to learn that nothing
        // follows.
        const qsizetype expected = qsizetype(info.st_size);
        char* const data = AMemory(expected);
        qsizetype size = 0;
        for (;;) {
            // A file that grew since fstat is read only up to expected, and one that shrank ends
            // early with a 0 from read, so size may be smaller. An empty file needs no read.
            const ssize_t count =
                size == expected ? 0 : ::read(fd, data + size, size_t(expected - size));
            if (count > 0) {
                size += count;
            } else if (count == 0) {
                ::close(fd);
                ASize = size;
                return true;
            } else if (errno != EINTR) {
                AReason = FileErrorReason(errno);
                break;
            }
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return false;
}

#endif

bool ReadFileBytes(const TFilePath& AFileName, QByteArray& ABytes, TFileError* AError,
                   qint64 AMaxSize) {
    QString reason;
#ifdef Q_OS_UNIX
    const auto memory = [&ABytes](qsizetype ASize) {
        // The old buffer is reused only when it is not shared: resizing a shared one would first
        // copy its old content, just to overwrite it.
        if (ABytes.isDetached() && ABytes.capacity() >= ASize) {
            ABytes.resize(ASize);
        } else {
            // Exactly the size: the caller may keep the bytes.
            ABytes = QByteArray(ASize, Qt::Uninitialized);
        }
        return ABytes.data();
    };
    qsizetype size = 0;
    if (ReadFileBytesAt(AT_FDCWD, AFileName.Native().constData(), memory, size, reason, AMaxSize)) {
        ABytes.truncate(size);
        return true;
    }
#else
    const QFileInfo info(AFileName.Text());
    QFile file(AFileName.Text());
    if (info.exists() && !info.isDir() && !info.isFile()) {
        reason = NotRegularText();
    } else if (info.size() > AMaxSize) {
        reason = TooLargeText(AMaxSize);
    } else if (!file.open(QIODevice::ReadOnly)) {
        reason = FileErrorReason(file);
    } else {
        // One byte past the limit is asked for, so a file that grew after the size check is
        // noticed instead of being cut.
        ABytes = file.read(AMaxSize + 1);
        if (file.error() != QFileDevice::NoError) {
            reason = FileErrorReason(file);
        } else if (ABytes.size() > AMaxSize) {
            reason = TooLargeText(AMaxSize);
        } else {
            return true;
        }
    }
#endif
    if (AError) {
        *AError = {AFileName.Text(), reason};
    }
    return false;
}

// Only a failed read gives nothing. Characters lost in decoding show in Exact alone, which the
// caller has to check.
std::optional<TDecodedText> ReadTextFile(const TFilePath& AFileName, TFileError* AError) {
    std::optional<QByteArray> bytes = ReadFileBytes(AFileName, AError);
    if (!bytes) {
        return std::nullopt;
    }
    return DecodeText(*bytes);
}

std::optional<QStringList> ReadTextLines(const TFilePath& AFileName, TFileError* AError) {
    std::optional<TDecodedText> text = ReadTextFile(AFileName, AError);
    if (!text) {
        return std::nullopt;
    }
    return SplitLines(text->Text);
}

bool ReadTextLines(const TFilePath& AFileName, TTextBuffers& ABuffers, TFileError* AError) {
    if (!ReadFileBytes(AFileName, ABuffers.Bytes, AError)) {
        return false;
    }
    // Lines will hold views into Text, so the two belong together and are valid only until
    // ABuffers is used again. After a failed read both still hold what an earlier call left.
    DecodeText(ABuffers.Bytes, ABuffers.Text);
    SplitLines(ABuffers.Text.Text, ABuffers.Lines);
    return true;
}

#ifdef Q_OS_UNIX

// WriteFileAtomically writes, flushes, closes and renames through this class, so a caller can hand
// in another writer. Failures are reported as the system does, with -1 and the cause in errno, and
// a write may take fewer bytes than asked.
qint64 TFileWriter::Write(int AFile, const char* AData, qint64 ASize) {
    return ::write(AFile, AData, size_t(ASize));
}

int TFileWriter::Sync(int AFile) {
    return ::fdatasync(AFile);
}

int TFileWriter::Close(int AFile) {
    return ::close(AFile);
}

int TFileWriter::Rename(const char* AFrom, const char* ATo) {
    return std::rename(AFrom, ATo);
}

#else

qint64 TFileWriter::Write(int, const char*, qint64) {
    return -1;
}
int TFileWriter::Sync(int) {
    return -1;
}
int TFileWriter::Close(int) {
    return -1;
}
int TFileWriter::Rename(const char*, const char*) {
    return -1;
}

#endif

TFileWriter& TFileWriter::System() {
    static TFileWriter writer;
    return writer;
}

// The order on Unix is write, flush, close, rename, then flush the folder. The target is untouched
// until the rename, so an earlier failure leaves the old file whole, and abandon removes the
// temporary one. A target that is a link is refused, and one that already has these bytes is left
// alone.
std::optional<TFileError> WriteFileAtomically(const TFilePath& AFileName, QByteArrayView ABytes,
                                              TFileWriter& AWriter) {
#ifdef Q_OS_UNIX
    const QByteArray path = AFileName.Native();
    auto failure = [&](int AError) {
        return TFileError{AFileName.Text(), FileErrorReason(AError)};
    };

    struct stat old {};
    // lstat looks at the link itself; stat would follow it, and the check below could not see it.
    const bool exists = ::lstat(path.constData(), &old) == 0;
    if (exists && S_ISLNK(old.st_mode)) {
        // The link could lead out of the program's folders.
        return TFileError{AFileName.Text(),
                          QStringLiteral("シンボリックリンクなので書き込みません。")};
    }
    if (exists && S_ISREG(old.st_mode) && old.st_size == ABytes.size()) {
        // Most files are unchanged at close; leaving them alone spares a flush
        // to disk per file.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        const bool same = fd >= 0 && SameBytes(fd, ABytes);
        if (fd >= 0) {
            ::close(fd);
        }
        if (same) {
            return std::nullopt;
        }
    }

    // The temporary file: in the save folder beside the target, so that the
    // rename stays inside one file system, and out of every loader's way.
    const QByteArray folder = FolderOf(path);
    const QByteArray saveFolder = folder + '/' + SaveFolderName.toLatin1();
    if (::mkdir(saveFolder.constData(), 0700) != 0 && errno != EEXIST) {
        return failure(errno);
    }
    // The save folder goes with its last temporary file.
    auto leaveFolder = [&](int AError) {
        ::rmdir(saveFolder.constData());
        return AError;
    };
    QByteArray temporary;
    int fd = -1;
    // O_EXCL lets the open succeed only for a new file. A name already taken gives EEXIST and
    // another try, up to 100 in all, while any other error ends the search.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        QByteArray name;
        for (int i = 0; i < SaveTemporaryLetters; ++i) {
            name += SaveTemporaryAlphabet[QRandomGenerator::global()->bounded(
                int(sizeof(SaveTemporaryAlphabet) - 1))];
        }
        temporary = saveFolder + '/' + name + SaveTemporarySuffix.toLatin1();
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        // errno is read into the argument before leaveFolder runs, so its rmdir cannot change the
        // reason reported. That rmdir fails while another save's file is in the folder, which then
        // stays.
        return failure(leaveFolder(errno));
    }
    auto abandon = [&](int AError, bool AOpen) {
        if (AOpen) {
            AWriter.Close(fd);
        }
        ::unlink(temporary.constData());
        return failure(leaveFolder(AError));
    };
    if (exists && S_ISREG(old.st_mode)) {
        // The new file keeps the old one's permissions.
        ::fchmod(fd, old.st_mode & 07777);
    }

    const char* data = ABytes.data();
    qint64 left = ABytes.size();
    // A write may take only part of the data, so the loop goes on from where the last one stopped.
    // EINTR just means trying again.
    while (left > 0) {
        const qint64 count = AWriter.Write(fd, data, left);
        if (count > 0) {
            data += count;
            left -= count;
        } else if (count == 0) {
            // Nothing written and no error: the disk takes no more.
            return abandon(ENOSPC, true);
        } else if (errno != EINTR) {
            return abandon(errno, true);
        }
    }
    // Flushed before the rename: otherwise a power cut could leave the target's name on content
    // that never reached the disk.
    if (AWriter.Sync(fd) != 0) {
        return abandon(errno, true);
    }
    if (AWriter.Close(fd) != 0) {
        // On Linux a close releases the descriptor even when it reports an error, so abandon must
        // not close it again: the number could already belong to another file.
        return abandon(errno, false);
    }
    // The rename swaps the file in one step, so a reader finds the old or the new one, not half of
    // either.
    if (AWriter.Rename(temporary.constData(), path.constData()) != 0) {
        return abandon(errno, false);
    }
    leaveFolder(0);
    // The rename itself reaches the disk only with its folder.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
#else
    Q_UNUSED(AWriter);
    const QString fileName = AFileName.Text();
    QFile old(fileName);
    if (old.size() == ABytes.size() && old.open(QIODevice::ReadOnly) && old.readAll() == ABytes) {
        return std::nullopt;
    }
    old.close();
    QSaveFile file(fileName);
    // Keeps QSaveFile from writing straight into the target when it cannot make its temporary
    // file; such a write could leave half a file.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return TFileError{fileName, FileErrorReason(file)};
    }
    if (file.write(ABytes.data(), ABytes.size()) != ABytes.size()) {
        // Taken before cancelWriting, which sets an error of its own.
        const QString message = FileErrorReason(file);
        file.cancelWriting();
        return TFileError{fileName, message};
    }
    if (!file.commit()) {
        return TFileError{fileName, FileErrorReason(file)};
    }
    return std::nullopt;
#endif
}

std::optional<TFileError> WriteTextLines(const TFilePath& AFileName, const QStringList& ALines,
                                         TFileWriter& AWriter) {
    return WriteFileAtomically(AFileName, EncodeLines(ALines), AWriter);
}

bool RemoveFile(const TFilePath& AFileName) {
#ifdef Q_OS_UNIX
    // A file that was not there counts as removed, so the call can be repeated.
    return ::unlink(AFileName.Native().constData()) == 0 || errno == ENOENT;
#else
    return QFile::remove(AFileName.Text()) || !QFileInfo::exists(AFileName.Text());
#endif
}

namespace {

constexpr int AsideNames = 100;

QString AsideName(const QString& AFileName, int ANumber) {
    // For "score.txt" the first name is "score.txt.unreadable" and the second
    // "score.txt.unreadable-2".
    return AFileName + (ANumber == 1 ? QStringLiteral(".unreadable")
                                     : QStringLiteral(".unreadable-%1").arg(ANumber));
}

QString NotKeptText(const QString& AReason) {
    return QStringLiteral("元のファイルを別の名前で残せないため、保存しません。%1").arg(AReason);
}

} // namespace

QString AsideName(const QString& AFileName) {
    // The last name, number 100, is returned unchecked when the 99 before it are taken. Nothing is
    // reserved here: KeepAside searches anew.
    for (int n = 1; n < AsideNames; ++n) {
        const QFileInfo info(AsideName(AFileName, n));
        // exists() is false for a link to nowhere, though its name is taken.
        if (!info.exists() && !info.isSymLink()) {
            return info.filePath();
        }
    }
    return AsideName(AFileName, AsideNames);
}

std::optional<TFileError> KeepAside(const QString& AFileName) {
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(AFileName);
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0) {
        return errno == ENOENT
                   ? std::nullopt
                   : std::optional(TFileError{AFileName, NotKeptText(FileErrorReason(errno))});
    }
    if (S_ISDIR(info.st_mode)) {
        return TFileError{AFileName, NotKeptText(FileErrorReason(EISDIR))};
    }
    for (int n = 1; n <= AsideNames; ++n) {
        const QByteArray aside = QFile::encodeName(AsideName(AFileName, n));
        // A second name first, then the first one goes: no file is replaced,
        // and the old one is never without a name.
        if (::link(path.constData(), aside.constData()) == 0) {
            ::unlink(path.constData());
            // Both names lie in this folder, so one flush covers the new name and the removed one.
            const int dir = ::open(FolderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
            return std::nullopt;
        }
        if (errno != EEXIST) {
            return TFileError{AFileName, NotKeptText(FileErrorReason(errno))};
        }
    }
    return TFileError{AFileName, NotKeptText(FileErrorReason(EEXIST))};
#else
    const QFileInfo info(AFileName);
    if (!info.exists() && !info.isSymLink()) {
        return std::nullopt;
    }
    if (info.isDir()) {
        return TFileError{AFileName, NotKeptText(FileErrorReason(EISDIR))};
    }
    QFile file(AFileName);
    for (int n = 1; n <= AsideNames; ++n) {
        // A rename never replaces an existing file here.
        if (file.rename(AsideName(AFileName, n))) {
            return std::nullopt;
        }
    }
    return TFileError{AFileName, NotKeptText(FileErrorReason(file))};
#endif
}

bool IsSaveTemporary(QStringView AName) {
    if (AName.size() != SaveTemporaryLetters + SaveTemporarySuffix.size() ||
        !AName.endsWith(SaveTemporarySuffix)) {
        return false;
    }
    for (QChar c : AName.first(SaveTemporaryLetters)) {
        // "aB3dE6gH.tmp" passes. isLetterOrNumber also accepts letters outside ASCII, such as
        // kana, so the code is checked as well.
        if (!c.isLetterOrNumber() || c.unicode() > 0x7F) {
            return false;
        }
    }
    return true;
}

// To be called only while no save runs in AFolder, since it would take that save's temporary file
// too. TScores::LoadFile calls it before it reads.
void RemoveSaveTemporaries(const QString& AFolder) {
    const QString saveFolder = AFolder + u'/' + SaveFolderName.toString();
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(saveFolder);
    struct stat info {};
    // lstat is used so that a link in the place of the save folder is not followed to a folder
    // elsewhere.
    if (::lstat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return;
    }
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        // fromLatin1 maps each byte to one character, so a name with bytes outside ASCII cannot
        // pass. The entry's type is then read without following links, and only regular files go.
        if (IsSaveTemporary(QString::fromLatin1(entry->d_name)) &&
            ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
    ::rmdir(folder.constData());
#else
    QDir dir(saveFolder);
    if (!QFileInfo(saveFolder).isDir() || QFileInfo(saveFolder).isSymLink()) {
        return;
    }
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (IsSaveTemporary(name)) {
            QFile::remove(dir.filePath(name));
        }
    }
    // rmdir removes the folder only when it is empty, so a file that was not a save's keeps it in
    // place.
    QDir(AFolder).rmdir(SaveFolderName.toString());
#endif
}
