#include "data/TextFileUnit.h"

#include "data/Cp932Unit.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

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
