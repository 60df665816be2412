#include "data/WordsUnit.h"

#include "data/FileThreadsUnit.h"
#include "reading/ReadingUnit.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <array>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The keys of a title file, in the order the reader expects them.
const std::array<QString, 6> Keys = {
    QStringLiteral("TITLE="), QStringLiteral("GENRE1="),     QStringLiteral("GENRE2="),
    QStringLiteral("DATA="),  QStringLiteral("BASE_WORDS="), QStringLiteral("INPUT_WORDS="),
};
enum TReadState { StateTitle, StateGenre1, StateGenre2, StateData, StateBase, StateInput };

QString WithoutKey(QStringView ALine, const QString& AKey) {
    return ALine.toString().remove(AKey, Qt::CaseSensitive);
}

// Reads the titles' files into AItems, a failure into AFailures at the same
// place; a title is read by one thread only, each thread with buffers of its
// own.
void ReadTitles(const std::vector<std::unique_ptr<TWordsItem>>& AItems,
                std::vector<std::optional<TFileError>>& AFailures, size_t AMostThreads) {
    ForEachOnFileThreads<TTextBuffers>(AItems.size(), FileThreadCount(AItems.size(), AMostThreads),
                                       [&](size_t AIndex, TTextBuffers& ABuffers) {
                                           TFileError error;
                                           if (!AItems[AIndex]->ReadFile(ABuffers, &error)) {
                                               AFailures[AIndex] = error;
                                           }
                                       });
}

// A line to keep: a list's own string is shared, a view is copied.
const QString& KeptLine(const QString& ALine) {
    return ALine;
}
QString KeptLine(QStringView ALine) {
    return ALine.toString();
}

// A name that stays inside the folder it is joined to.
bool IsPlainName(const QString& AName) {
    if (AName.isEmpty() || AName == u"." || AName == u"..") {
        return false;
    }
    for (QChar c : AName) {
        if (c == u'/' || c == QChar(0)) {
            return false;
        }
#ifdef Q_OS_WIN
        if (c == u'\\' || c == u':') {
            return false;
        }
#endif
    }
    return true;
}

bool IsReservedDeviceName(const QString& AFileName) {
    static const QStringList Devices = {"CON", "PRN", "AUX", "NUL"};
    const QString stem = AFileName.section(u'.', 0, 0).toUpper();
    if (Devices.contains(stem)) {
        return true;
    }
    return stem.size() == 4 && (stem.startsWith(u"COM") || stem.startsWith(u"LPT")) &&
           stem[3] >= u'1' && stem[3] <= u'9';
}

// A name that stays inside the folder it is joined to, as the system has it.
bool IsPlainNativeName(const QByteArray& AName) {
    return !AName.isEmpty() && AName != "." && AName != ".." && !AName.contains('/') &&
           !AName.contains('\0');
}

struct TListedFile {
    QString Name;
    QByteArray NativeName;
};

// The regular files directly inside AFolder, in listing order. Symbolic links
// could lead out of the folder, and special files (pipes, devices) are no
// titles. Nothing when the folder cannot be listed.
std::optional<QList<TListedFile>> ListRegularFiles(const QString& AFolder) {
    QList<TListedFile> names;
#ifdef Q_OS_UNIX
    // The directory entries' own types spare a stat per file where the file
    // system gives them.
    DIR* dir = ::opendir(QFile::encodeName(AFolder).constData());
    if (!dir) {
        return std::nullopt;
    }
    while (const dirent* entry = ::readdir(dir)) {
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(info.st_mode);
        }
        if (regular) {
            const QByteArray native(entry->d_name);
            names.append({DecodeFileName(native), native});
        }
    }
    ::closedir(dir);
#else
    if (!QDir(AFolder).isReadable()) {
        return std::nullopt;
    }
    const QFileInfoList entries =
        QDir(AFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && !entry.isSymLink()) {
            names.append({entry.fileName(), QByteArray()});
        }
    }
#endif
    return names;
}

} // namespace

void TWordsItem::SetTitle(const QString& AValue) {
    FTitle = AValue;
    FEdited = true;
}

