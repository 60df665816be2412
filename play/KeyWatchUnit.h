// What one key did to a typing play, for its key log: read from the play just
// before the key and just after it, whatever fed the key to it.
#pragma once

#include "data/KeyLogUnit.h"

#include <QString>
#include <QtGlobal>

class TTyping;

class TKeyWatch {
public:
    // The play as the key finds it.
    explicit TKeyWatch(const TTyping& ATyping);

    // What the key AKey at ATime (milliseconds since the play started) did to
    // ATyping, which it has been fed to now.
    TKeyLogEntry Entry(const TTyping& ATyping, quint16 AKey, quint32 ATime) const;

private:
    int FSuccess;
    int FMiss;
    int FLine;
    QString FTarget;
};
