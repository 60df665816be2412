#include "data/WordsUnit.h"

#include "data/Cp932Unit.h"
#include "data/FileThreadsUnit.h"
#include "data/FolderListingUnit.h"
#include "data/SongFileUnit.h"
#include "data/TimingUnit.h"
#include "reading/ReadingUnit.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The keys of a title file, in the order the reader expects them, as bytes
// and as text.
constexpr std::array<QByteArrayView, 6> KeyBytes = {
    "TITLE=", "GENRE1=", "GENRE2=", "DATA=", "BASE_WORDS=", "INPUT_WORDS=",
};
const std::array<QString, 6> Keys = [] {
    std::array<QString, 6> keys;
    std::transform(KeyBytes.begin(), KeyBytes.end(), keys.begin(),
                   [](QByteArrayView AKey) { return QString::fromLatin1(AKey); });
    return keys;
}();
enum TReadState { StateTitle, StateGenre1, StateGenre2, StateData, StateBase, StateInput };

// ALine without every occurrence of AKey, the first of which is at AAt.
QString WithoutKey(QStringView ALine, const QString& AKey, qsizetype AAt) {
    const qsizetype next = ALine.indexOf(AKey, AAt + AKey.size(), Qt::CaseSensitive);
    if (next < 0) {
        // The usual line: one key, at its start.
        QString value(ALine.size() - AKey.size(), Qt::Uninitialized);
        std::copy(ALine.begin(), ALine.begin() + AAt, value.begin());
        std::copy(ALine.begin() + AAt + AKey.size(), ALine.end(), value.begin() + AAt);
        return value;
    }
    return ALine.toString().remove(AKey, Qt::CaseSensitive);
}

// A line to keep: a list's own string is shared, a view is copied.
const QString& KeptLine(const QString& ALine) {
    return ALine;
}
QString KeptLine(QStringView ALine) {
    return ALine.toString();
}

// How far the reading of a title file's lines has come.
struct TReadProgress {
    int State = StateTitle;
    bool InLyrics = false; // the lyrics key was read
    bool Lost = false;     // skipped lines, text beside a section key
};

// Reads one line before the lyrics: a key's value into its field, or the
// lyrics key.
void ReadHeaderLine(QStringView ALine, TReadProgress& AProgress, QString* const (&AValues)[4]) {
    if (AProgress.State < StateBase) {
        const QString& key = Keys[AProgress.State];
        if (const qsizetype at = ALine.indexOf(key, 0, Qt::CaseSensitive); at >= 0) {
            *AValues[AProgress.State] = WithoutKey(ALine, key, at);
            ++AProgress.State;
        } else {
            AProgress.Lost = true;
        }
        return;
    }
    if (ALine.contains(Keys[StateBase], Qt::CaseSensitive)) {
        AProgress.InLyrics = true;
    }
    AProgress.Lost = AProgress.Lost || ALine != Keys[StateBase];
}

// Reads one line before the lyrics straight from its bytes when it is the
// usual one: the key expected next at its start and nowhere after it, or the
// lyrics key alone. False for any other line, which is then read as text.
// Only for bytes whose ASCII is text as it stands (Cp932KeepsAscii).
bool ReadUsualHeaderBytes(QByteArrayView ALine, TReadProgress& AProgress,
                          QString* const (&AValues)[4], bool& AExact) {
    const QByteArrayView key = KeyBytes[AProgress.State];
    if (AProgress.State >= StateBase) {
        AProgress.InLyrics = ALine == key;
        return AProgress.InLyrics;
    }
    // A line of a few dozen bytes: searched here rather than by the general
    // search, which costs more to set up than the line takes to scan.
    if (ALine.size() < key.size() || !std::equal(key.begin(), key.end(), ALine.begin())) {
        return false;
    }
    const QByteArrayView value = ALine.sliced(key.size());
    if (std::search(value.begin(), value.end(), key.begin(), key.end()) != value.end()) {
        return false;
    }
    if (value.isEmpty()) {
        // Empty, not null, as the line read as text gives it.
        *AValues[AProgress.State] = QString(0, Qt::Uninitialized);
    } else {
        bool exact = true;
        *AValues[AProgress.State] = Cp932Decode(value, &exact);
        AExact = AExact && exact;
    }
    ++AProgress.State;
    return true;
}

