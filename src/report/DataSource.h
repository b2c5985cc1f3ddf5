#pragma once

// A named set of rows a layout reads through [name."field"]. A header is a source with one row;
// line lists have many. Rows are copied when the source is made, so a report can be prepared
// again (page N of M, preview refresh) without touching the database.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;
class QSqlQuery;

namespace ostrel::report {

class DataSource {
public:
    DataSource() = default;
    DataSource(QString name, QStringList fields, QList<QVariantList> rows);

    // In-memory rows; fields are the union of the maps' keys (first-seen order, `fieldOrder` first).
    static DataSource fromRows(const QString& name, const QList<QVariantMap>& rows, const QStringList& fieldOrder = {});
    static DataSource fromRow(const QString& name, const QVariantMap& row);
    // Reads every remaining row of an active query (from its current position onward when
    // positioned, else from the first row). Field names are the query's column names.
    static DataSource fromQuery(const QString& name, QSqlQuery& query);
    // Field names from the horizontal header (DisplayRole), values from `role`.
    static DataSource fromModel(const QString& name, const QAbstractItemModel& model, int role = Qt::EditRole);

    QString name() const { return m_name; }
    const QStringList& fields() const { return m_fields; }
    int rowCount() const { return int(m_rows.size()); }

    // The row used when the source is read outside a master band (a header, or the product
    // currently selected in a list). Defaults to the first row.
    int currentRow() const { return m_current; }
    void setCurrentRow(int row) { m_current = row; }

    // Field index ignoring ASCII case, -1 when absent.
    int fieldIndex(const QString& field) const;
    QVariant value(int row, int fieldIndex) const;

private:
    void buildIndex();

    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    QHash<QString, int> m_index; // ASCII-lower field name -> column
    int m_current = 0;
};

} // namespace ostrel::report
