#include "reading/MecabReadingUnit.h"

#include "reading/KanaUnit.h"
#include "reading/NumeralUnit.h"
#include "reading/SongRuleUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <mecab.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The reading is the eighth field of an IPADIC feature string:
// 品詞,細分類1,細分類2,細分類3,活用型,活用形,原形,読み,発音.
constexpr int ReadingField = 7;

QString FeatureField(const char* AFeature, int AIndex) {
    const char* Start = AFeature;
    for (int I = 0; I < AIndex; ++I) {
        Start = std::strchr(Start, ',');
        if (!Start)
            return {};
        ++Start;
    }
    const char* End = std::strchr(Start, ',');
    return QString::fromUtf8(Start, End ? End - Start : qsizetype(std::strlen(Start)));
}

// The dictionary's reading of a node, when it is one a player can type: a known
// word whose reading is all kana.
QString DictionaryReading(const MeCab::Node* ANode) {
    if (ANode->stat != MECAB_NOR_NODE)
        return {};
    QString Reading = FeatureField(ANode->feature, ReadingField);
    return IsKanaOnly(Reading) ? ToHiragana(Reading) : QString();
}

bool HasCharToRead(QStringView AText) {
    for (char32_t C : AText.toUcs4())
        if (NeedsReading(C))
            return true;
    return false;
}

// UTF-8 for MeCab with, for every byte, the UTF-16 position of the character it
// belongs to, so that node boundaries map back into the line. False for text that
// is not well-formed UTF-16 (a lone surrogate).
bool EncodeWithPositions(const QString& AText, QByteArray& AUtf8, std::vector<qsizetype>& APos) {
    AUtf8.clear();
    APos.clear();
    AUtf8.reserve(AText.size() * 3);
    APos.reserve(AText.size() * 3 + 1);
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const qsizetype Start = I;
        char32_t C = AText[I].unicode();
        if (QChar::isHighSurrogate(C)) {
            if (I + 1 >= AText.size() || !AText[I + 1].isLowSurrogate())
                return false;
            C = QChar::surrogateToUcs4(char16_t(C), AText[++I].unicode());
        } else if (QChar::isLowSurrogate(C)) {
            return false;
        }
        char Bytes[4];
        int Count;
        if (C < 0x80) {
            Bytes[0] = char(C);
            Count = 1;
        } else if (C < 0x800) {
            Bytes[0] = char(0xC0 | (C >> 6));
            Bytes[1] = char(0x80 | (C & 0x3F));
            Count = 2;
        } else if (C < 0x10000) {
            Bytes[0] = char(0xE0 | (C >> 12));
            Bytes[1] = char(0x80 | ((C >> 6) & 0x3F));
            Bytes[2] = char(0x80 | (C & 0x3F));
            Count = 3;
        } else {
            Bytes[0] = char(0xF0 | (C >> 18));
            Bytes[1] = char(0x80 | ((C >> 12) & 0x3F));
            Bytes[2] = char(0x80 | ((C >> 6) & 0x3F));
            Bytes[3] = char(0x80 | (C & 0x3F));
            Count = 4;
        }
        AUtf8.append(Bytes, Count);
        APos.insert(APos.end(), Count, Start);
    }
    APos.push_back(AText.size());
    return true;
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
// AResult.
void JoinNumeralAndCounter(QString& AResult, QString& ACounter) {
    if (ACounter.isEmpty())
        return;
    for (const auto& [Numeral, Counter, Changed] : NumeralBeforeCounter)
        if (ACounter == QStringView(Counter) && AResult.endsWith(QStringView(Numeral))) {
            AResult.chop(QStringView(Numeral).size());
            AResult += QStringView(Changed);
            return;
        }
    const QChar First = ACounter.front();
    for (const TNumeralJoin& Join : NumeralJoins) {
        const QString End = QString::fromUtf16(Join.NumeralEnd);
        if (AResult.endsWith(End) && QStringView(Join.Before).contains(First)) {
            AResult.chop(End.size());
            AResult += QString::fromUtf16(Join.Doubled);
            if (IsHRow(First))
                ACounter[0] = QChar(First.unicode() + 2); // は → ぱ
            return;
        }
    }
    const bool AfterN = AResult.endsWith(u"さん") || AResult.endsWith(u"せん") ||
                        AResult.endsWith(u"まん") || AResult.endsWith(u"なん");
    if (AfterN)
        for (const auto& [Plain, Changed] : CountersAfterN)
            if (ACounter == QStringView(Plain)) {
                ACounter = QString::fromUtf16(Changed);
                return;
            }
}

