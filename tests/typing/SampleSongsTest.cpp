// The songs a first run starts with: every one loads whole, names a music file that
// is there, and its readings type through without a miss with the spellings the
// rules list, the first one and the last one of each character alike.
#include "typing/TypeAnaUnit.h"
#include "typing/TypingUnit.h"

#include "FakeTick.h"
#include "KeySequence.h"
#include "data/WordsUnit.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

const QString SampleDir = QStringLiteral(LYRIKEY_SOURCE_DIR "/sample");

// Loads the sample titles with the sample folder as the current directory, where
// the game looks for them.
std::unique_ptr<TWords> LoadSamples() {
    const QString before = QDir::currentPath();
    QDir::setCurrent(SampleDir);
    auto words = std::make_unique<TWords>();
    const TFileErrors errors = words->ReadData();
    QDir::setCurrent(before);
    EXPECT_TRUE(errors.empty());
    return words;
}

// The keys of one reading line, each character by the first or the last of its
// listed spellings; characters without a rule are left to the play to pass over.
// An N right after a completed ん is taken as part of the ん, so before a spelling
// that starts with N one more N is typed, as a player must.
std::vector<quint16> KeysForLine(const QString& ALine, bool ALastSpelling) {
    std::vector<quint16> keys;
    bool afterN = false;
    for (int pos = 0; pos < ALine.size();) {
        const QChar following = pos + 1 < ALine.size() ? ALine[pos + 1] : QChar();
        const std::vector<TTypeAnaSpelling> spellings = TypeAnaSpellings(ALine[pos], following);
        if (spellings.empty()) {
            ++pos;
            continue;
        }
        const TTypeAnaSpelling& s = ALastSpelling ? spellings.back() : spellings.front();
        if (afterN && s.Keys.startsWith(u'N'))
            keys.push_back('N');
        for (quint16 key : KeysOf(s.Keys))
            keys.push_back(key);
        afterN = ALine[pos] == u'ん';
        pos += s.Combination ? 2 : 1;
    }
    return keys;
}

TEST(SampleSongs, LoadWholeWithTheirMusic) {
    const std::unique_ptr<TWords> words = LoadSamples();
    ASSERT_GE(words->Count(), 5);
    for (int i = 0; i < words->Count(); ++i) {
        const TWordsItem* item = words->GetItem(i);
        const std::string name = item->FileName().toStdString();
        EXPECT_EQ(item->FileName(), item->Title() + QStringLiteral(".txt")) << name;
        EXPECT_FALSE(item->Genre1().isEmpty()) << name;
        EXPECT_FALSE(item->Genre2().isEmpty()) << name;
        EXPECT_TRUE(QFileInfo(SampleDir + u'/' + item->ExecData()).isFile()) << name;
        ASSERT_FALSE(item->Base().isEmpty()) << name;
        EXPECT_EQ(item->Base().size(), item->Input().size()) << name;
        for (const QString& line : item->Input()) {
            EXPECT_FALSE(line.trimmed().isEmpty()) << name;
            // Readings are hiragana, with spaces between the phrases.
            for (QChar c : line)
                EXPECT_TRUE((c >= u'ぁ' && c <= u'ゖ') || c == u'ー' || c == u' ')
                    << name << ": " << line.toStdString();
        }
    }
}

TEST(SampleSongs, ReadingsTypeThroughWithoutAMiss) {
    const std::unique_ptr<TWords> words = LoadSamples();
    for (bool last : {false, true}) {
        for (int i = 0; i < words->Count(); ++i) {
            TWordsItem* item = words->GetItem(i);
            TTyping play(FakeTick);
            play.Start(item);
            const std::string name = item->FileName().toStdString();
            for (const QString& line : item->Input()) {
                for (quint16 key : KeysForLine(line, last)) {
                    ASSERT_FALSE(play.Finished()) << name;
                    while (!play.Typing(key) && !play.Finished()) {
                    }
                    ASSERT_EQ(play.Score().Miss(), 0)
                        << name << ": " << line.toStdString() << " at key " << char(key)
                        << (last ? " (last spellings)" : " (first spellings)");
                }
            }
            EXPECT_TRUE(play.Finished()) << name;
            EXPECT_EQ(play.Score().Miss(), 0) << name;
            play.UpdateScore();
            EXPECT_EQ(play.Score().Rank(), 0) << name;
        }
    }
}

} // namespace
