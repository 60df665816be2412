/*
 * Parses ruby definitions and lays their readings over the text of lyric lines.
 * ParseRubyDefinition turns one value into a definition; ApplyRubies then takes the whole list,
 * groups it by base and walks the lines in the order given, filling their Rubies. SungAt supplies
 * the time that decides between ranged definitions, while a count kept across the whole call
 * decides between untimed ones. So the lines must come in singing order and in a single call.
 */
#include "data/RubyUnit.h"

#include <QHash>

#include <algorithm>

namespace {

// A ruby time "[mm:ss:xx]"; an empty field is no time. False when the field is
// something else.
bool ParseRubyTime(QStringView AField, std::optional<qint64>& ATime) {
    const QStringView field = AField.trimmed();
    ATime.reset();
    if (field.isEmpty()) {
        return true;
    }
    if (field.size() < 2 || field.front() != u'[' || field.back() != u']') {
        return false;
    }
    ATime = ParseLrcTime(field.sliced(1, field.size() - 2));
    return ATime.has_value();
}

// The time an occurrence at APosition is sung: the last time inside the line
// at or before it, else the line's start.
qint64 SungAt(const TRubyLine& ALine, qsizetype APosition) {
    qint64 time = ALine.Line->Start;
    // Relies on WordTimes being sorted by Position, as the scan stops at the first one past
    // APosition. With times at positions 0 and 3, position 2 gets the first and position 3 the
    // second.
    for (const TLrcWordTime& word : ALine.WordTimes) {
        if (word.Position > APosition) {
            break;
        }
        time = word.Time;
    }
    return time;
}

} // namespace

std::optional<TRubyDefinition> ParseRubyDefinition(QStringView AValue, QString* AError) {
    auto fail = [AError](const QString& AReason) -> std::optional<TRubyDefinition> {
        if (AError) {
            *AError = AReason;
        }
        return std::nullopt;
    };
    const QList<QStringView> fields = AValue.split(u',');
    if (fields.size() < 2 || fields.size() > 4 || fields[0].trimmed().isEmpty() ||
        fields[1].trimmed().isEmpty()) {
        return fail(QStringLiteral(
            "ルビは「親文字,ルビ」か「親文字,ルビ,[開始時刻],[終了時刻]」の形で書きます。"));
    }
    TRubyDefinition definition;
    definition.Base = fields[0].trimmed().toString();
    definition.Reading = fields[1].trimmed().toString();
    // The third field fills From and the fourth Until. An empty field keeps its place, so
    // "漢,かん,,[00:10:00]" has only an end.
    std::optional<qint64>* const times[] = {&definition.From, &definition.Until};
    for (qsizetype i = 2; i < fields.size(); ++i) {
        if (!ParseRubyTime(fields[i], *times[i - 2])) {
            return fail(QStringLiteral("ルビの時刻「%1」を読めません。").arg(fields[i].trimmed()));
        }
    }
    return definition;
}

void ApplyRubies(const QList<TRubyDefinition>& ADefinitions, QList<TRubyLine>& ALines) {
    if (ADefinitions.isEmpty()) {
        return;
    }
    // The definitions of each base in file order; the bases longest first.
    QHash<QString, QList<const TRubyDefinition*>> byBase;
    QStringList bases;
    for (const TRubyDefinition& definition : ADefinitions) {
        QList<const TRubyDefinition*>& list = byBase[definition.Base];
        if (list.isEmpty()) {
            bases << definition.Base;
        }
        list << &definition;
    }
    std::stable_sort(bases.begin(), bases.end(),
                     [](const QString& A, const QString& B) { return A.size() > B.size(); });
    QHash<QString, int> untimedSeen; // occurrences read by the definitions without times

    for (TRubyLine& line : ALines) {
        const QString& text = line.Line->Text;
        QList<TRubySpan>& rubies = line.Line->Rubies;
        rubies.clear();
        for (qsizetype pos = 0; pos < text.size();) {
            const auto base = std::find_if(bases.cbegin(), bases.cend(), [&](const QString& B) {
                return QStringView(text).sliced(pos).startsWith(B);
            });
            if (base == bases.cend()) {
                ++pos;
                continue;
            }
            const QList<const TRubyDefinition*>& list = byBase[*base];
            const qint64 sung = SungAt(line, pos);
            const TRubyDefinition* chosen = nullptr;
            for (const TRubyDefinition* definition : list) {
                // The range is half-open: an occurrence sung exactly at Until no longer belongs to
                // it.
                if (definition->Ranged() && (!definition->From || *definition->From <= sung) &&
                    (!definition->Until || sung < *definition->Until)) {
                    chosen = definition;
                    break;
                }
            }
            if (!chosen) {
                QList<const TRubyDefinition*> untimed;
                std::copy_if(list.cbegin(), list.cend(), std::back_inserter(untimed),
                             [](const TRubyDefinition* D) { return !D->Ranged(); });
                if (!untimed.isEmpty()) {
                    int& seen = untimedSeen[*base];
                    // With two untimed definitions, the first three occurrences take indexes 0, 1
                    // and 1. Occurrences taken by a ranged definition are not counted.
                    chosen = untimed[std::min<qsizetype>(seen, untimed.size() - 1)];
                    ++seen;
                }
            }
            if (chosen) {
                rubies.append({pos, base->size(), chosen->Reading});
            }
            // The base is passed over even when no definition applied, so a shorter base inside it
            // is not tried. The step needs a base that is not empty, which ParseRubyDefinition
            // ensures; an empty one would match everywhere and hold the loop in place.
            pos += base->size();
        }
    }
}
