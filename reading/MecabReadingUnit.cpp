#include "reading/MecabReadingUnit.h"

#include "reading/KanaUnit.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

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

// The length in bytes of the white space at AByte, or 0: ASCII spaces, tabs and
// line breaks, and the ideographic space U+3000.
qsizetype SpaceAt(const QByteArray& AUtf8, qsizetype AByte) {
    const char C = AUtf8[AByte];
    if (C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '\v' || C == '\f')
        return 1;
    if (C == '\xE3' && AByte + 2 < AUtf8.size() && AUtf8[AByte + 1] == '\x80' &&
        AUtf8[AByte + 2] == '\x80')
        return 3;
    return 0;
}

} // namespace

QString MecabSystemDicDir() {
    return FindBesideProgram(QStringLiteral("ipadic"), QStringLiteral(LYRIKEY_MECAB_DICDIR));
}

QString LyricsDicPath() {
    return FindBesideProgram(QStringLiteral("lyrics.dic"), QStringLiteral(LYRIKEY_LYRICS_DIC));
}

TMecabReadingService::TMecabReadingService(const QString& ASystemDicDir, const QString& AUserDic,
                                           bool ASongRules)
    : FSystemDicDir(ASystemDicDir), FUserDic(AUserDic), FSongRules(ASongRules) {}

TMecabReadingService::~TMecabReadingService() {
    Close();
}

bool TMecabReadingService::CreateModel(bool AWithUserDic) {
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
    FModel.reset(MeCab::createModel(int(Argv.size()), Argv.data()));
    return FModel != nullptr;
}

bool TMecabReadingService::Open() {
    Close();
    if (!QFileInfo::exists(FSystemDicDir + QStringLiteral("/dicrc")))
        return false;
    FUserDicLoaded = !FUserDic.isEmpty() && QFileInfo(FUserDic).isFile() && CreateModel(true);
    if (!FUserDicLoaded && !CreateModel(false))
        return false;
    FTagger.reset(FModel->createTagger());
    FLattice.reset(FModel->createLattice());
    FCharLattice.reset(FModel->createLattice());
    if (!FTagger || !FLattice || !FCharLattice) {
        Close();
        return false;
    }
    return true;
}

void TMecabReadingService::Close() {
    FCharReadings.clear();
    FCharLattice.reset();
    FLattice.reset();
    FTagger.reset();
    FModel.reset();
    FUserDicLoaded = false;
}

QString TMecabReadingService::CharReading(char32_t AChar) {
    if (!NeedsReading(AChar))
        return {};
    const auto Found = FCharReadings.constFind(AChar);
    if (Found != FCharReadings.constEnd())
        return *Found;
    QString Reading;
    const QByteArray Utf8 = QString::fromUcs4(&AChar, 1).toUtf8();
    FCharLattice->set_sentence(Utf8.constData(), size_t(Utf8.size()));
    if (FTagger->parse(FCharLattice.get())) {
        const MeCab::Node* Node = FCharLattice->bos_node()->next;
        if (Node && Node->stat != MECAB_EOS_NODE && Node->length == Utf8.size())
            Reading = DictionaryReading(Node);
    }
    FCharReadings.insert(AChar, Reading);
    return Reading;
}

bool TMecabReadingService::GetPhonetic(const QString& ALine, QString& AReading) {
    AReading.clear();
    if (!FTagger)
        return false;
    const QString Text = NormalizeKana(ALine);
    QByteArray Utf8;
    std::vector<qsizetype> Pos;
    if (!EncodeWithPositions(Text, Utf8, Pos))
        return false;

    // Lyrics put spaces between phrases, and a phrase never runs on across one, so
    // each run between spaces is analysed as a sentence of its own: otherwise MeCab
    // ignores the space and may read a word after it as a suffix (手 as しゅ).
    QString Result;
    Result.reserve(Text.size() * 2);
    TReadState State;
    qsizetype Done = 0;
    qsizetype Byte = 0;
    const qsizetype Size = Utf8.size();
    while (Byte < Size) {
        const qsizetype SpaceLength = SpaceAt(Utf8, Byte);
        if (SpaceLength > 0) {
            Byte += SpaceLength;
            continue;
        }
        qsizetype End = Byte;
        while (End < Size && SpaceAt(Utf8, End) == 0)
            ++End;
        // The spaces before the run stand as they are.
        Result += QStringView(Text).sliced(Done, Pos[size_t(Byte)] - Done);
        if (!ReadRun(Text, Utf8, Pos, Byte, End, State, Result))
            return false;
        Done = Pos[size_t(End)];
        Byte = End;
    }
    Result += QStringView(Text).sliced(Done);
    AReading = Result;
    return true;
}

bool TMecabReadingService::ReadRun(const QString& AText, const QByteArray& AUtf8,
                                   const std::vector<qsizetype>& APos, qsizetype AFirstByte,
                                   qsizetype AEndByte, TReadState& AState, QString& AResult) {
    FLattice->set_sentence(AUtf8.constData() + AFirstByte, size_t(AEndByte - AFirstByte));
    if (!FTagger->parse(FLattice.get()))
        return false;
    const char* Sentence = FLattice->sentence();
    qsizetype Done = APos[size_t(AFirstByte)]; // UTF-16 position up to which the run is read
    for (const MeCab::Node* Node = FLattice->bos_node()->next; Node && Node->stat != MECAB_EOS_NODE;
         Node = Node->next) {
        const qsizetype StartByte = AFirstByte + (Node->surface - Sentence);
        if (StartByte < AFirstByte || StartByte + Node->length > AEndByte)
            return false;
        const qsizetype Start = APos[size_t(StartByte)];
        const qsizetype End = APos[size_t(StartByte + Node->length)];
        AResult += QStringView(AText).sliced(Done, Start - Done);
        const QStringView Surface = QStringView(AText).sliced(Start, End - Start);
        Done = End;
        if (Surface.isEmpty())
            continue;

        const QList<uint> Chars = Surface.toUcs4();
        QString Reading;
        if (!HasCharToRead(Surface)) {
            Reading = ToHiragana(Surface.toString());
            AState.PrevCharReading.clear();
            AState.PrevChar = Chars.back();
        } else if (Reading = DictionaryReading(Node); !Reading.isEmpty()) {
            if (AState.PrevWasNumeral && IsCounter(Node, Surface))
                JoinNumeralAndCounter(AResult, Reading);
            if (FSongRules)
                ReadBeforeNoun(Node, Surface, Reading);
            // A one-character word keeps its reading for a 々 that follows it.
            AState.PrevCharReading = Chars.size() == 1 ? Reading : QString();
            AState.PrevChar = Chars.back();
        } else {
            // Unknown word: each character is read on its own, 々 as the one before.
            for (const char32_t C : Chars) {
                const bool Repeat = C == U'々' || C == U'〻';
                QString Part;
                if (Repeat)
                    Part = !AState.PrevCharReading.isEmpty() ? AState.PrevCharReading
                                                             : CharReading(AState.PrevChar);
                else if (NeedsReading(C))
                    Part = CharReading(C);
                else
                    Part = ToHiragana(QString::fromUcs4(&C, 1));
                if (!Repeat) {
                    AState.PrevChar = C;
                    AState.PrevCharReading = NeedsReading(C) ? Part : QString();
                }
                Reading += Part.isEmpty() ? QString::fromUcs4(&C, 1) : Part;
            }
        }
        AResult += Reading;
        AState.PrevWasNumeral = !Reading.isEmpty() && IsKanjiNumeral(Node, Surface);
    }
    AResult += QStringView(AText).sliced(Done, APos[size_t(AEndByte)] - Done);
    return true;
}
