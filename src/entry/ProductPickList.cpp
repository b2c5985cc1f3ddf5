/*
 * Keeps a tickable copy of the product table in a temporary table and feeds it to a grid page by
 * page. rebuild() has to run first: it fills the copy for one customer, and the filters,
 * drill-down choices and ticks all work on that copy. The filter methods differ in the condition
 * they hand to list(), which stores it and restarts the reading; readPageAfter() then applies it
 * to each page. Ticks live in the table and not in the loaded rows, so they cover products that
 * are filtered out or not yet read. addTickedToWorkingLines() finally copies the ticked products
 * to cust_sp.
 */
#include "entry/ProductPickList.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/Transaction.h"

#include <QSqlQuery>

namespace ostrel {

namespace {
const QString Table = QStringLiteral("xzcp_mine");

QString col(const char* name)
{
    return QString::fromUtf8(name);
}
} // namespace

ProductPickList::ProductPickList(Database& db, QObject* parent) : TickListModel(fields(), parent), m_db(db)
{
    ensureTable();
}

// The same order serves the model's columns and the SELECT in readPageAfter(), which puts `pos` in
// front as the row's key. tickedProducts() also selects by this list, so a new field must exist in
// xzcp.
QStringList ProductPickList::fields()
{
    return {col("选择"),     col("类别"), col("类别2"), col("商品编号"), col("名称"),
            col("规格型号"), col("单位"), col("售价"),  col("客户名称"), col("备注")};
}

void ProductPickList::ensureTable()
{
    // The scratch list has the columns of xzcp; `pos` is the place in code
    // order, which the list pages by. A temporary table is this connection's alone.
    const TableDef* scratch = Schema::table(QStringLiteral("xzcp"));
    Q_ASSERT(scratch);
    QStringList columns{QStringLiteral("pos INTEGER PRIMARY KEY")};
    for (const FieldDef& f : scratch->fields) {
        // The automatic number is left out because `pos` is the key of the scratch table.
        if (f.type != FieldType::AutoNumber)
            columns << f.name + QLatin1Char(' ') + Schema::columnType(f, m_db.dialect());
    }
    // The table outlives this object for as long as the connection is open. A second list on the
    // same connection would find it and share its rows and ticks.
    m_db.execute(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(Table, columns.join(QStringLiteral(", "))));
}

void ProductPickList::rebuild(const QString& customerName)
{
    m_customer = customerName;
    // The products in code order at list prices, then the customer's latest
    // remembered price (an empty one included) on the products that have one,
    // naming the customer. SQLite numbers `pos` itself in the order rows
    // arrive, which is cheaper than numbering them in the statement.
    const bool lite = m_db.sql().numbersRowsInInsertOrder();
    // Emptying the table drops the old ticks too, and lets SQLite number from 1 again.
    m_db.execute(QStringLiteral("DELETE FROM %1").arg(Table));
    // On SQLite the column list starts at 选择 and the SELECT ends in ORDER BY; elsewhere `pos` is
    // named and filled by ROW_NUMBER(). Either way codes A1, A2, B1 get 1, 2, 3, and 编号 settles
    // the order of equal codes.
    m_db.execute(
        QStringLiteral("INSERT INTO %1 (%3选择, 类别, 类别2, 商品编号, 名称, 规格型号, 单位, 售价, 拼音码, 五笔码, "
                       "产地, 备注, 单位数量) "
                       "SELECT %4%2, 类别, 类别2, 商品编号, 名称, 规格型号, 单位, 售价, 拼音码, 五笔码, 产地, 备注, "
                       "单位数量 FROM sp%5")
            .arg(Table, m_db.boolLiteral(false), lite ? QString() : QStringLiteral("pos, "),
                 lite ? QString() : QStringLiteral("ROW_NUMBER() OVER (ORDER BY 商品编号, 编号), "),
                 lite ? QStringLiteral(" ORDER BY 商品编号, 编号") : QString()));
    // The highest rid wins: with a list price of 10 and remembered prices 8 (rid 3) and 9 (rid 7),
    // the product gets 9. The outer WHERE keeps products without a remembered price out of the
    // update; without it the subquery would set their price to NULL.
    m_db.execute(QStringLiteral("UPDATE %1 SET 售价 = (SELECT k.客户价格 FROM khdj k WHERE k.客户名称 = :kmc "
                                "AND k.商品编号 = %1.商品编号 ORDER BY k.rid DESC LIMIT 1), 客户名称 = :kmc "
                                "WHERE 商品编号 IN (SELECT 商品编号 FROM khdj WHERE 客户名称 = :kmc)")
                     .arg(Table),
                 {{QStringLiteral("kmc"), customerName}});
    showAll();
}

void ProductPickList::showAll()
{
    list({}, {});
}

void ProductPickList::search(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        showAll();
        return;
    }
    QStringList any;
    // The four conditions share the one parameter, so the text is bound once.
    for (const char* f : {"类别", "类别2", "商品编号", "名称"})
        any << m_db.likeIgnoringCase(col(f), QStringLiteral("s"));
    list(QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
         {{QStringLiteral("s"), Database::containsPattern(t)}});
}

