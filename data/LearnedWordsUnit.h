// The player's own readings: the words learned from their corrections, kept in
// "learned.txt" in the data folder, one word, a tab and its reading per line, in
// UTF-8. Every fill reads these words first.
#pragma once

#include "data/TextFileUnit.h"
#include "reading/LearnedReadingUnit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The file of the learned words, relative to the current directory.
inline constexpr const char* LearnedFileName = "learned.txt";

class TLearnedWords {
public:
    explicit TLearnedWords(const QString& AFileName = QString::fromLatin1(LearnedFileName))
        : FFileName(AFileName) {}

    // Reads the file; a missing file is no word. A line that is not a run of kanji,
    // a tab and a reading in kana is skipped, and written back as it was.
    std::optional<TFileError> Load();
    // Writes the file at once, replacing the old one only when the new one is
    // complete. A file that could not be read whole is kept aside first.
    std::optional<TFileError> Save();

    const QList<TLearnedWord>& Words() const { return FWords; }
    // Learns AWord, or gives a word learned before its new reading; false when
    // AWord is no word to learn.
    bool Learn(const TLearnedWord& AWord);
    // Forgets the word; false when it was not learned.
    bool Remove(const QString& AWord);

    // A run of kanji and a reading in kana.
    static bool IsLearnable(const TLearnedWord& AWord);

private:
    QString FFileName;
    QList<TLearnedWord> FWords;
    QStringList FSkipped; // lines that were no word, kept for the next save
    bool FLoadFailed = false;
};
