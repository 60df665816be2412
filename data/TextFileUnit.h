// The program's text files: decoding with byte-order-mark detection (code page
// 932 without one), splitting into lines, and writing in code page 932 with
// CR LF line ends, replacing the old file only once the new one is complete.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// A file that could not be read or written, for the caller to list.
struct TFileError {
    QString FileName;
    QString Message;
};
using TFileErrors = QList<TFileError>;

enum class TTextEncoding { Cp932, Utf8, Utf16LE, Utf16BE };

struct TDecodedText {
    QString Text;
    TTextEncoding Encoding = TTextEncoding::Cp932;
    // False when some bytes had no character (they became U+FFFD) or a NUL cut
    // the text short: writing the text back would not give the file again.
    bool Exact = true;
};

// Byte-order mark or code page 932; the text ends at the first NUL character.
TDecodedText DecodeText(QByteArrayView ABytes);

// Lines end at CR, LF or CR LF; a line break at the very end adds no empty line.
QStringList SplitLines(QStringView AText);

// Every line followed by CR LF, in code page 932 without a byte-order mark; when
// the text holds a character code page 932 cannot hold, the whole file is
// UTF-8 with a byte-order mark instead, which DecodeText reads back the same.
QByteArray EncodeLines(const QStringList& ALines);

// Nothing when the file cannot be opened or read; AError then says why.
std::optional<QByteArray> ReadFileBytes(const QString& AFileName, TFileError* AError = nullptr);
std::optional<TDecodedText> ReadTextFile(const QString& AFileName, TFileError* AError = nullptr);
std::optional<QStringList> ReadTextLines(const QString& AFileName, TFileError* AError = nullptr);

// Writes into a temporary file beside AFileName and renames it over the old
// file, so a failure at any point leaves the old file as it was. A file that
// already holds exactly ABytes is left alone.
std::optional<TFileError> WriteFileAtomically(const QString& AFileName, QByteArrayView ABytes);
std::optional<TFileError> WriteTextLines(const QString& AFileName, const QStringList& ALines);
