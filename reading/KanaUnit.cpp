#include "reading/KanaUnit.h"

#include <algorithm>

namespace {

// Full-width forms of U+FF61..U+FF9F, in code order.
constexpr char16_t HalfWidthTable[] = u"。「」、・ヲァィゥェォャュョッー"
                                      u"アイウエオカキクケコサシスセソタチツテトナニヌネノ"
                                      u"ハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
constexpr char16_t HalfWidthFirst = 0xFF61;
constexpr char16_t HalfWidthLast = 0xFF9F;
constexpr char16_t HalfVoiced = 0xFF9E;
constexpr char16_t HalfSemiVoiced = 0xFF9F;

constexpr char16_t KatakanaFirst = 0x30A1; // ァ
constexpr char16_t KatakanaLast = 0x30F6;  // ヶ
constexpr char16_t KanaDistance = 0x60;    // ア - あ

// Katakana that take the voiced mark by adding one (カ → ガ); the ハ row also
// takes the semi-voiced mark by adding two (ハ → パ).
bool IsVoiceable(char16_t C) {
    C = (C >= 0x3041 && C <= 0x3096) ? char16_t(C + KanaDistance) : C;
    if (C >= 0x30AB && C <= 0x30C2) // カ .. ヂ: odd code points are unvoiced
        return (C & 1) == 1;
    if (C == 0x30C4 || C == 0x30C6 || C == 0x30C8) // ツ テ ト
        return true;
    return C >= 0x30CF && C <= 0x30DD && (C - 0x30CF) % 3 == 0; // ハ ヒ フ ヘ ホ
}

bool IsSemiVoiceable(char16_t C) {
    C = (C >= 0x3041 && C <= 0x3096) ? char16_t(C + KanaDistance) : C;
    return C >= 0x30CF && C <= 0x30DD && (C - 0x30CF) % 3 == 0;
}

// The unvoiced form of a voiced kana (ガ → カ), or the kana itself.
char16_t Unvoiced(char16_t C) {
    const char16_t K = (C >= 0x3041 && C <= 0x3096) ? char16_t(C + KanaDistance) : C;
    const char16_t Shift = K - C;
    for (char16_t Back : {1, 2})
        if (K >= Back && IsVoiceable(K - Back) && (Back == 1 || IsSemiVoiceable(K - Back)))
            return char16_t(K - Back - Shift);
    return C;
}

bool IsKana(char16_t C) {
    return (C >= 0x3041 && C <= 0x3096) || (C >= KatakanaFirst && C <= 0x30FA);
}

char16_t Hiragana(char16_t C) {
    if (C >= KatakanaFirst && C <= KatakanaLast && C != u'ヴ' && C != u'ヵ' && C != u'ヶ')
        C -= KanaDistance;
    if (C == u'ゐ')
        return u'い';
    if (C == u'ゑ')
        return u'え';
    return C;
}

} // namespace

QString NormalizeKana(const QString& AText) {
    const auto Changes = [](QChar AChar) {
        const char16_t C = AChar.unicode();
        return (C >= HalfWidthFirst && C <= HalfWidthLast) || C == u'ゝ' || C == u'ゞ' ||
               C == u'ヽ' || C == u'ヾ';
    };
    if (std::none_of(AText.begin(), AText.end(), Changes))
        return AText;
    QString Result;
    Result.reserve(AText.size());
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const char16_t C = AText[I].unicode();
        if (C >= HalfWidthFirst && C <= HalfWidthLast) {
            char16_t Full = HalfWidthTable[C - HalfWidthFirst];
            const char16_t Next = I + 1 < AText.size() ? AText[I + 1].unicode() : 0;
            if (Next == HalfVoiced && Full == u'ウ') {
                Full = u'ヴ';
                ++I;
            } else if (Next == HalfVoiced && IsVoiceable(Full)) {
                Full += 1;
                ++I;
            } else if (Next == HalfSemiVoiced && IsSemiVoiceable(Full)) {
                Full += 2;
                ++I;
            }
            Result += QChar(Full);
        } else if ((C == u'ゝ' || C == u'ゞ' || C == u'ヽ' || C == u'ヾ') && !Result.isEmpty() &&
                   IsKana(Result.back().unicode())) {
            // The mark repeats the kana before it; the voiced mark repeats it voiced.
            char16_t Prev = Unvoiced(Result.back().unicode());
            if ((C == u'ゞ' || C == u'ヾ') && IsVoiceable(Prev))
                Prev += 1;
            Result += QChar(Prev);
        } else {
            Result += QChar(C);
        }
    }
    return Result;
}

QString ToHiragana(QStringView AText) {
    QString Result;
    AppendHiragana(AText, Result);
    return Result;
}

void AppendHiragana(QStringView AText, QString& AResult) {
    const qsizetype Start = AResult.size();
    AResult.resize(Start + AText.size());
    char16_t* Out = reinterpret_cast<char16_t*>(AResult.data()) + Start;
    for (const QChar Ch : AText)
        *Out++ = Hiragana(Ch.unicode());
}

bool AppendKanaReading(std::u8string_view AReading, QString& AResult) {
    // Every kana and the long-vowel mark take three bytes in UTF-8 (E3 xx xx), and
    // a reading never has more characters than bytes.
    if (AReading.empty() || AReading.size() % 3 != 0)
        return false;
    const qsizetype Start = AResult.size();
    AResult.resize(Start + qsizetype(AReading.size() / 3));
    char16_t* Out = reinterpret_cast<char16_t*>(AResult.data()) + Start;
    for (size_t I = 0; I < AReading.size(); I += 3) {
        const char8_t B0 = AReading[I];
        const char8_t B1 = AReading[I + 1];
        const char8_t B2 = AReading[I + 2];
        const char16_t C = char16_t(((B0 & 0x0F) << 12) | ((B1 & 0x3F) << 6) | (B2 & 0x3F));
        if (B0 != 0xE3 || (B1 & 0xC0) != 0x80 || (B2 & 0xC0) != 0x80 ||
            !(IsKana(C) || C == u'ー')) {
            AResult.truncate(Start);
            return false;
        }
        *Out++ = Hiragana(C);
    }
    return true;
}
