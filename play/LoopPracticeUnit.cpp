/*
 * Checks a stretch of lines against the timing, then gives each pass its start, end and rate;
 * Start and End count on lines that Check accepted.
 */
#include "play/LoopPracticeUnit.h"

#include "data/TimingUnit.h"

TLoopPractice::TLoopPractice(int AFirst, int ALast, bool ALadder)
    : FFirst(AFirst), FLast(ALast), FLadder(ALadder), FRate(ALadder ? FirstRate : FullRate) {}

std::optional<QString> TLoopPractice::Check(const TTiming& ATiming, int AFirst, int ALast) {
    // Together these tests keep both indices inside the timing for the lookups below.
    if (AFirst < 0 || ALast >= ATiming.LineCount() || AFirst > ALast)
        return QStringLiteral("くり返す区間の行が正しくありません。");
    const std::optional<qint64> end = ATiming.LineEnd(ALast);
    if (!end)
        return QStringLiteral("この行は終わりの時刻が決まっていないため、区間の最後にできません。");
    if (*end <= ATiming.LineStart(AFirst))
        return QStringLiteral("この区間には入力する時間がありません。");
    return std::nullopt;
}

qint64 TLoopPractice::Start(const TTiming& ATiming) const {
    // A first line at 1500 ms starts at 0, not at -500.
    return qMax<qint64>(0, ATiming.LineStart(FFirst) - LeadIn);
}

qint64 TLoopPractice::End(const TTiming& ATiming) const {
    return ATiming.LineEnd(FLast).value_or(ATiming.LineStart(FLast));
}

void TLoopPractice::PassEnded(bool AClean) {
    ++FPasses;
    // Five clean passes climb from 75 to 100, where qMin holds the rate.
    if (FLadder && AClean)
        FRate = qMin(FullRate, FRate + RateStep);
}

QString RateText(int AHundredths) {
    // Padding to two digits makes 105 read "1.05", not "1.5".
    return QStringLiteral("%1.%2")
        .arg(AHundredths / 100)
        .arg(AHundredths % 100, 2, 10, QLatin1Char('0'));
}
