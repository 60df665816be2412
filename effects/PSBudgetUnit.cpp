/*
 * Totals the memory that script cells reach and builds the messages for runs that end early;
 * Measure recurses through nested arrays and adds to the caller's totals without resetting them.
 */
#include "effects/PSBudgetUnit.h"

namespace PSBudget {

void Measure(const TPSCell* ACells, size_t ACount, std::unordered_set<const void*>& ASeen,
             qint64& ABytes, qint64& AVisited) {
    AVisited += qint64(ACount);
    for (size_t i = 0; i < ACount; ++i) {
        const TPSCell& c = ACells[i];
        // Literal strings have no header of their own: they take nothing.
        const void* d = const_cast<QString&>(c.S).data_ptr().d_ptr();
        if (d && ASeen.insert(d).second)
            ABytes += StringBytes(c.S.capacity());
        // The array enters ASeen before its cells are walked, so one that reaches itself ends the
        // recursion instead of repeating it. Capacity is charged rather than size, since reserved
        // cells take memory too.
        if (const TPSDynArray* a = c.A.get(); a && ASeen.insert(a).second) {
            ABytes += CellBytes(qint64(a->Cells.capacity()));
            Measure(a->Cells.data(), a->Cells.size(), ASeen, ABytes, AVisited);
        }
    }
}

QString OutOfMemoryText() {
    return QStringLiteral("メモリーが足りません");
}

QString StepLimitText() {
    return QStringLiteral(
               "ステップ数が上限を超えました: スクリプトが %1 ステップより多く動きました")
        .arg(PSMaxSteps);
}

QString StoppedText() {
    return QStringLiteral("Stopped: the program is ending");
}

} // namespace PSBudget
