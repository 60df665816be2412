/*
 * Finds which part of a reading belongs to each run of kanji, and from two such alignments which
 * words a correction teaches. Pieces cuts the line into kana, which must match exactly, and runs
 * with looser rules; ForEachEnd holds those rules and lists where a piece's reading may end.
 * AlignReading uses it in a pass from the front and a pass from the back, and keeps the spans that
 * both allow. LearnCorrections compares the aligned runs of the filled-in and the saved reading
 * over all lines before it accepts a word.
 */
#include "data/ReadingAlignUnit.h"

#include "reading/KanaUnit.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace {

// One piece of a lyrics line as it is laid against a reading.
enum class TPieceKind {
    Kana,   // one kana: the same kana in the reading
    Kanji,  // a run of kanji: one kana or more
    Space,  // a run of spaces: spaces or none
    Digits, // a run of digits: anything but spaces (spelled out or kept), or none
    Other,  // a run of other marks: anything but kana and spaces, or none
};

// Start and End are UTF-16 positions in the lyrics, End exclusive. The pieces of a line follow
// each other without gaps.
struct TPiece {
    TPieceKind Kind;
    qsizetype Start;
    qsizetype End;
    QChar Kana; // for TPieceKind::Kana, in hiragana
};

bool IsKana(char16_t C) {
    return (C >= 0x3041 && C <= 0x3096) || (C >= 0x30A1 && C <= 0x30FA) || C == u'ー';
}

// What a run of kanji may be read with: hiragana, the long-vowel mark and the
// katakana a player types.
bool IsReadingKana(char16_t C) {
    return (C >= 0x3041 && C <= 0x3096) || C == u'ー' || C == u'ヴ' || C == u'ヵ' || C == u'ヶ';
}

bool IsDigit(char16_t C) {
    return (C >= u'0' && C <= u'9') || (C >= u'０' && C <= u'９');
}

TPieceKind KindOf(QStringView AText, qsizetype APos, qsizetype& ALength) {
    const QChar C = AText[APos];
    char32_t Code = C.unicode();
    ALength = 1;
    // A surrogate pair is judged as one character and reported as two units, so that no piece ends
    // in the middle of it.
    if (C.isHighSurrogate() && APos + 1 < AText.size() && AText[APos + 1].isLowSurrogate()) {
        Code = QChar::surrogateToUcs4(C, AText[APos + 1]);
        ALength = 2;
    }
    if (NeedsReading(Code))
        return TPieceKind::Kanji;
    if (IsKana(C.unicode()))
        return TPieceKind::Kana;
    if (C.isSpace())
        return TPieceKind::Space;
    if (IsDigit(C.unicode()))
        return TPieceKind::Digits;
    return TPieceKind::Other;
}

std::vector<TPiece> Pieces(QStringView ALyrics) {
    std::vector<TPiece> Result;
    qsizetype Pos = 0;
    while (Pos < ALyrics.size()) {
        qsizetype Length = 0;
        const TPieceKind Kind = KindOf(ALyrics, Pos, Length);
        // Kana are never joined into runs: each is a fixed point that holds the runs around it in
        // place. 君の声 gives kanji 0 to 1, kana 1 to 2 and kanji 2 to 3.
        if (Kind == TPieceKind::Kana) {
            Result.push_back({Kind, Pos, Pos + 1, ToHiragana(ALyrics.mid(Pos, 1)).at(0)});
            ++Pos;
            continue;
        }
        qsizetype End = Pos + Length;
        // KindOf sets Length anew in the condition, before it is added to End.
        while (End < ALyrics.size() && KindOf(ALyrics, End, Length) == Kind)
            End += Length;
        Result.push_back({Kind, Pos, End, QChar()});
        Pos = End;
    }
    return Result;
}

// Calls AEnd for every end of APiece's reading when it starts at APos of AReading.
template <typename TEnd>
void ForEachEnd(const TPiece& APiece, QStringView AReading, qsizetype APos, TEnd AEnd) {
    const qsizetype Size = AReading.size();
    // AFirst is the shortest reading allowed, 0 or 1. Ends are reported in rising order, one for
    // each allowed character: a kanji run at position 0 of きみの may end at 1, 2 or 3.
    const auto Run = [&](qsizetype AFirst, auto AAllowed) {
        if (AFirst == 0)
            AEnd(APos);
        for (qsizetype Q = APos; Q < Size && AAllowed(AReading[Q].unicode()); ++Q)
            if (Q + 1 - APos >= AFirst)
                AEnd(Q + 1);
    };
    switch (APiece.Kind) {
    case TPieceKind::Kana:
        // At most one end; when the kana differs none is reported, and this way of reading the
        // line stops here.
        if (APos < Size && AReading[APos] == APiece.Kana)
            AEnd(APos + 1);
        break;
    case TPieceKind::Kanji:
        Run(1, IsReadingKana);
        break;
    case TPieceKind::Space:
        Run(0, [](char16_t C) { return QChar(C).isSpace(); });
        break;
    case TPieceKind::Digits:
        Run(0, [](char16_t C) { return !QChar(C).isSpace(); });
        break;
    case TPieceKind::Other:
        Run(0, [](char16_t C) { return !QChar(C).isSpace() && !IsReadingKana(C); });
        break;
    }
}

} // namespace

