// The lines of a multi-line text box, as the editor reads and fills them.
// A line break at the very end of the text adds no empty line, so lines written
// into a box and read back are the same lines, blank last lines included.
#pragma once

#include <QString>
#include <QStringList>

class QPlainTextEdit;

// Lines end at LF, CR LF or a lone CR, as in a title file, so what the box holds
// is what the file will hold after the next save and load.
QStringList TextToLines(const QString& AText);
// Every line followed by a line break.
QString LinesToText(const QStringList& ALines);

QStringList MemoLines(const QPlainTextEdit* AMemo);
void SetMemoLines(QPlainTextEdit* AMemo, const QStringList& ALines);
