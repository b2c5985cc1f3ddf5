#pragma once
#include <QTableView>

#include <functional>

namespace ostrel {

class GridColumnSet;

// The grid's table: turns keys and clicks into the grid's own moves (Enter/Tab
// steps, Space and clicks on ticks, Ctrl+Enter on an ellipsis column) and opens
// editors only on cells the grid lets the user edit. Indexes are the view's own.
class GridTableView : public QTableView {
    Q_OBJECT
public:
    using EditableFunction = std::function<bool(int row, int column)>;

    // `columns` must outlive the view.
    GridTableView(const GridColumnSet& columns, QWidget* parent);

    void setEditableFunction(EditableFunction function) { m_editable = std::move(function); }
    bool editing() const { return state() == EditingState; }
    // Writes what the open cell editor holds into the model and closes it; false
    // when no editor was open.
    bool commitEditor();

signals:
    void stepRequested(bool backward);
    void ellipsisRequested(const QModelIndex& index);
    void tickRequested(const QModelIndex& index);
    void currentCellChanged(int row, int column);
    void geometriesUpdated();
    void scrolledHorizontally();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;

private:
    const GridColumnSet& m_columns;
    EditableFunction m_editable;
};

} // namespace ostrel
