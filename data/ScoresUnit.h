// The score store: the best play of every title, one score record per title
// file name, kept in "score.txt" (nine lines per record).
#pragma once

#include "data/TextFileUnit.h"
#include "typing/ScoreUnit.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class TScores {
public:
    explicit TScores(const QString& AFileName = QStringLiteral("score.txt"))
        : FFileName(AFileName) {}

    const QString& FileName() const { return FFileName; }
    int Count() const { return static_cast<int>(FItem.size()); }

    // Replaces the store by the records of the file; a missing file gives an
    // empty store. A file that cannot be read, or not in full (bytes without a
    // character), gives the records that could be read and an error that tells
    // the player the file will be kept; SaveFile then first gives the old file
    // another name beside it (AsideName) and never writes over it.
    std::optional<TFileError> LoadFile();
    // The records of a score file's lines, without the file.
    void LoadLines(const QStringList& ALines);
    // Writes the store to its file at once, replacing the old file only when
    // the new one is complete.
    std::optional<TFileError> SaveFile();
    QStringList SaveLines() const;

    // The first record named AName (case counts), or -1.
    int SearchItem(const QString& AName) const;
    // Keeps AScore as the record of AName when it beats the stored score.
    void RegScore(const QString& AName, const TScoreItem& AScore);
    // The rank of AName's record, or 5 (no rank) when it has none.
    int GetRank(const QString& AName) const;
    // The sums of all records' counts, times and misses per slot, and the
    // worst slots of those sums; Name, Rank, Score and Combo stay.
    void GetAllScore(TScoreItem& AScore) const;
    void DeleteScore(int AIndex);
    TScoreItem* GetItem(int AIndex) const { return FItem[AIndex].get(); }
    // The first record named AName, or null.
    TScoreItem* GetItemName(const QString& AName) const;

    // The number after the first AKey of ALine (any letter case), read as a
    // 64-bit decimal and cut to its low 32 bits; 0 when it is no number.
    static quint32 GetKeyValue(const QString& ALine, const QString& AKey);

private:
    void ClearItems() { FItem.clear(); }
    TScoreItem* AddItem(const QString& AName);

    QString FFileName;
    std::vector<std::unique_ptr<TScoreItem>> FItem;
    bool FLoadFailed = false;
};