std::optional<QList<TAlignedRun>> AlignReading(const QString& ALyrics, const QString& AReading) {
    // The limits bound the two tables below, whose size is the number of pieces times the length
    // of the reading.
    if (ALyrics.size() > MaxAlignedLine || AReading.size() > 4 * MaxAlignedLine)
        return std::nullopt;
    // The spans found are positions in this string, but LearnCorrections cuts them from the
    // reading it passed in, so ToHiragana has to keep the length unchanged.
    const QString Reading = ToHiragana(AReading);
    const std::vector<TPiece> Lyrics = Pieces(ALyrics);
    const size_t Count = Lyrics.size();
    const qsizetype Size = Reading.size();
    // A row has Size + 1 places, as a piece may also start or end where the reading is used up.
    const auto At = [&](size_t APiece, qsizetype APos) { return APiece * size_t(Size + 1) + APos; };

    // Reached[At(k, p)]: the first k pieces can read Reading[0, p).
    // Finishes[At(k, p)]: the pieces from k on can read Reading[p, end).
    std::vector<char> Reached((Count + 1) * size_t(Size + 1), 0);
    std::vector<char> Finishes((Count + 1) * size_t(Size + 1), 0);
    Reached[At(0, 0)] = 1;
    for (size_t K = 0; K < Count; ++K)
        for (qsizetype P = 0; P <= Size; ++P)
            if (Reached[At(K, P)])
                ForEachEnd(Lyrics[K], Reading, P, [&](qsizetype Q) { Reached[At(K + 1, Q)] = 1; });
    // Reaching the last piece is not enough: the reading must be used up with it. An empty line
    // with an empty reading passes and gives no runs.
    if (!Reached[At(Count, Size)])
        return std::nullopt;
    Finishes[At(Count, Size)] = 1;
    // Works backwards, as a row depends on the one after it. The test before the decrement ends
    // the loop at 0 without the unsigned index wrapping around.
    for (size_t K = Count; K-- > 0;)
        for (qsizetype P = 0; P <= Size; ++P)
            ForEachEnd(Lyrics[K], Reading, P, [&](qsizetype Q) {
                if (Finishes[At(K + 1, Q)])
                    Finishes[At(K, P)] = 1;
            });

    QList<TAlignedRun> Runs;
    for (size_t K = 0; K < Count; ++K) {
        if (Lyrics[K].Kind != TPieceKind::Kanji)
            continue;
        // The -1 values do not survive: the whole line can be read, so at least one span is found
        // for this run.
        TAlignedRun Run{Lyrics[K].Start, Lyrics[K].End, -1, -1, false};
        int Spans = 0;
        for (qsizetype P = 0; P <= Size; ++P) {
            if (!Reached[At(K, P)])
                continue;
            ForEachEnd(Lyrics[K], Reading, P, [&](qsizetype Q) {
                // A span counts when the pieces before it can read up to P and the pieces after it
                // can read from Q to the end.
                if (!Finishes[At(K + 1, Q)])
                    return;
                if (++Spans == 1) {
                    Run.ReadingStart = P;
                    Run.ReadingEnd = Q;
                }
            });
        }
        // For 木の実 read きのみ, 木 can only be き. Read きのこのみ, either の may be the one in the lyrics, so
        // 木 is き or きのこ: two spans, the first is kept and the run is not certain.
        Run.Certain = Spans == 1;
        Runs.append(Run);
    }
    return Runs;
}

QList<TLearnedWord> LearnCorrections(const QString& ALyrics, const QString& AFilled,
                                     const QString& ASaved) {
    // The check for a word read in two ways thus holds within a single line as well.
    return LearnCorrections(QStringList{ALyrics}, QStringList{AFilled}, QStringList{ASaved});
}

QList<TLearnedWord> LearnCorrections(const QStringList& ALyrics, const QStringList& AFilled,
                                     const QStringList& ASaved) {
    QList<TLearnedWord> Changed;
    QHash<QString, QSet<QString>> SavedReadings;
    // Lines beyond the shortest of the three lists are ignored.
    const qsizetype Lines = std::min({ALyrics.size(), AFilled.size(), ASaved.size()});
    for (qsizetype Line = 0; Line < Lines; ++Line) {
        const QString& Lyrics = ALyrics[Line];
        const auto Filled = AlignReading(Lyrics, AFilled[Line]);
        const auto Saved = AlignReading(Lyrics, ASaved[Line]);
        if (!Filled || !Saved)
            continue;
        // Both alignments come from the same lyrics, so they hold the same runs and one index
        // serves for both.
        for (qsizetype I = 0; I < Filled->size(); ++I) {
            const TAlignedRun& Before = (*Filled)[I];
            const TAlignedRun& After = (*Saved)[I];
            // A doubtful run is not recorded at all, so it neither teaches a word nor stands
            // against one.
            if (!Before.Certain || !After.Certain)
                continue;
            const QString Word = Lyrics.mid(Before.Start, Before.End - Before.Start);
            const QString Was =
                ToHiragana(QStringView(AFilled[Line])
                               .mid(Before.ReadingStart, Before.ReadingEnd - Before.ReadingStart));
            const QString Now =
                ToHiragana(QStringView(ASaved[Line])
                               .mid(After.ReadingStart, After.ReadingEnd - After.ReadingStart));
            // Recorded before the test for a change, so that unchanged readings count too: 明日
            // corrected to あす in one line and left as あした in another has two readings and is not
            // learned.
            SavedReadings[Word].insert(Now);
            if (Was != Now && !Changed.contains(TLearnedWord{Word, Now}))
                Changed.append({Word, Now});
        }
    }
    QList<TLearnedWord> Learned;
    // Changed keeps the order in which the words were first met, and so does the result. The set
    // of a changed word holds at least the new reading, so size 1 means that no other was saved.
    for (const TLearnedWord& Word : std::as_const(Changed))
        if (SavedReadings.value(Word.Word).size() == 1)
            Learned.append(Word);
    return Learned;
}
