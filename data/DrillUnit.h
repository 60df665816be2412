// The drill: a practice title made of the player's own lyrics lines that hold
// the most of their weak kana and slow pairs. It is made afresh each time, in
// memory only: it belongs to no collection of titles and its file name can name
// no file, so nothing ever writes it into the titles' folder.
#pragma once

#include <QString>

#include <memory>
#include <vector>

class TWeakKana;
class TWordsItem;

struct TDrillLine {
    QString Base;  // the lyrics line
    QString Input; // its reading
    double Weight = 0;
};

class TDrill {
public:
    // About as many lines as a drill holds.
    static constexpr int LineCount = 10;
    // The drill's title, as the player sees it.
    static QString Title();

    // The weight of a reading: the miss rate of each kana in it, and for each
    // of the slowest pairs in it the pair's median time against the slowest's.
    static double Weight(const QString& AInput, const TWeakKana& AWeak);
    // The ACount lines of ATitles with the greatest weight, the greatest first
    // (of equal ones, in the titles' order); a reading found twice comes once,
    // and a line of no weight never.
    static std::vector<TDrillLine> ChooseLines(const std::vector<const TWordsItem*>& ATitles,
                                               const TWeakKana& AWeak, int ACount = LineCount);
    // The practice title of ALines; null when there are none.
    static std::unique_ptr<TWordsItem> MakeTitle(const std::vector<TDrillLine>& ALines);
};
