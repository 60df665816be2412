// The program's text files: decoding with byte-order-mark detection (code page
// 932 without one), splitting into lines, and writing in code page 932 with
// CR LF line ends, replacing the old file only once the new one is complete.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// A file's path: the text shown for it and, on POSIX systems, the bytes the
// system knows it by. A name listed from a folder keeps its own bytes, which
// need not be UTF-8 (a name made on Windows in code page 932); any other path
// is the UTF-8 form of its text.
class TFilePath {
public:
    TFilePath(const QString& AText) : FText(AText) {}
    TFilePath(const char* AText) : FText(QString::fromUtf8(AText)) {}
    TFilePath(const QString& AText, const QByteArray& ANative) : FText(AText), FNative(ANative) {}

    const QString& Text() const { return FText; }
    // The bytes handed to the system calls.
    QByteArray Native() const;

private:
    QString FText;
    QByteArray FNative; // empty: the UTF-8 form of FText
};

// A file that could not be read or written, for the caller to list.
struct TFileError {
    QString FileName;
    QString Message;
};
using TFileErrors = QList<TFileError>;

// Why a file could not be read or written, in the player's words (a sentence
// ending in "。"): the reason for a system error number, or for the last
// failure of a QFile.
QString FileErrorReason(int ASystemError);
QString FileErrorReason(const QFileDevice& AFile);

enum class TTextEncoding { Cp932, Utf8, Utf16LE, Utf16BE };

struct TDecodedText {
    QString Text;
    TTextEncoding Encoding = TTextEncoding::Cp932;
    // False when some bytes had no character (they became U+FFFD) or a NUL cut
    // the text short: writing the text back would not give the file again.
    bool Exact = true;
};

// Whether ABytes begin with one of the byte-order marks DecodeText knows;
// without one, they are in code page 932.
bool HasByteOrderMark(QByteArrayView ABytes);
// Byte-order mark or code page 932; the text ends at the first NUL character.
TDecodedText DecodeText(QByteArrayView ABytes);
// The same into AText, keeping the memory of its string where it can.
void DecodeText(QByteArrayView ABytes, TDecodedText& AText);

// Lines end at CR, LF or CR LF; a line break at the very end adds no empty line.
QStringList SplitLines(QStringView AText);
// The same lines as views into AText, into ALines (cleared first).
void SplitLines(QStringView AText, std::vector<QStringView>& ALines);

// Every line followed by CR LF, in code page 932 without a byte-order mark; when
// the text holds a character code page 932 cannot hold, the whole file is
// UTF-8 with a byte-order mark instead, which DecodeText reads back the same.
QByteArray EncodeLines(const QStringList& ALines);

// A folder entry's name as text: UTF-8 when its bytes are UTF-8, else code
// page 932.
QString DecodeFileName(QByteArrayView ANative);

// The most a stored file of each kind may hold. Only regular files are read,
// and none beyond its kind's limit: a pipe would never end and a device (or
// a link to one) never stop giving bytes.
inline constexpr qint64 MaxTextFileSize = qint64(16) << 20;     // titles, scores, settings, effects
inline constexpr qint64 MaxHistoryFileSize = qint64(256) << 20; // years of plays
inline constexpr qint64 MaxPictureFileSize = qint64(128) << 20;

// Nothing when the file cannot be opened or read, is no regular file or holds
// more than AMaxSize bytes; AError then says why. Opening never waits.
std::optional<QByteArray> ReadFileBytes(const TFilePath& AFileName, TFileError* AError = nullptr,
                                        qint64 AMaxSize = MaxTextFileSize);
std::optional<TDecodedText> ReadTextFile(const TFilePath& AFileName, TFileError* AError = nullptr);
std::optional<QStringList> ReadTextLines(const TFilePath& AFileName, TFileError* AError = nullptr);

// The memory a text file is read, decoded and split into, kept from one file
// to the next: loading thousands of small files then allocates nothing per
// file but what is kept of it.
struct TTextBuffers {
    QByteArray Bytes;
    TDecodedText Text;
    std::vector<QStringView> Lines; // into Text.Text
};

// ReadFileBytes into ABytes, whose memory is reused; false when the file
// cannot be opened or read (ABytes then holds nothing of use).
bool ReadFileBytes(const TFilePath& AFileName, QByteArray& ABytes, TFileError* AError = nullptr,
                   qint64 AMaxSize = MaxTextFileSize);
#ifdef Q_OS_UNIX
// ReadFileBytes of the file ANative names inside the folder open as AFolder (a
// descriptor, or AT_FDCWD): a load of many files of one folder walks no path
// per file. The bytes go into the memory AMemory(size) returns for the size
// the file has; ASize tells how many were read, AReason why none could be.
bool ReadFileBytesAt(int AFolder, const char* ANative,
                     const std::function<char*(qsizetype)>& AMemory, qsizetype& ASize,
                     QString& AReason, qint64 AMaxSize = MaxTextFileSize);
#endif
// Reads, decodes and splits the file into ABuffers, as ReadTextLines does.
bool ReadTextLines(const TFilePath& AFileName, TTextBuffers& ABuffers,
                   TFileError* AError = nullptr);

// The system calls of a save, one place where a test can make any of them fail
// (a full disk, a short write). Each returns what the system call returns and
// sets errno as it does.
class TFileWriter {
public:
    virtual ~TFileWriter() = default;
    virtual qint64 Write(int AFile, const char* AData, qint64 ASize);
    virtual int Sync(int AFile);
    virtual int Close(int AFile);
    virtual int Rename(const char* AFrom, const char* ATo);

    // The plain system calls.
    static TFileWriter& System();
};

// Writes into a temporary file beside AFileName, flushes it to disk and
// renames it over the old file, then flushes the folder: a failure at any
// point removes the temporary file and leaves the old file as it was. A file
// that already holds exactly ABytes is left alone; a symbolic link is not
// written through (nor replaced).
std::optional<TFileError> WriteFileAtomically(const TFilePath& AFileName, QByteArrayView ABytes,
                                              TFileWriter& AWriter = TFileWriter::System());
std::optional<TFileError> WriteTextLines(const TFilePath& AFileName, const QStringList& ALines,
                                         TFileWriter& AWriter = TFileWriter::System());

// Removes a file; false when it could not be removed (a missing file is fine).
bool RemoveFile(const TFilePath& AFileName);

// The first name beside AFileName that no file has: AFileName + ".unreadable",
// then + ".unreadable-2" and so on.
QString AsideName(const QString& AFileName);
// Gives the file (whatever it is but a folder) the first free name of
// AsideName's, never replacing another file, so that a new file can take its
// place and the old stays as it was. A missing file is fine.
std::optional<TFileError> KeepAside(const QString& AFileName);

// A save writes its temporary file into the folder ".lyrikey-save" beside
// its target, named with eight letters or digits and ".tmp", and removes the
// folder with its last file. AName is such a file's name.
bool IsSaveTemporary(QStringView AName);
// Removes the temporary files a save left in AFolder's save folder when the
// program was killed in the middle of it, and the folder once empty; nothing
// else is touched.
void RemoveSaveTemporaries(const QString& AFolder);