// Matches by containing, unlike subcategories(), which compares exactly: 茶 lists the products of
// 茶具 as well.
void ProductPickList::showCategory(const QString& lb1)
{
    list(m_db.likeIgnoringCase(col("类别"), QStringLiteral("lb1")),
         {{QStringLiteral("lb1"), Database::containsPattern(lb1)}});
}

void ProductPickList::showSubcategory(const QString& lb1, const QString& lb2)
{
    list(QStringLiteral("(%1) AND (%2)")
             .arg(m_db.likeIgnoringCase(col("类别"), QStringLiteral("lb1")),
                  m_db.likeIgnoringCase(col("类别2"), QStringLiteral("lb2"))),
         {{QStringLiteral("lb1"), Database::containsPattern(lb1)},
          {QStringLiteral("lb2"), Database::containsPattern(lb2)}});
}

void ProductPickList::showName(const QString& lb1, const QString& lb2, const QString& mc)
{
    list(QStringLiteral("(%1) AND (%2) AND (%3)")
             .arg(m_db.likeIgnoringCase(col("类别"), QStringLiteral("lb1")),
                  m_db.likeIgnoringCase(col("类别2"), QStringLiteral("lb2")),
                  m_db.likeIgnoringCase(col("名称"), QStringLiteral("mc"))),
         {{QStringLiteral("lb1"), Database::containsPattern(lb1)},
          {QStringLiteral("lb2"), Database::containsPattern(lb2)},
          {QStringLiteral("mc"), Database::containsPattern(mc)}});
}

void ProductPickList::reload()
{
    // list() stores its arguments in the same members they come from here, which leaves the filter
    // as it was and just restarts the reading.
    list(m_where, m_params);
}

// Reads the whole copy whatever filter is on, so the choices do not shrink as the list is
// narrowed.
QStringList ProductPickList::categories() const
{
    return m_db.texts(QStringLiteral("SELECT DISTINCT 类别 FROM %1 WHERE 类别 IS NOT NULL ORDER BY 类别").arg(Table));
}

QStringList ProductPickList::subcategories(const QString& lb1) const
{
    return m_db.texts(
        QStringLiteral("SELECT DISTINCT 类别2 FROM %1 WHERE 类别 = :lb1 AND 类别2 IS NOT NULL ORDER BY 类别2")
            .arg(Table),
        {{QStringLiteral("lb1"), lb1}});
}

QStringList ProductPickList::names(const QString& lb1, const QString& lb2) const
{
    return m_db.texts(
        QStringLiteral("SELECT DISTINCT 名称 FROM %1 WHERE 类别 = :lb1 AND 类别2 = :lb2 AND 名称 IS NOT NULL "
                       "ORDER BY 名称")
            .arg(Table),
        {{QStringLiteral("lb1"), lb1}, {QStringLiteral("lb2"), lb2}});
}

// ---- ticks

void ProductPickList::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // `pos` finds the product whatever the filter, where the row number depends on what is listed.
    // The table is written before the shown row, as the other tick methods read the table.
    m_db.execute(QStringLiteral("UPDATE %1 SET 选择 = %2 WHERE pos = :p").arg(Table, m_db.boolLiteral(ticked)),
                 {{QStringLiteral("p"), m_rows[row].key}});
    showTick(row, ticked);
}

