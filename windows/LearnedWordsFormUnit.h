// The list of the player's own readings, opened from the lyrics editor: every
// word learned from a correction with its reading, and a button that forgets the
// chosen one, at once and on disk.
#pragma once

#include "data/LearnedWordsUnit.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

class TLearnedWordsForm final : public QDialog {
    Q_OBJECT
public:
    explicit TLearnedWordsForm(QWidget* AOwner,
                               const QString& AFileName = QString::fromLatin1(LearnedFileName));

    // Forgets the word of the chosen row, after asking.
    void Button1Click();

private:
    void BuildForm();
    void UpdateList();

    TLearnedWords FWords;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};
