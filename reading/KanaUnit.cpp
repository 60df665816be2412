#include "reading/KanaUnit.h"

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

} // namespace

QString NormalizeKana(const QString& AText) {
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

QString ToHiragana(const QString& AText) {
    QString Result = AText;
    for (QChar& Ch : Result) {
        char16_t C = Ch.unicode();
        if (C >= KatakanaFirst && C <= KatakanaLast && C != u'ヴ' && C != u'ヵ' && C != u'ヶ')
            C -= KanaDistance;
        if (C == u'ゐ')
            C = u'い';
        else if (C == u'ゑ')
            C = u'え';
        Ch = QChar(C);
    }
    return Result;
}

bool NeedsReading(char32_t AChar) {
    return (AChar >= 0x3400 && AChar <= 0x4DBF) || (AChar >= 0x4E00 && AChar <= 0x9FFF) ||
           (AChar >= 0xF900 && AChar <= 0xFAFF) || (AChar >= 0x20000 && AChar <= 0x3FFFF) ||
           AChar == U'々' || AChar == U'〆' || AChar == U'〇' || AChar == U'〻' || AChar == U'ヵ' ||
           AChar == U'ヶ';
}

bool IsKanaOnly(const QString& AText) {
    for (QChar Ch : AText)
        if (!IsKana(Ch.unicode()) && Ch != u'ー')
            return false;
    return !AText.isEmpty();
}
