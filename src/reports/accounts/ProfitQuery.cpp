#include "reports/accounts/ProfitQuery.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "records/RecordQuery.h"
#include "trading/CustomerAccounts.h"

#include <QSqlQuery>

#include <optional>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The posted returns added up per note and product, so each delivery line meets one row.
QString returnedPerProduct()
{
    return u("(SELECT thd.送货单号, thd.商品编号, SUM(thd.数量) AS 数量 FROM thd "
             "INNER JOIN thm ON thm.单据编号 = thd.单据编号 WHERE ")
           + Schema::countedReturnsCondition() + u(" GROUP BY thd.送货单号, thd.商品编号) r");
}

// What came back of a delivery line's note and product, looked up by the line: a page of
// the list asks it of its own lines only. (Joined to the sums above, every return line
// was added up again for each page.)
QString returnedOfProduct()
{
    return u("(SELECT SUM(thd.数量) FROM thd INNER JOIN thm ON thm.单据编号 = thd.单据编号 "
             "WHERE thd.送货单号 = shdsp.送货单号 AND thd.商品编号 = shdsp.商品编号 AND ")
           + Schema::countedReturnsCondition() + u(")");
}

// The line's share of `returned`, what came back of its note and product: the lines of
// that product on the note take it in line order, each what is left up to its own
// quantity, the last one whatever remains; null when nothing came back.
QString shareOfLine(const QString& returned)
{
    const QString sameProduct = u("o.送货单号 = shdsp.送货单号 AND o.商品编号 = shdsp.商品编号");
    const QString before =
        u("(SELECT COALESCE(SUM(o.数量), 0) FROM shdsp o WHERE ") + sameProduct + u(" AND o.spid < shdsp.spid)");
    const QString later = u("EXISTS (SELECT 1 FROM shdsp o WHERE ") + sameProduct + u(" AND o.spid > shdsp.spid)");
    const QString left = u("(") + returned + u(" - ") + before + u(")");
    const QString own = u("COALESCE(shdsp.数量, 0)");
    return u("(CASE WHEN %1 IS NULL THEN NULL WHEN %2 <= 0 THEN 0 WHEN NOT %3 THEN %2 WHEN %2 < %4 THEN %2 ELSE %4 "
             "END)")
        .arg(returned, left, later, own);
}

// What a unit cost: what the line left stock at, or for a line counted out before costs were
// kept, the product's purchase price (an estimate, marked in the list).
// A code may stand on more than one product row: the price is looked up once per line (the
// highest, as a line counted out takes it), where a join would list and count such a line
// once per row.
QString purchasePrice(const QString& code)
{
    return QStringLiteral("(SELECT MAX(p.进价) FROM sp p WHERE p.商品编号 = %1)").arg(code);
}
const QString UnitCost = QStringLiteral("COALESCE(shdsp.成本价, %1)").arg(purchasePrice(QStringLiteral("shdsp.商品编号")));
// What one unit kept earns; empty without a cost.
const QString UnitProfit = QStringLiteral("(shdsp.售价 * COALESCE(shdsp.折扣 / 100.0, 1) - %1)").arg(UnitCost);

struct Conditions {
    QString where;
    QVariantMap params;
    DateRange dates;
};

// Only printed and later notes count; each filled box narrows further.
Conditions conditionsOf(const Database& db, const ProfitFilters& f)
{
    Conditions c;
    QStringList where{Schema::owedNotesCondition(u("shd."))};
    // Dates are read here rather than by the database, so an unreadable one (or a
    // start after the end) is reported the same way on every engine and nothing is listed.
    c.dates = DateRange::read(f.dateFrom, f.dateTo);
    if (c.dates.failed())
        return c;
    if (c.dates.isSet()) {
        // The day after the end date, so a stored time of day never drops the last day.
        where << u("(shd.日期2 >= :frq) AND (shd.日期2 < :trq)");
        c.params.insert(u("frq"), c.dates.from);
        c.params.insert(u("trq"), c.dates.to.addDays(1));
    }
    const std::tuple<const QString*, const char*, const char*> boxes[] = {
        {&f.customer, "客户名称", "skh"},
        {&f.plate, "送货车牌", "scp"},
        {&f.status, "状态", "szt"},
        {&f.salesperson, "业务员", "syw"},
    };
    for (const auto& [text, field, param] : boxes) {
        if (text->isEmpty())
            continue;
        where << QLatin1Char('(') + db.likeIgnoringCase(u("shd.") + u(field), u(param)) + QLatin1Char(')');
        c.params.insert(u(param), Database::containsPattern(*text));
    }
    c.where = u(" WHERE ") + where.join(u(" AND "));
    return c;
}
} // namespace

QStringList ProfitQuery::fields()
{
    return {u("日期2"), u("送货单号"), u("客户名称"), u("送货车牌"), u("业务员"), u("状态"), u("商品编号"),
            u("名称"),  u("数量"),     u("退货数量"), u("进价"),     u("售价"),   u("折扣"), u("利润"),
            u("估算")};
}

