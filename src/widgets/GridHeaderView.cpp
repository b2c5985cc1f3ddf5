/*
 * Draws the sort marker as a small triangle on top of the header section that Qt paints. The style
 * option is built with its own indicator cleared, the base class paints background and title, and
 * then the triangle is added from the header's current sort state. Both halves belong together:
 * without the clearing, a sorted title could show two markers.
 */
#include "widgets/GridHeaderView.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

namespace ostrel {

GridHeaderView::GridHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
}

GridHeaderView::Arrow GridHeaderView::arrowOf(int logicalIndex) const
{
    // The header reports section -1 when nothing is sorted, so a negative index is ruled out
    // before the two are compared.
    if (!isSortIndicatorShown() || logicalIndex < 0 || logicalIndex != sortIndicatorSection())
        return Arrow::None;
    return sortIndicatorOrder() == Qt::AscendingOrder ? Arrow::Up : Arrow::Down;
}

void GridHeaderView::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->sortIndicator = QStyleOptionHeader::None; // paintSection draws it
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The style may leave a clip or other state behind.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const Arrow arrow = arrowOf(logicalIndex);
    if (arrow == Arrow::None || !rect.isValid())
        return;
    // A small solid triangle near the right edge, in the title's colour.
    const qreal w = 8, h = 5;
    // With rect.right() at 99 the triangle spans x 85 to 93, leaving 6 pixels at the edge.
    const qreal x = rect.right() - 6 - w;
    const qreal y = rect.center().y() - h / 2 + 0.5;
    QPainterPath path;
    // Widget y grows downwards, so the upward triangle has its base at y + h and its tip at y.
    if (arrow == Arrow::Up) {
        path.moveTo(x, y + h);
        path.lineTo(x + w, y + h);
        path.lineTo(x + w / 2, y);
    } else {
        path.moveTo(x, y);
        path.lineTo(x + w, y);
        path.lineTo(x + w / 2, y + h);
    }
    path.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::WindowText));
    painter->drawPath(path);
    painter->restore();
}

} // namespace ostrel
