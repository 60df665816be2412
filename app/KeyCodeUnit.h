// Turns a Qt key event into the Windows virtual-key code that the typing play
// judges. On Windows the system's virtual key is taken as it is. On X11 and Wayland
// the letters and the marks , . - come from what the active keyboard layout prints on
// the key (so a German Z or a French A types what it shows), everything else from the
// physical key's place (the scan code): the digits of the main block, the keypad,
// Num Lock, and every key of a layout that prints no Latin character (Cyrillic,
// Greek). Events without a scan code fall back on the Qt key.
#pragma once

#include <QtGlobal>
#include <qnamespace.h>

class QKeyEvent;

// The virtual-key code of a key-down; 0 for a key that has no Windows code.
quint16 VirtualKeyCode(const QKeyEvent& AEvent);

// The code of a physical key given as an evdev key code (the X11 / Wayland scan
// code minus 8). AQtKey, the key Qt made of the event, tells the Japanese layout's
// punctuation keys from the US ones and whether Num Lock turned a keypad digit into
// a movement key; a digit or one of , . - in it gives that code. ALayoutKey is the Latin character
// the active layout prints on the key without Shift, as a Qt key (Qt::Key_Z, Qt::Key_Minus, 0xDF
// for ß), or 0 when the layout prints no Latin character there or it is not known. 0 for a key that
// is not in the table.
quint16 VirtualKeyFromEvdev(quint32 AEvdev, int AQtKey, int ALayoutKey);

// The Qt key of a Latin character given as an X keysym (Latin-1 keysyms and Unicode
// keysyms up to U+00FF; letters as their capitals); 0 for any other keysym (Cyrillic,
// Greek, dead keys, function keys).
int LayoutKeyFromKeysym(quint32 AKeysym);

// The code for a Qt key alone, for events that carry no scan code (synthesised or
// offscreen events). Gives the same codes as the scan-code path for the keys a US or
// Japanese keyboard types.
quint16 VirtualKeyFromQtKey(int AQtKey, Qt::KeyboardModifiers AModifiers);
