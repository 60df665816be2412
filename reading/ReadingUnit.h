// The reading service: turns a line of Japanese text into the hiragana a player
// types for it. Used by TWordsItem::AutoInput in the order Open, GetPhonetic per
// line, Close.
#pragma once

#include <QList>
#include <QString>

#include <memory>

// A word of a reading that may be read otherwise: Start and Length in UTF-16 code
// units of the reading, and the other reading of that span. Learned: the span is
// a reading the player taught, and the alternative is the dictionary's.
struct TReadingDoubt {
    qsizetype Start = 0;
    qsizetype Length = 0;
    QString Alternative;
    bool Learned = false;
};

class TReadingService {
public:
    virtual ~TReadingService() = default;

    // False when the service cannot be used (not installed, no dictionary).
    virtual bool Open() = 0;
    // The reading of one line; false when this line cannot be read.
    virtual bool GetPhonetic(const QString& ALine, QString& AReading) = 0;
    virtual void Close() = 0;
    // GetPhonetic, and the spans of the reading that another analysis reads
    // otherwise. A service that cannot tell names none.
    virtual bool GetPhoneticDoubts(const QString& ALine, QString& AReading,
                                   QList<TReadingDoubt>& ADoubts) {
        ADoubts.clear();
        return GetPhonetic(ALine, AReading);
    }
};

// The service the program uses. Never null; where the service is missing at run
// time its Open fails.
std::unique_ptr<TReadingService> CreateReadingService();
