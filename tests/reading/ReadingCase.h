// A lyrics line and the reading the service must give it, for the tables of the
// reading tests, and the check they share.
#pragma once

#include "reading/MecabReadingUnit.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages.
inline void PrintTo(const QString& AText, std::ostream* AStream) {
    *AStream << '"' << AText.toStdString() << '"';
}

struct TReadingCase {
    const char* What;
    const char16_t* Line;
    const char16_t* Reading;
};

// Reads the case's line with a new service as the program creates it (IPADIC, the
// lyrics dictionary and the song rules), as the first line of a song.
inline void ExpectProgramReading(const TReadingCase& ACase) {
    const auto Service = CreateReadingService();
    ASSERT_TRUE(Service->Open());
    QString Reading;
    ASSERT_TRUE(Service->GetPhonetic(QString::fromUtf16(ACase.Line), Reading));
    EXPECT_EQ(Reading, QString::fromUtf16(ACase.Reading)) << ACase.What;
}
