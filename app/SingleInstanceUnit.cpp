#include "app/SingleInstanceUnit.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

// What a later start sends to the first: one line.
const QByteArray RaiseMessage = "raise\n";

// How long a later start waits for the first to answer; the first may still be
// starting and not listen yet.
constexpr int ConnectMs = 2000;

} // namespace

TSingleInstance::TSingleInstance(const QString& ADataDir, QObject* AParent)
    : QObject(AParent), FDataDir(ADataDir) {}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::ServerName(const QString& ADataDir) {
    QString path = QFileInfo(ADataDir).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QDir(ADataDir).absolutePath());
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("lyrikey-") + QString::fromLatin1(hash.toHex().left(24));
}

TSingleInstance::TClaim TSingleInstance::Claim() {
    FLock = std::make_unique<QLockFile>(QDir(FDataDir).filePath(LockFileName()));
    // Never stale by its age, as a game holds its folder for hours; a lock whose
    // game is gone (killed, crashed) is still taken over at once.
    FLock->setStaleLockTime(0);
    if (FLock->tryLock(0)) {
        Listen();
        return TClaim::First;
    }
    if (FLock->error() != QLockFile::LockFailedError) {
        FLock.reset();
        return TClaim::NoGuard;
    }
    FLock.reset();
    QLocalSocket socket;
    socket.connectToServer(ServerName(FDataDir));
    if (!socket.waitForConnected(ConnectMs))
        return TClaim::Running;
    socket.write(RaiseMessage);
    const bool sent = socket.waitForBytesWritten(ConnectMs);
    socket.disconnectFromServer();
    return sent ? TClaim::Raised : TClaim::Running;
}

void TSingleInstance::Listen() {
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = ServerName(FDataDir);
    // A name left behind by a game that was killed: the lock says it is gone.
    QLocalServer::removeServer(name);
    if (!FServer->listen(name))
        return; // the folder stays locked; a later start is told the game runs
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == RaiseMessage)
                    emit RaiseRequested();
                socket->disconnectFromServer();
            });
        }
    });
}
