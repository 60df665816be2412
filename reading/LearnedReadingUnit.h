// The player's own readings, read before the dictionary's: a reading service that
// passes every line on to another one, except the words the player taught it,
// which it reads as taught. A word taught is a run of kanji, and it is read as
// taught only where a line holds that whole run, not inside a longer one.
#pragma once

#include "reading/ReadingUnit.h"

#include <QHash>
#include <QList>
#include <QString>

// A word and the reading the player gave it.
struct TLearnedWord {
    QString Word;
    QString Reading;

    bool operator==(const TLearnedWord&) const = default;
};

class TLearnedReading final : public TReadingService {
public:
    TLearnedReading(TReadingService& AService, const QList<TLearnedWord>& AWords);

    bool Open() override;
    // True once an Open succeeded.
    bool Opened() const { return FOpened; }
    bool GetPhonetic(const QString& ALine, QString& AReading) override;
    void Close() override;
    // A taught word is named as a doubt, learned, with the reading the other
    // service gives the word as its alternative; so a wrong lesson is seen and
    // undone with one click. A line without taught words is the other service's.
    bool GetPhoneticDoubts(const QString& ALine, QString& AReading,
                           QList<TReadingDoubt>& ADoubts) override;

private:
    TReadingService& FService;
    QHash<QString, QString> FWords;
    bool FOpened = false;
};
