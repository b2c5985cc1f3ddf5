/*
 * Paints the footer cells from the table header's current geometry and the texts GridFooterValues
 * supplies. No positions are stored, so each paint and each tooltip asks the header anew and
 * follows scrolling, resizing and reordering. Painting and cutText share cellRect and textRect, so
 * the tooltip test measures the same space the text is drawn in.
 */
#include "widgets/GridFooterBar.h"

#include "widgets/GridFooterValues.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>

namespace ostrel {

GridFooterBar::GridFooterBar(const QTableView* view, const GridFooterValues& values, QWidget* parent)
    : QWidget(parent), m_view(view), m_values(values)
{
    setObjectName(QStringLiteral("footer"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GridFooterBar::sizeHint() const
{
    return QSize(100, fontMetrics().height() + 8);
}

int GridFooterBar::viewportLeft() const
{
    // Goes through the parent's coordinates, so the parent must be an ancestor of the view's
    // viewport. A viewport starting at 40 with the bar at 0 gives 40.
    return m_view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
}

QRect GridFooterBar::cellRect(int column) const
{
    QHeaderView* header = m_view->horizontalHeader();
    // The header's position already has scrolling taken off: a section at 120, scrolled by 50,
    // lies at 70, and with a viewport left of 40 the cell starts at 110.
    return QRect(viewportLeft() + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
}

QString GridFooterBar::cutText(const QPoint& pos) const
{
    if (!m_values.model())
        return {};
    const int column = m_view->horizontalHeader()->logicalIndexAt(pos.x() - viewportLeft());
    if (column < 0)
        return {};
    const QString text = m_values.text(column);
    const QRect cell = cellRect(column);
    // An 80 pixel cell leaves 72 for text after the margins, so a text 75 wide is returned and one
    // 72 wide is not.
    return fontMetrics().horizontalAdvance(text) > textRect(cell).width() ? text : QString();
}

bool GridFooterBar::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const QString text = cutText(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(e);
}

void GridFooterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Button));
    QHeaderView* header = m_view->horizontalHeader();
    const QRect area(viewportLeft(), 0, m_view->viewport()->width(), height());
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(rect().topLeft(), rect().topRight());
    if (!m_values.model())
        return;
    // Keeps partly scrolled cells from painting beside the viewport, for example below the row
    // headers.
    p.setClipRect(area);
    const QColor textColor = pal.color(QPalette::ButtonText);
    // Runs in visual order, since the user may have moved columns; values and sizes are asked for
    // by logical column.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        const QRect cell = cellRect(column);
        if (cell.right() < area.left() || cell.left() > area.right())
            continue;
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(cell.topRight(), cell.bottomRight());
        const QString text = m_values.text(column);
        if (text.isEmpty())
            continue;
        p.setPen(textColor);
        const QRect inner = textRect(cell);
        p.drawText(inner, int(m_values.alignment(column)),
                   fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
}

} // namespace ostrel