// Narrower than search(), which looks in the two categories as well: a product listed for its
// category alone is not matched here.
QString ProductPickList::tickMatch(const QString& param) const
{
    return QStringLiteral("(%1 OR %2)")
        .arg(m_db.likeIgnoringCase(col("商品编号"), param), m_db.likeIgnoringCase(col("名称"), param));
}

void ProductPickList::tickAll(const QString& searchText)
{
    // The search box is matched trimmed here as when listing, so "全选" ticks
    // exactly the products the search shows by code or name.
    const QString t = searchText.trimmed();
    // Ticks are added to those already set, and a category filter is not considered: with an empty
    // text the whole table is ticked, whatever is listed.
    if (t.isEmpty())
        m_db.execute(QStringLiteral("UPDATE %1 SET 选择 = %2").arg(Table, m_db.boolLiteral(true)));
    else
        m_db.execute(QStringLiteral("UPDATE %1 SET 选择 = %2 WHERE %3")
                         .arg(Table, m_db.boolLiteral(true), tickMatch(QStringLiteral("lc"))),
                     {{QStringLiteral("lc"), Database::containsPattern(t)}});
    reload();
}

void ProductPickList::untickAll()
{
    // Clears ticks outside the current filter too; the condition spares rewriting the rows that
    // have none.
    m_db.execute(QStringLiteral("UPDATE %1 SET 选择 = %2 WHERE 选择 = %3")
                     .arg(Table, m_db.boolLiteral(false), m_db.boolLiteral(true)));
    reload();
}

int ProductPickList::tickedCount() const
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE 选择 = %2").arg(Table, m_db.boolLiteral(true)))
        .toInt();
}

QList<QVariantMap> ProductPickList::tickedProducts() const
{
    return m_db.rows(QStringLiteral("SELECT %1, 产地, 单位数量 FROM %2 WHERE 选择 = %3 ORDER BY pos")
                         .arg(fields().join(QStringLiteral(", ")), Table, m_db.boolLiteral(true)));
}

int ProductPickList::addTickedToWorkingLines()
{
    // The insert and the clearing of the ticks are committed together, so the ticks are not
    // cleared without the lines being added.
    Transaction tx(m_db);
    // The customer comes from the last rebuild() and not from the copy's own 客户名称, which is filled
    // just for products with a remembered price.
    const int added = m_db.execute(
        QStringLiteral(
            "INSERT INTO cust_sp (商品编号, 名称, 类别, 规格型号, 单位, 售价, 备注, 客户名称) "
            "SELECT 商品编号, 名称, 类别, 规格型号, 单位, 售价, 备注, :kmc FROM %1 WHERE 选择 = %2 ORDER BY pos")
            .arg(Table, m_db.boolLiteral(true)),
        {{QStringLiteral("kmc"), m_customer}});
    m_db.execute(QStringLiteral("UPDATE %1 SET 选择 = %2 WHERE 选择 = %3")
                     .arg(Table, m_db.boolLiteral(false), m_db.boolLiteral(true)));
    tx.commit();
    reload();
    return added;
}

// ---- reading

void ProductPickList::list(const QString& where, const QVariantMap& params)
{
    m_where = where;
    m_params = params;
    restart();
}

QList<ProductPickList::Row> ProductPickList::readPageAfter(const QList<Row>& loaded) const
{
    // `pos` starts at 1, so 0 asks for the first page. With a page size of 100 and 100 unfiltered
    // rows loaded, the next query asks for pos > 100 and at most 101 rows.
    const qint64 after = loaded.isEmpty() ? 0 : loaded.constLast().key;
    // Pages follow `pos`, so a page costs the same at the end of the list as at its start.
    QVariantMap params = m_params;
    params.insert(QStringLiteral("after"), after);
    // The brackets keep an OR inside the filter from escaping the `pos` condition, since AND binds
    // tighter.
    const QString filter = m_where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(m_where);
    QSqlQuery q = m_db.query(QStringLiteral("SELECT pos, %1 FROM %2 WHERE pos > :after%3 ORDER BY pos")
                                     .arg(fields().join(QStringLiteral(", ")), Table, filter)
                                 + Database::limit(pageSize() + 1), // one more tells whether a next page exists
                             params);
    return rowsOf(q);
}

} // namespace ostrel
