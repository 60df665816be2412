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

constexpr std::u8string_view ModernInflections[] = {u8"特殊・タイ", u8"特殊・デス", u8"特殊・マス",
                                                    u8"特殊・ダ"};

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

int StyleCue(std::u8string_view AInflection, std::u8string_view AForm) {
    if (AInflection.starts_with(u8"文語") || AInflection == u8"特殊・ヌ" ||
        AForm.starts_with(u8"文語"))
        return -1;
    for (const std::u8string_view Modern : ModernInflections)
        if (AInflection == Modern)
            return 1;
    return 0;
}

QString EverydayReading(QStringView ASurface, QStringView AReading) {
    for (const auto& [Surface, Song, Everyday] : EverydayReadings)
        if (Std(ASurface).starts_with(Surface) && Std(AReading).starts_with(Song))
            return ToQString(Everyday) + AReading.sliced(View(Song).size()).toString();
    return {};
}
