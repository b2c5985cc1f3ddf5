#pragma once
#include <QObject>
#include <QPointer>

class QAbstractItemModel;
class QHeaderView;

namespace ostrel {

class GridColumnSet;

// Title-click sorting with a marker: the first click on a column sorts in the
// first order, later clicks on it alternate. The marker shows the grid's own
// state, never the header's, so titles that do not sort leave it alone.
class GridTitleSort : public QObject {
    Q_OBJECT
public:
    // Signal: show the marker and emit sortRequested(); the owner sorts.
    // Model: the same, and the model's sort() is called too.
    enum class Mode { None, Signal, Model };

    // `columns` must outlive this object.
    GridTitleSort(QHeaderView* header, const GridColumnSet& columns, QObject* parent);

    void setModel(QAbstractItemModel* model) { m_model = model; }
    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setFirstOrder(Qt::SortOrder order) { m_firstOrder = order; }
    void setMarker(int column, Qt::SortOrder order); // column -1 clears
    int markerColumn() const { return m_column; }
    Qt::SortOrder markerOrder() const { return m_order; }
    // Shows the marker again, e.g. after the header rebuilt its sections.
    void restoreMarker();

signals:
    void sortRequested(int column, Qt::SortOrder order);

private:
    void titleClicked(int section);

    QHeaderView* m_header;
    const GridColumnSet& m_columns;
    QPointer<QAbstractItemModel> m_model;
    Mode m_mode = Mode::Signal;
    Qt::SortOrder m_firstOrder = Qt::DescendingOrder;
    int m_column = -1;
    Qt::SortOrder m_order = Qt::DescendingOrder;
};

} // namespace ostrel
