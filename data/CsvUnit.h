// Comma-separated values as RFC 4180 writes them: fields joined with commas, a
// field quoted with double quotation marks when it holds a comma, a quotation
// mark or a line break, quotation marks doubled inside, every record ending in
// CR LF. Records are read one physical line at a time.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <vector>

// AFields as one record in UTF-8, CR LF included.
QByteArray CsvLine(const QStringList& AFields);

// Splits one line (without its line end) into its fields. A quoted field is
// unquoted into AScratch, which is sized once so that every view stays valid
// while ALine and AScratch live. False when the quoting is broken: a quotation
// mark inside an unquoted field, a quoted field that does not close, or
// anything but a comma after a closing mark.
bool SplitCsvLine(QByteArrayView ALine, std::vector<QByteArrayView>& AFields, QByteArray& AScratch);
