#include "reading/MecabReadingUnit.h"

#include "reading/KanaUnit.h"
#include "reading/NumeralUnit.h"
#include "reading/SongRuleUnit.h"
#include "reading/SpanVoteUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <mecab.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The reading is the eighth field of an IPADIC feature string:
// 品詞,細分類1,細分類2,細分類3,活用型,活用形,原形,読み,発音.
constexpr int ReadingField = 7;
// The lyrics dictionary's rows end in a tenth field that tells where they come
// from: 歌 a song reading, 文語 a classical form, 字 a kanji's fallback reading.
constexpr int SourceField = 9;

// A node's feature string as MeCab gives it, in UTF-8, split at its commas only
// as far as a field is asked for: the fields are compared as they are, and only
// the reading is ever turned into UTF-16.
class TFeatures final : public TWordFeatures {
public:
    explicit TFeatures(const MeCab::Node* ANode) : FText(ANode->feature) {}

    // The field AIndex (from 0), or empty when the string has fewer fields.
    std::u8string_view Field(int AIndex) override {
        for (; FCount <= AIndex && FNext >= 0; ++FCount) {
            // Fields are short: a plain walk beats a library search here.
            const char* End = FText + FNext;
            while (*End != ',' && *End)
                ++End;
            FStarts[FCount] = FNext;
            FEnds[FCount] = End - FText;
            FNext = *End ? FEnds[FCount] + 1 : -1;
        }
        if (AIndex >= FCount)
            return {};
        return std::u8string_view(reinterpret_cast<const char8_t*>(FText) + FStarts[AIndex],
                                  size_t(FEnds[AIndex] - FStarts[AIndex]));
    }

private:
    const char* FText;
    qsizetype FNext = 0; // where the next field starts, or -1 after the last
    int FCount = 0;      // fields split so far
    // Where the fields split so far start and end; left unset beyond FCount.
    qsizetype FStarts[SourceField + 1];
    qsizetype FEnds[SourceField + 1];
};

// Appends the dictionary's reading of a node to AReading when it is one a player
// can type: a known word whose reading is all kana. False, and nothing appended,
// otherwise.
bool AppendDictionaryReading(const MeCab::Node* ANode, TFeatures& AFeatures, QString& AReading) {
    return ANode->stat == MECAB_NOR_NODE &&
           AppendKanaReading(AFeatures.Field(ReadingField), AReading);
}

QString DictionaryReading(const MeCab::Node* ANode) {
    QString Reading;
    TFeatures Features(ANode);
    AppendDictionaryReading(ANode, Features, Reading);
    return Reading;
}

// A hint that the memory at AAddress is read soon; nothing where the compiler
// has no such hint.
void Prefetch(const void* AAddress) {
#if defined(__GNUC__)
    __builtin_prefetch(AAddress);
#else
    (void)AAddress;
#endif
}

// Walks the characters of well-formed UTF-16 text: the character at I, with I
// moved past it.
char32_t NextChar(QStringView AText, qsizetype& I) {
    const char16_t C = AText[I++].unicode();
    if (QChar::isHighSurrogate(C) && I < AText.size() && AText[I].isLowSurrogate())
        return QChar::surrogateToUcs4(C, AText[I++].unicode());
    return C;
}

// The last character of non-empty well-formed UTF-16 text.
char32_t LastChar(QStringView AText) {
    qsizetype I = AText.size() - 1;
    if (I > 0 && AText[I].isLowSurrogate() && AText[I - 1].isHighSurrogate())
        --I;
    return NextChar(AText, I);
}

bool HasCharToRead(QStringView AText) {
    for (qsizetype I = 0; I < AText.size();)
        if (NeedsReading(NextChar(AText, I)))
            return true;
    return false;
}

QString FindBesideProgram(const QString& AName, const QString& AFallback) {
    if (QCoreApplication::instance()) {
        const QString Beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + AName;
        if (QFileInfo::exists(Beside))
            return Beside;
    }
    return AFallback;
}

// A kanji numeral and the counter after it change sounds where they meet: 一本 is
// いっぽん, not いちほん. The numeral's last sound is doubled before the counters
// whose first kana is in Before; h-row counters then turn p.
struct TNumeralJoin {
    const char16_t* NumeralEnd;
    const char16_t* Doubled;
    const char16_t* Before;
};

constexpr TNumeralJoin NumeralJoins[] = {
    {u"いち", u"いっ", u"かきくけこさしすせそたちつてとはひふへほ"},
    {u"ろく", u"ろっ", u"かきくけこはひふへほ"},
    {u"はち", u"はっ", u"かきくけこさしすせそたちつてとはひふへほ"},
    {u"じゅう", u"じゅっ", u"かきくけこさしすせそたちつてとはひふへほ"},
    {u"ひゃく", u"ひゃっ", u"かきくけこはひふへほ"},
};

