#pragma once
#include "data/ConnectionTicks.h"
#include "widgets/TickListModel.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// A product picker's list: the products a document may take, in code order,
// narrowed by a search on code or name, with ticks that belong to this
// workstation (keyed by sp.编号). The list is read a page at a time straight
// from the products: nothing is copied when a picker opens. A subclass says
// which products it offers and with which values.
class ProductTickList : public TickListModel {
    Q_OBJECT
public:
    // Every offered product (empty text) or those whose code or name contains
    // the trimmed text; ticks as stored.
    void search(const QString& text);
    QString searchText() const { return m_text; }
    void reload() { search(m_text); }

    void setTicked(int row, bool ticked) override;
    // "全选": every offered product, or with a search text those whose code or
    // name contains it (trimmed); ticks already set stay.
    void tickAll(const QString& searchText);
    // "反选": no product ticked.
    void untickAll();
    // Ticked products still offered (one deleted meanwhile on another workstation is not).
    int tickedCount() const;

    qint64 productKey(int row) const; // sp.编号

    // "确定&T": the ticked products as lines of the document (no quantity), in
    // code order; the ticks are cleared.
    virtual QList<QVariantMap> tickedLines() = 0;

protected:
    // What a list offers. `columns` are the select expressions of the fields
    // after the tick, in order; `joins` follow "FROM sp"; `where` limits the
    // products (empty: all); `params` are the values of both.
    struct Offer {
        QStringList columns;
        QString joins;
        QString where;
        QVariantMap params;
    };

    // `fields`: the columns, the tick (选择) first. `tickTable`: this list's own table of ticks.
    ProductTickList(Database& db, const QStringList& fields, const QString& tickTable, QObject* parent);
    virtual Offer offer() const = 0;

    // The ticked products offered, in code order, with the fields after the tick.
    QList<QVariantMap> tickedRows() const;
    // "FROM sp …" with the offer's joins and conditions, and `more` when given; `params` receives the values.
    QString fromOffered(const QString& more, QVariantMap& params) const;
    void clearTicks() { m_ticks.clear(); }

    Database& m_db;
    ConnectionTicks m_ticks;

private:
    QList<Row> readPageAfter(const QList<Row>& loaded) const override;
    QString searchCondition(const QString& text, QVariantMap& params) const;
    QString selectColumns() const;

    QStringList m_fields;
    QString m_text;
};

} // namespace ostrel
