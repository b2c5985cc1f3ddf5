#pragma once
#include "data/Keyset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class QSqlQuery;
#include <functional>

namespace ostrel {

class Database;

// Rows of one table held in memory for editing, written together by save():
// the list windows edit here and write when the user saves (or closes while
// editing). Columns are the given fields; the header text of a column is its
// field name (windows set the titles). Rows are addressed by the table's key.
//
// Long tables can be read lazily (setPageSize and a load() with an order): load()
// reads the first page and the view asks for more as it scrolls, each page the
// rows after the last one read in that order. Large fields (memos, pictures) can
// be kept out of the list (setDeferredFields) and are read for one row when
// asked for.
class RecordBatch : public QAbstractTableModel {
    Q_OBJECT
public:
    RecordBatch(Database& db, const QString& table, const QString& keyField, const QStringList& fields,
                QObject* parent = nullptr);

    // Replaces the rows with "SELECT key, fields FROM table " + tail; `tail` is
    // fixed text from code ("WHERE … ORDER BY …") with named parameters. Read whole.
    void load(const QString& tail = {}, const QVariantMap& params = {});
    // The same with `where` ("WHERE …" or empty) in `order`, whose terms name the key
    // or fields and end in a unique one: read a page at a time when paged.
    void load(const QString& where, const Keyset& order, const QVariantMap& params = {});
    // The last load again.
    void reload();

    // Rows per page when reading lazily; 0 (the default) reads every row at once.
    void setPageSize(int rows) { m_pageSize = rows; }
    int pageSize() const { return m_pageSize; }
    // Reads the remaining pages (exports, tests).
    void fetchAll();

    // Fields that are not read with the list and are not columns of the model:
    // value() reads them for one row on first use, setValue() changes them and
    // save() writes them with the row.
    void setDeferredFields(const QStringList& fields) { m_deferred = fields; }

    const QStringList& fields() const { return m_fields; }
    int fieldIndex(const QString& field) const;
    QVariant value(int row, const QString& field) const;
    QVariant originalValue(int row, const QString& field) const; // as loaded or last saved
    bool setValue(int row, const QString& field, const QVariant& value);
    QVariant key(int row) const; // null for a row not yet written
    bool isNew(int row) const;
    bool isChanged(int row) const;
    bool hasPendingChanges() const;

    int appendRow(); // an empty row at the end; returns its index
    // Drops a row not yet written, or deletes a written one from the table at once.
    void removeRowNow(int row);
    // Takes the row out of the list; a written row is deleted by the next save().
    void removeRowLater(int row);
    int pendingRemovals() const { return int(m_removed.size()); }

    // Extra writes that go with a changed row, in the same transaction (e.g. a
    // renamed customer's working lines). Called for rows that are not new.
    using RowHook = std::function<void(Database&, const RecordBatch&, int row)>;
    void setUpdateHook(RowHook hook) { m_updateHook = std::move(hook); }
    // Values every new row gets when it is written (e.g. defaults of hidden fields).
    void setInsertDefaults(const QVariantMap& values) { m_insertDefaults = values; }
    // A field without which a row is nothing (a choice list's 名称): save() stores no
    // row whose field is blank; a new one is dropped, a written one deleted.
    void setRequiredField(const QString& field) { m_required = field; }

    // Writes every pending change in one transaction; throws DbError and keeps
    // the pending changes when the database refuses. aboutToSave() comes first, so
    // a grid showing the rows commits the cell being typed into before anything is written.
    void save();
    // Emits aboutToSave() alone: a caller that asks hasPendingChanges() or reads a
    // value before it saves calls this first, so the cell being typed into counts.
    void commitTyping() { emit aboutToSave(); }
    // Forgets every pending change and reads the list again.
    void discard();

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = {}) override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    void aboutToSave();

private:
    struct Row {
        QVariant key;
        QVariantList values;
        QVariantList original;
        bool changed = false;
        QVariantMap deferred;        // deferred fields read or set so far
        QStringList deferredChanged; // deferred fields set since the last save
    };
    QString selectText() const;
    // The statement of the rows after m_lastKey (all rows when it is empty).
    QString pageText(QVariantMap& params) const;
    Row readRow(const QSqlQuery& q) const;
    int deferredIndex(const QString& field) const;
    Database& m_db;
    QString m_table;
    QString m_keyField;
    QStringList m_fields;
    QList<Row> m_rows;
    QString m_tail;
    Keyset m_order;         // empty: m_tail holds the order and the rows are read whole
    QVariantList m_lastKey; // the order's key of the last row read from the table
    QVariantMap m_params;
    QList<QVariant> m_removed; // keys deleted by the next save
    QStringList m_deferred;
    int m_pageSize = 0;
    bool m_atEnd = true;
    RowHook m_updateHook;
    QVariantMap m_insertDefaults;
    QString m_required;
};

} // namespace ostrel