// After 三, 千, 万 and 何 (but not 四 よん) these counters are voiced or turn p.
constexpr const char16_t* CountersAfterN[][2] = {
    {u"ほん", u"ぼん"}, {u"ひき", u"びき"},     {u"はい", u"ばい"},
    {u"ふん", u"ぷん"}, {u"ほ", u"ぽ"},         {u"はく", u"ぱく"},
    {u"はつ", u"ぱつ"}, {u"ひゃく", u"びゃく"}, {u"せん", u"ぜん"},
};

// Numerals read otherwise before some counters: 四時 よじ, 四人 よにん, 九時 くじ.
constexpr const char16_t* NumeralBeforeCounter[][3] = {
    {u"よん", u"じ", u"よ"},
    {u"よん", u"にん", u"よ"},
    {u"よん", u"ねん", u"よ"},
    {u"きゅう", u"じ", u"く"},
};

bool IsHRow(QChar AKana) {
    return QStringView(u"はひふへほ").contains(AKana);
}

// Joins the reading of a counter to that of the numeral before it, which ends
// AReading from ANumeralStart.
void JoinNumeralAndCounter(QString& AReading, qsizetype ANumeralStart, QString& ACounter) {
    if (ACounter.isEmpty())
        return;
    const auto NumeralEnds = [&](QStringView AEnd) {
        return QStringView(AReading).sliced(ANumeralStart).endsWith(AEnd);
    };
    for (const auto& [Numeral, Counter, Changed] : NumeralBeforeCounter)
        if (ACounter == QStringView(Counter) && NumeralEnds(Numeral)) {
            AReading.chop(QStringView(Numeral).size());
            AReading += QStringView(Changed);
            return;
        }
    const QChar First = ACounter.front();
    for (const TNumeralJoin& Join : NumeralJoins) {
        const QStringView End(Join.NumeralEnd);
        if (NumeralEnds(End) && QStringView(Join.Before).contains(First)) {
            AReading.chop(End.size());
            AReading += QStringView(Join.Doubled);
            if (IsHRow(First))
                ACounter[0] = QChar(First.unicode() + 2); // は → ぱ
            return;
        }
    }
    const bool AfterN = NumeralEnds(u"さん") || NumeralEnds(u"せん") || NumeralEnds(u"まん") ||
                        NumeralEnds(u"なん");
    if (AfterN)
        for (const auto& [Plain, Changed] : CountersAfterN)
            if (ACounter == QStringView(Plain)) {
                ACounter = QString::fromUtf16(Changed);
                return;
            }
}

// Words a song reads one way at the end of a clause and another before a noun: 夏は
// 来ぬ (perfect, きぬ) but 来ぬ人 (negative, こぬ).
constexpr std::u16string_view BeforeNounReadings[][2] = {
    {u"来ぬ", u"こぬ"},
};

bool NextIsNoun(const MeCab::Node* ANode) {
    const MeCab::Node* Next = ANode->next;
    return Next && Next->stat != MECAB_EOS_NODE && TFeatures(Next).Field(0) == u8"名詞";
}

// The reading a word takes before a noun, or null.
const std::u16string_view* ReadingBeforeNoun(const MeCab::Node* ANode, QStringView ASurface) {
    const std::u16string_view* Result = nullptr;
    for (const auto& [Surface, Reading] : BeforeNounReadings)
        if (std::u16string_view(ASurface.utf16(), size_t(ASurface.size())) == Surface &&
            NextIsNoun(ANode))
            Result = &Reading;
    return Result;
}

// Counters, and 百 and 千 after another numeral (三百 さんびゃく, 八千 はっせん).
bool IsCounter(TFeatures& AFeatures, QStringView ASurface) {
    return AFeatures.Field(2) == u8"助数詞" ||
           ((ASurface == u"百" || ASurface == u"千") && AFeatures.Field(1) == u8"数");
}

// Where a known word's reading came from: the lyrics dictionary's mark, or the
// system dictionary's word, a proper noun apart.
TWordSource WordSource(TFeatures& AFeatures) {
    const std::u8string_view Mark = AFeatures.Field(SourceField);
    if (Mark == u8"歌" || Mark == u8"文語")
        return TWordSource::Song;
    if (Mark == u8"字")
        return TWordSource::Guessed;
    return AFeatures.Field(1) == u8"固有名詞" ? TWordSource::Proper : TWordSource::Dictionary;
}

// Lyrics put spaces between phrases: ASCII white space and the ideographic space.
bool IsSpace(QChar AChar) {
    const char16_t C = AChar.unicode();
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\v' || C == u'\f' ||
           C == u'\u3000';
}

bool IsKanjiNumeralChar(QChar AChar) {
    // Kana and Latin letters, the most of a line, are told at once.
    if (AChar.unicode() < u'一' && AChar != u'〇')
        return false;
    switch (AChar.unicode()) {
    case u'〇':
    case u'一':
    case u'二':
    case u'三':
    case u'四':
    case u'五':
    case u'六':
    case u'七':
    case u'八':
    case u'九':
    case u'十':
    case u'百':
    case u'千':
    case u'万':
        return true;
    default:
        return false;
    }
}

