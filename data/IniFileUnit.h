// Settings files in the INI format: "[SECTION]" lines and "KEY=value" lines.
// Sections and keys are found without regard to case; writing a key changes
// only its own line, so every other line of the file keeps its text and place.
#pragma once

#include "data/TextFileUnit.h"

#include <QString>
#include <QStringList>

#include <optional>

class TIniFile {
public:
    explicit TIniFile(const QString& AFileName) : FFileName(AFileName) {}

    const QString& FileName() const { return FFileName; }
    const QStringList& Lines() const { return FLines; }
    void SetLines(const QStringList& ALines) { FLines = ALines; }

    // Reads the file again. A missing file is an empty one; a file that exists
    // but cannot be read gives false and leaves the lines empty.
    bool Load(TFileError* AError = nullptr);
    // False when the last Load read a file with bytes that have no character:
    // the lines then lack what those bytes were.
    bool LoadedInFull() const { return FInFull; }
    // Writes the lines to the file.
    std::optional<TFileError> UpdateFile() const;

    // The value of the first key AKey in the first section ASection, without
    // blanks at either end and without quotation marks around the whole value;
    // nothing when there is no such key.
    std::optional<QString> ReadString(const QString& ASection, const QString& AKey) const;
    // Replaces the value of that key, or adds the key after the last key of the
    // section (comments and blank lines that end it stay below), or adds the
    // section at the end of the file. Line breaks and NULs cannot be part of a
    // value and are left out.
    void WriteString(const QString& ASection, const QString& AKey, const QString& AValue);

private:
    struct TKeyLine {
        qsizetype Line;       // index in FLines, or -1
        qsizetype SectionEnd; // index after the section's last key line, or -1
    };
    TKeyLine Find(const QString& ASection, const QString& AKey) const;

    QString FFileName;
    QStringList FLines;
    bool FInFull = true;
};
