#pragma once
#include "data/Keyset.h"
#include "records/RecordQuery.h"

#include <QAbstractTableModel>
#include <QList>

namespace ostrel {

class BackgroundQuery;
class Database;

// The saved notes of the records page, read a page at a time as the grid
// scrolls, so a search over hundreds of thousands of notes shows its first
// screen at once. Read-only: every change goes through the logic classes,
// after which the list is reopened with its current statement.
class RecordList : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordList(Database& db, QObject* parent = nullptr);

    // The columns of the record grid, in order.
    static QStringList fields();

    // Replaces the statement and reads its first page. A statement that failed
    // (an unreadable date) leaves the list empty.
    void open(const RecordStatement& statement);
    void reopen();
    void close();
    const RecordStatement& statement() const { return m_statement; }

    void setPageSize(int rows) { m_pageSize = rows; }
    // Every row, read at once (a read under way beside the window is read here instead).
    void fetchAll();

    // Statements that may read every note are read on a connection beside the window:
    // open() then leaves the list empty and reading, and the rows come later (a
    // model reset for the first page, inserted rows for the next ones).
    void setReadBeside(bool on) { m_readBeside = on; }
    bool isReading() const;

    struct Totals {
        double amount = 0;   // 总金额
        double received = 0; // 已收金额
        double owed = 0;     // 欠款金额
    };
    // Sums over every listed note, not only the pages read so far.
    Totals totals() const;
    // The same sums as one statement, for a read beside the window; false when the list
    // is closed (the sums are then zero).
    bool totalsStatement(QString* sql, QVariantMap* params) const;
    static Totals totalsOf(const QVariantList& row);

    QVariant value(int row, const QString& field) const;
    QString number(int row) const { return value(row, QStringLiteral("送货单号")).toString(); }
    qint64 key(int row) const;
    int rowOfKey(qint64 key) const; // -1 when not read (yet)

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    // A statement was opened or reopened; its rows may still be coming.
    void opened();
    void readingChanged(bool reading);

private:
    // The statement's order, as it names shd's columns.
    Keyset orderTerms() const;
    // The same order over the columns k0, k1, … that selectText() reads the key into.
    Keyset pageKey() const;
    // The next page after the last row read: the rows that come after its sort key,
    // so a page deep in a long list costs what the first one does.
    QList<QVariantList> readPage(int offset, bool* more);
    // The statement of the page starting at `offset`; false when no row is wanted.
    bool pageStatement(int offset, QString* sql, QVariantMap* params, int* want) const;
    // The rows of a page as read (one more than wanted means more follow).
    QList<QVariantList> takePage(const QList<QVariantList>& read, int want, bool* more);
    void append(const QList<QVariantList>& rows);
    // The rows of a later page after those read so far.
    void follow(const QList<QVariantList>& rows, bool more);
    bool readMoreHere(); // the next page, read on this thread; false when none came
    void readBeside(int offset);
    void arrived(const QList<QVariantList>& read);
    QString selectText() const;

    Database& m_db;
    QStringList m_fields;
    RecordStatement m_statement;
    bool m_open = false;
    QList<qint64> m_keys;
    QList<QVariantList> m_rows;
    QVariantList m_lastKey; // the sort key of the last row read, one value per order term
    int m_pageSize = 100;
    bool m_atEnd = true;
    bool m_readBeside = false;
    int m_readingAt = 0; // the offset of the page under way
    int m_readingWant = 0;
    BackgroundQuery* m_reader = nullptr;
};

} // namespace ostrel
