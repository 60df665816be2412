// A row of the title list whose count of a title's characters to type is
// counted only when it is first asked for (the row shown, the list sorted by
// it): counting reads all of the title's reading lines, which a title keeps
// unread otherwise until it is played or edited.
#pragma once

#include <QTreeWidgetItem>

#include <optional>

class TWordsItem;

class TTitleRow : public QTreeWidgetItem {
public:
    // A row of AColumns empty columns whose column ACountColumn shows the count,
    // and gives it as a number for the role ASortRole.
    TTitleRow(int AColumns, int ACountColumn, int ASortRole);

    // The title whose characters are counted; nullptr (a title about to go):
    // no count.
    const TWordsItem* Title() const { return FTitle; }
    void SetTitle(const TWordsItem* ATitle) {
        FTitle = ATitle;
        FCount.reset();
    }

    QVariant data(int AColumn, int ARole) const override;
    QTreeWidgetItem* clone() const override { return new TTitleRow(*this); }

private:
    int FCountColumn;
    int FSortRole;
    const TWordsItem* FTitle = nullptr;
    mutable std::optional<int> FCount;
};
