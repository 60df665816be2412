// A message that does not stop the play: a box beside the window that takes
// neither the keys nor the focus, closed by the player when it suits.
#pragma once

#include <QString>

class QWidget;

void ShowNotice(QWidget* AParent, const QString& AText);
