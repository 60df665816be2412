// The reading service on MeCab with the IPADIC dictionary, plus an optional user
// dictionary of song readings. The dictionary paths are given by the creator, so a
// missing dictionary makes Open fail instead of the program.
#pragma once

#include "reading/ReadingUnit.h"

#include <QHash>

#include <memory>
#include <vector>

namespace MeCab {
class Model;
class Tagger;
class Lattice;
} // namespace MeCab

// Where the program finds its dictionaries: beside the executable first (a shipped
// copy), then where the build or the system's package put them.
QString MecabSystemDicDir();
QString LyricsDicPath();

class TMecabReadingService final : public TReadingService {
public:
    // ASystemDicDir: the compiled IPADIC folder (with dicrc); AUserDic: a compiled
    // user dictionary file, or empty. A user dictionary that cannot be loaded is left
    // out; a system dictionary that cannot be loaded makes Open fail. ASongRules: read
    // by the song rules (dates, old readings, greetings, ...), or as MeCab reads prose.
    TMecabReadingService(const QString& ASystemDicDir, const QString& AUserDic,
                         bool ASongRules = true);
    ~TMecabReadingService() override;

    bool Open() override;
    bool GetPhonetic(const QString& ALine, QString& AReading) override;
    void Close() override;

    // True after Open when the user dictionary is in use.
    bool UserDicLoaded() const { return FUserDicLoaded; }

private:
    struct TReadState {
        QString PrevCharReading;     // reading of the last character when it was a word alone
        char32_t PrevChar = 0;       // the last character read, for a 々 that repeats it
        bool PrevWasNumeral = false; // the last word was a kanji numeral (for 一本 いっぽん)
    };

    bool ReadRun(const QString& AText, const QByteArray& AUtf8, const std::vector<qsizetype>& APos,
                 qsizetype AFirstByte, qsizetype AEndByte, TReadState& AState, QString& AResult);
    bool CreateModel(bool AWithUserDic);
    QString CharReading(char32_t AChar);

    QString FSystemDicDir;
    QString FUserDic;
    bool FSongRules;
    bool FUserDicLoaded = false;
    std::unique_ptr<MeCab::Model> FModel;
    std::unique_ptr<MeCab::Tagger> FTagger;
    std::unique_ptr<MeCab::Lattice> FLattice;
    std::unique_ptr<MeCab::Lattice> FCharLattice;
    // Readings of single characters, for words the dictionary does not know.
    QHash<char32_t, QString> FCharReadings;
};
