// The choice between two analyses of a line, on pieces written by hand: which
// analysis keeps a span where the two read it otherwise.
#include "reading/SpanVoteUnit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

using S = TWordSource;

// A piece as a test writes it: how many characters of the text it reads, its
// reading and where the reading came from.
struct TPiece {
    // Counts characters of the text and not of the reading: a piece of 2 can be read ふるさと, which
    // is 4 kana.
    qsizetype Length;
    const char16_t* Reading;
    TWordSource Source;
};

struct TAnalysisText {
    QString Reading;
    std::vector<TReadingSegment> Segments;
};

// Lays the pieces end to end, so that each segment starts where the one before ended, in the text
// and in the reading. The pieces {1, へい} and {2, れる} give the text spans 0 to 1 and 1 to 3, and
// the reading spans 0 to 2 and 2 to 4. An empty list gives an empty analysis.
TAnalysisText Analysis(std::initializer_list<TPiece> APieces) {
    TAnalysisText Result;
    qsizetype Start = 0;
    for (const TPiece& Piece : APieces) {
        TReadingSegment& Segment = Result.Segments.emplace_back();
        Segment.Start = Start;
        // Moves Start past the piece first and stores the result as End, so the next piece begins
        // there.
        Segment.End = Start += Piece.Length;
        Segment.ReadingStart = Result.Reading.size();
        Result.Reading += QString::fromUtf16(Piece.Reading);
        Segment.ReadingEnd = Result.Reading.size();
        Segment.Source = Piece.Source;
    }
    return Result;
}

// The order of the two matters: on a tie, or when they cover texts of different lengths, First is
// the one kept.
struct TVoteCase {
    const char* What;
    TAnalysisText First;
    TAnalysisText Second;
    const char16_t* Reading;
};

// The case with spans chosen one by one shows the cut: both analyses have borders after characters
// 1 and 2. So たおれ replaces the guessed へい in the first span, while ふるさと stays in the last as a
// song reading. Where copied kana are not words, each side counts one word, and the tie goes to
// the first.
const TVoteCase VoteCases[] = {
    {"a song reading stays", Analysis({{2, u"ふるさと", S::Song}}),
     Analysis({{2, u"こきょう", S::Dictionary}}), u"ふるさと"},
    {"a song rule's span stays", Analysis({{3, u"こんにちは", S::Rule}}),
     Analysis({{2, u"きょう", S::Dictionary}, {1, u"は", S::Copied}}), u"こんにちは"},
    {"a word read character by character loses",
     Analysis({{1, u"へい", S::Guessed}, {2, u"れる", S::Copied}}),
     Analysis({{3, u"たおれる", S::Dictionary}}), u"たおれる"},
    {"the second's guess loses too", Analysis({{2, u"きざん", S::Dictionary}}),
     Analysis({{1, u"け", S::Guessed}, {1, u"やま", S::Dictionary}}), u"きざん"},
    {"a proper noun loses", Analysis({{1, u"にち", S::Proper}, {2, u"ごと", S::Copied}}),
     Analysis({{3, u"ひごと", S::Dictionary}}), u"ひごと"},
    {"more words lose", Analysis({{1, u"みん", S::Dictionary}, {1, u"や", S::Dictionary}}),
     Analysis({{2, u"みんおく", S::Dictionary}}), u"みんおく"},
    {"copied kana are not words", Analysis({{1, u"た", S::Dictionary}, {2, u"べに", S::Copied}}),
     Analysis({{3, u"しょくべに", S::Dictionary}}), u"たべに"},
    {"a tie keeps the first", Analysis({{2, u"ひろき", S::Dictionary}}),
     Analysis({{2, u"こうき", S::Dictionary}}), u"ひろき"},
    {"spans are chosen one by one",
     Analysis({{1, u"へい", S::Guessed}, {1, u"の", S::Copied}, {2, u"ふるさと", S::Song}}),
     Analysis(
         {{1, u"たおれ", S::Dictionary}, {1, u"の", S::Copied}, {2, u"こきょう", S::Dictionary}}),
     u"たおれのふるさと"},
    {"analyses of different texts keep the first", Analysis({{2, u"へいれ", S::Guessed}}),
     Analysis({{3, u"たおれる", S::Dictionary}}), u"へいれ"},
    {"no second analysis", Analysis({{2, u"そら", S::Dictionary}}), Analysis({}), u"そら"},
};

class SpanVote : public testing::TestWithParam<TVoteCase> {};

TEST_P(SpanVote, KeepsTheBetterReadingOfEachSpan) {
    const TVoteCase& Case = GetParam();
    // Both outputs start with old content, so a vote that added to them instead of replacing them
    // would fail.
    QString Reading = QStringLiteral("left over");
    std::vector<TReadingSegment> Segments(3);
    VoteReadings(Case.First.Reading, Case.First.Segments, Case.Second.Reading, Case.Second.Segments,
                 Reading, Segments);
    EXPECT_EQ(Reading, QString::fromUtf16(Case.Reading)) << Case.What;
    // The pieces still follow one another over the text and the reading.
    qsizetype Text = 0;
    qsizetype Read = 0;
    for (const TReadingSegment& Segment : Segments) {
        // A gap or an overlap where pieces of the two analyses meet would show here, even when the
        // joined reading is right.
        EXPECT_EQ(Segment.Start, Text) << Case.What;
        EXPECT_EQ(Segment.ReadingStart, Read) << Case.What;
        Text = Segment.End;
        Read = Segment.ReadingEnd;
    }
    EXPECT_EQ(Read, Reading.size()) << Case.What;
    // The pieces must end where the first analysis ends, also when the second is empty or covers
    // another length.
    EXPECT_EQ(Text, Case.First.Segments.empty() ? 0 : Case.First.Segments.back().End) << Case.What;
}

INSTANTIATE_TEST_SUITE_P(Spans, SpanVote, testing::ValuesIn(VoteCases));

} // namespace
