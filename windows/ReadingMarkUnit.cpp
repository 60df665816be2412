/*
 * Highlights doubtful readings in a text box and names the other reading in a tooltip. SetDoubts
 * turns the ranges of each line into extra selections whose format carries the alternative. No
 * separate list is kept: Marks and ToolTipAt read the selections back from the editor, and their
 * cursors follow edits to the text.
 */
#include "windows/ReadingMarkUnit.h"

#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

namespace {

// Set on the format of each mark, so that the editor's other extra selections
// (none today) are left alone.
constexpr int AlternativeProperty = QTextFormat::UserProperty + 1;

} // namespace

// The memo is also the QObject parent, so this object is freed along with it.
TReadingMarks::TReadingMarks(QPlainTextEdit* AMemo) : QObject(AMemo), FMemo(AMemo) {
    // Mouse-related events such as tooltips reach the viewport, not the editor around it.
    FMemo->viewport()->installEventFilter(this);
}

void TReadingMarks::SetDoubts(const QList<QList<TReadingDoubt>>& ADoubts) {
    QList<QTextEdit::ExtraSelection> Selections;
    QTextDocument* Document = FMemo->document();
    for (int Line = 0; Line < ADoubts.size(); ++Line) {
        const QTextBlock Block = Document->findBlockByNumber(Line);
        // Entries beyond the last line of the document are ignored.
        if (!Block.isValid())
            break;
        for (const TReadingDoubt& Doubt : ADoubts[Line]) {
            // A block's length includes its paragraph separator. A line of 5 characters has length
            // 6, so start 3 with length 2 fits, while length 3 is skipped.
            if (Doubt.Start < 0 || Doubt.Length <= 0 ||
                Doubt.Start + Doubt.Length > Block.length() - 1)
                continue;
            QTextEdit::ExtraSelection Selection;
            Selection.cursor = QTextCursor(Document);
            Selection.cursor.setPosition(Block.position() + int(Doubt.Start));
            Selection.cursor.setPosition(Block.position() + int(Doubt.Start + Doubt.Length),
                                         QTextCursor::KeepAnchor);
            Selection.format.setBackground(QColor(255, 236, 160));
            Selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
            Selection.format.setUnderlineColor(QColor(220, 120, 0));
            Selection.format.setProperty(AlternativeProperty, Doubt.Alternative);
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
        // A mark whose text has been deleted is left with an empty selection and is not reported.
        if (!Selection.format.hasProperty(AlternativeProperty) || !Selection.cursor.hasSelection())
            continue;
        const QTextBlock Block = FMemo->document()->findBlock(Selection.cursor.selectionStart());
        // Turns document positions back into positions within the line: 12 to 15 in a block that
        // starts at 10 becomes start 2, length 3.
        Marks.append({Block.blockNumber(), Selection.cursor.selectionStart() - Block.position(),
                      Selection.cursor.selectionEnd() - Selection.cursor.selectionStart(),
                      Selection.format.property(AlternativeProperty).toString()});
    }
    return Marks;
}

QString TReadingMarks::ToolTipAt(int APosition) const {
    // The first mark that holds the position wins. The end is exclusive, so a mark from 12 to 15
    // answers for 12, 13 and 14.
    for (const QTextEdit::ExtraSelection& Selection : FMemo->extraSelections())
        if (Selection.format.hasProperty(AlternativeProperty) &&
            APosition >= Selection.cursor.selectionStart() &&
            APosition < Selection.cursor.selectionEnd())
            return QStringLiteral("読みを確かめてください（ほかの読み: %1）")
                .arg(Selection.format.property(AlternativeProperty).toString());
    return {};
}

bool TReadingMarks::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == FMemo->viewport() && AEvent->type() == QEvent::ToolTip) {
        const auto* Help = static_cast<QHelpEvent*>(AEvent);
        // The event was sent to the viewport, so its position is already in the coordinates
        // cursorForPosition expects.
        const QString Tip = ToolTipAt(FMemo->cursorForPosition(Help->pos()).position());
        if (Tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(Help->globalPos(), Tip, FMemo->viewport());
        // Consumed even without a tip, so the viewport does not process the event further.
        return true;
    }
    return QObject::eventFilter(AWatched, AEvent);
}
