// Kana helpers for the reading service: the width and iteration-mark clean-up done
// before a line is analysed, and the katakana-to-hiragana step that turns dictionary
// readings and kana text into what a player types.
#pragma once

#include <QString>

#include <string_view>

// Half-width katakana (with their voiced marks) and half-width Japanese punctuation
// become full width; the kana iteration marks ゝ ゞ ヽ ヾ are written out.
QString NormalizeKana(const QString& AText);

// Katakana become hiragana; ヴ, ヵ and ヶ stay as they are because they are typed
// as katakana. The obsolete ゐ ゑ (and ヰ ヱ) become い え, as they are sung.
QString ToHiragana(QStringView AText);
// The same, appended to AResult.
void AppendHiragana(QStringView AText, QString& AResult);
// A dictionary's reading in UTF-8, appended to AResult in hiragana when it holds
// only hiragana, katakana and the long-vowel mark; else false, and AResult stays.
bool AppendKanaReading(std::u8string_view AReading, QString& AResult);

// True for the characters that have to be read rather than copied: kanji and the
// marks that stand for kanji (々, 〆, 〇, ヶ, ヵ). Inline: it is asked of every
// character read.
inline bool NeedsReading(char32_t AChar) {
    return (AChar >= 0x3400 && AChar <= 0x4DBF) || (AChar >= 0x4E00 && AChar <= 0x9FFF) ||
           (AChar >= 0xF900 && AChar <= 0xFAFF) || (AChar >= 0x20000 && AChar <= 0x3FFFF) ||
           AChar == U'々' || AChar == U'〆' || AChar == U'〇' || AChar == U'〻' || AChar == U'ヵ' ||
           AChar == U'ヶ';
}
