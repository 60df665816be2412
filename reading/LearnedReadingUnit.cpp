#include "reading/LearnedReadingUnit.h"

#include "reading/KanaUnit.h"

namespace {

// A taught word found in a line: [Start, End) in UTF-16 code units.
struct TTaught {
    qsizetype Start = 0;
    qsizetype End = 0;
    QString Reading;
};

// The code point at APos and its length in code units.
char32_t CodePointAt(QStringView AText, qsizetype APos, qsizetype& ALength) {
    const QChar c = AText[APos];
    if (c.isHighSurrogate() && APos + 1 < AText.size() && AText[APos + 1].isLowSurrogate()) {
        ALength = 2;
        return QChar::surrogateToUcs4(c, AText[APos + 1]);
    }
    ALength = 1;
    return c.unicode();
}

} // namespace

TLearnedReading::TLearnedReading(TReadingService& AService, const QList<TLearnedWord>& AWords)
    : FService(AService) {
    for (const TLearnedWord& Word : AWords)
        FWords.insert(Word.Word, Word.Reading);
}

bool TLearnedReading::Open() {
    const bool Opened = FService.Open();
    FOpened = FOpened || Opened;
    return Opened;
}

bool TLearnedReading::GetPhonetic(const QString& ALine, QString& AReading) {
    QList<TReadingDoubt> Doubts;
    return GetPhoneticDoubts(ALine, AReading, Doubts);
}

void TLearnedReading::Close() {
    FService.Close();
}

bool TLearnedReading::GetPhoneticDoubts(const QString& ALine, QString& AReading,
                                        QList<TReadingDoubt>& ADoubts) {
    // The line is cut at the taught words, and the pieces between are read by
    // the other service one by one. Cutting never moves a word's boundary that
    // the analysis would not have drawn: a taught word is a whole run of kanji,
    // and kana or other marks stand on both sides of it.
    QList<TTaught> Taught;
    if (!FWords.isEmpty()) {
        qsizetype Pos = 0;
        while (Pos < ALine.size()) {
            qsizetype Length = 0;
            if (!NeedsReading(CodePointAt(ALine, Pos, Length))) {
                Pos += Length;
                continue;
            }
            qsizetype End = Pos + Length;
            while (End < ALine.size() && NeedsReading(CodePointAt(ALine, End, Length)))
                End += Length;
            const auto Found = FWords.constFind(ALine.mid(Pos, End - Pos));
            if (Found != FWords.constEnd())
                Taught.append({Pos, End, *Found});
            Pos = End;
        }
    }
    if (Taught.isEmpty())
        return FService.GetPhoneticDoubts(ALine, AReading, ADoubts);

    QString Reading;
    QList<TReadingDoubt> Doubts;
    qsizetype Pos = 0;
    const auto ReadPiece = [&](qsizetype AEnd) {
        if (AEnd <= Pos)
            return true;
        QString PieceReading;
        QList<TReadingDoubt> PieceDoubts;
        if (!FService.GetPhoneticDoubts(ALine.mid(Pos, AEnd - Pos), PieceReading, PieceDoubts))
            return false;
        for (TReadingDoubt& Doubt : PieceDoubts) {
            Doubt.Start += Reading.size();
            Doubts.append(Doubt);
        }
        Reading += PieceReading;
        return true;
    };
    for (const TTaught& Word : std::as_const(Taught)) {
        if (!ReadPiece(Word.Start))
            return FService.GetPhoneticDoubts(ALine, AReading, ADoubts);
        QString Dictionary;
        if (FService.GetPhonetic(ALine.mid(Word.Start, Word.End - Word.Start), Dictionary) &&
            !Dictionary.isEmpty() && Dictionary != Word.Reading)
            Doubts.append({Reading.size(), Word.Reading.size(), Dictionary, true});
        Reading += Word.Reading;
        Pos = Word.End;
    }
    if (!ReadPiece(ALine.size()))
        return FService.GetPhoneticDoubts(ALine, AReading, ADoubts);
    AReading = Reading;
    ADoubts = Doubts;
    return true;
}
