/*
 * Converts between the text of a plain text box and a list of lines; the two memo functions only
 * add the box access.
 */
#include "windows/MemoUnit.h"

#include <QPlainTextEdit>

QStringList TextToLines(const QString& AText) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c == u'\r' || c == u'\n') {
            // Skips the LF of a CR LF pair, which would otherwise add an empty line.
            if (c == u'\r' && i + 1 < AText.size() && AText.at(i + 1) == u'\n')
                ++i;
            lines.append(line);
            line.clear();
        } else {
            line.append(c);
        }
    }
    // Only an unfinished last line is added here: "a" LF gives one line, "a" LF LF gives "a" and
    // an empty one.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

QString LinesToText(const QStringList& ALines) {
    QString text;
    for (const QString& line : ALines) {
        text += line;
        text += u'\n';
    }
    return text;
}

QStringList MemoLines(const QPlainTextEdit* AMemo) {
    // toPlainText gives paragraph and in-paragraph breaks (Shift+Enter) as LF.
    return TextToLines(AMemo->toPlainText());
}

void SetMemoLines(QPlainTextEdit* AMemo, const QStringList& ALines) {
    AMemo->setPlainText(LinesToText(ALines));
}
