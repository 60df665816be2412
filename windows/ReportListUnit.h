// The report lists of the windows: rows selected whole and one at a time, grid
// lines, fixed columns, and no editing or ordering by the view on its own.
#pragma once

#include <QString>

#include <initializer_list>

class QTreeWidget;
class QWidget;

struct TReportColumn {
    QString Caption;
    int Width;
};

// A new list named AName with the columns AColumns, owned by AParent.
QTreeWidget* NewReportList(QWidget* AParent, const QString& AName,
                           std::initializer_list<TReportColumn> AColumns);