// Appends the lines from AFrom on, the first lyrics line, to ABase up to the
// line holding the reading key and all lines after that to AInput. Both are
// found first so that each list grows once.
template <typename TLines>
void ReadSections(const TLines& ALines, qsizetype AFrom, TReadProgress& AProgress,
                  QStringList& ABase, QStringList& AInput) {
    const qsizetype count = qsizetype(ALines.size());
    qsizetype input = AFrom;
    while (input < count &&
           !QStringView(ALines[input]).contains(Keys[StateInput], Qt::CaseSensitive)) {
        ++input;
    }
    ABase.reserve(ABase.size() + (input - AFrom));
    for (qsizetype i = AFrom; i < input; ++i) {
        ABase.append(KeptLine(ALines[i]));
    }
    if (input == count) {
        return;
    }
    AProgress.State = StateInput;
    AProgress.Lost = AProgress.Lost || QStringView(ALines[input]) != Keys[StateInput];
    AInput.reserve(AInput.size() + (count - input - 1));
    for (qsizetype i = input + 1; i < count; ++i) {
        AInput.append(KeptLine(ALines[i]));
    }
}

// The end of the line of ABytes that starts at AAt: its CR or LF, or the end.
qsizetype LineEnd(QByteArrayView ABytes, qsizetype AAt) {
    while (AAt < ABytes.size() && ABytes[AAt] != '\r' && ABytes[AAt] != '\n') {
        ++AAt;
    }
    return AAt;
}

// The start of the line after the line end at AEnd (CR LF is one line end).
qsizetype NextLine(QByteArrayView ABytes, qsizetype AEnd) {
    if (AEnd < ABytes.size() && ABytes[AEnd] == '\r' && AEnd + 1 < ABytes.size() &&
        ABytes[AEnd + 1] == '\n') {
        ++AEnd;
    }
    return AEnd + 1;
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
bool IsPlainNativeName(QByteArrayView AName) {
    if (AName.isEmpty() || AName == QByteArrayView(".") || AName == QByteArrayView("..")) {
        return false;
    }
    return std::none_of(AName.begin(), AName.end(), [](char c) { return c == '/' || c == '\0'; });
}

// The files of one listed block, and their titles and failures at the same
// places once read.
struct TTitleBlock {
    std::vector<TListedFile> Files;
    std::vector<std::unique_ptr<TWordsItem>> Items;
    std::vector<std::optional<TFileError>> Failures;
};

// A title whose bytes are read but not yet decoded.
struct TUndecodedTitle {
    TWordsItem* Item;
    TKeptBytes Bytes;
};

// A loading thread's own memory: buffers reused from one file to the next,
// the blocks the kept bytes are cut from, and the titles read while the
// decoding table was still being made.
struct TTitleReading {
    TTextBuffers Buffers;
    TByteBlocks Blocks;
    std::vector<TUndecodedTitle> Undecoded;
};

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
    if (!ReadFileBytes(FilePath(), ABuffers.Bytes, AError)) {
        FPartlyLoaded = true;
        return false;
    }
    ReadBytes(ABuffers.Bytes, ABuffers, [&ABuffers](qsizetype ASize) {
        return TKeptBytes::Own(std::move(ABuffers.Bytes), ASize);
    });
    return true;
}

#ifdef Q_OS_UNIX

TKeptBytes TWordsItem::ReadListedBytes(int AFolder, TByteBlocks& ABlocks, TFileError* AError) {
    const auto fail = [&](const QString& AReason) {
        FPartlyLoaded = true;
        if (AError) {
            *AError = {FilePath().Text(), AReason};
        }
        return TKeptBytes();
    };
    if (!IsPlainNativeName(FNativeName)) {
        return fail(QStringLiteral("この名前はフォルダーの中のファイル名にできません。"));
    }
    qsizetype size = 0;
    QString reason;
    if (!ReadFileBytesAt(
            AFolder, FNativeName.constData(),
            [&ABlocks](qsizetype ASize) { return ABlocks.Room(ASize); }, size, reason)) {
        return fail(reason);
    }
    return ABlocks.Keep(size);
}

