// The weak kana of a small set of key logs, and the drill's choice of lines.
#include "data/DrillUnit.h"
#include "data/WeakKanaUnit.h"

#include "data/WordsUnit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using A = TKeyAction;

TKeyLogData Log(std::vector<TKeyLogEntry> AKeys) {
    TKeyLogData log;
    log.Head = {QStringLiteral("a.txt"), QStringLiteral("歌"), 0};
    log.Keys = std::move(AKeys);
    return log;
}

TKeyLogEntry K(quint32 ATime, char AKey, A AWhat, const char* AKana) {
    return {ATime, quint16(AKey), AWhat, QString::fromUtf8(AKana)};
}

// Two plays of the lines "かき", "しゃく", "かき" and "かき".
std::vector<TKeyLogData> Fixture() {
    return {
        Log({
            K(0, 'K', A::Accepted, "か"), K(50, 'X', A::Wrong, "か"), K(100, 'X', A::Wrong, "か"),
            K(200, 'A', A::Completed, "か"), K(300, 'K', A::Accepted, "き"),
            K(400, 'I', A::LineDone, "き"), // か to き: 200
            K(2000, 'S', A::Accepted, "し"), K(2100, 'Z', A::Wrong, "し"),
            K(2200, 'Y', A::Accepted, "し"), K(2300, 'A', A::Completed, "しゃ"),
            K(2400, 'Q', A::Wrong, "く"), K(2500, 13, A::Enter, "く"), // given up after a miss
            K(5000, 'K', A::Accepted, "か"), K(5100, 'A', A::Completed, "か"),
            K(5200, 'K', A::Accepted, "き"), K(5400, 'I', A::LineDone, "き"), // 300
        }),
        Log({
            K(0, 'K', A::Accepted, "か"), K(100, 'A', A::Completed, "か"),
            K(200, 'K', A::Accepted, "き"), K(300, 'J', A::Wrong, "き"),
            K(800, 'I', A::LineDone, "き"), // 700
            K(1000, 'K', A::Accepted, "か"), K(1100, 'Z', A::Wrong, "か"),
            K(1200, 'A', A::Completed, "か"), K(1300, 'K', A::Accepted, "き"),
            K(1700, 'I', A::LineDone, "き"), // 500
        }),
    };
}

TEST(WeakKana, RatesOfTheTimesAKanaCameAndTheKeyTypedInstead) {
    const TWeakKana weak(Fixture());
    // か came 4 times and was missed twice, by X twice and Z once; き came 4
    // times and was missed once; しゃ and く came too seldom to tell.
    EXPECT_EQ(weak.Kana(), (std::vector<TKanaMiss>{
                               {QStringLiteral("か"), 4, 2, QStringLiteral("X"), 2},
                               {QStringLiteral("き"), 4, 1, QStringLiteral("J"), 1},
                           }));
    EXPECT_DOUBLE_EQ(weak.RateOf(QStringLiteral("か")), 0.5);
    EXPECT_DOUBLE_EQ(weak.RateOf(QStringLiteral("く")), 0);
    // か to き four times: 200, 300, 700, 500 ms, median 400; き to the next
    // line's か is no pair, nor anything after a line given up.
    EXPECT_EQ(weak.Pairs(),
              (std::vector<TSlowPair>{{QStringLiteral("か"), QStringLiteral("き"), 4, 400}}));
}

TEST(WeakKana, SeldomKanaAndPairsAreLeftOutAndTheRestOrderedByRate) {
    std::vector<TKeyLogData> logs = Fixture();
    // く given up after a miss twice more: 3 times come, 3 missed, the worst.
    for (int i = 0; i < 2; ++i)
        logs.push_back(Log({K(0, 'Q', A::Wrong, "く"), K(10, 13, A::Enter, "く")}));
    const TWeakKana weak(logs);
    ASSERT_EQ(weak.Kana().size(), 3u);
    EXPECT_EQ(weak.Kana()[0].Kana, QStringLiteral("く"));
    EXPECT_DOUBLE_EQ(weak.Kana()[0].Rate(), 1.0);
    EXPECT_EQ(weak.Kana()[1].Kana, QStringLiteral("か"));
    EXPECT_TRUE(TWeakKana({}).Kana().empty());
    EXPECT_TRUE(TWeakKana({}).Pairs().empty());
}

std::unique_ptr<TWordsItem> Title(const QStringList& AInput) {
    auto item = std::make_unique<TWordsItem>();
    QStringList base;
    for (const QString& line : AInput)
        base << QStringLiteral("詞") + line;
    item->SetWords(base, AInput);
    return item;
}

TEST(Drill, TakesTheLinesWithTheMostWeakKanaAndPairs) {
    const TWeakKana weak(Fixture());
    // か weighs 0.5, き 0.25, the pair かき 1.
    EXPECT_DOUBLE_EQ(TDrill::Weight(QStringLiteral("かき"), weak), 1.75);
    EXPECT_DOUBLE_EQ(TDrill::Weight(QStringLiteral("きか"), weak), 0.75);
    EXPECT_DOUBLE_EQ(TDrill::Weight(QStringLiteral("か　き"), weak), 1.75); // passed over
    EXPECT_DOUBLE_EQ(TDrill::Weight(QStringLiteral("あお"), weak), 0);

    const auto first = Title({QStringLiteral("あお"), QStringLiteral("きか"),
                              QStringLiteral("かかか"), QStringLiteral("かきかき")});
    const auto second =
        Title({QStringLiteral("かきかき"), QStringLiteral("き"), QStringLiteral("かき")});
    const std::vector<TDrillLine> lines = TDrill::ChooseLines({first.get(), second.get()}, weak);
    QStringList chosen;
    for (const TDrillLine& line : lines)
        chosen << line.Input;
    // The heaviest first; a reading found twice once; a line of no weight never.
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("かきかき"), QStringLiteral("かき"),
                                   QStringLiteral("かかか"), QStringLiteral("きか"),
                                   QStringLiteral("き")}));
    EXPECT_EQ(lines[0].Base, QStringLiteral("詞かきかき"));
    EXPECT_EQ(TDrill::ChooseLines({first.get(), second.get()}, weak, 2).size(), 2u);
    EXPECT_TRUE(TDrill::ChooseLines({first.get()}, TWeakKana({})).empty());
    EXPECT_FALSE(TDrill::MakeTitle({}));
}

} // namespace