void TWordsItem::SetGenre1(const QString& AValue) {
    FGenre1 = AValue;
    FEdited = true;
}

void TWordsItem::SetGenre2(const QString& AValue) {
    FGenre2 = AValue;
    FEdited = true;
}

void TWordsItem::SetExecData(const QString& AValue) {
    FExecData = AValue;
    FEdited = true;
}

TFilePath TWordsItem::FilePath() const {
    static const QString Folder = QString::fromLatin1(WordsFolder) + u'/';
    static const QByteArray NativeFolder = QFile::encodeName(Folder);
    if (FNativeName.isEmpty()) {
        return TFilePath(Folder + FFileName);
    }
    return TFilePath(Folder + FFileName, NativeFolder + FNativeName);
}

bool TWordsItem::ReadFile(TFileError* AError) {
    TTextBuffers buffers;
    return ReadFile(buffers, AError);
}

bool TWordsItem::ReadFile(TTextBuffers& ABuffers, TFileError* AError) {
    if (FNativeName.isEmpty() ? !IsPlainName(FFileName) : !IsPlainNativeName(FNativeName)) {
        FPartlyLoaded = true;
        if (AError) {
            *AError = {FilePath().Text(),
                       QStringLiteral("この名前はフォルダーの中のファイル名にできません。")};
        }
        return false;
    }
    if (!ReadTextLines(FilePath(), ABuffers, AError)) {
        FPartlyLoaded = true;
        return false;
    }
    SplitKeptText();
    if (FBase.isEmpty() && FInput.isEmpty()) {
        // Nothing to append to: the lines stay in one copy of the text.
        KeepText(ABuffers.Text.Text, ABuffers.Lines, ReadHeader(ABuffers.Lines));
    } else {
        ReadLines(ABuffers.Lines);
    }
    FPartlyLoaded = FPartlyLoaded || !ABuffers.Text.Exact;
    return true;
}

void TWordsItem::ReadLines(const QStringList& ALines) {
    ReadLinesOf(ALines);
}

void TWordsItem::ReadLines(const std::vector<QStringView>& ALines) {
    ReadLinesOf(ALines);
}

template <typename TLines> TWordsItem::TSections TWordsItem::ReadHeader(const TLines& ALines) {
    QString* const values[] = {&FTitle, &FGenre1, &FGenre2, &FExecData};
    const qsizetype count = qsizetype(ALines.size());
    int state = StateTitle;
    // The lyrics are the lines between the two section keys, the readings all
    // lines after the second; both are found first so that each list grows once.
    TSections sections;
    sections.Input = count;
    // Anything the title will not keep: skipped lines, text beside a section key.
    bool lost = false;
    for (qsizetype i = 0; i < count && state != StateInput; ++i) {
        const QStringView line(ALines[i]);
        switch (state) {
        case StateTitle:
        case StateGenre1:
        case StateGenre2:
        case StateData:
            if (line.contains(Keys[state], Qt::CaseSensitive)) {
                *values[state] = WithoutKey(line, Keys[state]);
                ++state;
            } else {
                lost = true;
            }
            break;
        default:
            if (sections.Base < 0) {
                if (line.contains(Keys[StateBase], Qt::CaseSensitive)) {
                    sections.Base = i + 1;
                }
                lost = lost || line != Keys[StateBase];
            } else if (line.contains(Keys[StateInput], Qt::CaseSensitive)) {
                state = StateInput;
                sections.Input = i;
                sections.HasInput = true;
                lost = lost || line != Keys[StateInput];
            }
            break;
        }
    }
    FPartlyLoaded = lost || state != StateInput;
    return sections;
}

template <typename TLines> void TWordsItem::ReadLinesOf(const TLines& ALines) {
    SplitKeptText();
    const TSections sections = ReadHeader(ALines);
    const qsizetype count = qsizetype(ALines.size());
    if (sections.Base >= 0) {
        FBase.reserve(FBase.size() + (sections.Input - sections.Base));
        for (qsizetype i = sections.Base; i < sections.Input; ++i) {
            FBase.append(KeptLine(ALines[i]));
        }
    }
    if (sections.HasInput) {
        FInput.reserve(FInput.size() + (count - sections.Input - 1));
        for (qsizetype i = sections.Input + 1; i < count; ++i) {
            FInput.append(KeptLine(ALines[i]));
        }
    }
}

