/*
 * Works out where the cursor goes next and sets the view's current cell. A move first looks for a
 * further stop in the same row, then in the neighbouring row; a forward move past the last row
 * fetches more rows and, failing that, appends one. Stops come from navigableColumns() in visual
 * order, while cells are set by logical column, so positions are converted through the header
 * before they are compared.
 */
#include "widgets/GridNavigator.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace ostrel {

GridNavigator::Step GridNavigator::stepFor(const QKeyEvent* event)
{
    // Enter on the number pad carries KeypadModifier; dropping it lets that key count as
    // unmodified.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        return mods == Qt::NoModifier ? Step::Forward : Step::None;
    // Qt delivers Shift+Tab as Key_Backtab, usually with Shift still set, so the modifiers are not
    // tested here.
    case Qt::Key_Backtab:
        return Step::Backward;
    default:
        return Step::None;
    }
}

GridNavigator::GridNavigator(QTableView* view, QObject* parent) : QObject(parent), m_view(view)
{
}

void GridNavigator::setEditableFunction(EditableFunction function)
{
    m_editable = std::move(function);
}

void GridNavigator::setAppendMode(AppendMode mode)
{
    m_appendMode = mode;
}

QList<int> GridNavigator::navigableColumns(int row) const
{
    QHeaderView* header = m_view->horizontalHeader();
    QList<int> visible;
    QList<int> editable;
    // Walks visual positions, so a column dragged to the front is listed first whatever its
    // logical number. Hidden columns are neither stops nor part of the fallback.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        visible.append(column);
        if (row >= 0 && (!m_editable || m_editable(row, column)))
            editable.append(column);
    }
    // The result is empty only when no column is visible, which callers must check before taking
    // first() or last().
    return editable.isEmpty() ? visible : editable;
}

void GridNavigator::setCurrentCell(int row, int column)
{
    const QModelIndex index = m_view->model()->index(row, column);
    if (!index.isValid())
        return;
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
}

bool GridNavigator::appendRow()
{
    QAbstractItemModel* model = m_view->model();
    if (!model)
        return false;
    // The old row count is also the index of the new row: with 5 rows, the appended one is row 5.
    // That holds only if the row is added at the end.
    const int before = model->rowCount();
    switch (m_appendMode) {
    case AppendMode::Off:
        return false;
    case AppendMode::Signal:
        emit appendRequested();
        break;
    case AppendMode::InsertRows:
        if (!model->insertRows(before, 1))
            return false;
        // Listeners run before the editable columns are worked out below, so what they write into
        // the new row can still affect where the cursor lands.
        emit rowAppended(before);
        break;
    }
    // The handler may have replaced the model.
    model = m_view->model();
    // In Signal mode the count is the only evidence that a row was added; if the handler declined,
    // the cursor stays put.
    if (!model || model->rowCount() <= before)
        return false;
    const QList<int> columns = navigableColumns(before);
    if (columns.isEmpty())
        return false;
    setCurrentCell(before, columns.first());
    return true;
}

bool GridNavigator::moveToNextCell()
{
    QAbstractItemModel* model = m_view->model();
    if (!model)
        return false;
    const QModelIndex current = m_view->currentIndex();
    QHeaderView* header = m_view->horizontalHeader();
    if (!current.isValid()) {
        if (model->rowCount() == 0)
            return appendRow();
        const QList<int> columns = navigableColumns(0);
        if (columns.isEmpty())
            return false;
        setCurrentCell(0, columns.first());
        return true;
    }
    const int row = current.row();
    const int visual = header->visualIndex(current.column());
    for (int column : navigableColumns(row)) {
        // Compares visual positions, since logical numbers say nothing about which column is
        // further right once columns have been moved.
        if (header->visualIndex(column) > visual) {
            setCurrentCell(row, column);
            return true;
        }
    }
    // Fetching comes before appending, so that a lazy model's remaining rows are visited first.
    // The row count is read again afterwards to see whether any arrived.
    if (row + 1 >= model->rowCount() && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    if (row + 1 < model->rowCount()) {
        const QList<int> columns = navigableColumns(row + 1);
        if (columns.isEmpty())
            return false;
        setCurrentCell(row + 1, columns.first());
        return true;
    }
    return appendRow();
}

bool GridNavigator::moveToPreviousCell()
{
    if (!m_view->model())
        return false;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return false;
    QHeaderView* header = m_view->horizontalHeader();
    const int row = current.row();
    const int visual = header->visualIndex(current.column());
    const QList<int> columns = navigableColumns(row);
    // Searches from the right, so the first match is the nearest stop before the current cell.
    for (auto it = columns.crbegin(); it != columns.crend(); ++it) {
        if (header->visualIndex(*it) < visual) {
            setCurrentCell(row, *it);
            return true;
        }
    }
    if (row == 0)
        return false;
    // Going back enters the row above at its last stop, mirroring the forward move, which enters
    // at the first.
    const QList<int> previous = navigableColumns(row - 1);
    if (previous.isEmpty())
        return false;
    setCurrentCell(row - 1, previous.last());
    return true;
}

} // namespace ostrel
