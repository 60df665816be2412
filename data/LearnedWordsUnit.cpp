/*
 * Keeps a list of words with their readings in memory and moves it between there and a UTF-8 text
 * file. Load replaces the list and sets aside the lines it cannot use, Learn and Remove change the
 * list in memory alone, and Save writes the words followed by the unused lines. A failed Load is
 * remembered, so that the next Save moves the old file out of the way before writing.
 */
#include "data/LearnedWordsUnit.h"

#include "reading/KanaUnit.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace {

constexpr QByteArrayView Utf8Mark = "\xEF\xBB\xBF";

// A character outside the basic plane takes two units; the pair is joined into one code point
// before the test, and the low half is stepped over.
bool IsKanjiRun(QStringView AText) {
    if (AText.isEmpty())
        return false;
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const QChar C = AText[I];
        char32_t Code = C.unicode();
        if (C.isHighSurrogate() && I + 1 < AText.size() && AText[I + 1].isLowSurrogate())
            Code = QChar::surrogateToUcs4(C, AText[++I]);
        if (!NeedsReading(Code))
            return false;
    }
    return true;
}

// Hiragana from ぁ to ゖ, the long vowel mark and three katakana; "か" passes, "カ" does not.
bool IsKanaReading(QStringView AText) {
    if (AText.isEmpty())
        return false;
    for (const QChar C : AText) {
        const char16_t U = C.unicode();
        if (!((U >= 0x3041 && U <= 0x3096) || U == u'ー' || U == u'ヴ' || U == u'ヵ' || U == u'ヶ'))
            return false;
    }
    return true;
}

} // namespace

bool TLearnedWords::IsLearnable(const TLearnedWord& AWord) {
    return IsKanjiRun(AWord.Word) && IsKanaReading(AWord.Reading);
}

std::optional<TFileError> TLearnedWords::Load() {
    FWords.clear();
    FSkipped.clear();
    FLoadFailed = false;
    const QFileInfo Info(FFileName);
    // A link whose target is gone does not "exist" either, yet it goes on to be read, so the
    // failure is reported instead of passing for an empty list.
    if (!Info.exists() && !Info.isSymLink())
        return std::nullopt;
    TFileError Error;
    std::optional<QByteArray> Bytes = ReadFileBytes(TFilePath(FFileName), &Error);
    if (!Bytes) {
        FLoadFailed = true;
        return Error;
    }
    QByteArrayView View(*Bytes);
    if (View.startsWith(Utf8Mark))
        View = View.sliced(Utf8Mark.size());
    // Stateless makes a character cut off at the very end count as an error instead of being held
    // back for more input.
    QStringDecoder Decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString Text = Decoder.decode(View);
    for (const QString& Line : SplitLines(Text)) {
        const qsizetype Tab = Line.indexOf(u'\t');
        const TLearnedWord Word{Line.left(Tab).trimmed(), Line.mid(Tab + 1).trimmed()};
        // Without a tab both halves are the whole line, hence the test for Tab. A second tab lands
        // in the reading, which then is not kana, so the line is kept as skipped.
        if (Tab >= 0 && IsLearnable(Word)) {
            Learn(Word);
        } else if (!Line.trimmed().isEmpty()) {
            FSkipped.append(Line);
        }
    }
    if (Decoder.hasError()) {
        // A line with bytes that are no UTF-8 cannot be written back as it was.
        FLoadFailed = true;
        return TFileError{FFileName, QStringLiteral("UTF-8 として読めない文字があります。")};
    }
    return std::nullopt;
}

std::optional<TFileError> TLearnedWords::Save() {
    // If the old file cannot be moved, nothing is written and the flag stays set, so a later Save
    // tries again. Once it has moved, the flag is cleared and the new file is not put aside in
    // turn.
    if (FLoadFailed) {
        if (std::optional<TFileError> Error = KeepAside(FFileName))
            return Error;
        FLoadFailed = false;
    }
    QByteArray Bytes = Utf8Mark.toByteArray();
    for (const TLearnedWord& Word : std::as_const(FWords))
        Bytes += (Word.Word + u'\t' + Word.Reading + QStringLiteral("\r\n")).toUtf8();
    for (const QString& Line : std::as_const(FSkipped))
        Bytes += (Line + QStringLiteral("\r\n")).toUtf8();
    return WriteFileAtomically(TFilePath(FFileName), Bytes);
}

// Words stay unique: of two lines for one word in the file, the later reading wins in the earlier
// place. Remove relies on this when it stops at the first match.
bool TLearnedWords::Learn(const TLearnedWord& AWord) {
    if (!IsLearnable(AWord))
        return false;
    for (TLearnedWord& Word : FWords) {
        if (Word.Word == AWord.Word) {
            Word.Reading = AWord.Reading;
            return true;
        }
    }
    FWords.append(AWord);
    return true;
}

bool TLearnedWords::Remove(const QString& AWord) {
    for (qsizetype I = 0; I < FWords.size(); ++I) {
        if (FWords[I].Word == AWord) {
            FWords.removeAt(I);
            return true;
        }
    }
    return false;
}
