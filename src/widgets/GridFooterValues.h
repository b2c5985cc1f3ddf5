#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QAbstractItemModel;

namespace ostrel {

class GridColumnSet;

// The footer row's values and texts, without painting: fixed texts, values the
// window keeps up to date, and sums over the rows the model has loaded so far.
//
// Sums are computed lazily: a burst of edits or a fetchMore() costs one pass when
// a value is next read, and rows fetched or appended at the end are added to the
// running sums instead of summing again. changed() says when the texts may differ.
class GridFooterValues : public QObject {
    Q_OBJECT
public:
    // `columns` must outlive this object and be resolved against `model`.
    explicit GridFooterValues(const GridColumnSet& columns, QObject* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    // The declarations or the column map changed: sum again when next read.
    void invalidate();

    // Sum: the sum as a double (0 with no rows; null when rows are loaded but every
    // one is empty there, so an empty column keeps an empty footer); Value: as set;
    // Text: the text; else null.
    QVariant value(int column) const;
    QString text(int column) const; // as displayed
    Qt::Alignment alignment(int column) const;

signals:
    void changed();

private:
    void rowsInserted(int first, int last);
    void addSums(int first, int last) const;
    void ensureSums() const;
    bool sumsAnyOf(int firstColumn, int lastColumn) const;

    const GridColumnSet& m_columns;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_connections;
    mutable QHash<int, long double> m_sums; // by column
    mutable QHash<int, int> m_filled;       // by column: how many summed values were not empty
    mutable int m_summedRows = 0;
    mutable bool m_dirty = true;
};

} // namespace ostrel
