/*
 * Ties a check button to the index of a timed record: without a store or a record, SetTimedIndex
 * unchecks and disables it. The store must therefore be set before an index is.
 */
#include "windows/RecordSwitchUnit.h"

#include <QAction>
#include <QToolBar>

TRecordSwitch::TRecordSwitch(QToolBar* AToolBar) : QObject(AToolBar) {
    // A word, not a picture: the button says which best is shown.
    FAction = AToolBar->addAction(QStringLiteral("曲に合わせて"));
    FAction->setObjectName(QStringLiteral("ToolButton2"));
    FAction->setToolTip(QStringLiteral("曲に合わせて進んだプレイのスコアを表示"));
    FAction->setCheckable(true);
    FAction->setEnabled(false);
    if (QWidget* button = AToolBar->widgetForAction(FAction))
        button->setFixedHeight(25);
    // Unlike toggled, triggered is not emitted by setChecked, so SetTimedIndex turning the switch
    // off sends no Switched.
    connect(FAction, &QAction::triggered, this, [this] { emit Switched(); });
}

void TRecordSwitch::SetTimedIndex(int AIndex) {
    FTimedIndex = FTimedScores ? AIndex : -1;
    const bool has = FTimedIndex >= 0;
    if (!has)
        FAction->setChecked(false);
    FAction->setEnabled(has);
}

bool TRecordSwitch::TimedShown() const {
    return FTimedIndex >= 0 && FAction->isChecked();
}
