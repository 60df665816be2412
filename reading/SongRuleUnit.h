// Song rules the word dictionaries cannot hold: readings that depend on the words
// around them. Each rule is a table; the reading service applies them to MeCab's
// analysis.
#pragma once

#include <QString>

#include <string_view>

// A greeting written in kanji that ends a phrase (今日は こんにちは, 今晩は こんばんは):
// the length of the greeting that ends APhrase, with its reading, or 0.
qsizetype GreetingAtEnd(QStringView APhrase, QString& AReading);

// The voiced reading of a word that ends a compound after a noun (リンゴ畑 ばたけ,
// 蛍火 び, 大井川 がわ, 旅路 じ), given its surface and dictionary reading; empty
// when the word does not voice or is read otherwise.
QString CompoundEndReading(QStringView ASurface, QStringView AReading);

// Old numerals of set phrases: 40 … 49 before anything but a modern counter is read
// しじゅう, with 7 and 9 after it しち and く (四十七士 しじゅうしちし, 四十の坂).
// ANext is the character after the numeral; empty when the modern reading holds.
QString OldNumeralReading(qint64 AValue, QChar ANext);

// A word's IPADIC features, field by field in UTF-8 (品詞 0, 細分類1 1, 活用型 4,
// 活用形 5, 原形 6), split only as far as a field is asked for.
class TWordFeatures {
public:
    virtual std::u8string_view Field(int AIndex) = 0;

protected:
    ~TWordFeatures() = default;
};

// How a word tells a song's style: above 0 for what marks modern lyrics (です, ます,
// たい, だ; the pronouns of everyday speech; contractions such as 〜てる, 〜ちゃう,
// じゃ; loanwords in katakana with a long vowel or a small vowel kana; Latin words),
// below 0 for a classical word (a 文語 inflection, ぬ), else 0.
int StyleCue(QStringView ASurface, TWordFeatures& AFeatures);

// A song reading that yields to the everyday one in a modern song (行く ゆく → いく,
// 明日 あす → あした): the everyday reading for a word of this surface and reading,
// or empty.
QString EverydayReading(QStringView ASurface, QStringView AReading);

// True for a reading shaped like a Sino-Japanese one: a syllable with a small ゃゅょ
// (しょ, きゅう, りょく), or a syllable and ん, う or い (えん, そう, せい). Native
// readings of that shape (こい, かい) are few; those ending in き, く, つ or ち
// (とき, つく, くち) too many to tell.
bool LooksSinoJapanese(QStringView AReading);
