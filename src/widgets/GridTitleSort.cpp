/*
 * Keeps the sort column and order itself and pushes them to the header, overwriting what the
 * header does on a click. A click on a sortable title updates the state, redraws the marker, emits
 * the request and, in Model mode, sorts the model last.
 */
#include "widgets/GridTitleSort.h"

#include "widgets/GridColumnSet.h"

#include <QAbstractItemModel>
#include <QHeaderView>

namespace ostrel {

GridTitleSort::GridTitleSort(QHeaderView* header, const GridColumnSet& columns, QObject* parent)
    : QObject(parent), m_header(header), m_columns(columns)
{
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, &GridTitleSort::titleClicked);
}

void GridTitleSort::setMode(Mode mode)
{
    m_mode = mode;
    if (mode == Mode::None)
        setMarker(-1, Qt::DescendingOrder);
}

void GridTitleSort::setMarker(int column, Qt::SortOrder order)
{
    m_column = column;
    m_order = order;
    restoreMarker();
}

void GridTitleSort::restoreMarker()
{
    // Blocked so that setting the indicator does not emit sortIndicatorChanged(), on which a
    // connected view could sort.
    QSignalBlocker block(m_header);
    // A column beyond the current sections stays remembered but unshown, so a later call can show
    // it again.
    if (m_column >= 0 && m_column < m_header->count())
        m_header->setSortIndicator(m_column, m_order);
    else
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
}

void GridTitleSort::titleClicked(int section)
{
    // The header has already flipped its own indicator; this object's state rules.
    const GridColumn* s = m_columns.at(section);
    if (m_mode == Mode::None || (s && !s->sortable)) {
        restoreMarker();
        return;
    }
    // With descending as first order, clicks on column 3 give descending, ascending, descending; a
    // click on column 1 then starts at descending again.
    const Qt::SortOrder order = section == m_column
                                    ? (m_order == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder)
                                    : m_firstOrder;
    m_column = section;
    m_order = order;
    restoreMarker();
    emit sortRequested(section, order);
    if (m_mode == Mode::Model && m_model)
        m_model->sort(section, order);
}

} // namespace ostrel
