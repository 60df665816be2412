// Marks on the reading memo of the lyrics editor: the words whose filled-in
// reading is doubtful, or was read as the player taught it, get a colour, and
// their other reading shows as a tool tip. A click on a marked word, or Alt+Enter
// with the cursor on it, puts the other reading in its place, and the mark then
// names the reading it replaced, so the same click takes it back. The marks lie
// over the text and never become part of it, so the reading lines stay plain text.
#pragma once

#include "reading/ReadingUnit.h"

#include <QList>
#include <QObject>
#include <QString>

class QPlainTextEdit;

// A marked word: its line, its first UTF-16 code unit in the line, its length,
// the other reading, and whether the word was read as the player taught it.
struct TReadingMark {
    int Line = 0;
    qsizetype Column = 0;
    qsizetype Length = 0;
    QString Alternative;
    bool Learned = false;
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
    // Puts the other reading of the mark over the character at APosition in place
    // of the word; false where there is no mark.
    bool SwapAt(int APosition);
    // The same for the mark at the text cursor: the word it stands in or just after.
    bool SwapAtCursor();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // The document position of the character under APoint of the viewport.
    int CharAt(const QPoint& APoint) const;
    // The index among the memo's extra selections of the mark over the character
    // at APosition (or ending there, when AOrEnd), or -1.
    int MarkAt(int APosition, bool AOrEnd) const;
    bool Swap(int AIndex);

    QPlainTextEdit* FMemo;
    int FPressedMark = -1; // the mark under the left button since it went down
    int FPressedChar = -1;
};
