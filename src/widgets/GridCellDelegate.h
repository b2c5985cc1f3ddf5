#pragma once
#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

namespace ostrel {

class GridColumnSet;

// Draws and edits the grid's cells by the kind of their column: a drop-down of
// choices for pick lists, a line edit with a "…" button for ellipsis columns, a
// check box drawn in place for ticks (toggled by the view, no editor), a plain
// line edit for text and numbers. Paints each cell's own or its row's colour.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using RowColorFunction = std::function<QColor(int row)>;
    using CellColorFunction = std::function<QColor(int row, int column)>;

    // `columns` must outlive the delegate.
    GridCellDelegate(const GridColumnSet& columns, QObject* parent);

    void setRowColorFunction(RowColorFunction function) { m_rowColor = std::move(function); }
    void setCellColorFunction(CellColorFunction function) { m_cellColor = std::move(function); }

    // Text typed into a cell: numbers stay numbers, an emptied cell becomes null,
    // an unchanged value is not written again. Text that is no number, typed into
    // a number cell, is not written: the answer says why (empty when written).
    QString writeText(const QString& text, QAbstractItemModel* model, const QModelIndex& index) const;

    // What a cell shows: numbers by their column's rule, never in exponent form.
    QString cellText(const QModelIndex& index) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // The "…" button of the cell at `index` (of the view's model) was pressed; what
    // was typed has been stored first.
    void ellipsisClicked(const QModelIndex& index);
    // Enter, Tab or Shift+Tab ended an edit: the editor is closed and its text stored.
    void stepRequested(bool backward);
    // What was typed into the cell at `index` was not stored, for `reason`; the cell keeps its value.
    void editRefused(const QModelIndex& index, const QString& reason);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    bool showsAsNumber(const QVariant& value, int column) const;

    const GridColumnSet& m_columns;
    RowColorFunction m_rowColor;
    CellColorFunction m_cellColor;
    mutable bool m_refused = false; // the last text stored was refused
};

} // namespace ostrel