// Words a song reads one way at the end of a clause and another before a noun: 夏は
// 来ぬ (perfect, きぬ) but 来ぬ人 (negative, こぬ).
constexpr const char16_t* BeforeNounReadings[][2] = {
    {u"来ぬ", u"こぬ"},
};

bool NextIsNoun(const MeCab::Node* ANode) {
    const MeCab::Node* Next = ANode->next;
    return Next && Next->stat != MECAB_EOS_NODE && FeatureField(Next->feature, 0) == u"名詞";
}

void ReadBeforeNoun(const MeCab::Node* ANode, QStringView ASurface, QString& AReading) {
    for (const auto& [Surface, Reading] : BeforeNounReadings)
        if (ASurface == QStringView(Surface) && NextIsNoun(ANode))
            AReading = QString::fromUtf16(Reading);
}

bool IsKanjiNumeral(const MeCab::Node* ANode, QStringView ASurface) {
    return HasCharToRead(ASurface) && FeatureField(ANode->feature, 1) == u"数";
}

// Counters, and 百 and 千 after another numeral (三百 さんびゃく, 八千 はっせん).
bool IsCounter(const MeCab::Node* ANode, QStringView ASurface) {
    return FeatureField(ANode->feature, 2) == u"助数詞" ||
           ((ASurface == u"百" || ASurface == u"千") && FeatureField(ANode->feature, 1) == u"数");
}

// Lyrics put spaces between phrases: ASCII white space and the ideographic space.
bool IsSpace(QChar AChar) {
    const char16_t C = AChar.unicode();
    return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\v' || C == u'\f' ||
           C == u'\u3000';
}

bool IsKanjiNumeralChar(QChar AChar) {
    return QStringView(u"〇一二三四五六七八九十百千万").contains(AChar);
}

// Marks that may close a phrase after a greeting.
bool IsClosingMark(QChar AChar) {
    return QStringView(u"、。，．！？!?…・").contains(AChar);
}

bool IsNoun(QStringView AFeature) {
    return AFeature.startsWith(u"名詞") && !AFeature.startsWith(u"名詞,数") &&
           !AFeature.startsWith(u"名詞,代名詞") && !AFeature.startsWith(u"名詞,非自立");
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
                      const QString& AReading) {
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

} // namespace

QString MecabSystemDicDir() {
    return FindBesideProgram(QStringLiteral("ipadic"), QStringLiteral(LYRIKEY_MECAB_DICDIR));
}

QString LyricsDicPath() {
    return FindBesideProgram(QStringLiteral("lyrics.dic"), QStringLiteral(LYRIKEY_LYRICS_DIC));
}

struct TMecabReadingService::TAnalyser {
    std::unique_ptr<MeCab::Model> Model;
    std::unique_ptr<MeCab::Tagger> Tagger;
    std::unique_ptr<MeCab::Lattice> Lattice;
    std::unique_ptr<MeCab::Lattice> CharLattice;
    // Readings of single characters, for words the dictionary does not know.
    QHash<char32_t, QString> CharReadings;
};

// A line made ready for MeCab: its text, the UTF-8 MeCab reads, for every byte the
// UTF-16 position it belongs to, and for every UTF-16 position its first byte.
struct TMecabReadingService::TLineText {
    QString Text;
    QByteArray Utf8;
    std::vector<qsizetype> Pos;
    std::vector<qsizetype> ByteOf;

    bool Set(const QString& AText) {
        Text = AText;
        if (!EncodeWithPositions(Text, Utf8, Pos))
            return false;
        ByteOf.assign(size_t(Text.size()) + 1, Utf8.size());
        for (size_t Byte = Pos.size() - 1; Byte-- > 0;)
            ByteOf[size_t(Pos[Byte])] = qsizetype(Byte);
        return true;
    }
};

struct TMecabReadingService::TReadState {
    QString PrevCharReading;     // reading of the last character when it was a word alone
    char32_t PrevChar = 0;       // the last character read, for a 々 that repeats it
    bool PrevWasNumeral = false; // the last word was a kanji numeral (for 一本 いっぽん)
    bool PrevWasNoun = false;    // the last word was a noun (for 蛍火 ほたるび)
    int Style = 0;               // modern words less classical ones, in this line
};