#endif

void TWordsItem::ReadBytes(QByteArrayView ABytes, TTextBuffers& ABuffers,
                           const std::function<TKeptBytes(qsizetype)>& AKeep) {
    SplitKeptText();
    // Lines to append to, or a file in another encoding, are read at once.
    if (!FBase.isEmpty() || !FInput.isEmpty() || !KeepBytes(ABytes, ABuffers.Text.Text, AKeep)) {
        DecodeText(ABytes, ABuffers.Text);
        SplitLines(ABuffers.Text.Text, ABuffers.Lines);
        ReadLines(ABuffers.Lines);
        FPartlyLoaded = FPartlyLoaded || !ABuffers.Text.Exact;
    }
}

void TWordsItem::ReadLines(const QStringList& ALines) {
    ReadLinesOf(ALines);
}

void TWordsItem::ReadLines(const std::vector<QStringView>& ALines) {
    ReadLinesOf(ALines);
}

template <typename TLines> void TWordsItem::ReadLinesOf(const TLines& ALines) {
    SplitKeptText();
    TReadProgress progress;
    QString* const values[] = {&FTitle, &FGenre1, &FGenre2, &FExecData};
    qsizetype i = 0;
    while (i < qsizetype(ALines.size()) && !progress.InLyrics) {
        ReadHeaderLine(QStringView(ALines[i++]), progress, values);
    }
    if (progress.InLyrics) {
        ReadSections(ALines, i, progress, FBase, FInput);
    }
    FPartlyLoaded = progress.Lost || progress.State != StateInput;
}

bool TWordsItem::KeepBytes(QByteArrayView ABytes, QString& ALine,
                           const std::function<TKeptBytes(qsizetype)>& AKeep) {
    QByteArrayView bytes(ABytes);
    if (HasByteOrderMark(bytes)) {
        return false;
    }
    bool exact = true;
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) {
        bytes.truncate(nul);
        exact = false;
    }
    // A CR or LF byte is never part of a two-byte character, so the lines of
    // the bytes are those of the text, and decoding them one by one decodes
    // them as the whole text would.
    TReadProgress progress;
    QString* const values[] = {&FTitle, &FGenre1, &FGenre2, &FExecData};
    QString& line = ALine;
    const bool asciiAsIs = Cp932KeepsAscii();
    qsizetype at = 0;
    while (at < bytes.size() && !progress.InLyrics) {
        const qsizetype end = LineEnd(bytes, at);
        const QByteArrayView lineBytes = bytes.sliced(at, end - at);
        if (!asciiAsIs || !ReadUsualHeaderBytes(lineBytes, progress, values, exact)) {
            bool lineExact = true;
            Cp932Decode(lineBytes, line, &lineExact);
            exact = exact && lineExact;
            ReadHeaderLine(line, progress, values);
        }
        at = NextLine(bytes, end);
    }
    if (!progress.InLyrics || at >= bytes.size()) {
        // Nothing after the lyrics key, if there is one: no lines to keep.
        FPartlyLoaded = true;
        return true;
    }
    FKeptBytes = AKeep(bytes.size());
    FKeptFrom = at;
    FKeptLost = progress.Lost;
    FKeptExact = exact;
    return true;
}

