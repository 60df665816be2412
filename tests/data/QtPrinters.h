// Readable test failures for Qt strings.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest picks up these overloads for its failure messages; the quotation marks make blanks at
// the ends of a text visible.
inline void PrintTo(const QString& AText, std::ostream* AOut) {
    *AOut << '"' << AText.toStdString() << '"';
}

inline void PrintTo(const QStringList& ALines, std::ostream* AOut) {
    *AOut << '{';
    for (qsizetype i = 0; i < ALines.size(); ++i) {
        *AOut << (i ? ", " : "") << '"' << ALines[i].toStdString() << '"';
    }
    *AOut << '}';
}
