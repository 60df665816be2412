/*
 * Lays marks over words of a text box and swaps a marked word with its other reading. The marks
 * live in the box's own extra selections: the cursor of each holds the range, and properties of
 * its format hold the other reading and the flags. SetDoubts creates them, MarkAt finds one by
 * document position, and Swap changes the text and then the mark. Mouse and key events reach Swap
 * through eventFilter. A mark is named by its index in that list, so an index holds only until the
 * selections are replaced.
 */
#include "windows/ReadingMarkUnit.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

namespace {

// Set on the format of each mark, so that the editor's other extra selections
// (none today) are left alone.
constexpr int AlternativeProperty = QTextFormat::UserProperty + 1;
constexpr int LearnedProperty = QTextFormat::UserProperty + 2;
// True once a learned word shows the dictionary's reading instead.
constexpr int SwappedProperty = QTextFormat::UserProperty + 3;

const QString SwapHint = QStringLiteral("クリックか Alt+Enter で読みを入れ替えます");

// Tests that the property is there, not what it holds, so a mark whose other reading is empty
// still counts as one.
bool IsMark(const QTextEdit::ExtraSelection& ASelection) {
    return ASelection.format.hasProperty(AlternativeProperty);
}

// The two kinds differ in underline style as well as in colour. ASwapped changes nothing in the
// look; it is only stored.
QTextCharFormat MarkFormat(const QString& AAlternative, bool ALearned, bool ASwapped) {
    QTextCharFormat Format;
    if (ALearned) {
        Format.setBackground(QColor(200, 236, 255));
        Format.setUnderlineStyle(QTextCharFormat::DashUnderline);
        Format.setUnderlineColor(QColor(0, 110, 200));
    } else {
        Format.setBackground(QColor(255, 236, 160));
        Format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        Format.setUnderlineColor(QColor(220, 120, 0));
    }
    Format.setProperty(AlternativeProperty, AAlternative);
    Format.setProperty(LearnedProperty, ALearned);
    Format.setProperty(SwappedProperty, ASwapped);
    return Format;
}

} // namespace

// Two filters are needed: the mouse and tool tip events of a text box arrive at its viewport, the
// key presses at the box itself. The memo is also the parent, so it frees this object.
TReadingMarks::TReadingMarks(QPlainTextEdit* AMemo) : QObject(AMemo), FMemo(AMemo) {
    FMemo->viewport()->installEventFilter(this);
    FMemo->installEventFilter(this);
}

void TReadingMarks::SetDoubts(const QList<QList<TReadingDoubt>>& ADoubts) {
    QList<QTextEdit::ExtraSelection> Selections;
    QTextDocument* Document = FMemo->document();
    for (int Line = 0; Line < ADoubts.size(); ++Line) {
        // Doubts are matched to text blocks by line number; once the blocks run out, the remaining
        // lines of doubts are dropped.
        const QTextBlock Block = Document->findBlockByNumber(Line);
        if (!Block.isValid())
            break;
        for (const TReadingDoubt& Doubt : ADoubts[Line]) {
            // The length of a block counts its closing separator, hence the - 1. A line of 5
            // characters has length 6: a doubt at 3 of length 2 ends at 5 and is kept, one of
            // length 3 is left out.
            if (Doubt.Start < 0 || Doubt.Length <= 0 ||
                Doubt.Start + Doubt.Length > Block.length() - 1)
                continue;
            QTextEdit::ExtraSelection Selection;
            Selection.cursor = QTextCursor(Document);
            Selection.cursor.setPosition(Block.position() + int(Doubt.Start));
            Selection.cursor.setPosition(Block.position() + int(Doubt.Start + Doubt.Length),
                                         QTextCursor::KeepAnchor);
            Selection.format = MarkFormat(Doubt.Alternative, Doubt.Learned, false);
            Selections.append(Selection);
        }
    }
    FMemo->setExtraSelections(Selections);
}

void TReadingMarks::Clear() {
    FMemo->setExtraSelections({});
}

QList<TReadingMark> TReadingMarks::Marks() const {
    QList<TReadingMark> Marks;
    for (const QTextEdit::ExtraSelection& Selection : FMemo->extraSelections()) {
        // A mark whose whole text was deleted stays in the list with an empty cursor; it is passed
        // over here and in MarkAt.
        if (!IsMark(Selection) || !Selection.cursor.hasSelection())
            continue;
        const QTextBlock Block = FMemo->document()->findBlock(Selection.cursor.selectionStart());
        Marks.append({Block.blockNumber(), Selection.cursor.selectionStart() - Block.position(),
                      Selection.cursor.selectionEnd() - Selection.cursor.selectionStart(),
                      Selection.format.property(AlternativeProperty).toString(),
                      Selection.format.property(LearnedProperty).toBool()});
    }
    return Marks;
}

int TReadingMarks::MarkAt(int APosition, bool AOrEnd) const {
    const QList<QTextEdit::ExtraSelection> Selections = FMemo->extraSelections();
    int AtEnd = -1;
    for (int I = 0; I < Selections.size(); ++I) {
        const QTextCursor& Cursor = Selections[I].cursor;
        if (!IsMark(Selections[I]) || !Cursor.hasSelection())
            continue;
        // The end is exclusive, and a mark covering the position wins over one that merely ends
        // there. With marks over 3..5 and 5..8, position 5 gives the second, even when AOrEnd is
        // set.
        if (APosition >= Cursor.selectionStart() && APosition < Cursor.selectionEnd())
            return I;
        if (AOrEnd && APosition == Cursor.selectionEnd())
            AtEnd = I;
    }
    return AtEnd;
}

