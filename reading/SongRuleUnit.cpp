#include "reading/SongRuleUnit.h"

namespace {

// The tables hold views, so that their lengths are known without counting.
using TText = std::u16string_view;

constexpr TText Greetings[][2] = {
    {u"今日は", u"こんにちは"},
    {u"今晩は", u"こんばんは"},
};

// Words that voice their first sound at the end of a compound: surface, reading
// alone, reading in the compound.
constexpr TText CompoundEnds[][3] = {
    {u"火", u"ひ", u"び"},       {u"川", u"かわ", u"がわ"},     {u"河", u"かわ", u"がわ"},
    {u"坂", u"さか", u"ざか"},   {u"畑", u"はたけ", u"ばたけ"}, {u"畠", u"はたけ", u"ばたけ"},
    {u"舟", u"ふね", u"ぶね"},   {u"船", u"ふね", u"ぶね"},     {u"桜", u"さくら", u"ざくら"},
    {u"星", u"ほし", u"ぼし"},   {u"空", u"そら", u"ぞら"},     {u"島", u"しま", u"じま"},
    {u"寺", u"てら", u"でら"},   {u"鐘", u"かね", u"がね"},     {u"草", u"くさ", u"ぐさ"},
    {u"声", u"こえ", u"ごえ"},   {u"鳥", u"とり", u"どり"},     {u"傘", u"かさ", u"がさ"},
    {u"笠", u"かさ", u"がさ"},   {u"紙", u"かみ", u"がみ"},     {u"箱", u"はこ", u"ばこ"},
    {u"橋", u"はし", u"ばし"},   {u"棚", u"たな", u"だな"},     {u"咲", u"さき", u"ざき"},
    {u"咲き", u"さき", u"ざき"}, {u"路", u"ろ", u"じ"},         {u"辺", u"あたり", u"べ"},
    {u"辺", u"へん", u"べ"},
};

// Modern counters after which 四十 keeps its modern reading (四十人 よんじゅうにん).
constexpr char16_t ModernCounters[] = u"人円個回分秒歳才本枚匹台冊点度階番";

// What tells a song's style, and how much: each table is asked only of the words
// that can match it (an inflected word, a dependent verb, a pronoun, a particle), so
// that the most words of a line are passed over at once. The weights were fitted
// on the tuned part of the song corpus: classical and modern words count alike, and
// a song is modern from the line where its modern words outnumber its classical
// ones.
struct TInflectionCue {
    std::u8string_view Inflection; // the 活用型
    int Weight;
};

// Classical inflections (their 活用型 or 活用形 starts with 文語) weigh this much.
constexpr std::u8string_view ClassicalPrefix = u8"文語";
constexpr int ClassicalWeight = -1;

constexpr TInflectionCue InflectionCues[] = {
    // The perfect or negative ぬ.
    {u8"特殊・ヌ", -1},
    // The polite and colloquial endings of today's language.
    {u8"特殊・タイ", 1},
    {u8"特殊・デス", 1},
    {u8"特殊・マス", 1},
    {u8"特殊・ダ", 1},
};

// Contractions of speech, as the 原形 of a dependent verb: 見てる, 行っちゃう,
// 飲んじゃう, 行っちまう, 書いとく.
constexpr std::u8string_view ContractionBases[] = {u8"てる", u8"ちゃう", u8"じゃう", u8"ちまう",
                                                   u8"とく"};
constexpr int ContractionWeight = 1;

// The contracted particle of それじゃ, ダメじゃない.
constexpr TText ColloquialParticles[] = {u"じゃ"};
constexpr int ColloquialParticleWeight = 1;

// First- and second-person pronouns of everyday speech. 君 is old as well as new,
// and the classical words of an old song outweigh it; 我 and 汝 are old alone.
constexpr TText EverydayPronouns[] = {u"僕",     u"ぼく", u"俺", u"おれ", u"あなた", u"あたし",
                                      u"わたし", u"私",   u"君", u"きみ", u"お前"};
constexpr int PronounWeight = 1;

// Loanwords and Latin words: a noun all in katakana with the long-vowel mark or a
// small vowel kana (コーヒー, ティー; not the ッ and ャ of onomatopoeia), or a word
// of two Latin letters or more.
constexpr int LoanwordWeight = 1;
constexpr int LatinWeight = 1;

// Song readings and the everyday readings they yield to: surface prefix, song
// reading prefix, everyday reading prefix.
constexpr TText EverydayReadings[][3] = {
    {u"行", u"ゆ", u"い"},
    {u"明日", u"あす", u"あした"},
    {u"何処", u"いずこ", u"どこ"},
};

QStringView View(TText AText) {
    return QStringView(AText.data(), qsizetype(AText.size()));
}

// The comparisons of the standard views, which the compiler sees through for
// texts as short as these.
TText Std(QStringView AText) {
    return TText(AText.utf16(), size_t(AText.size()));
}

QString ToQString(TText AText) {
    return View(AText).toString();
}

} // namespace

