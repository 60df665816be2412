/*
 * Keeps score records in memory and converts them to and from text lines. LoadFile decodes the
 * file and hands its lines to LoadLines; SaveFile writes what SaveLines builds, and both
 * directions go by the NumberKeys table. FLoadFailed links the two: a load that lost anything sets
 * it, and the next save first moves the old file aside. Lookups by name go through SearchItem, so
 * of several records with one name the first counts.
 */
#include "data/ScoresUnit.h"

#include <QFileInfo>

#include <limits>

namespace {

const QString NameKey = QStringLiteral("NAME=");
const QString CharMissKey = QStringLiteral("CHAR_MISS=");

// The number keys of a record, in the order a line is tried against them.
struct TNumberKey {
    // Set and Get pass the value as 32 raw bits, so signed and unsigned counters fit one table: -1
    // travels as 4294967295 and comes back as -1.
    QString Key;
    void (*Set)(TScoreItem&, quint32);
    quint32 (*Get)(const TScoreItem&);
};

const TNumberKey NumberKeys[] = {
    {"RANK=", [](TScoreItem& S, quint32 V) { S.SetRank(qint32(V)); },
     [](const TScoreItem& S) { return quint32(S.Rank()); }},
    {"CHAR_COUNT=", [](TScoreItem& S, quint32 V) { S.SetCharCnt(qint32(V)); },
     [](const TScoreItem& S) { return quint32(S.CharCnt()); }},
    {"SCORE=", [](TScoreItem& S, quint32 V) { S.SetScore(qint32(V)); },
     [](const TScoreItem& S) { return quint32(S.Score()); }},
    {"SUCCESS=", [](TScoreItem& S, quint32 V) { S.SetSuccess(qint32(V)); },
     [](const TScoreItem& S) { return quint32(S.Success()); }},
    {"MISS=", [](TScoreItem& S, quint32 V) { S.SetMiss(qint32(V)); },
     [](const TScoreItem& S) { return quint32(S.Miss()); }},
    {"COMBO=", [](TScoreItem& S, quint32 V) { S.SetCombo(qint32(V)); },
     [](const TScoreItem& S) { return quint32(S.Combo()); }},
    {"TOTAL_TIME=", [](TScoreItem& S, quint32 V) { S.SetTotalTime(V); },
     [](const TScoreItem& S) { return S.TotalTime(); }},
};
// Index of TOTAL_TIME= in NumberKeys. SaveLines writes the entries before it as signed numbers and
// this one as unsigned, so it must stay last and the index must follow any change to the table.
constexpr int TotalTimeKey = 6;

QString RemoveFirst(const QString& ALine, const QString& AKey) {
    QString result = ALine;
    const qsizetype at = result.indexOf(AKey, 0, Qt::CaseInsensitive);
    if (at >= 0) {
        result.remove(at, AKey.size());
    }
    return result;
}

// A decimal integer with an optional sign and leading blanks, within
// [AMin, AMax]; nothing otherwise.
std::optional<qint64> ParseDecimal(QStringView AText, qint64 AMin, qint64 AMax) {
    while (!AText.isEmpty() && AText.front() == u' ') {
        AText = AText.sliced(1);
    }
    bool negative = false;
    if (!AText.isEmpty() && (AText.front() == u'-' || AText.front() == u'+')) {
        negative = AText.front() == u'-';
        AText = AText.sliced(1);
    }
    if (AText.isEmpty()) {
        return std::nullopt;
    }
    // Accumulated as a negative number, which reaches the 64-bit minimum.
    qint64 value = 0;
    for (QChar c : AText) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        // Tests the step before taking it. Division truncates toward zero, so after
        // -922337203685477580 a digit 8 still fits (it gives the minimum) and a 9 is refused.
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart in 64 bits, so negating it would overflow.
        if (value == std::numeric_limits<qint64>::min()) {
            return std::nullopt;
        }
        value = -value;
    }
    if (value < AMin || value > AMax) {
        return std::nullopt;
    }
    return value;
}

