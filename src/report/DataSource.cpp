/*
 * Copies maps, a query result or an item model into one form: a list of field names and rows whose
 * values follow the same column order. The factories end in the constructor, which builds the name
 * index once, as the fields do not change afterwards. Reading takes two steps, fieldIndex() for
 * the column and then value() for the cell.
 */
#include "report/DataSource.h"

#include "report/Layout.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ostrel::report {

DataSource::DataSource(QString name, QStringList fields, QList<QVariantList> rows)
    : m_name(std::move(name)), m_fields(std::move(fields)), m_rows(std::move(rows))
{
    buildIndex();
}

void DataSource::buildIndex()
{
    m_index.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString key = asciiLower(m_fields.at(i));
        // The first of several names that differ only in case wins. With "Name", "Qty", "name", a
        // lookup of "NAME" gives 0, and column 2 can be reached by number only.
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

// The first pass collects the fields and the second places the values, so rows may have different
// keys. With fieldOrder {b} and rows {a:1, b:2} and {c:3}, the fields are b, a, c and the rows
// become 2, 1, null and null, null, 3.
DataSource DataSource::fromRows(const QString& name, const QList<QVariantMap>& rows, const QStringList& fieldOrder)
{
    QStringList fields = fieldOrder;
    QHash<QString, int> seen;
    for (int i = 0; i < fields.size(); ++i)
        seen.insert(fields.at(i), i);
    for (const QVariantMap& r : rows) {
        for (auto it = r.cbegin(); it != r.cend(); ++it) {
            if (!seen.contains(it.key())) {
                seen.insert(it.key(), int(fields.size()));
                fields.append(it.key());
            }
        }
    }
    QList<QVariantList> data;
    data.reserve(rows.size());
    for (const QVariantMap& r : rows) {
        QVariantList row(fields.size());
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            row[seen.value(it.key())] = it.value();
        data.append(row);
    }
    return DataSource(name, fields, data);
}

DataSource DataSource::fromRow(const QString& name, const QVariantMap& row)
{
    return fromRows(name, {row});
}

DataSource DataSource::fromQuery(const QString& name, QSqlQuery& query)
{
    const QSqlRecord rec = query.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields.append(rec.fieldName(i));
    QList<QVariantList> data;
    if (!query.isActive())
        return DataSource(name, fields, data);
    // A query already on a row starts with that row. If there is none, the source still carries
    // the field names.
    if (!query.isValid() && !query.first())
        return DataSource(name, fields, data);
    do {
        QVariantList row(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row[i] = query.value(i);
        data.append(row);
    } while (query.next());
    return DataSource(name, fields, data);
}

DataSource DataSource::fromModel(const QString& name, const QAbstractItemModel& model, int role)
{
    QStringList fields;
    for (int c = 0; c < model.columnCount(); ++c)
        fields.append(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    QList<QVariantList> data;
    data.reserve(model.rowCount());
    // Copies the top-level rows the model reports now; a model that loads lazily is not asked to
    // fetch more.
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row(fields.size());
        for (int c = 0; c < fields.size(); ++c)
            row[c] = model.data(model.index(r, c), role);
        data.append(row);
    }
    return DataSource(name, fields, data);
}

int DataSource::fieldIndex(const QString& field) const
{
    return m_index.value(asciiLower(field), -1);
}

// Accepts the -1 of a failed fieldIndex() and rows shorter than the field list; both read as an
// invalid QVariant.
QVariant DataSource::value(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_rows.size() || fieldIndex < 0)
        return {};
    const QVariantList& r = m_rows.at(row);
    return fieldIndex < r.size() ? r.at(fieldIndex) : QVariant();
}

} // namespace ostrel::report
