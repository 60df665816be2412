// The installed faces that draw the Windows faces the settings and the windows'
// designs name: a face is looked up once, and a stand-in of the same kind (gothic,
// mincho, sans, serif, mono) is taken where the named one is not installed.
#pragma once

#include <QFont>
#include <QString>

// The installed family that draws AName: AName itself when installed, else the
// installed stand-in for a Windows face, else the Japanese default face.
QString InstalledFace(const QString& AName);

// A window's font as its design gives it: the face AFace draws with, APixelSize
// pixels high.
QFont FormFont(const QString& AFace, int APixelSize);
