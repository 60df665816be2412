#include "data/FolderListingUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

namespace {

// The files one call lists at most: few enough that the first ones are read
// while the next are listed.
constexpr int FilesPerCall = 32;

// Whether the entry ANative of AFolder, of the entry type AType, is a regular
// file; the type is asked of the file itself where the file system tells none.
bool IsRegular(int AFolder, const char* ANative, unsigned char AType) {
    if (AType != DT_UNKNOWN) {
        return AType == DT_REG;
    }
    struct stat info {};
    return ::fstatat(AFolder, ANative, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

} // namespace

TFolderListing::TFolderListing(const QString& AFolder) {
    FFolder = ::open(QFile::encodeName(AFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifndef Q_OS_LINUX
    if (FFolder >= 0) {
        // The listing's own descriptor, apart from the one files are opened by.
        const int listed = ::dup(FFolder);
        FDir = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (!FDir && listed >= 0) {
            ::close(listed);
        }
    }
#endif
}

TFolderListing::~TFolderListing() {
    if (FDir) {
        ::closedir(static_cast<DIR*>(FDir));
    }
    if (FFolder >= 0) {
        ::close(FFolder);
    }
}

bool TFolderListing::IsOpen() const {
#ifdef Q_OS_LINUX
    return FFolder >= 0;
#else
    return FDir != nullptr;
#endif
}

bool TFolderListing::Next(std::vector<TListedFile>& AFiles) {
    if (!IsOpen()) {
        return false;
    }
#ifdef Q_OS_LINUX
    // The entries straight from the system, a small buffer at a time: the
    // C library's directory stream would ask for a thousand at once.
    alignas(dirent64) char buffer[FilesPerCall * 64];
    for (;;) {
        const ssize_t size = ::getdents64(FFolder, buffer, sizeof(buffer));
        if (size <= 0) {
            return false; // the end, or a failure that ends the listing
        }
        bool any = false;
        for (ssize_t at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (IsRegular(FFolder, entry->d_name, entry->d_type)) {
                AFiles.push_back({QString(), QByteArray(entry->d_name)});
                any = true;
            }
        }
        if (any) {
            return true;
        }
    }
#else
    DIR* const dir = static_cast<DIR*>(FDir);
    int listed = 0;
    while (listed < FilesPerCall) {
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            break;
        }
        if (IsRegular(::dirfd(dir), entry->d_name, entry->d_type)) {
            AFiles.push_back({QString(), QByteArray(entry->d_name)});
            ++listed;
        }
    }
    return listed > 0;
#endif
}

#else

TFolderListing::TFolderListing(const QString& AFolder) : FPath(AFolder) {}

TFolderListing::~TFolderListing() = default;

bool TFolderListing::IsOpen() const {
    return QDir(FPath).isReadable();
}

bool TFolderListing::Next(std::vector<TListedFile>& AFiles) {
    if (FListed || !IsOpen()) {
        return false;
    }
    FListed = true;
    const QFileInfoList entries =
        QDir(FPath).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    const size_t before = AFiles.size();
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && !entry.isSymLink()) {
            AFiles.push_back({entry.fileName(), QByteArray()});
        }
    }
    return AFiles.size() > before;
}

#endif
