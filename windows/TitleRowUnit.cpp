/*
 * Serves one column of a list row from a count made on the first request and kept until SetTitle
 * drops it.
 */
#include "windows/TitleRowUnit.h"

#include "data/TitleDemandUnit.h"
#include "data/WordsUnit.h"

TTitleRow::TTitleRow(int AColumns, int ACountColumn, int ASortRole)
    : QTreeWidgetItem(QStringList(AColumns, QString())), FCountColumn(ACountColumn),
      FSortRole(ASortRole) {
    setTextAlignment(ACountColumn, Qt::AlignRight | Qt::AlignVCenter);
}

QVariant TTitleRow::data(int AColumn, int ARole) const {
    // Other roles, such as the alignment, and rows without a title use the item's stored data.
    if (AColumn == FCountColumn && FTitle && (ARole == Qt::DisplayRole || ARole == FSortRole)) {
        if (!FCount) {
            FCount = TypeableCount(FTitle->Input());
        }
        // The sort role gets a number, because as text 10 would come before 9.
        return ARole == Qt::DisplayRole ? QVariant(QString::number(*FCount))
                                        : QVariant(double(*FCount));
    }
    return QTreeWidgetItem::data(AColumn, ARole);
}
