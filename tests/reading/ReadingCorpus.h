// The song corpus of tests/reading/corpus and how a reading service scores on it:
// lines read exactly as sung, and characters read right (the expected reading's
// length less the edit distance to what was read), since a line with one wrong kana
// costs the player less than a wholly wrong line. Shared by the accuracy test and
// the reading benchmark.
#pragma once

#include "reading/ReadingUnit.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <vector>

struct TCorpusLine {
    QString Lyric;
    QString Reading;
    int Song = 0; // lines of one song share the number
};

inline std::vector<TCorpusLine> LoadCorpus(const char* AName) {
    std::vector<TCorpusLine> Lines;
    QFile File(QStringLiteral(LYRIKEY_SOURCE_DIR "/tests/reading/corpus/") +
               QString::fromLatin1(AName));
    if (!File.open(QIODevice::ReadOnly))
        return Lines;
    int Song = 0;
    for (const QString& Line : QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'))) {
        const QStringList Fields = Line.split(QLatin1Char('\t'));
        if (Line.startsWith(QLatin1String("# ")))
            ++Song;
        if (Line.startsWith(QLatin1Char('#')) || Fields.size() != 2)
            continue;
        Lines.push_back({Fields[0], Fields[1], Song});
    }
    return Lines;
}

inline qsizetype EditDistance(QStringView A, QStringView B) {
    std::vector<qsizetype> Row(size_t(B.size()) + 1);
    for (size_t J = 0; J < Row.size(); ++J)
        Row[J] = qsizetype(J);
    for (qsizetype I = 1; I <= A.size(); ++I) {
        qsizetype Diagonal = Row[0];
        Row[0] = I;
        for (qsizetype J = 1; J <= B.size(); ++J) {
            const qsizetype Above = Row[size_t(J)];
            Row[size_t(J)] = std::min(
                {Above + 1, Row[size_t(J - 1)] + 1, Diagonal + (A[I - 1] == B[J - 1] ? 0 : 1)});
            Diagonal = Above;
        }
    }
    return Row.back();
}

struct TCorpusScore {
    int Lines = 0;
    int LinesRight = 0;
    qsizetype Chars = 0;
    qsizetype CharsRight = 0;
    double LinePercent() const { return Lines ? 100.0 * LinesRight / Lines : 0.0; }
    double CharPercent() const { return Chars ? 100.0 * double(CharsRight) / double(Chars) : 0.0; }
};

// Each song is read as the editor reads a title: Open, its lines in order, Close.
// AMisread, when given, is called with each line read wrong and what was read.
template <typename TMisread = std::nullptr_t>
TCorpusScore ScoreCorpus(TReadingService& AService, const std::vector<TCorpusLine>& ALines,
                         TMisread AMisread = nullptr) {
    TCorpusScore Score;
    QString Reading;
    int Song = -1;
    for (const TCorpusLine& Line : ALines) {
        if (Line.Song != Song) {
            AService.Close();
            if (!AService.Open())
                return Score;
            Song = Line.Song;
        }
        AService.GetPhonetic(Line.Lyric, Reading);
        ++Score.Lines;
        Score.Chars += Line.Reading.size();
        Score.CharsRight +=
            std::max<qsizetype>(0, Line.Reading.size() - EditDistance(Line.Reading, Reading));
        if (Reading == Line.Reading)
            ++Score.LinesRight;
        else if constexpr (!std::is_same_v<TMisread, std::nullptr_t>)
            AMisread(Line, Reading);
    }
    return Score;
}

// How well the doubtful words point at the misreadings: how many words are marked,
// and how many misread lines have a mark on their first wrong character.
struct TMarkScore {
    int Lines = 0;
    int Marks = 0;
    int Misread = 0;
    int MisreadMarked = 0;
};

inline TMarkScore MarkCorpus(TReadingService& AService, const std::vector<TCorpusLine>& ALines) {
    TMarkScore Score;
    QString Reading;
    QList<TReadingDoubt> Doubts;
    int Song = -1;
    for (const TCorpusLine& Line : ALines) {
        if (Line.Song != Song) {
            AService.Close();
            if (!AService.Open())
                return Score;
            Song = Line.Song;
        }
        AService.GetPhoneticDoubts(Line.Lyric, Reading, Doubts);
        ++Score.Lines;
        Score.Marks += int(Doubts.size());
        if (Reading == Line.Reading)
            continue;
        ++Score.Misread;
        qsizetype Wrong = 0;
        while (Wrong < Reading.size() && Wrong < Line.Reading.size() &&
               Reading[Wrong] == Line.Reading[Wrong])
            ++Wrong;
        for (const TReadingDoubt& Doubt : Doubts)
            if (Wrong >= Doubt.Start && Wrong < Doubt.Start + qMax<qsizetype>(Doubt.Length, 1)) {
                ++Score.MisreadMarked;
                break;
            }
    }
    return Score;
}