ProfitStatement ProfitQuery::build(const Database& db, const ProfitFilters& filters)
{
    ProfitStatement s;
    const Conditions c = conditionsOf(db, filters);
    s.dates = c.dates;
    s.error = c.dates.error;
    if (s.failed())
        return s;
    s.params = c.params;
    s.select = u("SELECT shd.日期2, shd.送货单号, shd.客户名称, shd.送货车牌, shd.业务员, shd.状态, shdsp.商品编号, "
                 "shdsp.名称, shdsp.数量, %1 AS 退货数量, %3 AS 进价, shdsp.售价, shdsp.折扣, "
                 "((shdsp.数量 - COALESCE(%1, 0)) * %2) AS 利润, "
                 "CASE WHEN shdsp.成本价 IS NULL AND %3 IS NOT NULL THEN :estimate END AS 估算, "
                 "shdsp.spid AS key_spid, shd.rid AS key_rid "
                 "FROM shd LEFT JOIN shdsp ON shd.送货单号 = shdsp.送货单号 ")
                   .arg(shareOfLine(returnedOfProduct()), UnitProfit, UnitCost)
               + c.where;
    s.params.insert(u("estimate"), ProfitQuery::EstimateMark);
    // A note without lines is one row with an empty line key; the note's own key
    // tells apart notes that share a number.
    s.order = {{u("送货单号")}, {u("key_spid")}, {u("客户名称")}, {u("key_rid")}};
    return s;
}

namespace {
// What the lines sold (quantity, and quantity × unit profit where there is one)
// under the conditions, before returns.
std::pair<double, double> soldUnder(const Database& db, const Conditions& c)
{
    QSqlQuery q = db.query(u("SELECT SUM(shdsp.数量), SUM(shdsp.数量 * ") + UnitProfit
                               + u(") FROM shd LEFT JOIN shdsp ON shd.送货单号 = shdsp.送货单号 ")
                               + c.where,
                           c.params);
    return q.next() ? std::pair{q.value(0).toDouble(), q.value(1).toDouble()} : std::pair{0.0, 0.0};
}

// The same over every printed note, without a purchase-price lookup per line:
// every line added up per product (one price lookup per product), less the
// lines of notes that do not count. Only exact while every line belongs to a
// note; nullopt otherwise.
std::optional<std::pair<double, double>> soldOverAllNotes(const Database& db)
{
    const QVariant lines = db.scalar(u("SELECT COUNT(*) FROM shdsp"));
    const QVariant onNotes =
        db.scalar(u("SELECT COUNT(*) FROM shd INNER JOIN shdsp ON shd.送货单号 = shdsp.送货单号"));
    if (lines.toLongLong() != onNotes.toLongLong())
        return std::nullopt;
    QSqlQuery all = db.query(
        // Lines that kept their cost apart from those costed at the product's purchase price.
        u("SELECT SUM(t.q), SUM(COALESCE(t.vc - t.kc, 0) + COALESCE(t.ve - t.k * ") + purchasePrice(u("t.商品编号"))
            + u(", 0)) FROM "
          "(SELECT 商品编号, SUM(数量) AS q, "
          "SUM(CASE WHEN 成本价 IS NOT NULL THEN 数量 * 售价 * COALESCE(折扣 / 100.0, 1) END) AS vc, "
          "SUM(CASE WHEN 售价 IS NOT NULL AND 成本价 IS NOT NULL THEN 数量 * 成本价 END) AS kc, "
          "SUM(CASE WHEN 成本价 IS NULL THEN 数量 * 售价 * COALESCE(折扣 / 100.0, 1) END) AS ve, "
          "SUM(CASE WHEN 售价 IS NOT NULL AND 成本价 IS NULL THEN 数量 END) AS k "
          "FROM shdsp GROUP BY 商品编号) t"));
    QSqlQuery left = db.query(u("SELECT SUM(shdsp.数量), SUM(shdsp.数量 * ") + UnitProfit
                              + u(") FROM shd INNER JOIN shdsp ON shd.送货单号 = shdsp.送货单号 "
                                  "WHERE NOT ")
                              + Schema::owedNotesCondition(u("shd.")));
    if (!all.next() || !left.next())
        return std::nullopt;
    return std::pair{all.value(0).toDouble() - left.value(0).toDouble(),
                     all.value(1).toDouble() - left.value(1).toDouble()};
}
} // namespace

ProfitTotals ProfitQuery::totals(const Database& db, const ProfitFilters& filters)
{
    ProfitTotals t;
    const Conditions c = conditionsOf(db, filters);
    if (c.dates.failed())
        return t;
    // In two parts, each quick at every size: what the lines sold, and what
    // came back of them (a few lines). (数量 − r) × unit = 数量 × unit − r × unit,
    // over the lines whose profit is not empty.
    std::optional<std::pair<double, double>> sold;
    if (c.params.isEmpty())
        sold = soldOverAllNotes(db);
    if (!sold)
        sold = soldUnder(db, c);
    t.quantity = sold->first;
    t.profit = sold->second;
    // What came back is shared across the lines as the list shows it.
    const QString share = shareOfLine(u("r.数量"));
    QSqlQuery back =
        db.query(u("SELECT SUM(") + share + u("), SUM(CASE WHEN shdsp.数量 IS NOT NULL THEN ") + share + u(" * ")
                     + UnitProfit + u(" END) FROM ") + returnedPerProduct()
                     + u(" INNER JOIN shdsp ON shdsp.送货单号 = r.送货单号 AND shdsp.商品编号 = r.商品编号 "
                         "INNER JOIN shd ON shd.送货单号 = shdsp.送货单号 ")
                     + c.where,
                 c.params);
    if (back.next()) {
        t.returned = back.value(0).toDouble();
        t.profit -= back.value(1).toDouble();
    }
    return t;
}

QStringList ProfitQuery::customers(const Database& db)
{
    return CustomerAccounts::names(db);
}

QStringList ProfitQuery::plates(const Database& db)
{
    return RecordQuery::distinctValues(db, u("送货车牌"));
}

QStringList ProfitQuery::statuses(const Database& db)
{
    return RecordQuery::distinctValues(db, u("状态"));
}

QStringList ProfitQuery::salespeople(const Database& db)
{
    return RecordQuery::distinctValues(db, u("业务员"));
}

} // namespace ostrel
