#include "reading/LearnedReadingUnit.h"

#include "ReadingCase.h"

#include <gtest/gtest.h>

namespace {

QString Doubts(const QList<TReadingDoubt>& ADoubts) {
    QStringList Texts;
    for (const TReadingDoubt& Doubt : ADoubts)
        Texts << QStringLiteral("%1+%2:%3%4")
                     .arg(Doubt.Start)
                     .arg(Doubt.Length)
                     .arg(Doubt.Alternative, Doubt.Learned ? QStringLiteral("*") : QString());
    return Texts.join(u' ');
}

} // namespace

// Taught words are read as taught wherever a line holds the whole run of kanji,
// with the dictionary's reading as their alternative; the dictionary reads the
// rest, in its own pieces, and its doubts keep their place in the line.
TEST(LearnedReading, ReadsTaughtWordsFirstAndTheRestWithTheDictionary) {
    const auto Service = CreateReadingService();
    TLearnedReading Learned(*Service, {{QStringLiteral("宇宙"), QStringLiteral("そら")},
                                       {QStringLiteral("瞳"), QStringLiteral("め")}});
    ASSERT_TRUE(Learned.Open());
    const struct {
        const char16_t* Line;
        const char16_t* Reading;
        const char16_t* Doubts; // of the taught words only
    } Cases[] = {
        {u"宇宙の果てまで", u"そらのはてまで", u"0+2:うちゅう*"},
        {u"君の瞳に宇宙を見た", u"きみのめにそらをみた", u"3+1:ひとみ* 5+2:うちゅう*"},
        {u"宇宙船に乗って", nullptr, u""}, // a longer run: the dictionary's
        {u"海を見た", nullptr, u""},
    };
    for (const auto& C : Cases) {
        const QString Line = QString::fromUtf16(C.Line);
        QString Plain;
        QList<TReadingDoubt> PlainDoubts;
        ASSERT_TRUE(Service->GetPhoneticDoubts(Line, Plain, PlainDoubts));
        QString Reading;
        QList<TReadingDoubt> Found;
        ASSERT_TRUE(Learned.GetPhoneticDoubts(Line, Reading, Found));
        EXPECT_EQ(Reading, C.Reading ? QString::fromUtf16(C.Reading) : Plain) << Line.toStdString();
        QList<TReadingDoubt> Taught;
        for (const TReadingDoubt& Doubt : Found)
            if (Doubt.Learned)
                Taught.append(Doubt);
            else
                EXPECT_NE(Doubt.Alternative, QString()) << Line.toStdString();
        EXPECT_EQ(Doubts(Taught), QString::fromUtf16(C.Doubts)) << Line.toStdString();
        if (!C.Reading)
            EXPECT_EQ(Doubts(Found), Doubts(PlainDoubts)) << Line.toStdString();
        QString Again;
        ASSERT_TRUE(Learned.GetPhonetic(Line, Again));
        EXPECT_EQ(Again, Reading) << Line.toStdString();
    }
    Learned.Close();
}