void TWordsItem::KeepText(QStringView AText, const std::vector<QStringView>& ALines,
                          const TSections& ASections) {
    const qsizetype count = qsizetype(ALines.size());
    if (ASections.Base < 0 || ASections.Base >= count) {
        return; // no lyrics key, or nothing after it
    }
    // Each section runs from the start of its first line to the start of the
    // line after it (the text's end for the last), so that it splits into the
    // same lines again.
    const auto at = [&](qsizetype ALine) { return ALines[ALine].data() - AText.data(); };
    const qsizetype from = at(ASections.Base);
    FKeptBase = (ASections.Input < count ? at(ASections.Input) : AText.size()) - from;
    FKeptInput =
        ASections.HasInput && ASections.Input + 1 < count ? at(ASections.Input + 1) - from : -1;
    FKeptText = AText.sliced(from).toString();
}

void TWordsItem::SplitKeptTextNow() const {
    const QStringView text(FKeptText);
    FBase = SplitLines(text.first(FKeptBase));
    if (FKeptInput >= 0) {
        FInput = SplitLines(text.sliced(FKeptInput));
    }
    FKeptText = QString();
}

QStringList TWordsItem::WriteLines() const {
    SplitKeptText();
    QStringList lines;
    lines.reserve(6 + FBase.size() + FInput.size());
    lines << Keys[StateTitle] + FTitle << Keys[StateGenre1] + FGenre1 << Keys[StateGenre2] + FGenre2
          << Keys[StateData] + FExecData << Keys[StateBase];
    lines += FBase;
    lines << Keys[StateInput];
    lines += FInput;
    return lines;
}

std::optional<TFileError> TWordsItem::WriteFile() {
    // A name listed from the folder is one the system already holds there; a
    // new one must be a name on every system.
    if (FNativeName.isEmpty() ? !TWords::IsFileNameAllowed(FFileName)
                              : !IsPlainNativeName(FNativeName)) {
        return TFileError{FilePath().Text(),
                          QStringLiteral("この名前はフォルダーの中のファイル名にできません。")};
    }
    std::optional<TFileError> error = WriteTextLines(FilePath(), WriteLines());
    if (!error) {
        FPartlyLoaded = false;
    }
    return error;
}

QUrl TWordsItem::ExecUrl() const {
    if (FExecData.isEmpty()) {
        return {};
    }
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(FExecData));
}

