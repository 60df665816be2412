// Share of corpus lines read exactly as sung, by our service (IPADIC, the lyrics
// dictionary and the reading rules, with and without the second dictionary) and by
// IPADIC alone with the same post-processing. Dictionary and rules are fitted to
// corpus/tuned.tsv only; corpus/heldout.tsv is the honest figure, and its
// misreadings are not printed so that nobody fits to them.
#include "ReadingCorpus.h"

#include "reading/MecabReadingUnit.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(ReadingAccuracy, SongLinesReadAsSung) {
    const std::vector<TCorpusLine> Tuned = LoadCorpus("tuned.tsv");
    const std::vector<TCorpusLine> HeldOut = LoadCorpus("heldout.tsv");
    ASSERT_GE(Tuned.size(), 300u);
    ASSERT_GE(HeldOut.size(), 300u);

    TMecabReadingService Ours(MecabSystemDicDir(), LyricsDicPath(), true, SecondDicDir());
    TMecabReadingService OneDic(MecabSystemDicDir(), LyricsDicPath());
    TMecabReadingService Plain(MecabSystemDicDir(), QString(), false);
    ASSERT_TRUE(Ours.Open());
    ASSERT_TRUE(Ours.UserDicLoaded());
    ASSERT_TRUE(Ours.SecondDicLoaded());
    ASSERT_TRUE(OneDic.Open());
    ASSERT_TRUE(Plain.Open());

    std::printf("Misread lines of the tuned part:\n");
    const TCorpusScore OursTuned =
        ScoreCorpus(Ours, Tuned, [](const TCorpusLine& ALine, const QString& ARead) {
            std::printf("  %s\n    expected %s\n    read     %s\n", qPrintable(ALine.Lyric),
                        qPrintable(ALine.Reading), qPrintable(ARead));
        });
    const TCorpusScore OursHeldOut = ScoreCorpus(Ours, HeldOut);
    const TCorpusScore OneTuned = ScoreCorpus(OneDic, Tuned);
    const TCorpusScore OneHeldOut = ScoreCorpus(OneDic, HeldOut);
    const TCorpusScore PlainTuned = ScoreCorpus(Plain, Tuned);
    const TCorpusScore PlainHeldOut = ScoreCorpus(Plain, HeldOut);
    std::printf("Lines and characters read as sung:\n"
                "              ours                   ours, IPADIC only      IPADIC alone\n");
    for (const auto& [Name, O, One, P] :
         {std::tuple{"held out", OursHeldOut, OneHeldOut, PlainHeldOut},
          std::tuple{"tuned", OursTuned, OneTuned, PlainTuned}}) {
        std::printf("  %-10s", Name);
        for (const TCorpusScore& Score : {O, One, P})
            std::printf("  %3d/%3d %5.1f %% %5.1f %%", Score.LinesRight, Score.Lines,
                        Score.LinePercent(), Score.CharPercent());
        std::printf("\n");
    }
    for (const auto& [Name, Lines] : {std::pair{"held out", &HeldOut}, std::pair{"tuned", &Tuned}})
        for (const auto& [Service, What] :
             {std::pair{&Ours, "ours"}, std::pair{&OneDic, "ours, IPADIC only"}}) {
            const TMarkScore Marks = MarkCorpus(*Service, *Lines);
            std::printf("  %-10s %-18s %d words marked in %d lines; %d of %d misread lines "
                        "marked where they go wrong\n",
                        Name, What, Marks.Marks, Marks.Lines, Marks.MisreadMarked, Marks.Misread);
        }
    // Floors a little under today's figures, so that a change that makes the
    // service read worse fails here.
    EXPECT_GE(OursTuned.LinePercent(), 80.0);
    EXPECT_GE(OursHeldOut.LinePercent(), 72.0);
    EXPECT_GT(OursHeldOut.LinesRight, PlainHeldOut.LinesRight);
}

} // namespace