void TWordsItem::SplitKeptTextNow() const {
    bool exact = true;
    const QString text = Cp932Decode(FKeptBytes.View().sliced(FKeptFrom), &exact);
    std::vector<QStringView> lines;
    SplitLines(text, lines);
    TReadProgress progress;
    progress.State = StateBase;
    progress.InLyrics = true;
    progress.Lost = FKeptLost;
    ReadSections(lines, 0, progress, FBase, FInput);
    FPartlyLoaded = progress.Lost || progress.State != StateInput || !FKeptExact || !exact;
    FKeptBytes = TKeptBytes();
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
    // test, a tool) there is nothing to open the file with. Only a song or a
    // video is opened: the desktop would run a program or a launcher.
    if (url.isEmpty() || !IsSongFile(url.toLocalFile()) ||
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
    auto item = std::make_unique<TWordsItem>();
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
        // A later title of the same name would find a timing it does not match.
        RemoveTiming(item.FileName());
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
    // The decoding table is made while the first files are listed and read.
    std::thread prepare;
    try {
        prepare = std::thread(Cp932Prepare);
    } catch (const std::system_error&) {
        // made by the first decoding instead
    }
    // What a save killed half-way left behind.
    RemoveSaveTemporaries(folder);
    TFolderListing listing(folder);
    if (!listing.IsOpen() && errors.isEmpty()) {
        // Not an empty folder: the player's titles may all be in it.
        errors.append({folder, QStringLiteral("フォルダーの中を読めません。")});
    }
    // The files are read while the next ones are listed, a title made and
    // read by one thread only, each thread with memory of its own.
    std::deque<TTitleBlock> blocks;
    const auto list = [&](const auto& APush) {
        for (;;) {
            TTitleBlock& block = blocks.emplace_back();
            if (!listing.Next(block.Files)) {
                blocks.pop_back();
                return;
            }
            block.Items.resize(block.Files.size());
            block.Failures.resize(block.Files.size());
            APush(&block, block.Files.size());
        }
    };
    // The titles read while the decoding table is made are decoded once it is
    // (or once the thread has read all it can): the files are read meanwhile.
    const auto decode = [](TWordsItem& AItem, const TKeptBytes& ABytes, TTitleReading& AReading) {
        AItem.ReadBytes(ABytes.View(), AReading.Buffers,
                        [&ABytes](qsizetype ASize) { return ABytes.First(ASize); });
    };
    const auto decodeWaiting = [&](TTitleReading& AReading) {
        for (const TUndecodedTitle& title : AReading.Undecoded) {
            decode(*title.Item, title.Bytes, AReading);
        }
        AReading.Undecoded.clear();
    };
    const auto read = [&](TTitleBlock& ABlock, TTitleReading& AReading) {
        bool prepared = Cp932Prepared();
        if (prepared && !AReading.Undecoded.empty()) {
            decodeWaiting(AReading);
        }
        for (size_t i = 0; i < ABlock.Files.size(); ++i) {
            const TListedFile& file = ABlock.Files[i];
            auto item = std::make_unique<TWordsItem>();
            item->SetFileName(file.Name.isNull() ? DecodeFileName(file.NativeName) : file.Name,
                              file.NativeName);
            TFileError error;
#ifdef Q_OS_UNIX
            TKeptBytes bytes = item->ReadListedBytes(listing.Descriptor(), AReading.Blocks, &error);
            if (bytes.IsNull()) {
                ABlock.Failures[i] = error;
            } else if (prepared || (prepared = Cp932Prepared())) {
                decode(*item, bytes, AReading);
            } else {
                AReading.Undecoded.push_back({item.get(), std::move(bytes)});
            }
#else
            if (!item->ReadFile(AReading.Buffers, &error)) {
                ABlock.Failures[i] = error;
            }
#endif
            ABlock.Items[i] = std::move(item);
        }
    };
    ForEachListedOnFileThreads<TTitleReading, TTitleBlock>(AMostThreads, list, read, decodeWaiting);
    if (prepare.joinable()) {
        prepare.join();
    }
    // The titles join in the listing's order, with their failures.
    size_t count = FItem.size();
    for (const TTitleBlock& block : blocks) {
        count += block.Items.size();
    }
    FItem.reserve(count);
    for (TTitleBlock& block : blocks) {
        for (size_t i = 0; i < block.Items.size(); ++i) {
            if (block.Failures[i]) {
                errors.append(*block.Failures[i]);
            }
            Append(std::move(block.Items[i]));
        }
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