void TWordsItem::Exec() const {
    const QUrl url = ExecUrl();
    // The desktop services belong to the GUI application; without one (a
    // test, a tool) there is nothing to open the file with.
    if (url.isEmpty() || !QFileInfo::exists(url.toLocalFile()) ||
        !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    QDesktopServices::openUrl(url);
}

void TWordsItem::AutoInput() {
    std::unique_ptr<TReadingService> service = CreateReadingService();
    AutoInput(*service);
}

void TWordsItem::AutoInput(TReadingService& AService) {
    if (!AService.Open()) {
        return;
    }
    SplitKeptText();
    const QStringList before = FInput;
    FInput.clear();
    for (const QString& line : std::as_const(FBase)) {
        QString reading;
        FInput.append(AService.GetPhonetic(line, reading) ? reading : QString());
    }
    AService.Close();
    FEdited = true;
    if (FInput != before) {
        LinesChanged();
    }
}

void TWordsItem::SetWords(const QStringList& ABase, const QStringList& AInput) {
    SplitKeptText();
    const bool changed = FBase != ABase || FInput != AInput;
    FBase.clear();
    FBase += ABase;
    FInput.clear();
    FInput += AInput;
    FEdited = true;
    if (changed) {
        LinesChanged();
    }
}

void TWordsItem::LinesChanged() {
    if (!FOwner) {
        return;
    }
    for (int i = 0; i < FOwner->Count(); ++i) {
        if (FOwner->GetItem(i) == this) {
            emit FOwner->TitleChanged(i);
            return;
        }
    }
}

TWordsItem* TWords::Append(std::unique_ptr<TWordsItem> AItem) {
    AItem->FOwner = this;
    FItem.push_back(std::move(AItem));
    return FItem.back().get();
}

void TWords::Clear() {
    for (int i = Count() - 1; i >= 0; --i) {
        emit TitleAboutToBeRemoved(i);
    }
    FItem.clear();
}

TWordsItem* TWords::Add(const QString& ATitle) {
    auto item = std::make_unique<TWordsItem>(FParent);
    item->SetFileName(ATitle + QStringLiteral(".txt"));
    item->SetTitle(ATitle);
    return Append(std::move(item));
}

void TWords::Delete(int AIndex) {
    emit TitleAboutToBeRemoved(AIndex);
    const TWordsItem& item = *FItem[AIndex];
    if (!item.NativeFileName().isEmpty() ? IsPlainNativeName(item.NativeFileName())
                                         : IsFileNameAllowed(item.FileName())) {
        RemoveFile(item.FilePath());
    }
    FItem.erase(FItem.begin() + AIndex);
}

int TWords::Search(const QString& ATitle) const {
    const QString fileName = ATitle + QStringLiteral(".txt");
    for (int i = 0; i < Count(); ++i) {
        if (FItem[i]->Title() == ATitle || FItem[i]->FileName() == fileName) {
            return i;
        }
    }
    return -1;
}

TFileErrors TWords::ReadData(size_t AMostThreads) {
    TFileErrors errors;
    const QString folder = QString::fromLatin1(WordsFolder);
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) {
        errors.append({folder, QStringLiteral("フォルダーを作れません。")});
    }
    Clear();
    // What a save killed half-way left behind.
    RemoveSaveTemporaries(folder);
    const std::optional<QList<TListedFile>> listed = ListRegularFiles(folder);
    if (!listed && errors.isEmpty()) {
        // Not an empty folder: the player's titles may all be in it.
        errors.append({folder, QStringLiteral("フォルダーの中を読めません。")});
    }
    const QList<TListedFile> files = listed.value_or(QList<TListedFile>());
    std::vector<std::unique_ptr<TWordsItem>> items;
    items.reserve(size_t(files.size()));
    for (const TListedFile& file : files) {
        items.push_back(std::make_unique<TWordsItem>(FParent));
        items.back()->SetFileName(file.Name, file.NativeName);
    }
    std::vector<std::optional<TFileError>> failures(items.size());
    ReadTitles(items, failures, AMostThreads);
    // The titles join in the listing's order, with their failures.
    FItem.reserve(FItem.size() + items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (failures[i]) {
            errors.append(*failures[i]);
        }
        Append(std::move(items[i]));
    }
    return errors;
}

TFileErrors TWords::WriteData() {
    TFileErrors errors;
    // The folder may have gone since the start; the titles still have a place.
    QDir().mkdir(QString::fromLatin1(WordsFolder));
    for (const std::unique_ptr<TWordsItem>& item : FItem) {
        if (!item->NeedsWrite()) {
            continue;
        }
        if (std::optional<TFileError> error = item->WriteFile()) {
            errors.append(*error);
        }
    }
    return errors;
}

bool TWords::IsFileNameAllowed(const QString& AFileName) {
    if (!IsPlainName(AFileName) || IsReservedDeviceName(AFileName)) {
        return false;
    }
    static const QString Refused = QStringLiteral("<>:\"/\\|?*");
    for (QChar c : AFileName) {
        if (c.category() == QChar::Other_Control || Refused.contains(c)) {
            return false;
        }
    }
    if (!QStringView(AFileName).isValidUtf16()) {
        return false;
    }
    // Windows drops a final blank or dot, so the file would get another name.
    const QChar last = AFileName.back();
    if (last == u' ' || last == u'.') {
        return false;
    }
    return AFileName.toUtf8().size() <= 255;
}
