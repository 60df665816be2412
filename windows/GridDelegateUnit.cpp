/*
 * Paints the cell through the base class first, so its background cannot cover the lines; save and
 * restore keep the changed pen from later painting.
 */
#include "windows/GridDelegateUnit.h"

#include <QPainter>

void TGridDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const {
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
    APainter->save();
    APainter->setPen(AOption.palette.color(QPalette::Mid));
    const QRect r = AOption.rect;
    APainter->drawLine(r.bottomLeft(), r.bottomRight());
    APainter->drawLine(r.topRight(), r.bottomRight());
    APainter->restore();
}
