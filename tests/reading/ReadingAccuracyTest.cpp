// Share of corpus lines read exactly as sung, by our service (IPADIC and the lyrics
// dictionary) and by IPADIC alone with the same post-processing. The lyrics
// dictionary is tuned on corpus/tuned.tsv only; corpus/heldout.tsv is the honest
// figure, and its misreadings are not printed so that nobody tunes on them.
#include "data/MecabReadingUnit.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct TCorpusLine {
    QString Lyric;
    QString Reading;
};

std::vector<TCorpusLine> LoadCorpus(const char* AName) {
    std::vector<TCorpusLine> Lines;
    QFile File(QStringLiteral(LYRIKEY_SOURCE_DIR "/tests/reading/corpus/") +
               QString::fromLatin1(AName));
    if (!File.open(QIODevice::ReadOnly))
        return Lines;
    for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'))) {
        const QStringList Fields = Line.split(QLatin1Char('\t'));
        if (Line.startsWith(QLatin1Char('#')) || Fields.size() != 2)
            continue;
        Lines.push_back({Fields[0], Fields[1]});
    }
    return Lines;
}

struct TScore {
    int Right = 0;
    int Total = 0;
    double Percent() const { return Total ? 100.0 * Right / Total : 0.0; }
};

TScore Measure(TReadingService& AService, const std::vector<TCorpusLine>& ALines,
               bool AShowMisreadings) {
    TScore Score;
    for (const TCorpusLine& Line : ALines) {
        QString Reading;
        AService.GetPhonetic(Line.Lyric, Reading);
        ++Score.Total;
        if (Reading == Line.Reading)
            ++Score.Right;
        else if (AShowMisreadings)
            std::printf("  %s\n    expected %s\n    read     %s\n", qPrintable(Line.Lyric),
                        qPrintable(Line.Reading), qPrintable(Reading));
    }
    return Score;
}

TEST(ReadingAccuracy, SongLinesReadAsSung) {
    const std::vector<TCorpusLine> Tuned = LoadCorpus("tuned.tsv");
    const std::vector<TCorpusLine> HeldOut = LoadCorpus("heldout.tsv");
    ASSERT_GT(Tuned.size(), 100u);
    ASSERT_GT(HeldOut.size(), 50u);

    TMecabReadingService Ours(MecabSystemDicDir(), LyricsDicPath());
    TMecabReadingService Plain(MecabSystemDicDir(), QString());
    ASSERT_TRUE(Ours.Open());
    ASSERT_TRUE(Ours.UserDicLoaded());
    ASSERT_TRUE(Plain.Open());

    std::printf("Misread lines of the tuned part:\n");
    const TScore OursTuned = Measure(Ours, Tuned, true);
    const TScore OursHeldOut = Measure(Ours, HeldOut, false);
    const TScore PlainTuned = Measure(Plain, Tuned, false);
    const TScore PlainHeldOut = Measure(Plain, HeldOut, false);
    const TScore OursAll{OursTuned.Right + OursHeldOut.Right, OursTuned.Total + OursHeldOut.Total};
    const TScore PlainAll{PlainTuned.Right + PlainHeldOut.Right,
                          PlainTuned.Total + PlainHeldOut.Total};
    std::printf("Lines read exactly right      ours            IPADIC alone\n");
    for (const auto& [Name, O, P] :
         {std::tuple{"tuned", OursTuned, PlainTuned},
          std::tuple{"held out", OursHeldOut, PlainHeldOut}, std::tuple{"all", OursAll, PlainAll}})
        std::printf("  %-10s %3d/%3d  %5.1f %%   %3d/%3d  %5.1f %%\n", Name, O.Right, O.Total,
                    O.Percent(), P.Right, P.Total, P.Percent());
    EXPECT_GE(OursAll.Percent(), 80.0);
}

} // namespace
