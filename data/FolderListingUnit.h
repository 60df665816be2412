// The regular files directly inside a folder, listed a few dozen at a time so
// that a load can read the first ones while the next are listed, with the
// folder kept open so that each file is opened by its name in it.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// A listed file: its bytes where the system names files by bytes (decoded
// into a name by whoever reads it), else its name.
struct TListedFile {
    QString Name;
    QByteArray NativeName;
};

class TFolderListing {
public:
    explicit TFolderListing(const QString& AFolder);
    ~TFolderListing();
    TFolderListing(const TFolderListing&) = delete;
    TFolderListing& operator=(const TFolderListing&) = delete;

    // False when the folder cannot be listed.
    bool IsOpen() const;
    // Appends the next regular files of the listing, in its order, to AFiles
    // (links and everything else left out); false once the listing has ended,
    // nothing appended then.
    bool Next(std::vector<TListedFile>& AFiles);
#ifdef Q_OS_UNIX
    // The open folder, to open its files by name relative to it.
    int Descriptor() const {
        return FFolder;
    }
#endif

private:
#ifdef Q_OS_UNIX
    int FFolder = -1;
    void* FDir = nullptr; // where the listing goes through the C library
#else
    QString FPath;
    bool FListed = false;
#endif
};
