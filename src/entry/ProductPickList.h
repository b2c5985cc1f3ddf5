#pragma once
#include "widgets/TickListModel.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The product pick list of the entry page ("选择送货产品"): every product with
// the customer's own prices in place of list prices, narrowed by a search
// text or by category, with ticks.
//
// The list is a scratch copy kept in a temporary table of this connection, so
// one workstation's list and ticks are never seen or changed by another. It
// is rebuilt in one statement each time the window opens, and shown a page at
// a time: at 100,000 products the first screen appears at once.
class ProductPickList : public TickListModel {
    Q_OBJECT
public:
    explicit ProductPickList(Database& db, QObject* parent = nullptr);

    // The grid's columns in order.
    static QStringList fields();

    // Copies every product for this customer: 售价 is the customer's remembered
    // price where there is one (then 客户名称 names the customer), else the list
    // price. Shows the whole list in code order.
    void rebuild(const QString& customerName);
    QString customerName() const { return m_customer; }

    // ---- what is listed (always in code order)
    void showAll();
    // Category, sub-category, code or name contains the trimmed text; empty lists all.
    void search(const QString& text);
    // Category contains lb1; sub-category contains lb2 (when given); name contains mc (when given).
    void showCategory(const QString& lb1);
    void showSubcategory(const QString& lb1, const QString& lb2);
    void showName(const QString& lb1, const QString& lb2, const QString& mc);
    void reload(); // the current filter again, ticks as stored

    // ---- the drill-down boxes' choices (exact matches, empty values left out)
    QStringList categories() const;
    QStringList subcategories(const QString& lb1) const;
    QStringList names(const QString& lb1, const QString& lb2) const;

    // ---- ticks
    void setTicked(int row, bool ticked) override;
    // Ticks every product, or with a search text only those whose code or name contains it.
    void tickAll(const QString& searchText);
    void untickAll();
    int tickedCount() const;
    // The ticked products in code order, each with the grid's fields.
    QList<QVariantMap> tickedProducts() const;

    // "确定": the ticked products become working lines of the customer, in code
    // order, with no quantity; a product already on the list gets another line.
    // The ticks are then cleared. Returns the number of lines added.
    int addTickedToWorkingLines();

private:
    void ensureTable();
    void list(const QString& where, const QVariantMap& params);
    QList<Row> readPageAfter(const QList<Row>& loaded) const override;
    QString tickMatch(const QString& param) const;

    Database& m_db;
    QString m_customer;
    QString m_where;      // fixed text from code with named parameters
    QVariantMap m_params; // the user's values for them
};

} // namespace ostrel
