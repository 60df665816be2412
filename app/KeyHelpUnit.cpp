/*
 * Builds the key help page as a two-column grid, one row for each entry of the key table, and
 * shows it on request. The page is a child of its owner and is hidden rather than deleted, so
 * later requests bring back the same one.
 */
#include "app/KeyHelpUnit.h"

#include "app/PlayKeyUnit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

TKeyHelpForm::TKeyHelpForm(QWidget* AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("KeyHelpForm"));
    setWindowTitle(QStringLiteral("キー操作"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    for (int i = 0; i < KeyHelpRowCount; ++i) {
        auto* key = new QLabel(QString::fromUtf16(KeyHelpRows[i].Key), this);
        QFont bold = key->font();
        bold.setBold(true);
        key->setFont(bold);
        grid->addWidget(key, i, 0);
        // Long meanings wrap instead of widening the page past the screen.
        auto* meaning = new QLabel(QString::fromUtf16(KeyHelpRows[i].Meaning), this);
        meaning->setWordWrap(true);
        meaning->setMinimumWidth(420);
        grid->addWidget(meaning, i, 1);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    // Hiding keeps the object among the owner's children, where ShowKeyHelp looks for it next
    // time.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::hide);
    layout->addWidget(buttons);
}

TKeyHelpForm* ShowKeyHelp(QWidget* AOwner) {
    // The empty name matches a page of whatever object name; only direct children count, so a page
    // that belongs to a nested widget is not taken.
    auto* form = AOwner->findChild<TKeyHelpForm*>(QString(), Qt::FindDirectChildrenOnly);
    if (!form)
        form = new TKeyHelpForm(AOwner);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}
