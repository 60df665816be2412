// The folder of the key logs: the log of the play that runs, written key by key,
// the logs kept of each title (its newest plays and its best scored play), and
// the newest logs read back for the weak kana.
#pragma once

#include "data/KeyLogUnit.h"
#include "data/TextFileUnit.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class TKeyLogStore {
public:
    // How many of a title's newest plays keep their logs.
    static constexpr int KeptPlays = 20;

    explicit TKeyLogStore(const QString& AFolder = QString::fromLatin1(KeyLogFolder))
        : FFolder(AFolder) {}
    // Ends the running play's log.
    ~TKeyLogStore();
    TKeyLogStore(const TKeyLogStore&) = delete;
    TKeyLogStore& operator=(const TKeyLogStore&) = delete;

    const QString& Folder() const { return FFolder; }

    // A new play of the title AHead names, started at AWhen (local time); its
    // file is made with its first key. The play before it ends.
    void Begin(const TKeyLogHead& AHead, const QDateTime& AWhen);
    // The play ends without another line: no key goes into its log any more,
    // and its title's logs are pruned.
    void End();
    // Appends one key. A failure ends the play's log: a log that lost a key
    // would not replay to the play's record, so it names no play.
    void Add(const TKeyLogEntry& AEntry);
    // The last line of a scored play that ended with AScore points.
    void Finish(int AScore);
    // The name of the play's log inside the folder while it holds every key of
    // the play; empty before its first key, after a failure and after End.
    QString LogName() const;

    // The plays whose keys could not all be written, as one failure for the
    // list of files reported at close; nothing when all were.
    std::optional<TFileError> WriteError() const;

    // Removes the logs of the title AFileName but its KeptPlays newest and its
    // best scored play (the most points; of equal ones the first), and the
    // title's logs of no bytes, which a kill left before their first key. Only
    // regular files with a log's name and this title's head, or with the title's
    // mark in that name and no bytes, are touched.
    void Prune(const QString& AFileName) const;
    // The log of the title AFileName to race: its best scored play (the most
    // points; of equal ones the first) or, with ABest false, its newest play;
    // only plays timed like ATimed, never the running play's.
    std::optional<TKeyLogData> GhostLog(const QString& AFileName, bool ATimed, bool ABest) const;
    // The newest ACount logs that could be read, newest first.
    std::vector<TKeyLogData> Recent(int ACount) const;
    // The log named AName in the folder; nothing when it cannot be read or has
    // no head.
    std::optional<TKeyLogData> Read(const QString& AName, int* ASkipped = nullptr) const;

private:
    // The log names in the folder, newest first.
    QStringList Names() const;
    QString PathOf(const QString& AName) const;

    QString FFolder;
    TKeyLogHead FHead;
    QString FName;         // the running play's log; empty when none
    bool FWritten = false; // the file holds its head
    int FLost = 0;         // plays whose log lost a key
    QString FFirstFailure;
};
