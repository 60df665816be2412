// Turns a Qt key event into the Windows virtual-key code that the typing play
// judges: from the physical key where the platform tells it (the scan code on X11
// and Wayland, the virtual key on Windows), otherwise from the Qt key.
#pragma once

#include <QtGlobal>
#include <qnamespace.h>

class QKeyEvent;

// The virtual-key code of a key-down; 0 for a key that has no Windows code.
quint16 VirtualKeyCode(const QKeyEvent& AEvent);

// The code of a physical key given as an evdev key code (the X11 / Wayland scan
// code minus 8). AQtKey, the key Qt made of it, tells the Japanese layout's
// punctuation keys from the US ones and whether Num Lock turned a keypad digit into
// a movement key. 0 for a key that is not in the table.
quint16 VirtualKeyFromEvdev(quint32 AEvdev, int AQtKey);

// The code for a Qt key alone, for events that carry no scan code (synthesised or
// offscreen events). Gives the same codes as the scan-code path for the keys a US or
// Japanese keyboard types.
quint16 VirtualKeyFromQtKey(int AQtKey, Qt::KeyboardModifiers AModifiers);
