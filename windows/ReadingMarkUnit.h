// Marks on the reading memo of the lyrics editor: the words whose filled-in
// reading is doubtful get a colour, and their other reading shows as a tool tip.
// The marks lie over the text and never become part of it, so the reading lines
// stay plain text.
#pragma once

#include "reading/ReadingUnit.h"

#include <QList>
#include <QObject>
#include <QString>

class QPlainTextEdit;

// A marked word: its line, its first UTF-16 code unit in the line, its length,
// and the other reading.
struct TReadingMark {
    int Line = 0;
    qsizetype Column = 0;
    qsizetype Length = 0;
    QString Alternative;
};

class TReadingMarks final : public QObject {
    Q_OBJECT
public:
    explicit TReadingMarks(QPlainTextEdit* AMemo);

    // Marks the doubts of each line (ADoubts[i] for line i), replacing the marks
    // there were. Doubts outside their line are left out.
    void SetDoubts(const QList<QList<TReadingDoubt>>& ADoubts);
    void Clear();

    // The marks as they stand now; they move with the text when it is edited.
    QList<TReadingMark> Marks() const;
    // The text of the tool tip over position APosition of the memo's document, or
    // empty where there is no mark.
    QString ToolTipAt(int APosition) const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QPlainTextEdit* FMemo;
};