// Marks that may close a phrase after a greeting.
bool IsClosingMark(QChar AChar) {
    return std::u16string_view(u"、。，．！？!?…・").find(AChar.unicode()) !=
           std::u16string_view::npos;
}

// Nouns but numerals, pronouns and the dependent nouns (こと, もの).
bool IsNoun(TFeatures& AFeatures) {
    const std::u8string_view Kind = AFeatures.Field(0);
    if (Kind != u8"名詞")
        return Kind.starts_with(u8"名詞");
    const std::u8string_view Sub = AFeatures.Field(1);
    return !Sub.starts_with(u8"数") && !Sub.starts_with(u8"代名詞") && !Sub.starts_with(u8"非自立");
}

// A span of a run whose reading a song rule gives whole (a date, a greeting, an old
// numeral).
struct TFixedSpan {
    qsizetype Start;
    qsizetype End;
    QString Reading;
};

std::vector<TFixedSpan> FixedSpans(QStringView AText, qsizetype AStart, qsizetype AEnd) {
    std::vector<TFixedSpan> Spans;
    for (qsizetype I = AStart; I < AEnd;) {
        const bool NumeralStart = IsKanjiNumeralChar(AText[I]) &&
                                  (I == AStart || (!IsKanjiNumeralChar(AText[I - 1]) &&
                                                   AText[I - 1] != u'何' && AText[I - 1] != u'幾'));
        if (NumeralStart) {
            const QStringView Rest = AText.sliced(I, AEnd - I);
            qsizetype Length = 0;
            QString Reading;
            if (ReadDate(Rest, Length, Reading)) {
                Spans.push_back({I, I + Length, Reading});
                I += Length;
                continue;
            }
            const qint64 Value = KanjiNumeralValue(Rest, Length);
            Reading = OldNumeralReading(Value, I + Length < AEnd ? AText[I + Length] : QChar());
            if (!Reading.isEmpty()) {
                Spans.push_back({I, I + Length, Reading});
                I += Length;
                continue;
            }
        }
        ++I;
    }
    qsizetype PhraseEnd = AEnd;
    while (PhraseEnd > AStart && IsClosingMark(AText[PhraseEnd - 1]))
        --PhraseEnd;
    QString Greeting;
    const qsizetype Length = GreetingAtEnd(AText.sliced(AStart, PhraseEnd - AStart), Greeting);
    if (Length > 0 && (Spans.empty() || Spans.back().End <= PhraseEnd - Length))
        Spans.push_back({PhraseEnd - Length, PhraseEnd, Greeting});
    return Spans;
}

// How much more a path may cost than the best one for its reading of a word to
// count as nearly as likely (IPADIC costs; a common word costs some thousands).
// Chosen on the tuned part of the song corpus: about one word in two lines is
// marked, and the marks fall on the first wrong kana of about 40 % of misread lines.
constexpr long OtherReadingMargin = 1500;

// The other readings of the word ANode that the dictionary has at nearly the same
// cost: words of the same surface at the same place whose best path costs at most
// OtherReadingMargin more.
QString OtherReadings(MeCab::Lattice& ALattice, const MeCab::Node* ANode, qsizetype AByte,
                      QStringView AReading) {
    QStringList Others;
    for (const MeCab::Node* Other = ALattice.begin_nodes(size_t(AByte)); Other;
         Other = Other->bnext) {
        if (Other == ANode || Other->length != ANode->length ||
            Other->cost - ANode->cost > OtherReadingMargin)
            continue;
        const QString Reading = DictionaryReading(Other);
        if (!Reading.isEmpty() && Reading != AReading && !Others.contains(Reading))
            Others << Reading;
    }
    return Others.join(u'／');
}

// How much more a path may cost than the best one for a native reading of a lone
// kanji to stand for its Sino-Japanese one. Chosen on the tuned part of the song
// corpus, where the lines read right stay the same from 300 to 1500.
constexpr long NativeReadingMargin = 1000;

// A lone kanji noun read in a Sino-Japanese reading: the native reading the
// dictionary has for the same noun at nearly the same cost, or empty.
QString NativeReading(MeCab::Lattice& ALattice, const MeCab::Node* ANode, qsizetype AByte,
                      QStringView AReading) {
    if (!LooksSinoJapanese(AReading))
        return {};
    QString Best;
    long BestCost = 0;
    for (const MeCab::Node* Other = ALattice.begin_nodes(size_t(AByte)); Other;
         Other = Other->bnext) {
        if (Other == ANode || Other->length != ANode->length ||
            Other->cost - ANode->cost > NativeReadingMargin ||
            (!Best.isEmpty() && Other->cost >= BestCost))
            continue;
        TFeatures Features(Other);
        if (!IsNoun(Features) || Features.Field(1) == u8"固有名詞")
            continue;
        const QString Reading = DictionaryReading(Other);
        if (!Reading.isEmpty() && !LooksSinoJapanese(Reading)) {
            Best = Reading;
            BestCost = Other->cost;
        }
    }
    return Best;
}

} // namespace

