#include "typing/TypingUnit.h"

#include "typing/PlayTitleUnit.h"
#include "typing/TypeAnaUnit.h"

#include <iterator>

namespace {

constexpr quint16 KeyN = 0x4E;
constexpr char16_t KanaN = u'ん';
constexpr int ComboPop = 6; // timer ticks the combo count stays enlarged

// Empty once the spaces of both widths are gone: Advance never stops on it.
bool IsBlankLine(const QString& ALine) {
    for (QChar c : ALine) {
        if (c != u' ' && c != u'　')
            return false;
    }
    return true;
}

// The roll's steps, largest first: the shown score climbs by the largest step
// below the gap and comes to rest up to the smallest step below the score.
constexpr int RollSteps[] = {7000, 700, 70, 7};

struct TRankFloor {
    int Percent; // lowest share of completed characters for the rank
    int Rank;
};
constexpr TRankFloor RankFloors[] = {{98, 0}, {91, 1}, {76, 2}, {51, 3}, {0, 4}};

} // namespace

TTyping::TTyping(TTickSource ATick) : FScore(std::make_unique<TScoreItem>(ATick)) {}

TTyping::~TTyping() = default;

void TTyping::Start(TPlayTitle* AWords) {
    FWords = AWords;
    Restart();
}

void TTyping::Restart(int AFirstLine) {
    FIndex = qBound(0, AFirstLine, FWords ? int(FWords->Input().size()) : 0);
    FInputPos = 0;
    FInputLen = 1;
    FTypeChar.clear();
    FScore->Clear();
    FDispScore = 0;
}

void TTyping::Exec() {
    if (FWords)
        FWords->Exec();
}

bool TTyping::Finished() const {
    return !FWords || FIndex >= FWords->Input().size();
}

QString TTyping::Line() const {
    if (Finished() || FIndex < 0)
        return QString();
    return FWords->Input().at(FIndex);
}

QString TTyping::Words() const {
    if (!FWords || FIndex < 0 || FIndex >= FWords->Base().size())
        return QString();
    return FWords->Base().at(FIndex);
}

QString TTyping::InputOld() const {
    return Line().left(FInputPos);
}

QString TTyping::InputNow() const {
    if (FTypeChar.isEmpty())
        return QString();
    return Line().mid(FInputPos, FInputLen);
}

QString TTyping::InputNew() const {
    if (FTypeChar.isEmpty())
        return Line().mid(FInputPos);
    return Line().mid(FInputPos + FInputLen);
}

bool TTyping::IsTypeChar(QChar AChar) {
    return TypeAnaLookup(AChar).Func != nullptr;
}

int TTyping::CountSkip(const QString& ALine, int AStart) {
    int count = 0;
    for (int i = AStart; i < ALine.size() && !IsTypeChar(ALine[i]); ++i)
        ++count;
    return count;
}

bool TTyping::Typing(quint16 AChar) {
    if (!Enable() || Finished())
        return true;

    if (FNType) {
        FNType = false;
        if (AChar == KeyN) {
            FScore->Input();
            return true;
        }
    }
    FFinishChar.clear();

    // A position at or past the end only happens on a first line that is
    // completely empty: it is passed over like a character without a rule.
    const QString line = Line();
    const TTypeAnaEntry entry =
        FInputPos < line.size() ? TypeAnaLookup(line[FInputPos]) : TTypeAnaEntry{};
    if (!entry.Func) {
        Advance(1, true);
        return false;
    }

    const QChar target = line[FInputPos];
    // A view of the rest: the rule reads only its first character, and a copy
    // would make each key cost the length of the line.
    const int result = entry.Func(AChar, QStringView(line).sliced(FInputPos + 1), FTypeChar);
    int skip = 0;
    if (result == TypeAnaComplete) {
        FFinishChar = target;
        skip = CountSkip(line, FInputPos + 1);
        FScore->InputSuccess();
        FComboTime = ComboPop;
        if (target == KanaN)
            FNType = true;
    } else if (result == TypeAnaCompleteNext) {
        FFinishChar = line.mid(FInputPos, 2);
        skip = CountSkip(line, FInputPos + 2);
        FScore->InputSuccess();
        FScore->InputSuccess();
        FComboTime = ComboPop;
    }
    if (!FFinishChar.isEmpty()) {
        // The completed characters and the run without rules behind them go in one step.
        FFinishChar += line.mid(FInputPos + FFinishChar.size(), skip);
        Advance(FFinishChar.size(), false);
    }
    if (result == TypeAnaWrong) {
        FScore->InputMiss(entry.Slot);
        FComboTime = 0;
    } else {
        FScore->Input();
    }
    return true;
}

void TTyping::Advance(int ACount, bool ASkipped) {
    FInputPos += ACount;
    if (FInputPos >= Line().size()) {
        const QStringList& lines = FWords->Input();
        ++FIndex;
        while (FIndex < lines.size() && IsBlankLine(lines.at(FIndex)))
            ++FIndex;
        FInputPos = 0;
        FScore->InputLine(!ASkipped);
    }
    FTypeChar.clear();
}

void TTyping::NextText() {
    if (Enable() && !Finished())
        Advance(Line().size(), true);
}

void TTyping::UpdateScore() {
    int count = 0;
    if (FWords) {
        for (const QString& line : FWords->Input()) {
            for (QChar c : line) {
                if (IsTypeChar(c))
                    ++count;
            }
        }
    }
    FScore->SetCharCnt(count);
    if (count == 0)
        return;
    const qint64 percent = qint64(FScore->Success()) * 100 / count;
    for (const TRankFloor& floor : RankFloors) {
        if (percent >= floor.Percent) {
            FScore->SetRank(floor.Rank);
            break;
        }
    }
}

void TTyping::Update() {
    if (FComboTime > 0)
        --FComboTime;
}

QString TTyping::DispScore() {
    RollScore();
    return QString::number(FDispScore);
}

void TTyping::RollScore() {
    // In 64 bits: after the score wrapped, the gap no longer fits 32.
    const qint64 gap = qint64(FScore->Score()) - FDispScore;
    for (int step : RollSteps) {
        if (gap > step) {
            FDispScore += step;
            break;
        }
    }
    if (FScore->Score() < FDispScore)
        FDispScore = FScore->Score();
}

bool TTyping::ScoreRolling() const {
    const qint64 gap = qint64(FScore->Score()) - FDispScore;
    return gap < 0 || gap > RollSteps[std::size(RollSteps) - 1];
}
