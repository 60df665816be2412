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

// What a word must be to tell the style, and how much it tells: the field it is
// matched on, the text of that field (a prefix where Prefix), the part of speech it
// must have (any when empty), and its weight. The weights were fitted on the tuned
// part of the song corpus: classical and modern words count alike, and a song is
// modern from the line where its modern words outnumber its classical ones.
enum class TStyleField { Inflection, Form, Base, Surface };

struct TStyleRule {
    TStyleField Field;
    std::u8string_view Text;
    bool Prefix;
    std::u8string_view PartOfSpeech;
    int Weight;
};

constexpr TStyleRule StyleRules[] = {
    // Classical inflections and the perfect or negative ぬ.
    {TStyleField::Inflection, u8"文語", true, {}, -1},
    {TStyleField::Form, u8"文語", true, {}, -1},
    {TStyleField::Inflection, u8"特殊・ヌ", false, {}, -1},
    // The polite and colloquial endings of today's language.
    {TStyleField::Inflection, u8"特殊・タイ", false, {}, 1},
    {TStyleField::Inflection, u8"特殊・デス", false, {}, 1},
    {TStyleField::Inflection, u8"特殊・マス", false, {}, 1},
    {TStyleField::Inflection, u8"特殊・ダ", false, {}, 1},
    // Contractions of speech: 見てる, 行っちゃう, 飲んじゃう, 書いとく, それじゃ.
    {TStyleField::Base, u8"てる", false, u8"動詞", 1},
    {TStyleField::Base, u8"ちゃう", false, u8"動詞", 1},
    {TStyleField::Base, u8"じゃう", false, u8"動詞", 1},
    {TStyleField::Base, u8"ちまう", false, u8"動詞", 1},
    {TStyleField::Base, u8"とく", false, u8"動詞", 1},
    {TStyleField::Surface, u8"じゃ", false, u8"助詞", 1},
    // First- and second-person pronouns of everyday speech (君 and 我 are old too).
    {TStyleField::Surface, u8"僕", false, u8"名詞", 1},
    {TStyleField::Surface, u8"ぼく", false, u8"名詞", 1},
    {TStyleField::Surface, u8"俺", false, u8"名詞", 1},
    {TStyleField::Surface, u8"おれ", false, u8"名詞", 1},
    {TStyleField::Surface, u8"あなた", false, u8"名詞", 1},
    {TStyleField::Surface, u8"あたし", false, u8"名詞", 1},
    {TStyleField::Surface, u8"わたし", false, u8"名詞", 1},
    {TStyleField::Surface, u8"私", false, u8"名詞", 1},
    {TStyleField::Surface, u8"君", false, u8"名詞", 1},
    {TStyleField::Surface, u8"きみ", false, u8"名詞", 1},
    {TStyleField::Surface, u8"お前", false, u8"名詞", 1},
};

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

int StyleCue(QStringView ASurface, const TStyleFeatures& AFeatures) {
    if (IsLatinWord(ASurface))
        return LatinWeight;
    if (AFeatures.PartOfSpeech == u8"名詞" && IsLoanword(ASurface))
        return LoanwordWeight;
    QByteArray Surface;
    for (const TStyleRule& Rule : StyleRules) {
        if (!Rule.PartOfSpeech.empty() && AFeatures.PartOfSpeech != Rule.PartOfSpeech)
            continue;
        std::u8string_view Field;
        switch (Rule.Field) {
        case TStyleField::Inflection:
            Field = AFeatures.Inflection;
            break;
        case TStyleField::Form:
            Field = AFeatures.Form;
            break;
        case TStyleField::Base:
            Field = AFeatures.Base;
            break;
        case TStyleField::Surface:
            // Only short words are pronouns or particles: the text is turned into
            // UTF-8 for them alone, once.
            if (ASurface.size() > 3)
                continue;
            if (Surface.isEmpty())
                Surface = ASurface.toUtf8();
            Field = std::u8string_view(reinterpret_cast<const char8_t*>(Surface.constData()),
                                       size_t(Surface.size()));
            break;
        }
        if (Rule.Prefix ? Field.starts_with(Rule.Text) : Field == Rule.Text)
            return Rule.Weight;
    }
    return 0;
}

QString EverydayReading(QStringView ASurface, QStringView AReading) {
    for (const auto& [Surface, Song, Everyday] : EverydayReadings)
        if (Std(ASurface).starts_with(Surface) && Std(AReading).starts_with(Song))
            return ToQString(Everyday) + AReading.sliced(View(Song).size()).toString();
    return {};
}
