// Lyrics titles: one title (its texts, lyrics lines and reading lines) and the
// collection of all titles, one file each in the "words" folder.
#pragma once

#include "data/ByteBlocksUnit.h"
#include "data/TextFileUnit.h"
#include "typing/PlayTitleUnit.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TReadingService;
class TWords;

// The folder of the title files, relative to the current directory.
inline constexpr const char* WordsFolder = "words";

// One title. Line i of Input is the reading of line i of Base; nothing forces
// the two lists to have the same number of lines. A typing play plays it.
class TWordsItem : public TPlayTitle {
public:
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) {
        FFileName = AValue;
        FNativeName.clear();
    }
    // A name listed from the folder: the text it is shown and known by, and
    // the bytes the system knows the file by, through which it is read,
    // written back and deleted.
    void SetFileName(const QString& AValue, const QByteArray& ANativeName) {
        FFileName = AValue;
        FNativeName = ANativeName;
    }
    // Empty unless the name was listed from the folder.
    const QByteArray& NativeFileName() const { return FNativeName; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& AValue);
    const QString& Genre1() const { return FGenre1; }
    void SetGenre1(const QString& AValue);
    const QString& Genre2() const { return FGenre2; }
    void SetGenre2(const QString& AValue);
    const QString& ExecData() const { return FExecData; }
    void SetExecData(const QString& AValue);

    // The lists themselves; callers change them in place. A title read from a
    // file in code page 932 keeps the file's bytes, one buffer, until its lines
    // are first asked for, and decodes and splits them into the lists then (on
    // the asking thread: one at a time). A load reads only what the list of
    // titles shows.
    QStringList& Base() {
        SplitKeptText();
        return FBase;
    }
    const QStringList& Base() const override {
        SplitKeptText();
        return FBase;
    }
    QStringList& Input() {
        SplitKeptText();
        return FInput;
    }
    const QStringList& Input() const override {
        SplitKeptText();
        return FInput;
    }

    // "words/" + FileName, relative to the current directory.
    TFilePath FilePath() const;

    // Reads the title file into the fields, appending to Base and Input. False
    // when the file cannot be read; the item then stays as it was and is
    // marked as loaded in part.
    bool ReadFile(TFileError* AError = nullptr);
    // The same through buffers kept from one file to the next.
    bool ReadFile(TTextBuffers& ABuffers, TFileError* AError = nullptr);
    // The reading of a title file's lines, without the file; a view is
    // copied only when the title keeps its line.
    void ReadLines(const QStringList& ALines);
    void ReadLines(const std::vector<QStringView>& ALines);
    // Writes the title file, replacing the old one only when the new one is
    // complete. Refuses a FileName that cannot be a file inside "words".
    std::optional<TFileError> WriteFile();
    QStringList WriteLines() const;

    // True when the title's file held more than the title kept of it (a key
    // missing or out of order, text beside a section key, undecodable bytes),
    // or could not be read. Writing such a title back would destroy what was
    // not read, so it is written only after the player edited it.
    bool PartlyLoaded() const {
        SplitKeptText();
        return FPartlyLoaded;
    }
    // True after SetWords, AutoInput or a setter of a text field.
    bool Edited() const { return FEdited; }
    bool NeedsWrite() const { return !PartlyLoaded() || FEdited; }

    // Opens the music file with the application the desktop associates with
    // it, without waiting; an empty or unopenable path does nothing.
    void Exec() const override;
    // The file Exec opens: ExecData against the current directory; empty when
    // ExecData is empty.
    QUrl ExecUrl() const;

    // Replaces Input by the readings of the Base lines from the reading
    // service; leaves Input as it was when the service cannot be opened. Without
    // a service one is made, and its dictionaries loaded, for this title alone: a
    // caller that fills many titles passes one service to each.
    void AutoInput();
    void AutoInput(TReadingService& AService);

    void SetWords(const QStringList& ABase, const QStringList& AInput);

