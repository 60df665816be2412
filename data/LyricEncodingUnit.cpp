/*
 * Chooses the encoding of a lyric file and decodes it. DecodeLyricText tries a byte-order mark,
 * then strict UTF-8, and only when that fails decodes the bytes both as code page 932 and as
 * EUC-JP and compares the results. EucJpDecode has no table of its own: it rewrites the bytes into
 * code page 932 and lets Cp932Decode turn them into characters.
 */
#include "data/LyricEncodingUnit.h"

#include "data/Cp932Unit.h"
#include "data/TextFileUnit.h"

#include <QByteArray>
#include <QStringDecoder>

namespace {

constexpr char16_t ReplacementChar = 0xFFFD;

bool IsEucByte(unsigned char AByte) {
    return AByte >= 0xA1 && AByte <= 0xFE;
}

// How much a text reads like Japanese: kana and kanji count for it, half-width
// katakana and lost bytes (what the wrong one of the two encodings makes of
// the other's bytes) against it.
qsizetype JapaneseScore(const QString& AText) {
    // The sum is not scaled by length, so it is only good for comparing two decodings of the same
    // bytes.
    qsizetype score = 0;
    for (QChar c : AText) {
        const char16_t u = c.unicode();
        if ((u >= 0x3041 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) || u == 0x3000 ||
            (u >= 0x3001 && u <= 0x3002)) {
            score += 2;
        } else if ((u >= 0xFF61 && u <= 0xFF9F) || u == ReplacementChar) {
            score -= 3;
        }
    }
    return score;
}

} // namespace

QString EucJpDecode(QByteArrayView ABytes, bool* AExact) {
    QString result;
    result.reserve(ABytes.size());
    QByteArray shiftJis; // the code page 932 bytes of the run decoded next
    bool exact = true;
    auto flush = [&] {
        bool runExact = true;
        result += Cp932Decode(shiftJis, &runExact);
        exact = exact && runExact;
        shiftJis.clear();
    };
    // The pending run is decoded first; otherwise the replacement character would land before the
    // text that precedes it.
    auto lost = [&] {
        flush();
        result += QChar(ReplacementChar);
        exact = false;
    };
    const auto* in = reinterpret_cast<const unsigned char*>(ABytes.data());
    const qsizetype size = ABytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = in[i];
        if (byte < 0x80) {
            shiftJis += char(byte);
        } else if (byte == 0x8E && i + 1 < size && in[i + 1] >= 0xA1 && in[i + 1] <= 0xDF) {
            shiftJis += char(in[++i]);
        } else if (byte == 0x8F && i + 2 < size && IsEucByte(in[i + 1]) && IsEucByte(in[i + 2])) {
            // JIS X 0212: no place in code page 932.
            i += 2;
            // The three bytes together give one replacement character.
            lost();
        } else if (IsEucByte(byte) && i + 1 < size && IsEucByte(in[i + 1])) {
            // Two rows share one lead byte, the odd row in the lower trail bytes and the even row
            // in the upper. A4 A2 is row 4, cell 2: lead 3 / 2 + 0x81 = 0x82, trail 2 + 0x9E =
            // 0xA0. From row 63 the lead bytes go on at 0xE0, past the single-byte katakana. In
            // odd rows cell 63 gives 0x7E and cell 64 gives 0x80, since 0x7F is no trail byte.
            const int row = byte - 0xA0;
            const int cell = in[++i] - 0xA0;
            const int lead = (row - 1) / 2 + (row <= 62 ? 0x81 : 0xC1);
            const int trail = row % 2 == 1 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
            shiftJis += char(lead);
            shiftJis += char(trail);
        } else {
            // Only this byte is given up; the next one is looked at afresh.
            lost();
        }
    }
    flush();
    if (AExact) {
        *AExact = exact;
    }
    return result;
}

QString DecodeLyricText(QByteArrayView ABytes, bool* AExact) {
    QString text;
    bool exact = true;
    if (ABytes.startsWith("\xEF\xBB\xBF") || ABytes.startsWith("\xFF\xFE") ||
        ABytes.startsWith("\xFE\xFF")) {
        TDecodedText decoded = DecodeText(ABytes);
        if (AExact) {
            *AExact = decoded.Exact;
        }
        return decoded.Text;
    }
    // Stateless makes a sequence cut off at the end of the bytes an error too, instead of input
    // awaiting more.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = utf8(ABytes);
    if (utf8.hasError()) {
        bool cp932Exact = true;
        bool eucExact = true;
        QString cp932 = Cp932Decode(ABytes, &cp932Exact);
        QString euc = EucJpDecode(ABytes, &eucExact);
        // A decoding without loss beats one with loss whatever the scores; the scores decide only
        // when both or neither are exact.
        const bool takeEuc =
            eucExact != cp932Exact ? eucExact : JapaneseScore(euc) > JapaneseScore(cp932);
        text = takeEuc ? std::move(euc) : std::move(cp932);
        exact = takeEuc ? eucExact : cp932Exact;
    }
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) {
        text.truncate(nul);
        exact = false;
    }
    if (AExact) {
        *AExact = exact;
    }
    return text;
}
