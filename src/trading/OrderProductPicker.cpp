#include "trading/OrderProductPicker.h"

#include "data/Database.h"
#include "data/Transaction.h"
#include "widgets/DataGrid.h"

#include <QSqlQuery>

namespace ostrel {

namespace {
QString col(const char* name)
{
    return QString::fromUtf8(name);
}
// The product columns after the tick, as the grid shows them.
QStringList productColumns()
{
    return {col("商品编号"), col("名称"), col("规格型号"), col("颜色"), col("单位"), col("售价"), col("备注")};
}
} // namespace

OrderProductPicker::OrderProductPicker(Database& db, QObject* parent) : TickListModel(fields(), parent), m_db(db)
{
    // A temporary table lives as long as this connection and is seen by it alone.
    m_db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ddxz_ticks (k BIGINT PRIMARY KEY)"));
}

QStringList OrderProductPicker::fields()
{
    return QStringList{col("选择")} + productColumns();
}

QString OrderProductPicker::matchCondition(const QString& param) const
{
    return QStringLiteral("(%1 OR %2)")
        .arg(m_db.likeIgnoringCase(QStringLiteral("sp.商品编号"), param),
             m_db.likeIgnoringCase(QStringLiteral("sp.名称"), param));
}

void OrderProductPicker::search(const QString& text)
{
    m_text = text.trimmed();
    restart();
}

QList<OrderProductPicker::Row> OrderProductPicker::readPageAfter(const QList<Row>& loaded) const
{
    const int offset = int(loaded.size());
    QVariantMap params;
    QString where;
    if (!m_text.isEmpty()) {
        where = QStringLiteral(" WHERE ") + matchCondition(QStringLiteral("s"));
        params.insert(QStringLiteral("s"), Database::containsPattern(m_text));
    }
    QSqlQuery q = m_db.query(QStringLiteral("SELECT sp.编号, CASE WHEN t.k IS NULL THEN 0 ELSE 1 END, sp.%1 FROM sp "
                                            "LEFT JOIN ddxz_ticks t ON t.k = sp.编号%2 ORDER BY sp.商品编号, sp.编号")
                                     .arg(productColumns().join(QStringLiteral(", sp.")), where)
                                 + Database::limit(PageSize + 1) // one more tells whether a next page exists
                                 + QStringLiteral(" OFFSET %1").arg(offset),
                             params);
    QList<Row> rows;
    const int n = int(fields().size());
    while (q.next()) {
        Row r;
        r.key = q.value(0).toLongLong();
        r.values.reserve(n);
        r.values.append(q.value(1).toInt() != 0);
        for (int i = 1; i < n; ++i)
            r.values.append(q.value(i + 1));
        rows.append(std::move(r));
    }
    return rows;
}

bool OrderProductPicker::isTicked(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].values.value(0).toBool();
}

void OrderProductPicker::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_rows.size() || isTicked(row) == ticked)
        return;
    const QVariantMap key{{QStringLiteral("k"), m_rows[row].key}};
    if (ticked)
        m_db.execute(QStringLiteral("INSERT INTO ddxz_ticks (k) VALUES (:k)"), key);
    else
        m_db.execute(QStringLiteral("DELETE FROM ddxz_ticks WHERE k = :k"), key);
    m_rows[row].values[0] = ticked;
    emit dataChanged(index(row, 0), index(row, 0));
}

void OrderProductPicker::tickAll(const QString& searchText)
{
    const QString t = searchText.trimmed();
    QVariantMap params;
    QString narrow;
    if (!t.isEmpty()) {
        narrow = QStringLiteral(" AND ") + matchCondition(QStringLiteral("lc"));
        params.insert(QStringLiteral("lc"), Database::containsPattern(t));
    }
    m_db.execute(QStringLiteral("INSERT INTO ddxz_ticks (k) SELECT sp.编号 FROM sp "
                                "WHERE sp.编号 NOT IN (SELECT k FROM ddxz_ticks)")
                     + narrow,
                 params);
    reload();
}

void OrderProductPicker::clearTicks()
{
    m_db.execute(QStringLiteral("DELETE FROM ddxz_ticks"));
}

void OrderProductPicker::untickAll()
{
    clearTicks();
    reload();
}

int OrderProductPicker::tickedCount() const
{
    // A ticked product deleted meanwhile on another workstation is not counted.
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM sp WHERE 编号 IN (SELECT k FROM ddxz_ticks)")).toInt();
}

QList<QVariantMap> OrderProductPicker::tickedProducts() const
{
    return m_db.rows(QStringLiteral("SELECT sp.%1 FROM sp WHERE sp.编号 IN (SELECT k FROM ddxz_ticks) "
                                    "ORDER BY sp.商品编号, sp.编号")
                         .arg(productColumns().join(QStringLiteral(", sp."))));
}

int OrderProductPicker::addTickedToOrder(const QString& orderNumber)
{
    Transaction tx(m_db);
    const int added = m_db.execute(
        QStringLiteral("INSERT INTO ddd (商品编号, 名称, 规格型号, 单位, 售价, 备注, 单据编号) "
                       "SELECT sp.商品编号, sp.名称, sp.规格型号, sp.单位, sp.售价, sp.备注, :djbh FROM sp "
                       "WHERE sp.编号 IN (SELECT k FROM ddxz_ticks) ORDER BY sp.商品编号, sp.编号"),
        {{QStringLiteral("djbh"), orderNumber}});
    clearTicks();
    tx.commit();
    reload();
    return added;
}

// ---- reading

qint64 OrderProductPicker::productKey(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].key : 0;
}

} // namespace ostrel