TMecabReadingService::TMecabReadingService(const QString& ASystemDicDir, const QString& AUserDic,
                                           bool ASongRules)
    : FSystemDicDir(ASystemDicDir), FUserDic(AUserDic), FSongRules(ASongRules) {}

TMecabReadingService::~TMecabReadingService() = default;

std::unique_ptr<TMecabReadingService::TAnalyser>
TMecabReadingService::CreateAnalyser(bool AWithUserDic) {
    // The dictionary's own dicrc stands in for the resource file, so that neither
    // /etc/mecabrc, ~/.mecabrc nor the environment changes what is read.
    std::vector<std::string> Args = {
        "mecab",
        "-r",
        QFile::encodeName(FSystemDicDir + QStringLiteral("/dicrc")).toStdString(),
        "-d",
        QFile::encodeName(FSystemDicDir).toStdString(),
    };
    if (AWithUserDic) {
        Args.push_back("-u");
        Args.push_back(QFile::encodeName(FUserDic).toStdString());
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
            FAnalyser = CreateAnalyser(true);
        FUserDicLoaded = FAnalyser != nullptr;
        if (!FAnalyser)
            FAnalyser = CreateAnalyser(false);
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

TReadingSegment NewSegment(qsizetype AStart, qsizetype AEnd, const QString& AReading) {
    TReadingSegment Result;
    Result.Start = AStart;
    Result.End = AEnd;
    Result.Reading = AReading;
    return Result;
}

QString JoinSegments(const std::vector<TReadingSegment>& ASegments) {
    QString Result;
    for (const TReadingSegment& Segment : ASegments)
        Result += Segment.Reading;
    return Result;
}

// Where two readings of the same text differ: the spans of the first reading whose
// words the second reads otherwise, with the second's reading. Only spans with a
// character to read count; kana read the same whatever the analysis.
void AddDoubts(QStringView AText, const std::vector<TReadingSegment>& AOurs,
               const std::vector<TReadingSegment>& AOther, QList<TReadingDoubt>& ADoubts) {
    size_t I = 0;
    size_t J = 0;
    qsizetype ReadingPos = 0;
    while (I < AOurs.size() && J < AOther.size()) {
        const qsizetype Start = AOurs[I].Start;
        QString Ours = AOurs[I].Reading;
        QString Other = AOther[J].Reading;
        qsizetype OursEnd = AOurs[I++].End;
        qsizetype OtherEnd = AOther[J++].End;
        while (OursEnd != OtherEnd) {
            if (OursEnd < OtherEnd && I < AOurs.size()) {
                Ours += AOurs[I].Reading;
                OursEnd = AOurs[I++].End;
            } else if (OtherEnd < OursEnd && J < AOther.size()) {
                Other += AOther[J].Reading;
                OtherEnd = AOther[J++].End;
            } else {
                return; // the two do not cover the same text
            }
        }
        if (Ours != Other && HasCharToRead(AText.sliced(Start, OursEnd - Start))) {
            const auto Same = [&](const TReadingDoubt& ADoubt) {
                return ADoubt.Start == ReadingPos && ADoubt.Length == Ours.size();
            };
            const auto Found = std::find_if(ADoubts.begin(), ADoubts.end(), Same);
            if (Found == ADoubts.end())
                ADoubts.append({ReadingPos, Ours.size(), Other});
            else if (!Found->Alternative.split(u'／').contains(Other))
                Found->Alternative += u'／' + Other;
        }
        ReadingPos += Ours.size();
    }
}

} // namespace

bool TMecabReadingService::GetPhonetic(const QString& ALine, QString& AReading) {
    AReading.clear();
    TLineText Line;
    std::vector<TReadingSegment> Segments;
    if (!ReadSongLine(ALine, TAnalysis::Best, Line, Segments))
        return false;
    AReading = JoinSegments(Segments);
    return true;
}

bool TMecabReadingService::GetPhoneticDoubts(const QString& ALine, QString& AReading,
                                             QList<TReadingDoubt>& ADoubts) {
    AReading.clear();
    ADoubts.clear();
    TLineText Line;
    std::vector<TReadingSegment> Ours;
    if (!ReadSongLine(ALine, TAnalysis::BestAndOthers, Line, Ours))
        return false;
    AReading = JoinSegments(Ours);
    qsizetype ReadingPos = 0;
    for (const TReadingSegment& Segment : Ours) {
        if (!Segment.Others.isEmpty())
            ADoubts.append({ReadingPos, Segment.Reading.size(), Segment.Others});
        ReadingPos += Segment.Reading.size();
    }

    // The style this line added to the song is not added twice.
    const int Style = FStyle;
    std::vector<TReadingSegment> Other;
    if (ReadLine(*FAnalyser, Line, FSongRules, TAnalysis::NextBest, Other))
        AddDoubts(Line.Text, Ours, Other, ADoubts);
    if (FUserDicLoaded || FSongRules) {
        if (!FPlain)
            FPlain = CreateAnalyser(false);
        Other.clear();
        if (FPlain && ReadLine(*FPlain, Line, false, TAnalysis::Best, Other))
            AddDoubts(Line.Text, Ours, Other, ADoubts);
    }
    FStyle = Style;
    std::sort(ADoubts.begin(), ADoubts.end(),
              [](const TReadingDoubt& A, const TReadingDoubt& B) { return A.Start < B.Start; });
    return true;
}

bool TMecabReadingService::ReadSongLine(const QString& AText, TAnalysis AAnalysis, TLineText& ALine,
                                        std::vector<TReadingSegment>& ASegments) {
    if (!FOpen)
        return false;
    const QString Text = NormalizeKana(AText);
    return ALine.Set(FSongRules ? SpellDigitsBeforeKanji(Text) : Text) &&
           ReadLine(*FAnalyser, ALine, FSongRules, AAnalysis, ASegments);
}

bool TMecabReadingService::ReadLine(TAnalyser& AAnalyser, const TLineText& ALine, bool ASongRules,
                                    TAnalysis AAnalysis, std::vector<TReadingSegment>& ASegments) {
    // Lyrics put spaces between phrases, and a phrase never runs on across one, so
    // each run between spaces is analysed as a sentence of its own: otherwise MeCab
    // ignores the space and may read a word after it as a suffix (手 as しゅ).
    const QString& Text = ALine.Text;
    TReadState State;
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
            ASegments.push_back(NewSegment(Done, I, Text.sliced(Done, I - Done)));
        if (!ReadRun(AAnalyser, ALine, I, End, ASongRules, AAnalysis, State, ASegments))
            return false;
        Done = End;
        I = End;
    }
    if (Done < Text.size())
        ASegments.push_back(NewSegment(Done, Text.size(), Text.sliced(Done)));

    if (ASongRules && AAnalysis != TAnalysis::NextBest) {
        // A modern song reads its words the everyday way.
        FStyle += State.Style;
        if (FStyle > 0)
            for (TReadingSegment& Segment : ASegments)
                if (!Segment.Everyday.isEmpty())
                    Segment.Reading = Segment.Everyday;
    }
    return true;
}

