/*
 * Draws the rank and tool icons in code, so no image files are loaded. Each icon starts as a
 * transparent pixmap with an antialiasing painter on it, which a drawing helper fills using its
 * own pens and brushes. The helpers for shapes use fixed coordinates on a 16 by 16 grid, while the
 * one for text centres its glyphs in whatever size it is given. Rank letters and rank colours come
 * from one table indexed by rank.
 */
#include "windows/IconUnit.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

struct TRankLook {
    QChar Letter;
    QColor Color;
};

// The index is the rank, so the order matters: the typing play gives rank 0 from 98 percent, which
// is S here. There must be an entry for every rank below RankNone, as that is the only upper bound
// tested before indexing.
const TRankLook RankLooks[] = {
    {u'S', QColor(255, 215, 0)}, // yellow
    {u'A', QColor(220, 0, 0)},   // red
    {u'B', QColor(0, 160, 0)},   // green
    {u'C', QColor(0, 64, 230)},  // blue
    {u'D', QColor(210, 0, 210)}, // magenta
};
const QColor DashColor(128, 128, 128);

QPixmap NewPixmap(int ASize) {
    QPixmap pixmap(ASize, ASize);
    // A new pixmap has undefined content, so it must be cleared before anything is drawn with soft
    // edges.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void DrawAdd(QPainter& APainter) {
    // Without a pen the bars keep their exact size; both are 4 wide and cross around the centre
    // (8, 8).
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(QColor(0, 150, 0));
    APainter.drawRect(6, 2, 4, 12);
    APainter.drawRect(2, 6, 12, 4);
}

