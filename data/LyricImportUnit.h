// Titles made from the lyric files a player already has (LRC in its forms,
// ASS/SSA): the lyrics lines, their readings (the file's rubies first, the
// reading service for the rest), the timing and the music beside the file.
#pragma once

#include "data/LyricSheetUnit.h"
#include "data/TextFileUnit.h"
#include "data/TimingUnit.h"

#include <QString>
#include <QStringList>

#include <optional>

class TReadingService;
class TWords;

// Reads a lyric file, whatever its encoding: ASS/SSA by its name (".ass",
// ".ssa") or its "[Script Info]" head, LRC otherwise. Nothing, with AError (the
// file and the line at fault), when it cannot be imported.
std::optional<TLyricSheet> ReadLyricFile(const QString& AFileName, TFileError* AError = nullptr);

// What a new title is made of.
struct TImportedTitle {
    QString Title;    // the file's title, else the file's base name
    QString Genre1;   // the artist, when the file names one
    QString ExecData; // the audio file of the same base name beside the file, if any
    QStringList Base;
    QStringList Input;
    std::optional<TTiming> Timing; // none for lyrics without times
};

// The title of a sheet read from AFileName. The reading of a line is built
// from its rubies, ruby text in place of its base; between them, kana are kept
// as they are and a part holding kanji is read by the service, which reads a
// line without rubies whole.
TImportedTitle MakeImportedTitle(const TLyricSheet& ASheet, const QString& AFileName,
                                 TReadingService& AService);

// The audio file of the same base name beside AFileName; empty when none.
QString MusicBeside(const QString& AFileName);

// Adds ATitle to AWords as the title AName, its file in "words" and its timing
// file written at once. On a failure nothing is left: neither file nor title.
// AName is one the title list accepts (not taken, a name allowed).
std::optional<TFileError> AddImportedTitle(TWords& AWords, const QString& AName,
                                           const TImportedTitle& ATitle);