QString TReadingMarks::ToolTipAt(int APosition) const {
    const int Index = MarkAt(APosition, false);
    if (Index < 0)
        return {};
    const QTextCharFormat& Format = FMemo->extraSelections()[Index].format;
    const QString Other = Format.property(AlternativeProperty).toString();
    QString Tip;
    if (!Format.property(LearnedProperty).toBool())
        Tip = QStringLiteral("読みを確かめてください（ほかの読み: %1）").arg(Other);
    else if (Format.property(SwappedProperty).toBool())
        Tip = QStringLiteral("辞書の読みです（覚えた読み: %1）").arg(Other);
    else
        Tip = QStringLiteral("覚えた読みです（辞書の読み: %1）").arg(Other);
    return Tip + u'\n' + SwapHint;
}

bool TReadingMarks::SwapAt(int APosition) {
    return Swap(MarkAt(APosition, false));
}

bool TReadingMarks::SwapAtCursor() {
    return Swap(MarkAt(FMemo->textCursor().position(), true));
}

bool TReadingMarks::Swap(int AIndex) {
    if (AIndex < 0)
        return false;
    // The other marks' cursors move with the edit, as they do with typing.
    QList<QTextEdit::ExtraSelection> Selections = FMemo->extraSelections();
    QTextEdit::ExtraSelection& Mark = Selections[AIndex];
    const int Start = Mark.cursor.selectionStart();
    // Read before the edit removes it, since this text becomes the reading the mark offers next.
    const QString Replaced = Mark.cursor.selectedText();
    const QString Alternative = Mark.format.property(AlternativeProperty).toString();
    // Through the memo's own cursor, so that undo takes the swap back too.
    QTextCursor Edit = FMemo->textCursor();
    Edit.setPosition(Start);
    Edit.setPosition(Mark.cursor.selectionEnd(), QTextCursor::KeepAnchor);
    Edit.insertText(Alternative);
    // Edit is a copy of the memo's cursor, so the visible cursor moves to the end of the new
    // reading only here.
    FMemo->setTextCursor(Edit);
    // Replacing the text leaves this cursor without a selection, so the range is set anew from the
    // new length. If 3 characters at 4 give way to 4, the mark then covers 4..8.
    Mark.cursor.setPosition(Start);
    Mark.cursor.setPosition(Start + int(Alternative.size()), QTextCursor::KeepAnchor);
    // The learned flag is carried over and the swapped flag flips, so a second swap restores both
    // the word and its mark.
    Mark.format = MarkFormat(Replaced, Mark.format.property(LearnedProperty).toBool(),
                             !Mark.format.property(SwappedProperty).toBool());
    // The list is a copy; the changed mark takes effect only when it is handed back.
    FMemo->setExtraSelections(Selections);
    return true;
}

int TReadingMarks::CharAt(const QPoint& APoint) const {
    // The cursor position nearest the point lies between two characters; the
    // point is on the one to its left when the position is right of the point.
    const QTextCursor Cursor = FMemo->cursorForPosition(APoint);
    const int Position = Cursor.position();
    // If a character spans x 40 to 60, a point at 55 is nearest the position after it, at 60, and
    // one step back gives the character. At the start of a line there is no step back, as that
    // would land in the line before.
    if (Position > Cursor.block().position() && FMemo->cursorRect(Cursor).left() > APoint.x())
        return Position - 1;
    return Position;
}

bool TReadingMarks::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FMemo->viewport()) {
        switch (AEvent->type()) {
        case QEvent::ToolTip: {
            const auto* Help = static_cast<QHelpEvent*>(AEvent);
            const QString Tip = ToolTipAt(CharAt(Help->pos()));
            if (Tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(Help->globalPos(), Tip, FMemo->viewport());
            return true;
        }
        case QEvent::MouseButtonPress: {
            // A plain click swaps; with a key held it only moves the cursor, so that a
            // marked word can still be edited by hand.
            const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
            // Cleared on each press, so one with another button or a key held cannot complete an
            // earlier click.
            FPressedMark = -1;
            if (Mouse->button() == Qt::LeftButton && Mouse->modifiers() == Qt::NoModifier) {
                FPressedChar = CharAt(Mouse->position().toPoint());
                FPressedMark = MarkAt(FPressedChar, false);
            }
            // The press is not consumed, so the memo still places its cursor or starts a
            // selection.
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
            const int Pressed = FPressedMark;
            FPressedMark = -1;
            // Press and release must fall on the same character, so dragging across a word to
            // select it does not swap it. The mark is looked up again because the marks may have
            // changed while the button was down.
            if (Pressed >= 0 && Mouse->button() == Qt::LeftButton &&
                CharAt(Mouse->position().toPoint()) == FPressedChar &&
                MarkAt(FPressedChar, false) == Pressed) {
                // The memo first places its cursor as for any click.
                FMemo->viewport()->removeEventFilter(this);
                QCoreApplication::sendEvent(FMemo->viewport(), AEvent);
                FMemo->viewport()->installEventFilter(this);
                Swap(Pressed);
                // The memo has already had this release through sendEvent; passing it on would
                // deliver it twice.
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (AWatched == FMemo && AEvent->type() == QEvent::KeyPress) {
        const auto* Key = static_cast<QKeyEvent*>(AEvent);
        // The Alt flag is tested by itself because Enter on the keypad carries a modifier of its
        // own. SwapAtCursor comes last as it edits the text; where it finds no mark, the key goes
        // on to the memo.
        if ((Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) &&
            Key->modifiers().testFlag(Qt::AltModifier) && SwapAtCursor())
            return true;
    }
    return QObject::eventFilter(AWatched, AEvent);
}
