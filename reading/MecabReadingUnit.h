// The reading service on MeCab with the IPADIC dictionary, plus an optional user
// dictionary of song readings. The dictionary paths are given by the creator, so a
// missing dictionary makes Open fail instead of the program.
#pragma once

#include "reading/ReadingSegmentUnit.h"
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
// The second dictionary (NAIST-JDIC, prepared with its dicrc): beside the executable,
// else the build tree's folder; a folder without one leaves the second analysis out.
QString SecondDicDir();

class TMecabReadingService final : public TReadingService {
public:
    // ASystemDicDir: the compiled IPADIC folder (with dicrc); AUserDic: a compiled
    // user dictionary file, or empty. A user dictionary that cannot be loaded is left
    // out; a system dictionary that cannot be loaded makes Open fail. ASongRules: read
    // by the song rules (dates, old readings, greetings, ...), or as MeCab reads prose.
    // ASecondDicDir: a second compiled dictionary of IPADIC's features, read beside
    // the first and chosen from span by span (SpanVoteUnit); empty, or one that
    // cannot be loaded, reads with the first alone.
    TMecabReadingService(const QString& ASystemDicDir, const QString& AUserDic,
                         bool ASongRules = true, const QString& ASecondDicDir = QString());
    ~TMecabReadingService() override;

    // Open starts a new song: what a line tells of the song's style (modern or
    // classical) holds for the lines after it until Close. The first Open loads the
    // dictionaries, which stay loaded until the service is destroyed, so that one
    // service fills song after song without loading them again.
    bool Open() override;
    bool GetPhonetic(const QString& ALine, QString& AReading) override;
    void Close() override;
    // Doubtful words: where MeCab's next-best analysis reads a word otherwise, where
    // the lyrics dictionary or a song rule changed what IPADIC alone reads, and where
    // the second dictionary read a span otherwise than the reading kept.
    bool GetPhoneticDoubts(const QString& ALine, QString& AReading,
                           QList<TReadingDoubt>& ADoubts) override;

    // True after Open when the user dictionary is in use.
    bool UserDicLoaded() const { return FOpen && FUserDicLoaded; }
    // True after Open when the second dictionary is in use.
    bool SecondDicLoaded() const { return FOpen && FSecond; }

private:
    struct TAnalyser;
    // What the words read so far in a line tell the next one.
    struct TReadState {
        QString PrevCharReading;     // reading of the last character when it was a word alone
        char32_t PrevChar = 0;       // the last character read, for a 々 that repeats it
        bool PrevWasNumeral = false; // the last word was a kanji numeral (for 一本 いっぽん)
        bool PrevWasNoun = false;    // the last word was a noun (for 蛍火 ほたるび)
        int Style = 0;               // modern words less classical ones, in this line

        // Starts over with AStyle, as at the start of a line or after a span a rule
        // read whole.
        void Restart(int AStyle) {
            ForgetCharReading();
            PrevChar = 0;
            PrevWasNumeral = false;
            PrevWasNoun = false;
            Style = AStyle;
        }
        // Empties PrevCharReading and keeps its memory for the next one.
        void ForgetCharReading() {
            if (!PrevCharReading.isEmpty())
                PrevCharReading.resize(0);
        }
    };
    // A line made ready for MeCab: its text, the Bytes of UTF-8 MeCab reads, for
    // every byte (and the end) the UTF-16 position of the character it belongs to,
    // and for every UTF-16 position (and the end) the first byte of the character
    // that starts there. The buffers are kept from line to line and may be longer.
    struct TLineText {
        QString Text;
        std::vector<char> Utf8;
        std::vector<qsizetype> Pos;
        std::vector<qsizetype> ByteOf;
        qsizetype Bytes = 0;
        // False for text that is not well-formed UTF-16 (a lone surrogate).
        bool Set(const QString& AText);
    };
    // Best: MeCab's best analysis. BestAndOthers: the same, and each word notes the
    // other readings the dictionary has for it at nearly the same cost. NextBest:
    // MeCab's second-best analysis.
    enum class TAnalysis { Best, BestAndOthers, NextBest };

    // Reads a lyrics line with the main analyser, as the player wrote it: kana
    // normalised and, under the song rules, digits before kanji spelled out, into
    // FLine. AReading receives the reading, ASegments its pieces.
    bool ReadSongLine(const QString& AText, TAnalysis AAnalysis, QString& AReading,
                      std::vector<TReadingSegment>& ASegments);
    bool ReadLine(TAnalyser& AAnalyser, bool ASongRules, TAnalysis AAnalysis, QString& AReading,
                  std::vector<TReadingSegment>& ASegments);
    bool ReadRun(TAnalyser& AAnalyser, qsizetype AStart, qsizetype AEnd, bool ASongRules,
                 TAnalysis AAnalysis, TReadState& AState, QString& AReading,
                 std::vector<TReadingSegment>& ASegments);
    bool ReadWords(TAnalyser& AAnalyser, qsizetype AStart, qsizetype AEnd, bool ASongRules,
                   TAnalysis AAnalysis, TReadState& AState, QString& AReading,
                   std::vector<TReadingSegment>& ASegments);
    std::unique_ptr<TAnalyser> CreateAnalyser(const QString& ADicDir, const QString& AUserDic);
    QString CharReading(TAnalyser& AAnalyser, char32_t AChar);

    QString FSystemDicDir;
    QString FUserDic;
    bool FSongRules;
    QString FSecondDicDir;
    bool FUserDicLoaded = false;
    bool FOpen = false; // between Open and Close
    std::unique_ptr<TAnalyser> FAnalyser;
    // IPADIC alone, for the doubtful words; made on the first call that needs it.
    std::unique_ptr<TAnalyser> FPlain;
    // The second dictionary, loaded with the first; null without one.
    std::unique_ptr<TAnalyser> FSecond;
    // The song's style so far: modern words less classical ones.
    int FStyle = 0;
    // The line being read and the pieces of its readings, kept from line to line so
    // that reading a line allocates next to nothing.
    TLineText FLine;
    TReadState FState;
    std::vector<TReadingSegment> FSegments;
    std::vector<TReadingSegment> FOtherSegments;
    QString FOtherReading;
    // The line as each dictionary read it before the vote, kept for the doubts.
    std::vector<TReadingSegment> FFirstSegments;
    QString FFirstReading;
    std::vector<TReadingSegment> FSecondSegments;
    QString FSecondReading;
};
