/*
 * Plain and doubt-returning reads both go through GetPhoneticDoubts, which adds one entry per
 * call, so an entry's index is the line's place since Open.
 */
#include "reading/DoubtRecorderUnit.h"

bool TDoubtRecorder::Open() {
    FDoubts.clear();
    return FService.Open();
}

bool TDoubtRecorder::GetPhonetic(const QString& ALine, QString& AReading) {
    QList<TReadingDoubt> Doubts;
    return GetPhoneticDoubts(ALine, AReading, Doubts);
}

// The doubts stay readable after this, until the next Open.
void TDoubtRecorder::Close() {
    FService.Close();
}

bool TDoubtRecorder::GetPhoneticDoubts(const QString& ALine, QString& AReading,
                                       QList<TReadingDoubt>& ADoubts) {
    const bool Read = FService.GetPhoneticDoubts(ALine, AReading, ADoubts);
    if (!Read)
        ADoubts.clear();
    // Failed reads add an empty entry too: if the second of three lines fails, the third still
    // sits at index 2.
    FDoubts.append(ADoubts);
    return Read;
}
