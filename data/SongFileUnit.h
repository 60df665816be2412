// Which files the desktop may be asked to open as a title's music. A title
// names its music by any path, and titles are passed from player to player: a
// path to a program, a script or a desktop launcher would have the desktop run
// it. Only songs and videos, told by their names and contents, are opened.
#pragma once

#include <QString>

// Whether APath is a regular file of a sound or video type.
bool IsSongFile(const QString& APath);
