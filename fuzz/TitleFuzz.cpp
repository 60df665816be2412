// The title file reader on any bytes, and the writer on what it read; the
// reader of line views must read what the reader of line lists reads, and a
// file read from its bytes (the load's way, which decodes the lyrics only when
// they are asked for) what its decoded lines read.
#include "data/TextFileUnit.h"
#include "data/WordsUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

bool SameTitle(const TWordsItem& A, const TWordsItem& B) {
    return A.Title() == B.Title() && A.Genre1() == B.Genre1() && A.Genre2() == B.Genre2() &&
           A.ExecData() == B.ExecData() && A.Base() == B.Base() && A.Input() == B.Input() &&
           A.PartlyLoaded() == B.PartlyLoaded();
}

// A folder of titles to read the input from, made once; empty if it cannot be.
const QString& TitleFolder() {
    static QTemporaryDir folder;
    static const QString path =
        folder.isValid() && QDir(folder.path()).mkpath(QString::fromLatin1(WordsFolder))
            ? folder.path()
            : QString();
    return path;
}

// The input as a title file read from the folder. A title reads its file
// relative to the current directory, which is the title folder only during
// the read: the fuzzer reads its corpus by paths relative to its own.
bool ReadAsFile(QByteArrayView ABytes, TWordsItem& AItem) {
    const QString& folder = TitleFolder();
    if (folder.isEmpty()) {
        return false;
    }
    const QByteArray path =
        QFile::encodeName(folder + QStringLiteral("/%1/title.txt").arg(QLatin1String(WordsFolder)));
    std::FILE* const file = std::fopen(path.constData(), "wb");
    if (!file) {
        return false;
    }
    const bool written =
        std::fwrite(ABytes.data(), 1, size_t(ABytes.size()), file) == size_t(ABytes.size());
    if (std::fclose(file) != 0 || !written) {
        return false;
    }
    const QString old = QDir::currentPath();
    if (!QDir::setCurrent(folder)) {
        return false;
    }
    AItem.SetFileName(QStringLiteral("title.txt"));
    const bool read = AItem.ReadFile();
    return QDir::setCurrent(old) && read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
    const TDecodedText text = DecodeText(bytes);
    TWordsItem item;
    item.ReadLines(SplitLines(text.Text));
    std::vector<QStringView> views;
    SplitLines(text.Text, views);
    TWordsItem viewed;
    viewed.ReadLines(views);
    if (!SameTitle(item, viewed)) {
        std::abort();
    }
    TWordsItem fromFile;
    if (ReadAsFile(bytes, fromFile)) {
        const bool partly = item.PartlyLoaded() || !text.Exact;
        if (fromFile.Title() != item.Title() || fromFile.Genre1() != item.Genre1() ||
            fromFile.Genre2() != item.Genre2() || fromFile.ExecData() != item.ExecData() ||
            fromFile.Base() != item.Base() || fromFile.Input() != item.Input() ||
            fromFile.PartlyLoaded() != partly) {
            std::abort();
        }
    }
    TWordsItem again;
    again.ReadLines(SplitLines(DecodeText(EncodeLines(item.WriteLines())).Text));
    return 0;
}
