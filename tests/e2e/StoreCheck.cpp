// Reads back what a killed game left in a data folder, with the game's own
// readers: every key log of keylogs/, history.csv and score.txt. It ends with
// status 1 and says why when a line was glued to another or does not parse,
// when a log cannot be read, when score.txt is not a whole file as the store
// writes it, when a play the history names is missing from the logs it kept
// or from the scores, or when a log ends in a score that no history row names
// (a play the records do not have, which a ghost would race). Only a last line
// without its line end (a write cut short) is let pass, and a log of no bytes
// (a kill between making the file and its first write).
// Usage: lyrikey_store_check <data folder>
#include "data/HistoryUnit.h"
#include "data/KeyLogUnit.h"
#include "data/ScoresUnit.h"
#include "data/TextFileUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

int Failures = 0;

void Fail(const QString& AText) {
    std::fprintf(stderr, "store check: %s\n", qPrintable(AText));
    ++Failures;
}

// The bytes up to and with the last line end: a line after it was cut short.
QByteArrayView WholeLines(QByteArrayView ABytes) {
    return ABytes.first(ABytes.lastIndexOf('\n') + 1);
}

std::optional<QByteArray> Bytes(const QString& AFileName, qint64 AMaxSize) {
    TFileError error;
    std::optional<QByteArray> bytes = ReadFileBytes(AFileName, &error, AMaxSize);
    if (!bytes)
        Fail(QStringLiteral("%1 cannot be read: %2").arg(AFileName, error.Message));
    return bytes;
}

// The logs of the folder by name; each must read back whole.
QHash<QString, TKeyLogData> CheckLogs(const QString& AFolder, int& AEmpty) {
    QHash<QString, TKeyLogData> logs;
    const QDir folder(AFolder);
    for (const QString& name : folder.entryList({QStringLiteral("*.csv")}, QDir::Files)) {
        const std::optional<QByteArray> bytes = Bytes(folder.filePath(name), MaxKeyLogFileSize);
        if (!bytes)
            continue;
        if (bytes->isEmpty()) {
            ++AEmpty;
            continue;
        }
        int skipped = 0;
        std::optional<TKeyLogData> log = TKeyLog::ReadBytes(WholeLines(*bytes), &skipped);
        if (!log)
            Fail(QStringLiteral("the key log %1 has no whole head").arg(name));
        else if (skipped > 0)
            Fail(QStringLiteral("the key log %1 has %2 lines that do not read")
                     .arg(name)
                     .arg(skipped));
        else if (log->Keys.empty())
            Fail(QStringLiteral("the key log %1 holds no key").arg(name));
        else
            logs.insert(name, std::move(*log));
    }
    return logs;
}

std::vector<THistoryPlay> CheckHistory(const QString& AFileName) {
    if (!QFileInfo::exists(AFileName))
        return {};
    const std::optional<QByteArray> bytes = Bytes(AFileName, MaxHistoryFileSize);
    if (!bytes)
        return {};
    int skipped = 0;
    std::vector<THistoryPlay> plays = THistory::ReadBytes(WholeLines(*bytes), &skipped);
    if (skipped > 0)
        Fail(QStringLiteral("history.csv has %1 lines that do not read").arg(skipped));
    return plays;
}

std::optional<TScores> CheckScores(const QString& AFileName) {
    if (!QFileInfo::exists(AFileName))
        return std::nullopt;
    std::optional<TScores> scores(std::in_place, AFileName);
    if (const std::optional<TFileError> error = scores->LoadFile()) {
        Fail(QStringLiteral("score.txt cannot be read: %1").arg(error->Message));
        return std::nullopt;
    }
    // A whole file is what the store writes of the records it reads from it.
    const std::optional<QByteArray> bytes = Bytes(AFileName, MaxTextFileSize);
    if (bytes && *bytes != EncodeLines(scores->SaveLines()))
        Fail(QStringLiteral("score.txt is not a whole file of the store"));
    return scores;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lyrikey_store_check <data folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    int empty = 0;
    const QHash<QString, TKeyLogData> logs =
        CheckLogs(folder.filePath(QString::fromLatin1(KeyLogFolder)), empty);
    const std::vector<THistoryPlay> plays =
        CheckHistory(folder.filePath(QStringLiteral("history.csv")));
    const std::optional<TScores> scores = CheckScores(folder.filePath(QStringLiteral("score.txt")));

    // Each stored play was kept before its history row was written: its score
    // in the store. Its log ends in its score (unless pruned since) once that
    // line, written last, is there.
    for (const THistoryPlay& play : plays) {
        const TScoreItem* best = scores ? scores->GetItemName(play.FileName) : nullptr;
        if (!best || best->Score() < play.Score)
            Fail(QStringLiteral("the play of %1 with %2 points in the history is not in score.txt")
                     .arg(play.FileName)
                     .arg(play.Score));
        if (play.KeyLog.isEmpty()) {
            Fail(QStringLiteral("the history row of %1 names no key log").arg(play.FileName));
            continue;
        }
        const auto log = logs.constFind(play.KeyLog);
        if (log == logs.cend()) {
            if (QFileInfo::exists(folder.filePath(QStringLiteral("keylogs/") + play.KeyLog)))
                Fail(
                    QStringLiteral("the key log %1 of the history does not read").arg(play.KeyLog));
            continue;
        }
        if (log->Head.FileName != play.FileName || (log->Score && *log->Score != play.Score))
            Fail(QStringLiteral("the key log %1 is not that of the history's play")
                     .arg(play.KeyLog));
    }
    // A log ends in its score only once the store and the history hold its
    // play: a kill in between leaves one the history names without its score,
    // and those are counted.
    QSet<QString> named;
    for (const THistoryPlay& play : plays)
        named.insert(play.KeyLog);
    int unscored = 0;
    for (auto log = logs.cbegin(); log != logs.cend(); ++log) {
        if (log->Score && !named.contains(log.key()))
            Fail(QStringLiteral("the key log %1 ends in a score that no history row names")
                     .arg(log.key()));
        unscored += !log->Score && named.contains(log.key()) ? 1 : 0;
    }
    std::printf("store check: %lld key logs (%d empty, %d in the history without their score), "
                "%zu history rows, %d scores\n",
                qlonglong(logs.size()), empty, unscored, plays.size(),
                scores ? scores->Count() : 0);
    return Failures == 0 ? 0 : 1;
}
