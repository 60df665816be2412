#include "data/TextFileUnit.h"

#include "data/Cp932Unit.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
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

constexpr QByteArrayView Utf8Mark = ByteOrderMarks[0].Bytes;

QString DecodeUtf16(QByteArrayView ABytes, bool ABigEndian) {
    // A lone byte at the end has no character and is dropped.
    const qsizetype count = ABytes.size() / 2;
    QString result(count, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const unsigned char*>(ABytes.data());
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < count; ++i, in += 2) {
        out[i] = ABigEndian ? char16_t(in[0] << 8 | in[1]) : char16_t(in[1] << 8 | in[0]);
    }
    return result;
}

} // namespace

TDecodedText DecodeText(QByteArrayView ABytes) {
    TDecodedText result;
    for (const TByteOrderMark& mark : ByteOrderMarks) {
        if (ABytes.startsWith(mark.Bytes)) {
            result.Encoding = mark.Encoding;
            ABytes = ABytes.sliced(mark.Bytes.size());
            break;
        }
    }
    switch (result.Encoding) {
    case TTextEncoding::Cp932:
        result.Text = Cp932Decode(ABytes, &result.Exact);
        break;
    case TTextEncoding::Utf8: {
        // A second mark is text (U+FEFF), not another mark to skip.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        result.Text = decoder(ABytes);
        result.Exact = result.Text.toUtf8() == ABytes;
        break;
    }
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE:
        result.Text = DecodeUtf16(ABytes, result.Encoding == TTextEncoding::Utf16BE);
        result.Exact = ABytes.size() % 2 == 0;
        break;
    }
    const qsizetype nul = result.Text.indexOf(QChar(0));
    if (nul >= 0) {
        result.Text.truncate(nul);
        result.Exact = false;
    }
    return result;
}

QStringList SplitLines(QStringView AText) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = AText.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = AText[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(AText.sliced(start, i - start).toString());
            if (c == u'\r' && i + 1 < size && AText[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < size) {
        lines.append(AText.sliced(start).toString());
    }
    return lines;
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
    if (std::optional<QByteArray> bytes = Cp932Encode(text)) {
        return *bytes;
    }
    return Utf8Mark.toByteArray() + text.toUtf8();
}

std::optional<QByteArray> ReadFileBytes(const QString& AFileName, TFileError* AError) {
#ifdef Q_OS_UNIX
    // Loading the titles opens thousands of small files at start: one open,
    // one fstat and the reads, which is half the system calls QFile makes.
    const int fd = ::open(QFile::encodeName(AFileName).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode)) {
        QByteArray bytes(S_ISREG(info.st_mode) ? qsizetype(info.st_size) + 1 : 4096,
                         Qt::Uninitialized);
        qsizetype size = 0;
        for (;;) {
            if (size == bytes.size()) {
                bytes.resize(bytes.size() * 2);
            }
            const ssize_t count = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
            if (count > 0) {
                size += count;
            } else if (count == 0) {
                ::close(fd);
                bytes.truncate(size);
                return bytes;
            } else if (errno != EINTR) {
                break;
            }
        }
    }
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (AError) {
        *AError = {AFileName, fd >= 0 && S_ISDIR(info.st_mode)
                                  ? QStringLiteral("Is a directory")
                                  : QString::fromLocal8Bit(std::strerror(error))};
    }
    return std::nullopt;
#else
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (AError) {
            *AError = {AFileName, file.errorString()};
        }
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (AError) {
            *AError = {AFileName, file.errorString()};
        }
        return std::nullopt;
    }
    return bytes;
#endif
}

std::optional<TDecodedText> ReadTextFile(const QString& AFileName, TFileError* AError) {
    std::optional<QByteArray> bytes = ReadFileBytes(AFileName, AError);
    if (!bytes) {
        return std::nullopt;
    }
    return DecodeText(*bytes);
}

std::optional<QStringList> ReadTextLines(const QString& AFileName, TFileError* AError) {
    std::optional<TDecodedText> text = ReadTextFile(AFileName, AError);
    if (!text) {
        return std::nullopt;
    }
    return SplitLines(text->Text);
}

std::optional<TFileError> WriteFileAtomically(const QString& AFileName, QByteArrayView ABytes) {
    // Most files are unchanged at close; leaving them alone spares a flush to
    // disk per file.
    QFile old(AFileName);
    if (old.size() == ABytes.size() && old.open(QIODevice::ReadOnly) && old.readAll() == ABytes) {
        return std::nullopt;
    }
    old.close();
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return TFileError{AFileName, file.errorString()};
    }
    if (file.write(ABytes.data(), ABytes.size()) != ABytes.size()) {
        const QString message = file.errorString();
        file.cancelWriting();
        return TFileError{AFileName, message};
    }
    if (!file.commit()) {
        return TFileError{AFileName, file.errorString()};
    }
    return std::nullopt;
}

std::optional<TFileError> WriteTextLines(const QString& AFileName, const QStringList& ALines) {
    return WriteFileAtomically(AFileName, EncodeLines(ALines));
}
