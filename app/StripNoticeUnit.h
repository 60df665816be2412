// A short message for the player at the bottom of the strip, which goes away by
// itself after a few seconds: what the game tells in the middle of a play
// without stopping it with a message box.
#pragma once

#include <QLabel>

class QTimer;

class TStripNotice : public QLabel {
public:
    // How long a message stays.
    static constexpr int ShowMs = 6000;

    // Shown over AParent, the strip's drawing surface.
    explicit TStripNotice(QWidget* AParent);

    // Shows AText in place of any message shown before.
    void Notify(const QString& AText);
    // Takes the message away if it is AText: a message that no longer holds.
    void Withdraw(const QString& AText);

private:
    QTimer* FHideTimer;
};