// Items as a comma-separated list is split in the settings' tradition: commas
// and blanks separate items, blanks beside a comma add none, two commas in a
// row enclose an empty item, a comma at the end adds one, and an item may be
// quoted with double quotation marks (doubled inside).
QStringList SplitCommaText(QStringView AText) {
    // For example, "1, 2,,3," gives "1", "2", an empty item, "3" and another empty item.
    QStringList items;
    qsizetype i = 0;
    const qsizetype size = AText.size();
    auto isBlank = [&](qsizetype AAt) {
        return AAt < size && AText[AAt].unicode() >= 1 && AText[AAt].unicode() <= u' ';
    };
    while (isBlank(i)) {
        ++i;
    }
    // A NUL ends the list, which is why isBlank leaves it out.
    while (i < size && AText[i] != QChar(0)) {
        QString item;
        if (AText[i] == u'"') {
            ++i;
            while (i < size) {
                if (AText[i] == u'"') {
                    if (i + 1 < size && AText[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += AText[i++];
            }
        } else {
            const qsizetype start = i;
            // At a comma this takes nothing, which makes the empty item between two commas. The
            // comma itself is consumed below, so the outer loop still moves on.
            while (i < size && AText[i].unicode() > u' ' && AText[i] != u',') {
                ++i;
            }
            item = AText.sliced(start, i - start).toString();
        }
        items.append(item);
        while (isBlank(i)) {
            ++i;
        }
        if (i < size && AText[i] == u',') {
            // Only a comma that is the very last character adds an empty item; one followed by
            // blanks does not.
            if (i + 1 >= size) {
                items.append(QString());
            }
            do {
                ++i;
            } while (isBlank(i));
        }
    }
    return items;
}

} // namespace

quint32 TScores::GetKeyValue(const QString& ALine, const QString& AKey) {
    const std::optional<qint64> value =
        ParseDecimal(RemoveFirst(ALine, AKey), std::numeric_limits<qint64>::min(),
                     std::numeric_limits<qint64>::max());
    return static_cast<quint32>(value.value_or(0));
}

std::optional<TFileError> TScores::LoadFile() {
    ClearItems();
    FLoadFailed = false;
    // What a save killed half-way left beside the file.
    RemoveSaveTemporaries(QFileInfo(FFileName).absolutePath());
    const QFileInfo info(FFileName);
    // exists() follows links, so a link to nowhere looks missing. isSymLink keeps it from passing
    // as an empty store and lets the read report it.
    if (!info.exists() && !info.isSymLink()) {
        return std::nullopt;
    }
    TFileError error;
    std::optional<TDecodedText> text = ReadTextFile(FFileName, &error);
    // Records are taken even from a text with lost characters, but such a load still counts as
    // failed, so that the next save keeps the original.
    if (text) {
        LoadLines(SplitLines(text->Text));
        if (text->Exact) {
            return std::nullopt;
        }
        error = {FFileName, QStringLiteral("読み取れない文字があります。")};
    }
    FLoadFailed = true;
    // KeepAside refuses a folder, so no kept name is promised for one. The name shown is the one
    // free now; the save searches again.
    if (!info.isDir()) {
        error.Message += QStringLiteral("元のファイルは保存の前に「%1」という名前で残します。")
                             .arg(QFileInfo(AsideName(FFileName)).fileName());
    }
    return error;
}

void TScores::LoadLines(const QStringList& ALines) {
    ClearItems();
    // Points at the item itself, not into the vector, so it stays valid while FItem grows.
    TScoreItem* current = nullptr;
    for (const QString& line : ALines) {
        // The name key may stand anywhere in the line, while the other keys must begin it. Lines
        // before the first name belong to no record and are dropped.
        if (line.contains(NameKey, Qt::CaseSensitive)) {
            // A record from the file starts all zero, rank 0 included.
            FItem.push_back(std::make_unique<TScoreItem>());
            current = FItem.back().get();
            current->SetName(RemoveFirst(line, NameKey));
            continue;
        }
        if (!current) {
            continue;
        }
        bool matched = false;
        for (const TNumberKey& key : NumberKeys) {
            if (line.startsWith(key.Key, Qt::CaseSensitive)) {
                key.Set(*current, GetKeyValue(line, key.Key));
                matched = true;
                break;
            }
        }
        if (matched || !line.startsWith(CharMissKey, Qt::CaseSensitive)) {
            continue;
        }
        const QStringList items = SplitCommaText(RemoveFirst(line, CharMissKey));
        // Surplus items are ignored and slots without an item keep their zero. An item that is no
        // 32-bit number counts as 0.
        const int count = std::min<int>(CharSlotCount, items.size());
        for (int k = 0; k < count; ++k) {
            const std::optional<qint64> value = ParseDecimal(
                items[k], std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            current->SetCharMiss(k, static_cast<int>(value.value_or(0)));
        }
    }
}

QStringList TScores::SaveLines() const {
    QStringList lines;
    lines.reserve(Count() * 9);
    for (const std::unique_ptr<TScoreItem>& item : FItem) {
        lines << NameKey + item->Name();
        for (int k = 0; k < TotalTimeKey; ++k) {
            lines << NumberKeys[k].Key + QString::number(qint32(NumberKeys[k].Get(*item)));
        }
        lines << NumberKeys[TotalTimeKey].Key + QString::number(item->TotalTime());
        QString misses = CharMissKey;
        for (int k = 0; k < CharSlotCount; ++k) {
            if (k > 0) {
                misses += u',';
            }
            misses += QString::number(item->GetCharMiss(k));
        }
        lines << misses;
    }
    return lines;
}

std::optional<TFileError> TScores::SaveFile() {
    if (FLoadFailed) {
        // The records that could not be read stay in the old file.
        if (std::optional<TFileError> error = KeepAside(FFileName)) {
            return error;
        }
        // Cleared only once the old file has its new name: a failed attempt is repeated at the
        // next save, and later saves do not move aside the file written here.
        FLoadFailed = false;
    }
    return WriteTextLines(FFileName, SaveLines());
}

int TScores::SearchItem(const QString& AName) const {
    for (int i = 0; i < Count(); ++i) {
        if (FItem[i]->Name() == AName) {
            return i;
        }
    }
    return -1;
}

TScoreItem* TScores::AddItem(const QString& AName) {
    auto item = std::make_unique<TScoreItem>();
    item->Clear();
    item->SetName(AName);
    FItem.push_back(std::move(item));
    return FItem.back().get();
}

void TScores::RegScore(const QString& AName, const TScoreItem& AScore) {
    const int index = SearchItem(AName);
    // AddItem runs before the comparison, so a title without a record gets one even if this score
    // is not kept. An equal score leaves the old record as it is.
    TScoreItem* item = index >= 0 ? FItem[index].get() : AddItem(AName);
    if (AScore.Score() <= item->Score()) {
        return;
    }
    item->SetRank(AScore.Rank());
    item->SetCharCnt(AScore.CharCnt());
    item->SetScore(AScore.Score());
    item->SetSuccess(AScore.Success());
    item->SetMiss(AScore.Miss());
    item->SetCombo(AScore.Combo());
    item->SetTotalTime(AScore.TotalTime());
    for (int k = 0; k < CharSlotCount; ++k) {
        item->SetCharMiss(k, AScore.GetCharMiss(k));
    }
}

int TScores::GetRank(const QString& AName) const {
    const int index = SearchItem(AName);
    return index >= 0 ? FItem[index]->Rank() : 5;
}

void TScores::GetAllScore(TScoreItem& AScore) const {
    // 32-bit sums that wrap, as the counters themselves would.
    quint32 charCnt = 0, success = 0, miss = 0, totalTime = 0;
    std::array<quint32, CharSlotCount> misses{};
    for (const std::unique_ptr<TScoreItem>& item : FItem) {
        // Unsigned addition wraps where signed overflow would be undefined: 2147483647 plus 1 is
        // stored as -2147483648.
        charCnt += quint32(item->CharCnt());
        success += quint32(item->Success());
        miss += quint32(item->Miss());
        totalTime += item->TotalTime();
        for (int k = 0; k < CharSlotCount; ++k) {
            misses[k] += quint32(item->GetCharMiss(k));
        }
    }
    AScore.SetCharCnt(qint32(charCnt));
    AScore.SetSuccess(qint32(success));
    AScore.SetMiss(qint32(miss));
    AScore.SetTotalTime(totalTime);
    for (int k = 0; k < CharSlotCount; ++k) {
        AScore.SetCharMiss(k, qint32(misses[k]));
    }
    AScore.UpdateWorst();
}

void TScores::DeleteScore(int AIndex) {
    // AIndex must lie in 0 to Count() - 1, so a -1 from SearchItem has to be caught before. Later
    // records move down by one index, and pointers to the deleted record become invalid.
    FItem.erase(FItem.begin() + AIndex);
}

TScoreItem* TScores::GetItemName(const QString& AName) const {
    const int index = SearchItem(AName);
    return index >= 0 ? FItem[index].get() : nullptr;
}
