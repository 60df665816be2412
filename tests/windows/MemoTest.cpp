/*
 * Checks the conversion between text and lines, where a break ends a line instead of parting two:
 * "a\n" is one line, and "a\n\n" is two, the second empty.
 */
#include "windows/MemoUnit.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <gtest/gtest.h>

TEST(MemoLines, LineBreaksAndTheLastLine) {
    const struct {
        QString Text;
        QStringList Lines;
    } Cases[] = {
        {"", {}},     {"a", {"a"}},           {"a\n", {"a"}},         {"a\n\n", {"a", ""}},
        {"\n", {""}}, {"a\r\nb", {"a", "b"}}, {"a\rb\r", {"a", "b"}}, {"a\n\nb", {"a", "", "b"}},
    };
    for (const auto& c : Cases)
        EXPECT_EQ(TextToLines(c.Text), c.Lines) << c.Text.toStdString();
}

TEST(MemoLines, LinesWrittenAreLinesRead) {
    const QStringList Cases[] = {{}, {""}, {"", ""}, {"a", ""}, {"", "a", ""}, {"桜", "さくら"}};
    QPlainTextEdit memo;
    for (const auto& lines : Cases) {
        // One memo serves all cases, so writing has to replace what the last case left.
        SetMemoLines(&memo, lines);
        EXPECT_EQ(MemoLines(&memo), lines) << lines.join('|').toStdString();
    }
}

TEST(MemoLines, ShiftEnterBreakIsALineBreak) {
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("a"));
    QTextCursor cursor = memo.textCursor();
    cursor.movePosition(QTextCursor::End);
    // The separator does not start a new text block, so reading block by block would give a single
    // line here.
    cursor.insertText(QString(QChar::LineSeparator) + QStringLiteral("b"));
    EXPECT_EQ(MemoLines(&memo), QStringList({"a", "b"}));
}
