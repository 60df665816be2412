// Files that are only ever appended to, a whole line at a time (the history, the
// key logs): each append is one write, so that a kill never leaves half of it
// and a torn last line from a crash is closed off before the next line, which
// never glues onto it. Readers skip a line that does not parse and keep it.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Writes ALines (whole lines, line ends included) at the end of AFileName: the
// header AHeader first when the file is new or empty, a line break first when
// its last line has none. With ASync the file (and the folder, for a new file)
// is then flushed to disk, so that the lines outlive a power cut too; without,
// they outlive a killed program only. Nothing on success, the reason otherwise.
// A failed append leaves the file as it was: it is cut back to its old length,
// a new one removed. A symbolic link is not written through: it could lead out
// of the data folder; nor is anything but a regular file.
std::optional<QString> AppendLines(const QString& AFileName, const QByteArray& AHeader,
                                   const QByteArray& ALines, bool ASync = true);