QString MecabSystemDicDir() {
    return FindBesideProgram(QStringLiteral("ipadic"), QStringLiteral(LYRIKEY_MECAB_DICDIR));
}

QString LyricsDicPath() {
    return FindBesideProgram(QStringLiteral("lyrics.dic"), QStringLiteral(LYRIKEY_LYRICS_DIC));
}

QString SecondDicDir() {
    return FindBesideProgram(QStringLiteral("naist-jdic"), QStringLiteral(LYRIKEY_SECOND_DICDIR));
}

struct TMecabReadingService::TAnalyser {
    std::unique_ptr<MeCab::Model> Model;
    std::unique_ptr<MeCab::Tagger> Tagger;
    std::unique_ptr<MeCab::Lattice> Lattice;
    std::unique_ptr<MeCab::Lattice> CharLattice;
    // Readings of single characters, for words the dictionary does not know.
    QHash<char32_t, QString> CharReadings;
};

bool TMecabReadingService::TLineText::Set(const QString& AText) {
    Text = AText;
    const QStringView Chars = Text; // read only: the text is shared, not copied
    // A UTF-16 code unit takes at most three bytes; a surrogate pair four. The
    // buffers only grow.
    const size_t Most = size_t(Chars.size()) * 3 + 1;
    if (Utf8.size() < Most) {
        Utf8.resize(Most);
        Pos.resize(Most);
    }
    if (ByteOf.size() < size_t(Chars.size()) + 1)
        ByteOf.resize(size_t(Chars.size()) + 1);
    char* Out = Utf8.data();
    qsizetype* BytePos = Pos.data();
    bool Pairs = false;
    for (qsizetype I = 0; I < Chars.size(); ++I) {
        const qsizetype Start = I;
        ByteOf[size_t(I)] = Out - Utf8.data();
        char32_t C = Chars[I].unicode();
        if (QChar::isHighSurrogate(C)) {
            if (I + 1 >= Chars.size() || !Chars[I + 1].isLowSurrogate())
                return false;
            C = QChar::surrogateToUcs4(char16_t(C), Chars[++I].unicode());
            ByteOf[size_t(I)] = -1; // no character starts here
            Pairs = true;
        } else if (QChar::isLowSurrogate(C)) {
            return false;
        }
        if (C < 0x80) {
            *Out++ = char(C);
            *BytePos++ = Start;
        } else if (C < 0x800) {
            *Out++ = char(0xC0 | (C >> 6));
            *Out++ = char(0x80 | (C & 0x3F));
            *BytePos++ = Start;
            *BytePos++ = Start;
        } else if (C < 0x10000) {
            *Out++ = char(0xE0 | (C >> 12));
            *Out++ = char(0x80 | ((C >> 6) & 0x3F));
            *Out++ = char(0x80 | (C & 0x3F));
            *BytePos++ = Start;
            *BytePos++ = Start;
            *BytePos++ = Start;
        } else {
            *Out++ = char(0xF0 | (C >> 18));
            *Out++ = char(0x80 | ((C >> 12) & 0x3F));
            *Out++ = char(0x80 | ((C >> 6) & 0x3F));
            *Out++ = char(0x80 | (C & 0x3F));
            *BytePos++ = Start;
            *BytePos++ = Start;
            *BytePos++ = Start;
            *BytePos++ = Start;
        }
    }
    Bytes = Out - Utf8.data();
    *BytePos = Chars.size();
    ByteOf[size_t(Chars.size())] = Bytes;
    if (Pairs)
        std::replace(ByteOf.begin(), ByteOf.begin() + Chars.size(), qsizetype(-1), Bytes);
    return true;
}

TMecabReadingService::TMecabReadingService(const QString& ASystemDicDir, const QString& AUserDic,
                                           bool ASongRules, const QString& ASecondDicDir)
    : FSystemDicDir(ASystemDicDir), FUserDic(AUserDic), FSongRules(ASongRules),
      FSecondDicDir(ASecondDicDir) {}

TMecabReadingService::~TMecabReadingService() = default;

