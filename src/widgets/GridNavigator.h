#pragma once
#include <QList>
#include <QObject>

#include <functional>

class QKeyEvent;
class QTableView;

namespace ostrel {

// Spreadsheet-like cursor moves over a table view: Enter and Tab go to the next
// cell the user may edit (in the order the columns are shown), Shift+Tab back;
// past the last cell of the last row a lazy model fetches more rows, and then a
// new row may be appended. A row where nothing is editable still lets the cursor
// walk its visible columns.
class GridNavigator : public QObject {
    Q_OBJECT
public:
    // What happens past the last cell of the last row.
    // Signal: emit appendRequested() and let the owner insert the row.
    // InsertRows: call the model's insertRows() at the end, then emit rowAppended().
    enum class AppendMode { Off, Signal, InsertRows };
    enum class Step { None, Forward, Backward };
    using EditableFunction = std::function<bool(int row, int column)>;

    // The move a key asks for, in a cell or in its open editor.
    static Step stepFor(const QKeyEvent* event);

    explicit GridNavigator(QTableView* view, QObject* parent = nullptr);

    // The cells the cursor stops at; every cell when none is set.
    void setEditableFunction(EditableFunction function);
    void setAppendMode(AppendMode mode);
    AppendMode appendMode() const { return m_appendMode; }

    // False when the cursor could not move.
    bool moveToNextCell();
    bool moveToPreviousCell();
    // The columns of a row the cursor stops at, in shown order.
    QList<int> navigableColumns(int row) const;

signals:
    void appendRequested();
    void rowAppended(int row);

private:
    bool appendRow();
    void setCurrentCell(int row, int column);

    QTableView* m_view;
    EditableFunction m_editable;
    AppendMode m_appendMode = AppendMode::Off;
};

} // namespace ostrel
