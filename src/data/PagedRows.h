#pragma once
#include "data/Keyset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// A read-only list of rows from one statement, read a page at a time as the
// view scrolls, so a long result shows its first screen at once. The statement
// is fixed text from a logic class (select list in the order of fields(), maybe
// followed by key columns; FROM, WHERE, no ORDER BY) with named parameters, and
// its order is given as key terms over its result columns: each page is the rows
// after the last row read. The header text of a column is its field name
// (windows set the titles).
//
// Fields named as date fields are shown as dates, whatever the engine hands
// back for them (text on SQLite, a timestamp on PostgreSQL).
class PagedRows : public QAbstractTableModel {
    Q_OBJECT
public:
    PagedRows(Database& db, const QStringList& fields, QObject* parent = nullptr);

    void setDateFields(const QStringList& fields) { m_dateFields = fields; }
    // Rows per page; 0 (or an open() without order) reads every row at once.
    void setPageSize(int rows) { m_pageSize = rows; }

    // Replaces the rows with those of the statement in `order` (its first page).
    void open(const QString& statement, const Keyset& order, const QVariantMap& params = {});
    void reopen();
    // No rows, and none to fetch, until the next open().
    void close();
    bool isOpen() const { return m_open; }
    void fetchAll();

    const QStringList& fields() const { return m_fields; }
    QVariant value(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    QList<QVariantList> readPage(bool first, bool* more);
    QVariant shown(const QVariant& value, int column) const;

    Database& m_db;
    QStringList m_fields;
    QStringList m_dateFields;
    QString m_statement;
    Keyset m_order;
    QVariantList m_lastKey; // the key of the last row read
    QVariantMap m_params;
    QList<QVariantList> m_rows;
    int m_pageSize = 200;
    bool m_open = false;
    bool m_atEnd = true;
};

} // namespace ostrel