private:
    friend class TWords;
    template <typename TLines> void ReadLinesOf(const TLines& ALines);
#ifdef Q_OS_UNIX
    // The bytes of the file of a name listed from the folder open as AFolder,
    // in memory from ABlocks; null when the file cannot be read (AError then
    // says why, and the item is marked as loaded in part).
    TKeptBytes ReadListedBytes(int AFolder, TByteBlocks& ABlocks, TFileError* AError);
#endif
    // Reads the file's bytes ABytes into the fields through ABuffers: a file
    // in code page 932 up to its lyrics, keeping what AKeep(size) keeps of the
    // first size bytes of ABytes for SplitKeptText; any other file at once.
    void ReadBytes(QByteArrayView ABytes, TTextBuffers& ABuffers,
                   const std::function<TKeptBytes(qsizetype)>& AKeep);
    // The first of those; false when the file is not in code page 932. ALine
    // is memory to decode a line into.
    bool KeepBytes(QByteArrayView ABytes, QString& ALine,
                   const std::function<TKeptBytes(qsizetype)>& AKeep);
    void SplitKeptText() const {
        if (!FKeptBytes.IsNull()) {
            SplitKeptTextNow();
        }
    }
    void SplitKeptTextNow() const;
    // Tells the collection that holds this title that its lines were replaced.
    void LinesChanged();

    TWords* FOwner = nullptr; // the collection that holds this title, if any
    QString FFileName;
    QByteArray FNativeName; // empty: the UTF-8 form of FFileName
    QString FTitle;
    QString FGenre1;
    QString FGenre2;
    QString FExecData;
    mutable QStringList FBase;
    mutable QStringList FInput;
    // The file's bytes while its lines are not split yet (null once they are):
    // the lyrics begin at FKeptFrom. FKeptLost and FKeptExact tell of the lines
    // before them and of the whole file.
    mutable TKeptBytes FKeptBytes;
    qsizetype FKeptFrom = 0;
    bool FKeptLost = false;
    bool FKeptExact = true;
    mutable bool FPartlyLoaded = false;
    bool FEdited = false;
};

// All titles, in load or insertion order. Reads, writes and deletes only
// files directly inside "words". Announces a title that is about to go and a
// title whose lines were replaced, so that whoever plays it can let it go.
class TWords : public QObject {
    Q_OBJECT
public:
    int Count() const { return static_cast<int>(FItem.size()); }
    TWordsItem* GetItem(int AIndex) const { return FItem[AIndex].get(); }

    void Clear();
    // A new title with FileName ATitle + ".txt"; no file is written yet.
    TWordsItem* Add(const QString& ATitle);
    // Deletes the title's file and its timing file at once (a missing file is
    // fine) and the title.
    void Delete(int AIndex);
    // The first title whose Title is ATitle or whose FileName is ATitle + ".txt".
    int Search(const QString& ATitle) const;

    // Loads every regular file directly inside "words" (created when missing),
    // once the temporary files a killed save left in its own folder there are
    // removed, on up to AMostThreads threads (0: as many as help). A file that
    // cannot be read still gives a title, marked as loaded in part so that its
    // file is never overwritten; the errors list such files.
    TFileErrors ReadData(size_t AMostThreads = 0);
    // Writes every title that NeedsWrite, in order; one failure does not stop
    // the others.
    TFileErrors WriteData();

    // Whether AFileName can name a file directly inside "words" on Windows and
    // on Linux alike.
    static bool IsFileNameAllowed(const QString& AFileName);

signals:
    // Title AIndex is still there and is freed when the signal returns.
    void TitleAboutToBeRemoved(int AIndex);
    // The lyrics or reading lines of title AIndex were replaced (an edit, filled
    // readings); a play on the old lines no longer matches them.
    void TitleChanged(int AIndex);

private:
    // Appends an item this collection owns.
    TWordsItem* Append(std::unique_ptr<TWordsItem> AItem);

    std::vector<std::unique_ptr<TWordsItem>> FItem;
};