bool TMecabReadingService::ReadRun(TAnalyser& AAnalyser, const TLineText& ALine, qsizetype AStart,
                                   qsizetype AEnd, bool ASongRules, TAnalysis AAnalysis,
                                   TReadState& AState, std::vector<TReadingSegment>& ASegments) {
    const std::vector<TFixedSpan> Fixed =
        ASongRules ? FixedSpans(ALine.Text, AStart, AEnd) : std::vector<TFixedSpan>();
    qsizetype Done = AStart;
    for (const TFixedSpan& Span : Fixed) {
        if (Done < Span.Start && !ReadWords(AAnalyser, ALine, Done, Span.Start, ASongRules,
                                            AAnalysis, AState, ASegments))
            return false;
        ASegments.push_back(NewSegment(Span.Start, Span.End, Span.Reading));
        AState = {QString(), 0, false, false, AState.Style};
        Done = Span.End;
    }
    return Done >= AEnd ||
           ReadWords(AAnalyser, ALine, Done, AEnd, ASongRules, AAnalysis, AState, ASegments);
}

bool TMecabReadingService::ReadWords(TAnalyser& AAnalyser, const TLineText& ALine, qsizetype AStart,
                                     qsizetype AEnd, bool ASongRules, TAnalysis AAnalysis,
                                     TReadState& AState, std::vector<TReadingSegment>& ASegments) {
    const qsizetype FirstByte = ALine.ByteOf[size_t(AStart)];
    const qsizetype EndByte = ALine.ByteOf[size_t(AEnd)];
    MeCab::Lattice& Lattice = *AAnalyser.Lattice;
    Lattice.set_request_type(AAnalysis == TAnalysis::NextBest ? MECAB_NBEST : MECAB_ONE_BEST);
    Lattice.set_sentence(ALine.Utf8.constData() + FirstByte, size_t(EndByte - FirstByte));
    if (!AAnalyser.Tagger->parse(&Lattice))
        return false;
    if (AAnalysis == TAnalysis::NextBest)
        Lattice.next(); // where there is no second analysis the best one stands
    const QString& Text = ALine.Text;
    const char* Sentence = Lattice.sentence();
    qsizetype Done = AStart; // UTF-16 position up to which the words are read
    for (const MeCab::Node* Node = Lattice.bos_node()->next; Node && Node->stat != MECAB_EOS_NODE;
         Node = Node->next) {
        const qsizetype StartByte = FirstByte + (Node->surface - Sentence);
        if (StartByte < FirstByte || StartByte + Node->length > EndByte)
            return false;
        const qsizetype Start = ALine.Pos[size_t(StartByte)];
        const qsizetype End = ALine.Pos[size_t(StartByte + Node->length)];
        if (Done < Start)
            ASegments.push_back(NewSegment(Done, Start, Text.sliced(Done, Start - Done)));
        const QStringView Surface = QStringView(Text).sliced(Start, End - Start);
        Done = End;
        if (Surface.isEmpty())
            continue;

        const QList<uint> Chars = Surface.toUcs4();
        const QString Feature = QString::fromUtf8(Node->feature);
        TReadingSegment Segment = NewSegment(Start, End, QString());
        QString& Reading = Segment.Reading;
        if (!HasCharToRead(Surface)) {
            Reading = ToHiragana(Surface.toString());
            AState.PrevCharReading.clear();
            AState.PrevChar = Chars.back();
        } else if (Reading = DictionaryReading(Node); !Reading.isEmpty()) {
            if (AAnalysis == TAnalysis::BestAndOthers)
                Segment.Others = OtherReadings(Lattice, Node, StartByte - FirstByte, Reading);
            if (AState.PrevWasNumeral && IsCounter(Node, Surface) && !ASegments.empty())
                JoinNumeralAndCounter(ASegments.back().Reading, Reading);
            if (ASongRules) {
                ReadBeforeNoun(Node, Surface, Reading);
                if (AState.PrevWasNoun && IsNoun(Feature))
                    if (const QString Voiced = CompoundEndReading(Surface, Reading);
                        !Voiced.isEmpty())
                        Reading = Voiced;
                Segment.Everyday = EverydayReading(Surface, Reading);
            }
            // A one-character word keeps its reading for a 々 that follows it.
            AState.PrevCharReading = Chars.size() == 1 ? Reading : QString();
            AState.PrevChar = Chars.back();
        } else {
            // Unknown word: each character is read on its own, 々 as the one before.
            for (const char32_t C : Chars) {
                const bool Repeat = C == U'々' || C == U'〻';
                QString Part;
                if (Repeat)
                    Part = !AState.PrevCharReading.isEmpty()
                               ? AState.PrevCharReading
                               : CharReading(AAnalyser, AState.PrevChar);
                else if (NeedsReading(C))
                    Part = CharReading(AAnalyser, C);
                else
                    Part = ToHiragana(QString::fromUcs4(&C, 1));
                if (!Repeat) {
                    AState.PrevChar = C;
                    AState.PrevCharReading = NeedsReading(C) ? Part : QString();
                }
                Reading += Part.isEmpty() ? QString::fromUcs4(&C, 1) : Part;
            }
        }
        AState.PrevWasNumeral = !Reading.isEmpty() && IsKanjiNumeral(Node, Surface);
        AState.PrevWasNoun = Node->stat == MECAB_NOR_NODE && IsNoun(Feature);
        if (ASongRules)
            AState.Style += StyleCue(Feature);
        ASegments.push_back(std::move(Segment));
    }
    if (Done < AEnd)
        ASegments.push_back(NewSegment(Done, AEnd, Text.sliced(Done, AEnd - Done)));
    return true;
}
