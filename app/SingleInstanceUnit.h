// One game per data folder: the first program started on a folder holds a lock
// file in it and listens under a name made from the folder's path; a later one
// finds the lock, asks the first to come to the front and ends, instead of
// playing on the same files and overwriting them when it closes.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // What Claim found.
    enum class TClaim {
        First,   // no other game runs on the folder: this one holds it now
        Raised,  // another game runs on it and was asked to come to the front
        Running, // another game holds the folder but could not be reached
        NoGuard, // the lock file cannot be made (say, a read-only folder): no guard
    };

    // The guard of the data folder ADataDir; nothing is claimed yet.
    explicit TSingleInstance(const QString& ADataDir, QObject* AParent = nullptr);
    ~TSingleInstance() override;

    TClaim Claim();

    // The name the first game listens under: the same for every spelling of the
    // folder's path.
    static QString ServerName(const QString& ADataDir);
    static QString LockFileName() { return QStringLiteral("lyrikey.lock"); }

signals:
    // A later start on the folder asked this game to come to the front.
    void RaiseRequested();

private:
    void Listen();

    QString FDataDir;
    std::unique_ptr<QLockFile> FLock;
    QLocalServer* FServer = nullptr;
};
