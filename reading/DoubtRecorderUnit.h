// A reading service that passes every call on to another one and keeps, line by
// line, the doubtful words of the readings it hands out; so that the caller that
// fills in a title's readings learns where to look without reading twice.
#pragma once

#include "reading/ReadingUnit.h"

class TDoubtRecorder final : public TReadingService {
public:
    explicit TDoubtRecorder(TReadingService& AService) : FService(AService) {}

    // Open starts a new list of doubts.
    bool Open() override;
    bool GetPhonetic(const QString& ALine, QString& AReading) override;
    void Close() override;
    bool GetPhoneticDoubts(const QString& ALine, QString& AReading,
                           QList<TReadingDoubt>& ADoubts) override;

    // The doubts of each line read since Open, in order; a line that could not be
    // read has none.
    const QList<QList<TReadingDoubt>>& Doubts() const { return FDoubts; }

private:
    TReadingService& FService;
    QList<QList<TReadingDoubt>> FDoubts;
};