std::unique_ptr<TMecabReadingService::TAnalyser>
TMecabReadingService::CreateAnalyser(const QString& ADicDir, const QString& AUserDic) {
    // The dictionary's own dicrc stands in for the resource file, so that neither
    // /etc/mecabrc, ~/.mecabrc nor the environment changes what is read.
    std::vector<std::string> Args = {
        "mecab",
        "-r",
        QFile::encodeName(ADicDir + QStringLiteral("/dicrc")).toStdString(),
        "-d",
        QFile::encodeName(ADicDir).toStdString(),
    };
    if (!AUserDic.isEmpty()) {
        Args.push_back("-u");
        Args.push_back(QFile::encodeName(AUserDic).toStdString());
    }
    std::vector<char*> Argv;
    for (std::string& Arg : Args)
        Argv.push_back(Arg.data());
    auto Analyser = std::make_unique<TAnalyser>();
    Analyser->Model.reset(MeCab::createModel(int(Argv.size()), Argv.data()));
    if (!Analyser->Model)
        return nullptr;
    Analyser->Tagger.reset(Analyser->Model->createTagger());
    Analyser->Lattice.reset(Analyser->Model->createLattice());
    Analyser->CharLattice.reset(Analyser->Model->createLattice());
    if (!Analyser->Tagger || !Analyser->Lattice || !Analyser->CharLattice)
        return nullptr;
    return Analyser;
}

bool TMecabReadingService::Open() {
    Close();
    // The dictionaries stay loaded from the first Open to the end of the service:
    // loading maps and pages in tens of megabytes, far more than reading a song.
    if (!FAnalyser) {
        if (!QFileInfo::exists(FSystemDicDir + QStringLiteral("/dicrc")))
            return false;
        if (!FUserDic.isEmpty() && QFileInfo(FUserDic).isFile())
            FAnalyser = CreateAnalyser(FSystemDicDir, FUserDic);
        FUserDicLoaded = FAnalyser != nullptr;
        if (!FAnalyser)
            FAnalyser = CreateAnalyser(FSystemDicDir, QString());
        if (FAnalyser && !FSecondDicDir.isEmpty() &&
            QFileInfo::exists(FSecondDicDir + QStringLiteral("/dicrc")))
            FSecond = CreateAnalyser(FSecondDicDir, QString());
    }
    FOpen = FAnalyser != nullptr;
    return FOpen;
}

void TMecabReadingService::Close() {
    FOpen = false;
    FStyle = 0;
}

QString TMecabReadingService::CharReading(TAnalyser& AAnalyser, char32_t AChar) {
    if (!NeedsReading(AChar))
        return {};
    const auto Found = AAnalyser.CharReadings.constFind(AChar);
    if (Found != AAnalyser.CharReadings.constEnd())
        return *Found;
    QString Reading;
    const QByteArray Utf8 = QString::fromUcs4(&AChar, 1).toUtf8();
    AAnalyser.CharLattice->set_sentence(Utf8.constData(), size_t(Utf8.size()));
    if (AAnalyser.Tagger->parse(AAnalyser.CharLattice.get())) {
        const MeCab::Node* Node = AAnalyser.CharLattice->bos_node()->next;
        if (Node && Node->stat != MECAB_EOS_NODE && Node->length == Utf8.size())
            Reading = DictionaryReading(Node);
    }
    AAnalyser.CharReadings.insert(AChar, Reading);
    return Reading;
}

namespace {

// Appends a piece that reads the text [AStart, AEnd) of the line as AReading.
void AddSegment(qsizetype AStart, qsizetype AEnd, QStringView AReading, QString& ALineReading,
                std::vector<TReadingSegment>& ASegments,
                TWordSource ASource = TWordSource::Copied) {
    TReadingSegment& Segment = ASegments.emplace_back();
    Segment.Source = ASource;
    Segment.Start = AStart;
    Segment.End = AEnd;
    Segment.ReadingStart = ALineReading.size();
    ALineReading += AReading;
    Segment.ReadingEnd = ALineReading.size();
}

// Where two readings of the same text differ: the spans of the first reading whose
// words the second reads otherwise, with the second's reading. Only spans with a
// character to read count; kana read the same whatever the analysis.
void AddDoubts(QStringView AText, QStringView AOursReading,
               const std::vector<TReadingSegment>& AOurs, QStringView AOtherReading,
               const std::vector<TReadingSegment>& AOther, QList<TReadingDoubt>& ADoubts) {
    const auto Span = [](QStringView AReading, const TReadingSegment& AFirst,
                         const TReadingSegment& ALast) {
        return AReading.sliced(AFirst.ReadingStart, ALast.ReadingEnd - AFirst.ReadingStart);
    };
    size_t I = 0;
    size_t J = 0;
    while (I < AOurs.size() && J < AOther.size()) {
        const size_t OursFirst = I++;
        const size_t OtherFirst = J++;
        while (AOurs[I - 1].End != AOther[J - 1].End) {
            if (AOurs[I - 1].End < AOther[J - 1].End && I < AOurs.size())
                ++I;
            else if (AOther[J - 1].End < AOurs[I - 1].End && J < AOther.size())
                ++J;
            else
                return; // the two do not cover the same text
        }
        const qsizetype Start = AOurs[OursFirst].Start;
        const QStringView Ours = Span(AOursReading, AOurs[OursFirst], AOurs[I - 1]);
        const QStringView Other = Span(AOtherReading, AOther[OtherFirst], AOther[J - 1]);
        if (Ours != Other && HasCharToRead(AText.sliced(Start, AOurs[I - 1].End - Start))) {
            const qsizetype ReadingPos = AOurs[OursFirst].ReadingStart;
            const auto Same = [&](const TReadingDoubt& ADoubt) {
                return ADoubt.Start == ReadingPos && ADoubt.Length == Ours.size();
            };
            const auto Found = std::find_if(ADoubts.begin(), ADoubts.end(), Same);
            if (Found == ADoubts.end())
                ADoubts.append({ReadingPos, Ours.size(), Other.toString()});
            else if (!Found->Alternative.split(u'／').contains(Other))
                Found->Alternative += u'／' + Other.toString();
        }
    }
}

} // namespace

