#pragma once
#include "widgets/GridColumn.h"
#include "widgets/GridColumnSet.h"
#include "widgets/GridNavigator.h"
#include "widgets/GridTitleSort.h"

#include <QColor>
#include <QFrame>
#include <QModelIndex>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QMenu;

class QAbstractItemModel;
class QTableView;

namespace ostrel {

// The grid every list and entry window uses: a table view over any item model
// (lazily fetched SQL models included), a footer row kept aligned with the
// columns, title-click sorting with a marker, pick-list / ellipsis / tick
// columns, per-row colours and spreadsheet-like Enter/Tab navigation.
//
// Columns are configured by field name, as one declared list (setColumns) or one
// setting at a time. Settings are remembered by name and applied again whenever
// the model is reset or replaced, so a window can configure its grid once and
// re-run its query freely.
//
// The grid composes small parts: the cell delegate (editors, ticks, colours), the
// footer values (sums and texts, computed apart from painting) and their bar, the
// navigator (Enter/Tab moves and appending rows) and the title-click sorting.
//
// The grid shows the caller's model through an identity proxy (so titles never
// touch the caller's model). Rows and columns are the same in both; every index
// the grid hands out (signals, currentIndex()) belongs to the caller's model.
class DataGrid : public QFrame {
    Q_OBJECT
public:
    using ColumnKind = GridColumn::Kind;
    using FooterKind = GridColumn::FooterKind;
    // Signal: show the marker and emit sortRequested(); the caller sorts.
    // Model: the same, and the grid also calls the model's sort().
    using SortMode = GridTitleSort::Mode;
    // What Enter/Tab does when leaving the last cell of the last row.
    // Signal: emit appendRequested() and let the caller insert the row.
    // InsertRows: call the model's insertRows() at the end, then emit rowAppended().
    using AppendMode = GridNavigator::AppendMode;
    // Whether setColumns() shows the fields its list does not name.
    enum class UnlistedColumns { Shown, Hidden };

    // A model that is not a QSqlQueryModel can name its fields with this header role;
    // otherwise the header's display text is the field name.
    static constexpr int FieldNameRole = GridColumnSet::FieldNameRole;

    using RowColorFunction = std::function<QColor(int row)>;
    using CellColorFunction = std::function<QColor(int row, int column)>;
    using NumberFormatter = GridColumn::NumberFormatter;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;
    // The inner view, for what the grid does not wrap (selection behaviour, context menus).
    // Its model is the grid's proxy; use mapToSource() for indexes taken from it.
    QTableView* view() const;
    QModelIndex mapToSource(const QModelIndex& viewIndex) const;

    // ---- columns, by field name
    // Replaces the set-up of every column with the list (a field named twice: the
    // later entry holds). The single settings below change one part afterwards.
    void setColumns(const QList<GridColumn>& columns, UnlistedColumns unlisted = UnlistedColumns::Shown);

    int columnOf(const QString& field) const; // -1 when the model has no such field
    QString fieldName(int column) const;
    QStringList fieldNames() const;

    void setColumnTitle(const QString& field, const QString& title);
    QString columnTitle(const QString& field) const; // as shown
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    void setColumnWidth(const QString& field, int px);
    int columnWidth(const QString& field) const;
    void setColumnReadOnly(const QString& field, bool readOnly);
    bool isColumnReadOnly(const QString& field) const;
    void setColumnSortable(const QString& field, bool sortable); // all sortable by default
    void setColumnAlignment(const QString& field, Qt::Alignment alignment);

    void setPickList(const QString& field, const QStringList& items); // makes it a pick-list column
    QStringList pickList(const QString& field) const;
    void setEllipsisColumn(const QString& field, bool on = true);
    void setTickColumn(const QString& field, bool on = true);
    ColumnKind columnKind(const QString& field) const;

    // ---- footer row
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setFooterText(const QString& field, const QString& text);
    // Sum of the column over the rows the model has loaded so far.
    void setFooterSum(const QString& field, int decimals = 2, bool groupDigits = false);
    // Decimals of the Price columns (the company's unit-price decimals).
    void setPriceDecimals(int decimals);
    // The text the cell of `field` in model row `row` shows.
    QString cellText(int row, const QString& field) const;
    // A value the caller keeps up to date, e.g. from one aggregate query over the whole list.
    // Numbers are shown with the column's footer decimals / formatter, anything else as text.
    void setFooterValue(const QString& field, const QVariant& value, int decimals = 2);
    void setFooterFormatter(const QString& field, NumberFormatter formatter);
    void setFooterAlignment(const QString& field, Qt::Alignment alignment);
    void clearFooter(const QString& field);
    FooterKind footerKind(const QString& field) const;
    // Sum: the sum as a double (0 with no rows); Value: as set; Text: the text.
    QVariant footerValue(const QString& field) const;
    QString footerText(const QString& field) const; // as displayed
    QString footerText(int column) const;
    // Where a column's footer cell is drawn, in the grid's coordinates (clipped to nothing
    // when the column is hidden or scrolled out of view).
    QRect footerCellRect(int column) const;

    // ---- sorting
    void setSortMode(SortMode mode);
    SortMode sortMode() const;
    // The order of the first click on a column; later clicks on it alternate. Descending by default.
    void setFirstSortOrder(Qt::SortOrder order);
    void setSortMarker(int column, Qt::SortOrder order); // column -1 clears
    void clearSortMarker();
    int sortMarkerColumn() const; // -1: none
    Qt::SortOrder sortMarkerOrder() const;

    // ---- look
    void setRowColorFunction(RowColorFunction function); // an invalid colour leaves the row plain
    // Asked first for every cell; an invalid colour falls back to the row colour.
    void setCellColorFunction(CellColorFunction function);
    void setAlternateRowColor(const QColor& color); // invalid: no tint
    QColor alternateRowColor() const;
    void setRowHeight(int px);
    int rowHeight() const;
    void setTitleHeight(int px);
    void setHint(const QString& text); // tool tip and status tip of the grid
    QString hint() const;

    // ---- editing and navigation
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setAppendMode(AppendMode mode);
    AppendMode appendMode() const;
    bool isCellEditable(int row, int column) const;
    bool isEditing() const; // a cell editor is open
    // Writes the cell being typed into to the model and closes its editor, so a save
    // takes what the user sees. A model with an aboutToSave() signal (RecordBatch)
    // has it done before every save; other saves call it, or commitEdits() for a window.
    static void commitEdits(QWidget* window);

    QModelIndex currentIndex() const;
    int currentRow() const;
    int currentColumn() const;
    void setCurrentCell(int row, int column);
    // A right click makes the clicked cell current, then shows the menu when there is
    // something for it to act on (always, without a test).
    void setRowMenu(QMenu* menu, std::function<bool()> applies = {});
    // What Enter/Tab and Shift+Tab do; false when the cursor could not move.
    bool moveToNextCell();
    bool moveToPreviousCell();
    // Toggles a tick cell (no-op on other columns or read-only cells); true when written.
    bool toggleTick(const QModelIndex& index);
    static bool isTicked(const QVariant& value);

public slots:
    bool commitEdit();

signals:
    void sortRequested(int column, Qt::SortOrder order);
    void ellipsisClicked(const QModelIndex& index);
    void appendRequested();
    void rowAppended(int row);
    void tickToggled(const QModelIndex& index, bool ticked);
    void cellDoubleClicked(const QModelIndex& index);
    void currentCellChanged(int row, int column);
    // Text typed into a cell was not stored (letters in a number cell); the cell
    // keeps its value and a red tip at the cell says why.
    void cellEditRefused(const QModelIndex& index, const QString& reason);

public:
    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace ostrel
