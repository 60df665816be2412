// Small fixtures the play's and the window's tests share: a file written with
// the given bytes, and a song that stands wherever the test puts it.
#pragma once

#include "play/SongSourceUnit.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

inline void WriteFile(const QString& APath, const QByteArray& AData) {
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << APath.toStdString();
    file.write(AData);
}

// A song held still wherever the test puts it: the clock reads its position.
class TStillSong : public TSongSource {
public:
    void Seek(qint64 APosition) {
        FReport.State = TSongState::Paused;
        FReport.Position = APosition;
        ++FReport.Serial;
    }
    TSongReport Report() const override { return FReport; }

private:
    TSongReport FReport;
};
