// The help page of the keys (F1 on the strip): every key a player uses and what
// it does, from the strip's own key table. One page per strip, shown without
// blocking the play.
#pragma once

#include <QDialog>

class TKeyHelpForm : public QDialog {
    Q_OBJECT
public:
    explicit TKeyHelpForm(QWidget* AOwner);
};

// Shows AOwner's help page, made at the first call, in front.
TKeyHelpForm* ShowKeyHelp(QWidget* AOwner);
