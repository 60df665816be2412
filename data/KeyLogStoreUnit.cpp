#include "data/KeyLogStoreUnit.h"

#include "data/AppendFileUnit.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

TKeyLogStore::~TKeyLogStore() {
    End();
}

void TKeyLogStore::Begin(const TKeyLogHead& AHead, const QDateTime& AWhen) {
    End();
    FHead = AHead;
    FWritten = false;
    // Two plays of a title in one millisecond (a test, a restart held down) get
    // names of their own.
    QDateTime when = AWhen;
    do {
        FName = TKeyLog::LogName(when, AHead.FileName);
        when = when.addMSecs(1);
    } while (QFileInfo::exists(PathOf(FName)));
}

void TKeyLogStore::End() {
    // The title's oldest log goes once the new one is complete, away from the keys.
    if (FWritten && !FName.isEmpty())
        Prune(FHead.FileName);
    FName.clear();
    FWritten = false;
}

QString TKeyLogStore::PathOf(const QString& AName) const {
    return FFolder + u'/' + AName;
}

void TKeyLogStore::Add(const TKeyLogEntry& AEntry) {
    if (FName.isEmpty())
        return;
    const bool first = !FWritten;
    if (first && !QDir().mkpath(FFolder)) {
        if (FLost++ == 0)
            FFirstFailure = QStringLiteral("フォルダ「%1」を作成できません。").arg(FFolder);
        FName.clear();
        return;
    }
    // The file's first line and the name outlive a power cut; the keys after it
    // outlive a killed program, each in one write, without waiting for the disk
    // between two keys. The play's end flushes them all.
    const std::optional<QString> failure =
        AppendLines(PathOf(FName), TKeyLog::HeadLine(FHead), TKeyLog::KeyLine(AEntry), first);
    if (failure) {
        if (FLost++ == 0)
            FFirstFailure = *failure;
        FName.clear();
        return;
    }
    FWritten = true;
}

void TKeyLogStore::Finish(int AScore) {
    if (FName.isEmpty() || !FWritten)
        return;
    if (const std::optional<QString> failure =
            AppendLines(PathOf(FName), TKeyLog::HeadLine(FHead), TKeyLog::ScoreLine(AScore))) {
        if (FLost++ == 0)
            FFirstFailure = *failure;
        FName.clear();
    }
}

QString TKeyLogStore::LogName() const {
    return FWritten ? FName : QString();
}

std::optional<TFileError> TKeyLogStore::WriteError() const {
    if (FLost == 0)
        return std::nullopt;
    return TFileError{FFolder, QStringLiteral("%1 回分のプレイのキー記録を書き込めませんでした。%2")
                                   .arg(FLost)
                                   .arg(FFirstFailure)};
}

QStringList TKeyLogStore::Names() const {
    // Links are not the program's: they are neither read nor removed.
    QStringList names = QDir(FFolder).entryList({QStringLiteral("*.csv")},
                                                QDir::Files | QDir::NoSymLinks | QDir::Hidden);
    names.removeIf([](const QString& AName) { return !TKeyLog::IsLogName(AName); });
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

std::optional<TKeyLogData> TKeyLogStore::Read(const QString& AName, int* ASkipped) const {
    const std::optional<QByteArray> bytes =
        ReadFileBytes(PathOf(AName), nullptr, MaxKeyLogFileSize);
    if (!bytes)
        return std::nullopt;
    return TKeyLog::ReadBytes(*bytes, ASkipped);
}

void TKeyLogStore::Prune(const QString& AFileName) const {
    const QString mark = TKeyLog::TitleMark(AFileName);
    struct TKept {
        QString Name;
        std::optional<int> Score;
    };
    std::vector<TKept> logs; // newest first
    for (const QString& name : Names()) {
        if (name.mid(20, 8) != mark)
            continue;
        // A log's file is made and given its first key in one append, so one of
        // no bytes is what a kill in between left: it names no play. The running
        // play's log never is one, and is left alone all the same.
        if (name != FName && QFileInfo(PathOf(name)).size() == 0) {
            RemoveFile(PathOf(name));
            continue;
        }
        const std::optional<TKeyLogData> log = Read(name);
        // Another title with the same mark, or a file that is no log.
        if (log && log->Head.FileName == AFileName)
            logs.push_back({name, log->Score});
    }
    if (int(logs.size()) <= KeptPlays)
        return;
    // The best play: the most points, and of equal ones the first, as the score
    // store keeps it.
    const TKept* best = nullptr;
    for (auto it = logs.rbegin(); it != logs.rend(); ++it) {
        if (it->Score && (!best || *it->Score > *best->Score))
            best = &*it;
    }
    for (size_t i = KeptPlays; i < logs.size(); ++i) {
        if (&logs[i] != best)
            RemoveFile(PathOf(logs[i].Name));
    }
}

std::optional<TKeyLogData> TKeyLogStore::GhostLog(const QString& AFileName, bool ATimed,
                                                  bool ABest) const {
    const QString mark = TKeyLog::TitleMark(AFileName);
    std::optional<TKeyLogData> found;
    for (const QString& name : Names()) { // newest first
        if (name.mid(20, 8) != mark || name == FName)
            continue;
        std::optional<TKeyLogData> log = Read(name);
        if (!log || log->Head.FileName != AFileName || log->Head.Timed != ATimed)
            continue;
        if (!ABest)
            return log;
        // Of equal scores the older one, as the score store keeps the first.
        if (log->Score && (!found || *log->Score >= *found->Score))
            found = std::move(log);
    }
    return found;
}

std::vector<TKeyLogData> TKeyLogStore::Recent(int ACount) const {
    std::vector<TKeyLogData> logs;
    for (const QString& name : Names()) {
        if (int(logs.size()) >= ACount)
            break;
        if (std::optional<TKeyLogData> log = Read(name))
            logs.push_back(std::move(*log));
    }
    return logs;
}