bool TMecabReadingService::GetPhonetic(const QString& ALine, QString& AReading) {
    if (ReadSongLine(ALine, TAnalysis::Best, AReading, FSegments))
        return true;
    AReading.clear();
    return false;
}

bool TMecabReadingService::GetPhoneticDoubts(const QString& ALine, QString& AReading,
                                             QList<TReadingDoubt>& ADoubts) {
    ADoubts.clear();
    if (!ReadSongLine(ALine, TAnalysis::BestAndOthers, AReading, FSegments)) {
        AReading.clear();
        return false;
    }
    for (const TReadingSegment& Segment : FSegments)
        if (!Segment.Others.isEmpty())
            ADoubts.append(
                {Segment.ReadingStart, Segment.ReadingEnd - Segment.ReadingStart, Segment.Others});

    // Where the dictionaries disagreed, the reading that lost is the alternative.
    if (FSecond) {
        AddDoubts(FLine.Text, AReading, FSegments, FFirstReading, FFirstSegments, ADoubts);
        AddDoubts(FLine.Text, AReading, FSegments, FSecondReading, FSecondSegments, ADoubts);
    }
    // The style this line added to the song is not added twice.
    const int Style = FStyle;
    if (ReadLine(*FAnalyser, FSongRules, TAnalysis::NextBest, FOtherReading, FOtherSegments))
        AddDoubts(FLine.Text, AReading, FSegments, FOtherReading, FOtherSegments, ADoubts);
    if (FUserDicLoaded || FSongRules) {
        if (!FPlain)
            FPlain = CreateAnalyser(FSystemDicDir, QString());
        if (FPlain && ReadLine(*FPlain, false, TAnalysis::Best, FOtherReading, FOtherSegments))
            AddDoubts(FLine.Text, AReading, FSegments, FOtherReading, FOtherSegments, ADoubts);
    }
    FStyle = Style;
    std::sort(ADoubts.begin(), ADoubts.end(),
              [](const TReadingDoubt& A, const TReadingDoubt& B) { return A.Start < B.Start; });
    return true;
}

bool TMecabReadingService::ReadSongLine(const QString& AText, TAnalysis AAnalysis,
                                        QString& AReading,
                                        std::vector<TReadingSegment>& ASegments) {
    if (!FOpen)
        return false;
    const QString Text = NormalizeKana(AText);
    if (!FLine.Set(FSongRules ? SpellDigitsBeforeKanji(Text) : Text))
        return false;
    if (!FSecond)
        return ReadLine(*FAnalyser, FSongRules, AAnalysis, AReading, ASegments);
    // Both dictionaries read the line, the song style told by the first; the vote
    // picks span by span, and the two readings stay for the doubts.
    if (!ReadLine(*FAnalyser, FSongRules, AAnalysis, FFirstReading, FFirstSegments))
        return false;
    if (!ReadLine(*FSecond, FSongRules, TAnalysis::Best, FSecondReading, FSecondSegments)) {
        FSecondSegments.clear();
        FSecondReading.resize(0);
    }
    VoteReadings(FFirstReading, FFirstSegments, FSecondReading, FSecondSegments, AReading,
                 ASegments);
    return true;
}

