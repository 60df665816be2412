/*
 * Appends lines to a file, returning nothing on success or the error text on failure. An empty or
 * new file gets the header first, and one whose last byte is not a line feed gets a line break, so
 * that new lines do not join an unfinished one. The Windows and POSIX forms both refuse symbolic
 * links and try to undo the append when a write fails.
 */
#include "data/AppendFileUnit.h"

#include "data/TextFileUnit.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString SymbolicLinkText() {
    return QStringLiteral("シンボリックリンクには書き込みません。");
}

} // namespace

#ifdef Q_OS_WIN
std::optional<QString> AppendLines(const QString& AFileName, const QByteArray& AHeader,
                                   const QByteArray& ALines, bool ASync) {
    if (QFileInfo(AFileName).isSymLink()) {
        return SymbolicLinkText();
    }
    // Asked before opening, because ReadWrite creates a missing file; a failed append then removes
    // a new file but only shortens an old one.
    const bool existed = QFileInfo::exists(AFileName);
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadWrite)) {
        return FileErrorReason(file);
    }
    const qint64 oldSize = file.size();
    QByteArray out;
    if (oldSize == 0) {
        out = AHeader;
    } else if (file.seek(oldSize - 1) && file.read(1) != "\n") {
        out = "\r\n";
    }
    out += ALines;
    // The check above moved the position, so seek back to the end; flush hands Qt's buffer to the
    // system before _commit forces it to disk.
    if (!file.seek(oldSize) || file.write(out) != out.size() || !file.flush() ||
        (ASync && _commit(file.handle()) != 0)) {
        const QString message = FileErrorReason(file);
        if (existed) {
            file.resize(oldSize);
            file.close();
        } else {
            file.remove();
        }
        return message;
    }
    return std::nullopt;
}
#else
std::optional<QString> AppendLines(const QString& AFileName, const QByteArray& AHeader,
                                   const QByteArray& ALines, bool ASync) {
    const QByteArray path = QFile::encodeName(AFileName);
    // O_NOFOLLOW makes opening a link fail with ELOOP, and O_APPEND puts each write at the file's
    // current end.
    constexpr int Flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    bool created = false;
    int fd = ::open(path.constData(), Flags);
    if (fd < 0 && errno == ENOENT) {
        // O_EXCL succeeds only if this call made the file, so fail never unlinks one that another
        // process created in between.
        fd = ::open(path.constData(), Flags | O_CREAT | O_EXCL, 0666);
        created = fd >= 0;
    }
    if (fd < 0) {
        return errno == ELOOP ? SymbolicLinkText() : FileErrorReason(errno);
    }
    struct stat info {};
    // Puts the file back as it was before this append.
    auto fail = [&]() {
        // Read first, since the cleanup calls may change errno.
        const QString reason = FileErrorReason(errno);
        if (created) {
            ::unlink(path.constData());
        } else if (::ftruncate(fd, info.st_size) == 0) {
            ::fsync(fd);
        }
        ::close(fd);
        return std::optional<QString>(reason);
    };
    if (::fstat(fd, &info) != 0) {
        return fail();
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return QStringLiteral("通常のファイルではありません。");
    }
    QByteArray out;
    if (info.st_size == 0) {
        out = AHeader;
    } else {
        char last = 0;
        // For a 10-byte file this reads offset 9; a CR LF ending passes too, as its last byte is
        // the line feed.
        if (::pread(fd, &last, 1, info.st_size - 1) != 1) {
            return fail();
        }
        if (last != '\n') {
            out = "\r\n";
        }
    }
    out += ALines;
    // One write for the whole line; only a full disk or the like splits it,
    // and the rest then follows at once.
    const char* data = out.constData();
    qsizetype left = out.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write of zero bytes sets no errno, so fail needs one to report.
            if (written == 0) {
                errno = ENOSPC;
            }
            return fail();
        }
        data += written;
        left -= written;
    }
    if (ASync && ::fsync(fd) != 0) {
        return fail();
    }
    if (::close(fd) != 0) {
        return FileErrorReason(errno);
    }
    if (created && ASync) {
        // A new file's name must outlive a crash as well as its line.
        const QByteArray folder = QFile::encodeName(QFileInfo(AFileName).absolutePath());
        const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    return std::nullopt;
}
#endif