void DrawDelete(QPainter& APainter) {
    // The round caps reach 1.5 beyond the end points, so the cross spans 2 to 14.
    APainter.setPen(QPen(QColor(200, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    APainter.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    APainter.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

void DrawEdit(QPainter& APainter) {
    // A pencil lying from the upper right to the lower left.
    APainter.setPen(QPen(QColor(60, 60, 60), 1));
    APainter.setBrush(QColor(240, 180, 40));
    APainter.drawPolygon(QPolygonF({QPointF(11, 1.5), QPointF(14.5, 5), QPointF(5, 14.5),
                                    QPointF(1.5, 14.5), QPointF(1.5, 11)}));
    // Separates the tip, the corner at (1.5, 14.5), from the pencil's body.
    APainter.drawLine(QPointF(1.5, 11), QPointF(5, 14.5));
}

void DrawStart(QPainter& APainter) {
    APainter.setPen(QPen(QColor(0, 100, 0), 1));
    APainter.setBrush(QColor(0, 180, 0));
    APainter.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
}

void DrawSave(QPainter& APainter) {
    // A diskette.
    APainter.setPen(QPen(QColor(20, 40, 110), 1));
    APainter.setBrush(QColor(40, 80, 190));
    // The half coordinates keep the outline sharp: a pen 1 wide centred on 1.5 covers exactly the
    // pixel from 1 to 2.
    APainter.drawRect(QRectF(1.5, 1.5, 13, 13));
    APainter.setBrush(Qt::white);
    APainter.drawRect(QRectF(4.5, 1.5, 7, 5));
    APainter.setBrush(QColor(200, 200, 200));
    // Its bottom edge, 9.5 + 5 = 14.5, falls on that of the body, 1.5 + 13.
    APainter.drawRect(QRectF(3.5, 9.5, 9, 5));
}

void DrawImport(QPainter& APainter) {
    // A sheet of lyrics and an arrow bringing it in.
    APainter.setPen(QPen(QColor(90, 90, 90), 1));
    APainter.setBrush(Qt::white);
    APainter.drawRect(QRectF(5.5, 1.5, 9, 13));
    APainter.drawLine(QPointF(7.5, 5), QPointF(12.5, 5));
    APainter.drawLine(QPointF(7.5, 8), QPointF(12.5, 8));
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(QColor(0, 150, 0));
    // Drawn after the sheet, since the arrow's tip at x 8.5 must lie over the sheet's left edge at
    // 5.5.
    APainter.drawPolygon(
        QPolygonF({QPointF(0.5, 9), QPointF(4, 9), QPointF(4, 6.5), QPointF(8.5, 11),
                   QPointF(4, 15.5), QPointF(4, 13), QPointF(0.5, 13)}));
}

void DrawScore(QPainter& APainter) {
    // A gold star.
    QPolygonF star;
    // Ten corners, 36 degrees apart, alternate between the outer and inner radius. As y grows
    // downwards, -90 degrees points up: i = 0 gives (8, 1), and i = 5 gives the inner corner (8,
    // 11.7).
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? 7.5 : 3.2;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        star << QPointF(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
    }
    APainter.setPen(QPen(QColor(170, 120, 0), 1));
    APainter.setBrush(QColor(255, 205, 0));
    APainter.drawPolygon(star);
}

void DrawDeleteScore(QPainter& APainter) {
    // The star crossed out in red.
    DrawScore(APainter);
    // DrawScore leaves its own thin pen set, so the cross needs a new one. It covers only the
    // lower right, leaving the star recognisable.
    APainter.setPen(QPen(QColor(210, 0, 0), 2.2, Qt::SolidLine, Qt::RoundCap));
    APainter.drawLine(QPointF(8.5, 8.5), QPointF(14.5, 14.5));
    APainter.drawLine(QPointF(14.5, 8.5), QPointF(8.5, 14.5));
}

void DrawText(QPainter& APainter, const QString& AText, const QColor& AColor, int ASize,
              int APixelSize) {
    QFont font = APainter.font();
    font.setPixelSize(APixelSize);
    font.setBold(true);
    QPainterPath path;
    // The text becomes an outline so that it can be filled and edged in two shades, and measured
    // by its visible shape.
    path.addText(0, 0, font, AText);
    const QRectF bounds = path.boundingRect();
    // Centres the ink, not the line of text, which is why "..." sits at mid-height. With size 16
    // and bounds of left 1, top -11, width 10 and height 11, the shift is 2 and 13.5, and the
    // glyph spans 3 to 13 across and 2.5 to 13.5 down.
    path.translate((ASize - bounds.width()) / 2 - bounds.left(),
                   (ASize - bounds.height()) / 2 - bounds.top());
    // A factor of 170 divides the brightness by 1.7, so 255 becomes 150.
    APainter.setPen(QPen(AColor.darker(170), 1));
    APainter.setBrush(AColor);
    APainter.drawPath(path);
}

} // namespace

QColor RankColor(int ARank) {
    if (ARank >= 0 && ARank < RankNone)
        return RankLooks[ARank].Color;
    // Negative ranks get the dash colour too, matching the bar that RankIcon draws for them.
    return DashColor;
}

QPixmap RankIcon(int ARank) {
    QPixmap pixmap = NewPixmap(RankIconSize);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (ARank >= 0 && ARank < RankNone) {
        DrawText(painter, QString(RankLooks[ARank].Letter), RankLooks[ARank].Color, RankIconSize,
                 15);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DashColor);
        painter.drawRect(4, 8, 10, 3);
    }
    return pixmap;
}

QIcon ToolIcon(TToolIcon AKind) {
    // The size must stay 16, because the shape helpers do not scale their coordinates.
    QPixmap pixmap = NewPixmap(16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (AKind) {
    case TToolIcon::Add:
        DrawAdd(painter);
        break;
    case TToolIcon::Delete:
        DrawDelete(painter);
        break;
    case TToolIcon::Edit:
        DrawEdit(painter);
        break;
    case TToolIcon::Start:
        DrawStart(painter);
        break;
    case TToolIcon::Save:
        DrawSave(painter);
        break;
    case TToolIcon::FillReadings:
        DrawText(painter, QStringLiteral("あ"), QColor(170, 40, 120), 16, 14);
        break;
    case TToolIcon::Score:
        DrawScore(painter);
        break;
    case TToolIcon::DeleteScore:
        DrawDeleteScore(painter);
        break;
    case TToolIcon::Browse:
        DrawText(painter, QStringLiteral("..."), QColor(40, 40, 40), 16, 12);
        break;
    case TToolIcon::Import:
        DrawImport(painter);
        break;
    case TToolIcon::LearnedWords:
        DrawText(painter, QStringLiteral("学"), QColor(0, 110, 200), 16, 13);
        break;
    }
    // Painting has to end before the icon takes the pixmap, as the painter would otherwise still
    // be active on it.
    painter.end();
    return QIcon(pixmap);
}