bool TMecabReadingService::ReadLine(TAnalyser& AAnalyser, bool ASongRules, TAnalysis AAnalysis,
                                    QString& AReading, std::vector<TReadingSegment>& ASegments) {
    // The reading is built in place, so that a string that held an earlier line's
    // reading is filled again without a new allocation.
    AReading.resize(0);
    ASegments.clear();
    // Lyrics put spaces between phrases, and a phrase never runs on across one, so
    // each run between spaces is analysed as a sentence of its own: otherwise MeCab
    // ignores the space and may read a word after it as a suffix (手 as しゅ).
    const QString& Text = FLine.Text;
    TReadState& State = FState;
    State.Restart(0);
    qsizetype Done = 0;
    qsizetype I = 0;
    while (I < Text.size()) {
        if (IsSpace(Text[I])) {
            ++I;
            continue;
        }
        qsizetype End = I;
        while (End < Text.size() && !IsSpace(Text[End]))
            ++End;
        // The spaces before the run stand as they are.
        if (Done < I)
            AddSegment(Done, I, QStringView(Text).sliced(Done, I - Done), AReading, ASegments);
        if (!ReadRun(AAnalyser, I, End, ASongRules, AAnalysis, State, AReading, ASegments))
            return false;
        Done = End;
        I = End;
    }
    if (Done < Text.size())
        AddSegment(Done, Text.size(), QStringView(Text).sliced(Done), AReading, ASegments);

    if (ASongRules && AAnalysis != TAnalysis::NextBest) {
        // A modern song reads its words the everyday way. The song's style is told
        // by the first dictionary's words alone, so that it is counted once a line.
        if (&AAnalyser == FAnalyser.get())
            FStyle += State.Style;
        const auto HasEveryday = [](const TReadingSegment& A) { return !A.Everyday.isEmpty(); };
        if (FStyle > 0 && std::any_of(ASegments.begin(), ASegments.end(), HasEveryday)) {
            QString Reading;
            for (TReadingSegment& Segment : ASegments) {
                const QStringView Old = QStringView(AReading).sliced(
                    Segment.ReadingStart, Segment.ReadingEnd - Segment.ReadingStart);
                Segment.ReadingStart = Reading.size();
                Reading += Segment.Everyday.isEmpty() ? Old : QStringView(Segment.Everyday);
                Segment.ReadingEnd = Reading.size();
            }
            AReading = Reading;
        }
    }
    return true;
}

bool TMecabReadingService::ReadRun(TAnalyser& AAnalyser, qsizetype AStart, qsizetype AEnd,
                                   bool ASongRules, TAnalysis AAnalysis, TReadState& AState,
                                   QString& AReading, std::vector<TReadingSegment>& ASegments) {
    const std::vector<TFixedSpan> Fixed =
        ASongRules ? FixedSpans(FLine.Text, AStart, AEnd) : std::vector<TFixedSpan>();
    qsizetype Done = AStart;
    for (const TFixedSpan& Span : Fixed) {
        if (Done < Span.Start && !ReadWords(AAnalyser, Done, Span.Start, ASongRules, AAnalysis,
                                            AState, AReading, ASegments))
            return false;
        AddSegment(Span.Start, Span.End, Span.Reading, AReading, ASegments, TWordSource::Rule);
        AState.Restart(AState.Style);
        Done = Span.End;
    }
    return Done >= AEnd ||
           ReadWords(AAnalyser, Done, AEnd, ASongRules, AAnalysis, AState, AReading, ASegments);
}

