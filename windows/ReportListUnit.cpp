/*
 * Builds a flat, read-only QTreeWidget that serves as a plain table, with its captions and widths
 * taken from one column table. Sorting and header clicks are both switched off, so rows stay in
 * the order they were added unless the caller moves them; a window that wants header clicks turns
 * them on again afterwards.
 */
#include "windows/ReportListUnit.h"

#include "windows/GridDelegateUnit.h"

#include <QHeaderView>
#include <QTreeWidget>

QTreeWidget* NewReportList(QWidget* AParent, const QString& AName,
                           std::initializer_list<TReportColumn> AColumns) {
    auto* list = new QTreeWidget(AParent);
    list->setObjectName(AName);
    list->setColumnCount(int(AColumns.size()));
    QStringList captions;
    for (const TReportColumn& c : AColumns)
        captions.append(c.Caption);
    list->setHeaderLabels(captions);
    int column = 0;
    for (const TReportColumn& c : AColumns)
        list->setColumnWidth(column++, c.Width);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setItemDelegate(new TGridDelegate(list));
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(false);
    list->header()->setSectionsMovable(false);
    return list;
}