qsizetype GreetingAtEnd(QStringView APhrase, QString& AReading) {
    for (const auto& [Surface, Reading] : Greetings)
        if (Std(APhrase).ends_with(Surface)) {
            AReading = ToQString(Reading);
            return View(Surface).size();
        }
    return 0;
}

QString CompoundEndReading(QStringView ASurface, QStringView AReading) {
    for (const auto& [Surface, Alone, Voiced] : CompoundEnds)
        if (Std(ASurface) == Surface && Std(AReading) == Alone)
            return ToQString(Voiced);
    return {};
}

// 47 before 士 takes entry 7 and gives しじゅうしち; 40 before 人 gives an empty string.
QString OldNumeralReading(qint64 AValue, QChar ANext) {
    if (AValue < 40 || AValue > 49 || QStringView(ModernCounters).contains(ANext))
        return {};
    static constexpr const char16_t* Ones[] = {u"",   u"いち", u"に",   u"さん", u"し",
                                               u"ご", u"ろく", u"しち", u"はち", u"く"};
    return QStringLiteral("しじゅう") + QString::fromUtf16(Ones[AValue - 40]);
}

namespace {

bool IsLoanword(QStringView ASurface) {
    bool Foreign = false;
    for (const QChar C : ASurface) {
        if (C < u'ァ' || C > u'ヺ') {
            if (C != u'ー')
                return false;
            Foreign = true;
        } else if (QStringView(u"ァィゥェォヮヴ").contains(C)) {
            Foreign = true;
        }
    }
    return Foreign;
}

bool IsLatinWord(QStringView ASurface) {
    if (ASurface.size() < 2)
        return false;
    for (const QChar C : ASurface)
        if (!((C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'ａ' && C <= u'ｚ') ||
              (C >= u'Ａ' && C <= u'Ｚ')))
            return false;
    return true;
}

} // namespace

int StyleCue(QStringView ASurface, TWordFeatures& AFeatures) {
    // Only inflected words have a 活用形 other than *; the fields before it are split
    // with it, so that asking for them again costs nothing.
    const std::u8string_view Form = AFeatures.Field(5);
    if (Form != u8"*" && !Form.empty()) {
        const std::u8string_view Inflection = AFeatures.Field(4);
        if (Inflection.starts_with(ClassicalPrefix) || Form.starts_with(ClassicalPrefix))
            return ClassicalWeight;
        for (const auto& [Text, Weight] : InflectionCues)
            if (Inflection == Text)
                return Weight;
        if (AFeatures.Field(0) == u8"動詞" && AFeatures.Field(1) == u8"非自立") {
            const std::u8string_view Base = AFeatures.Field(6);
            for (const std::u8string_view Contraction : ContractionBases)
                if (Base == Contraction)
                    return ContractionWeight;
        }
        return 0;
    }
    if (ASurface.isEmpty())
        return 0;
    const QChar First = ASurface.front();
    if (First.unicode() < 0x80 || (First >= u'Ａ' && First <= u'ｚ'))
        return IsLatinWord(ASurface) ? LatinWeight : 0;
    if (First >= u'ァ' && First <= u'ヺ')
        return IsLoanword(ASurface) && AFeatures.Field(0) == u8"名詞" ? LoanwordWeight : 0;
    if (AFeatures.Field(1) == u8"代名詞") {
        for (const TText Pronoun : EverydayPronouns)
            if (Std(ASurface) == Pronoun)
                return PronounWeight;
    } else if (AFeatures.Field(0) == u8"助詞") {
        for (const TText Particle : ColloquialParticles)
            if (Std(ASurface) == Particle)
                return ColloquialParticleWeight;
    }
    return 0;
}

QString EverydayReading(QStringView ASurface, QStringView AReading) {
    for (const auto& [Surface, Song, Everyday] : EverydayReadings)
        if (Std(ASurface).starts_with(Surface) && Std(AReading).starts_with(Song))
            return ToQString(Everyday) + AReading.sliced(View(Song).size()).toString();
    return {};
}

bool LooksSinoJapanese(QStringView AReading) {
    if (AReading.isEmpty())
        return false;
    qsizetype I = 1;
    const bool Small = I < AReading.size() && QStringView(u"ゃゅょ").contains(AReading[I]);
    if (Small)
        ++I;
    if (I == AReading.size())
        return Small;
    return I + 1 == AReading.size() && (QStringView(u"んうい").contains(AReading[I]) ||
                                        (Small && QStringView(u"きくつち").contains(AReading[I])));
}
