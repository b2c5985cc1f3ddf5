#pragma once
#include "reports/summary/SummaryQuery.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace ostrel {

class BackgroundQuery;
class Database;

// The rows of the summary window: one fixed set of columns (SummaryQuery::fields())
// whatever the kind, a kind filling only some of them. A summary is read at once;
// the statement, which may list every line ever delivered, is read a page at a
// time as the grid scrolls, in its own order (each page starts after the last
// row read, so reading on never repeats or skips a row).
class SummaryTable : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SummaryTable(Database& db, QObject* parent = nullptr);

    // Replaces the rows with those of the statement. A failed statement (an
    // unreadable date) leaves the list empty.
    void open(const SummaryStatement& statement);
    void close();
    bool isOpen() const { return m_open; }
    const SummaryStatement& statement() const { return m_statement; }

    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    // Every row, read at once (a read under way beside the window is read here instead).
    void fetchAll();
    // The next page, read here even while pages are read beside the window (what is
    // under way is read here instead); false when every row is in. For a caller that
    // reads every row, a page at a time, to show how far it is.
    bool fetchPageHere();

    // The rows (and a statement's sums) are read on a connection beside the window:
    // open() then leaves the table empty and reading, and the rows come later (a model
    // reset for the first page, inserted rows for the next ones).
    void setReadBeside(bool on) { m_readBeside = on; }
    bool isReading() const;
    bool totalsPending() const;
    // What is being read beside, read here instead: for a caller that needs the rows now.
    void settle();

    struct Totals {
        QVariant quantity; // 数量; null when no row has one
        QVariant amount;   // 金额
    };
    // Over every row of the statement, not only the pages read so far.
    Totals totals() const;

    const QStringList& fields() const { return m_fields; }
    int fieldIndex(const QString& field) const { return int(m_fields.indexOf(field)); }
    QVariant value(int row, const QString& field) const;
    QVariantMap row(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    void readingChanged(bool reading);
    void totalsChanged();

private:
    void pageStatement(bool firstPage, QString* sql, QVariantMap* params) const;
    // The rows of a result as the table keeps them (one more than a page means more follow).
    QList<QVariantList> take(const QStringList& columns, const QList<QVariantList>& read, bool* more);
    QList<QVariantList> read(bool firstPage, bool* more);
    void readBeside(bool firstPage);
    void arrived(const QList<QVariantList>& read);
    // A page's rows into the table: the first replaces the rows, the next ones follow them.
    void place(const QList<QVariantList>& rows, bool more, bool firstPage);
    void sumBeside();
    void stopReading();
    const QVariant& cell(int row, int column) const;

    Database& m_db;
    QStringList m_fields;
    SummaryStatement m_statement;
    bool m_open = false;
    bool m_atEnd = true;
    int m_pageSize = 500;
    QList<QVariantList> m_rows;
    QList<int> m_slot; // per column: where a row keeps its value, -1 when the statement has none
    // Where the next page of the statement starts: the last row's note number, line order and line key.
    QVariantList m_last;

    bool m_readBeside = false;
    bool m_readingFirst = false;
    BackgroundQuery* m_reader = nullptr;
    BackgroundQuery* m_sumsReader = nullptr;
    Totals m_sums;             // a statement's sums as read beside
    bool m_sumsBeside = false; // whether they are (being) read beside
};

} // namespace ostrel
