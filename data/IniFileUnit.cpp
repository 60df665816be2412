/*
 * Keeps a settings file as a list of text lines and reads or changes single values in place. Load
 * fills the list, Find locates a key by scanning it afresh on each call, and ReadString and
 * WriteString act on the position it returns. Changes stay in memory until UpdateFile writes the
 * lines out, so Load comes first and UpdateFile last.
 */
#include "data/IniFileUnit.h"

#include <QFileInfo>

namespace {

bool IsBlank(QChar AChar) {
    return AChar == u' ' || AChar == u'\t';
}

// Only blanks and tabs: an ideographic space at the end of a font name is part
// of the name.
QStringView TrimBlanks(QStringView AText) {
    qsizetype begin = 0;
    qsizetype end = AText.size();
    while (begin < end && IsBlank(AText[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(AText[end - 1])) {
        --end;
    }
    return AText.sliced(begin, end - begin);
}

// The section name when ALine opens a section.
std::optional<QStringView> SectionName(QStringView ALine) {
    const QStringView line = TrimBlanks(ALine);
    if (!line.startsWith(u'[')) {
        return std::nullopt;
    }
    const qsizetype close = line.indexOf(u']');
    // A header without its closing bracket still opens a section, named by the rest of the line;
    // text after the bracket is ignored.
    return TrimBlanks(close < 0 ? line.sliced(1) : line.sliced(1, close - 1));
}

// The key of a "KEY=value" line and the position of its equals sign.
std::optional<std::pair<QStringView, qsizetype>> KeyOf(QStringView ALine) {
    const qsizetype equals = ALine.indexOf(u'=');
    if (equals < 0) {
        return std::nullopt;
    }
    return std::pair{TrimBlanks(ALine.first(equals)), equals};
}

bool SameName(QStringView A, QStringView B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TIniFile::Load(TFileError* AError) {
    FLines.clear();
    // Set before the early return, so a missing file counts as loaded in full.
    FInFull = true;
    if (!QFileInfo::exists(FFileName)) {
        return true;
    }
    std::optional<TDecodedText> text = ReadTextFile(FFileName, AError);
    if (!text) {
        return false;
    }
    FLines = SplitLines(text->Text);
    FInFull = text->Exact;
    return true;
}

std::optional<TFileError> TIniFile::UpdateFile() const {
    return WriteTextLines(FFileName, FLines);
}

TIniFile::TKeyLine TIniFile::Find(const QString& ASection, const QString& AKey) const {
    qsizetype i = 0;
    const qsizetype count = FLines.size();
    for (; i < count; ++i) {
        const std::optional<QStringView> name = SectionName(FLines[i]);
        if (name && SameName(*name, ASection)) {
            break;
        }
    }
    if (i == count) {
        // With both indexes at -1, WriteString knows to add the section too.
        return {-1, -1};
    }
    // Starts just below the header, where a section without keys gets its first one. For "[A]",
    // "x=1", "", "[B]", looking up y in A moves this from 1 to 2, so y goes above the blank line.
    qsizetype sectionEnd = ++i;
    for (; i < count && !SectionName(FLines[i]); ++i) {
        const auto key = KeyOf(FLines[i]);
        if (!key) {
            continue;
        }
        if (SameName(key->first, AKey)) {
            return {i, sectionEnd};
        }
        sectionEnd = i + 1;
    }
    return {-1, sectionEnd};
}

std::optional<QString> TIniFile::ReadString(const QString& ASection, const QString& AKey) const {
    const TKeyLine found = Find(ASection, AKey);
    if (found.Line < 0) {
        return std::nullopt;
    }
    const QStringView line = FLines[found.Line];
    // Find returns only lines on which KeyOf succeeds, so its result is never empty here.
    QStringView value = TrimBlanks(line.sliced(KeyOf(line)->second + 1));
    // The size check keeps a lone quotation mark from counting as both ends of a pair.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        value = value.sliced(1, value.size() - 2);
    }
    return value.toString();
}

void TIniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue) {
    QString value = AValue;
    // A line break left in would become a separate line of the file at the next Load.
    value.remove(u'\r').remove(u'\n').remove(QChar(0));
    const TKeyLine found = Find(ASection, AKey);
    if (found.Line >= 0) {
        // The key keeps the spelling the file gives it.
        QString& line = FLines[found.Line];
        line = KeyOf(line)->first.toString() + u'=' + value;
    } else if (found.SectionEnd >= 0) {
        FLines.insert(found.SectionEnd, AKey + u'=' + value);
    } else {
        FLines.append(u'[' + ASection + u']');
        FLines.append(AKey + u'=' + value);
    }
}
