#include "widgets/GridTableView.h"

#include "widgets/GridColumnSet.h"
#include "widgets/GridNavigator.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ostrel {

GridTableView::GridTableView(const GridColumnSet& columns, QWidget* parent) : QTableView(parent), m_columns(columns)
{
}

void GridTableView::keyPressEvent(QKeyEvent* event)
{
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    const GridColumn::Kind kind = m_columns.kindAt(currentIndex().column());
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::ControlModifier
        && kind == GridColumn::Kind::Ellipsis) {
        emit ellipsisRequested(currentIndex());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && mods == Qt::NoModifier && kind == GridColumn::Kind::Tick) {
        emit tickRequested(currentIndex());
        event->accept();
        return;
    }
    // Checked before the base class, which would otherwise handle Tab and Enter itself.
    if (const GridNavigator::Step step = GridNavigator::stepFor(event); step != GridNavigator::Step::None) {
        emit stepRequested(step == GridNavigator::Step::Backward);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool GridTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Tick cells never open an editor. The view calls edit() for presses as well as releases, so
    // reacting only to a left-button release inside the cell gives one request per click.
    if (index.isValid() && m_columns.kindAt(index.column()) == GridColumn::Kind::Tick) {
        if (event && event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && visualRect(index).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            emit tickRequested(index);
            return true;
        }
        return false;
    }
    // NoEditTriggers calls still reach the base class, which passes mouse events to the delegate
    // without opening an editor.
    if (index.isValid() && trigger != NoEditTriggers && m_editable && !m_editable(index.row(), index.column()))
        return false;
    return QTableView::edit(index, trigger, event);
}

void GridTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // When there is no current cell any more, row and column are both reported as -1.
    if (current.row() != previous.row() || current.column() != previous.column())
        emit currentCellChanged(current.row(), current.column());
}

void GridTableView::updateGeometries()
{
    QTableView::updateGeometries();
    emit geometriesUpdated();
}

void GridTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx)
        emit scrolledHorizontally();
}

bool GridTableView::commitEditor()
{
    if (state() != EditingState)
        return false;
    // The cell editors are the viewport's own children.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!editor->isVisible())
            continue;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    return true;
}

} // namespace ostrel
