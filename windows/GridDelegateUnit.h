// Grid lines for the report lists of the windows: the right and bottom edge of
// every cell, drawn over the cell.
#pragma once

#include <QStyledItemDelegate>

class TGridDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
};
