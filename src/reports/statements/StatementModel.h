#pragma once
#include "reports/statements/Statement.h"

#include <QAbstractTableModel>

namespace ostrel {

// The rows of the last statement run, read-only, for the statement grid.
// Dates show as yyyy-MM-dd and stay dates for the export (the edit role).
class StatementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StatementModel(const QStringList& fields, QObject* parent = nullptr);

    void setRows(const StatementRows& rows);
    const StatementRows& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    StatementRows m_rows;
};

} // namespace ostrel