bool TMecabReadingService::ReadWords(TAnalyser& AAnalyser, qsizetype AStart, qsizetype AEnd,
                                     bool ASongRules, TAnalysis AAnalysis, TReadState& AState,
                                     QString& AReading, std::vector<TReadingSegment>& ASegments) {
    const qsizetype FirstByte = FLine.ByteOf[size_t(AStart)];
    const qsizetype EndByte = FLine.ByteOf[size_t(AEnd)];
    MeCab::Lattice& Lattice = *AAnalyser.Lattice;
    Lattice.set_request_type(AAnalysis == TAnalysis::NextBest ? MECAB_NBEST : MECAB_ONE_BEST);
    Lattice.set_sentence(FLine.Utf8.data() + FirstByte, size_t(EndByte - FirstByte));
    if (!AAnalyser.Tagger->parse(&Lattice))
        return false;
    if (AAnalysis == TAnalysis::NextBest)
        Lattice.next(); // where there is no second analysis the best one stands
    // The features lie scattered over the dictionary: fetching those of all the
    // words at once lets their memory latencies overlap instead of adding up.
    for (const MeCab::Node* Node = Lattice.bos_node()->next; Node; Node = Node->next)
        Prefetch(Node->feature);
    const QStringView Text = FLine.Text;
    const char* Sentence = Lattice.sentence();
    qsizetype Done = AStart; // UTF-16 position up to which the words are read
    for (const MeCab::Node* Node = Lattice.bos_node()->next; Node && Node->stat != MECAB_EOS_NODE;
         Node = Node->next) {
        const qsizetype StartByte = FirstByte + (Node->surface - Sentence);
        if (StartByte < FirstByte || StartByte + Node->length > EndByte)
            return false;
        const qsizetype Start = FLine.Pos[size_t(StartByte)];
        const qsizetype End = FLine.Pos[size_t(StartByte + Node->length)];
        if (Done < Start)
            AddSegment(Done, Start, Text.sliced(Done, Start - Done), AReading, ASegments);
        const QStringView Surface = Text.sliced(Start, End - Start);
        Done = End;
        if (Surface.isEmpty())
            continue;

        TFeatures Features(Node);
        const bool OneChar =
            Surface.size() == 1 || (Surface.size() == 2 && Surface.front().isHighSurrogate());
        const char32_t Last = LastChar(Surface);
        // The word's reading is written at the end of the line's reading, and the
        // rules change it there.
        qsizetype ReadingStart = AReading.size();
        const auto Reading = [&] { return QStringView(AReading).sliced(ReadingStart); };
        const auto SetReading = [&](QStringView ANew) {
            AReading.truncate(ReadingStart);
            AReading += ANew;
        };
        QString Everyday;
        QString Others;
        TWordSource Source = TWordSource::Copied;
        const bool ToRead = HasCharToRead(Surface);
        const bool Noun = Node->stat == MECAB_NOR_NODE && IsNoun(Features);
        if (!ToRead) {
            AppendHiragana(Surface, AReading);
            AState.ForgetCharReading();
            AState.PrevChar = Last;
        } else if (AppendDictionaryReading(Node, Features, AReading)) {
            // Where the reading came from matters only to the vote between analyses.
            Source = FSecond ? WordSource(Features) : TWordSource::Dictionary;
            if (AAnalysis == TAnalysis::BestAndOthers)
                Others = OtherReadings(Lattice, Node, StartByte - FirstByte, Reading());
            if (AState.PrevWasNumeral && IsCounter(Features, Surface) && !ASegments.empty()) {
                QString Counter = Reading().toString();
                AReading.truncate(ReadingStart);
                TReadingSegment& Numeral = ASegments.back();
                JoinNumeralAndCounter(AReading, Numeral.ReadingStart, Counter);
                Numeral.ReadingEnd = AReading.size();
                ReadingStart = AReading.size();
                AReading += Counter;
            }
            if (ASongRules) {
                if (const std::u16string_view* BeforeNoun = ReadingBeforeNoun(Node, Surface))
                    SetReading(QStringView(BeforeNoun->data(), qsizetype(BeforeNoun->size())));
                if (AState.PrevWasNoun && Noun)
                    if (const QString Voiced = CompoundEndReading(Surface, Reading());
                        !Voiced.isEmpty())
                        SetReading(Voiced);
                Everyday = EverydayReading(Surface, Reading());
                // A lone kanji noun, not the end of a compound, takes the native
                // reading songs give it (牛 うし, 菜 な, 様 さま) where the dictionary
                // has one nearly as likely as its Sino-Japanese one, which becomes
                // the first of its other readings.
                if (OneChar && Noun && !AState.PrevWasNoun)
                    if (const QString Native =
                            NativeReading(Lattice, Node, StartByte - FirstByte, Reading());
                        !Native.isEmpty()) {
                        if (AAnalysis == TAnalysis::BestAndOthers) {
                            QStringList List = Others.split(u'／', Qt::SkipEmptyParts);
                            List.removeAll(Native);
                            List.prepend(Reading().toString());
                            Others = List.join(u'／');
                        }
                        SetReading(Native);
                    }
            }
            // A one-character word keeps its reading for a 々 that follows it.
            AState.ForgetCharReading();
            if (OneChar)
                AState.PrevCharReading += Reading();
            AState.PrevChar = Last;
        } else {
            // Unknown word: each character is read on its own, 々 as the one before.
            Source = TWordSource::Guessed;
            for (qsizetype I = 0; I < Surface.size();) {
                const qsizetype CharStart = I;
                const char32_t C = NextChar(Surface, I);
                const QStringView Written = Surface.sliced(CharStart, I - CharStart);
                if (C == U'々' || C == U'〻') {
                    const QString Part = !AState.PrevCharReading.isEmpty()
                                             ? AState.PrevCharReading
                                             : CharReading(AAnalyser, AState.PrevChar);
                    AReading += Part.isEmpty() ? Written : QStringView(Part);
                } else if (NeedsReading(C)) {
                    const QString Part = CharReading(AAnalyser, C);
                    AReading += Part.isEmpty() ? Written : QStringView(Part);
                    AState.PrevChar = C;
                    AState.PrevCharReading = Part;
                } else {
                    AppendHiragana(Written, AReading);
                    AState.PrevChar = C;
                    AState.ForgetCharReading();
                }
            }
        }
        AState.PrevWasNumeral =
            ToRead && AReading.size() > ReadingStart && Features.Field(1) == u8"数";
        AState.PrevWasNoun = Noun;
        if (ASongRules)
            AState.Style += StyleCue(Surface, Features);
        TReadingSegment& Segment = ASegments.emplace_back();
        Segment.Start = Start;
        Segment.End = End;
        Segment.ReadingStart = ReadingStart;
        Segment.ReadingEnd = AReading.size();
        Segment.Everyday = std::move(Everyday);
        Segment.Others = std::move(Others);
        Segment.Source = Source;
    }
    if (Done < AEnd)
        AddSegment(Done, AEnd, Text.sliced(Done, AEnd - Done), AReading, ASegments);
    return true;
}
