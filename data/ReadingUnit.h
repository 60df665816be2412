// The reading service: turns a line of Japanese text into the hiragana a player
// types for it. Used by TWordsItem::AutoInput in the order Open, GetPhonetic per
// line, Close.
#pragma once

#include <QString>

#include <memory>

class TReadingService {
public:
    virtual ~TReadingService() = default;

    // False when the service cannot be used (not installed, no dictionary).
    virtual bool Open() = 0;
    // The reading of one line; false when this line cannot be read.
    virtual bool GetPhonetic(const QString& ALine, QString& AReading) = 0;
    virtual void Close() = 0;
};

// The service the program uses. Never null; where the service is missing at run
// time its Open fails.
std::unique_ptr<TReadingService> CreateReadingService();
