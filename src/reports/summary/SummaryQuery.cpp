#include "reports/summary/SummaryQuery.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QDate>

namespace ostrel {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Void notes never count; a note without a status is not void.
QString notVoid()
{
    return Schema::countedNotesCondition(u("shd."));
}

// The name a summary groups by, as the 客户名称 column of its rows.
QString nameColumn(SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::CustomerMonth:
    case SummaryKind::Customer:
        return u("shd.客户名称");
    case SummaryKind::PlateMonth:
    case SummaryKind::Plate:
        return u("shd.送货车牌");
    case SummaryKind::SalespersonMonth:
    case SummaryKind::Salesperson:
        return u("shd.业务员");
    case SummaryKind::Product:
        return u("shdsp.名称");
    case SummaryKind::Statement:
    case SummaryKind::Month:
        break;
    }
    return {};
}

struct BoxFilter {
    const QString SummaryFilters::*text;
    const char* column;
    const char* param;
};

// The boxes each kind reads, in the order their conditions are added.
QList<BoxFilter> boxesOf(SummaryKind kind)
{
    const BoxFilter customer{&SummaryFilters::customer, "shd.客户名称", "skh"};
    const BoxFilter plate{&SummaryFilters::plate, "shd.送货车牌", "scp"};
    const BoxFilter salesperson{&SummaryFilters::salesperson, "shd.业务员", "syw"};
    const BoxFilter product{&SummaryFilters::product, "shdsp.名称", "shp"};
    const BoxFilter spec{&SummaryFilters::spec, "shdsp.规格型号", "sgg"};
    switch (kind) {
    case SummaryKind::Statement:
        return {customer, product, spec};
    case SummaryKind::CustomerMonth:
    case SummaryKind::Customer:
        return {customer};
    case SummaryKind::PlateMonth:
    case SummaryKind::Plate:
        return {plate};
    case SummaryKind::SalespersonMonth:
    case SummaryKind::Salesperson:
        return {salesperson};
    case SummaryKind::Month:
        return {};
    case SummaryKind::Product:
        return {customer, product};
    }
    return {};
}

// The product summary of every customer without reading each line against its
// note: the totals of all lines by name, less those of the lines whose note is
// void or missing (a few), with the empty row of notes without lines. The counts
// keep a sum empty where no counted line has a value, as a plain sum would be.
QString productFromLineTotals(const QString& lineConditions)
{
    const QString named = lineConditions.isEmpty() ? QString() : u(" AND ") + lineConditions;
    const QString parts = u("COUNT(*) AS n, COUNT(shdsp.数量) AS nq, TOTAL(shdsp.数量) AS q, "
                            "COUNT(shdsp.金额) AS na, TOTAL(shdsp.金额) AS a");
    const QString less = u("-COUNT(*), -COUNT(shdsp.数量), -TOTAL(shdsp.数量), -COUNT(shdsp.金额), -TOTAL(shdsp.金额)");
    QString sql = u("SELECT 名称 AS 客户名称, '' AS 月份, CASE WHEN SUM(nq) > 0 THEN SUM(q) END AS 数量, "
                    "CASE WHEN SUM(na) > 0 THEN SUM(a) END AS 金额 FROM (")
                  + u("SELECT shdsp.名称 AS 名称, ") + parts + u(" FROM shdsp WHERE shdsp.送货单号 IS NOT NULL") + named
                  + u(" GROUP BY shdsp.名称") + u(" UNION ALL SELECT shdsp.名称, ") + less
                  + u(" FROM shdsp WHERE shdsp.送货单号 IN (SELECT shd.送货单号 FROM shd WHERE NOT ") + notVoid()
                  + u(" UNION SELECT shdhj.送货单号 FROM shdhj WHERE NOT EXISTS "
                      "(SELECT 1 FROM shd WHERE shd.送货单号 = shdhj.送货单号))")
                  + named + u(" GROUP BY shdsp.名称");
    // A note without lines lists as a row without a name, unless a product name is asked for.
    if (lineConditions.isEmpty())
        sql += u(" UNION ALL SELECT NULL, 1, 0, 0, 0, 0 WHERE EXISTS (SELECT 1 FROM shd WHERE ") + notVoid()
               + u(" AND NOT EXISTS (SELECT 1 FROM shdhj WHERE shdhj.送货单号 = shd.送货单号))");
    return sql + u(") t GROUP BY 名称 HAVING SUM(n) > 0 ORDER BY 1 NULLS FIRST");
}

} // namespace

QStringList SummaryQuery::fields()
{
    QStringList r;
    for (const char* f :
         {"日期2", "送货单号", "客户名称", "月份", "送货车牌", "业务员", "采购单号", "商品编号", "名称", "规格型号",
          "单位",  "数量",     "售价",     "折扣", "金额",     "状态",   "类别",     "备注",     "产地", "id"})
        r << u(f);
    return r;
}

SummaryStatement SummaryQuery::build(const Database& db, SummaryKind kind, const SummaryFilters& f)
{
    SummaryStatement s;
    s.kind = kind;
    QStringList noteConditions{notVoid()}, lineConditions;

    // Both dates or none. They are read here rather than by the database, so an
    // unreadable one (or a start after the end) is reported the same way on every
    // engine and lists nothing; a kind without a range leaves the boxes alone.
    if (SummaryKinds::usesDateRange(kind)) {
        s.dates = DateRange::read(f.dateFrom, f.dateTo);
        if (s.dates.failed()) {
            s.error = s.dates.error;
            return s;
        }
    }
    if (s.dates.isSet()) {
        // The day after the end date, so a stored time of day never drops the last day.
        noteConditions << u("shd.日期2 >= :fd AND shd.日期2 < :td");
        s.params.insert(u("fd"), s.dates.from);
        s.params.insert(u("td"), s.dates.to.addDays(1));
    }
    for (const BoxFilter& box : boxesOf(kind)) {
        const QString& text = f.*box.text;
        if (text.isEmpty())
            continue;
        const QString condition =
            QLatin1Char('(') + db.sql().containsIndexed(u(box.column), u(box.param)) + QLatin1Char(')');
        (QString::fromUtf8(box.column).startsWith(u("shdsp.")) ? lineConditions : noteConditions) << condition;
        s.params.insert(u(box.param), text); // as typed: no wildcards added
    }
    const QString notes = noteConditions.join(u(" AND "));
    const QString lines = lineConditions.join(u(" AND "));
    const QString joined = u(" FROM shd LEFT JOIN shdsp ON shd.送货单号 = shdsp.送货单号 WHERE ") + notes
                           + (lines.isEmpty() ? QString() : u(" AND ") + lines);
    const bool noteTotals = db.sql().keepsNoteTotals();

    if (SummaryKinds::isStatement(kind)) {
        s.select = u("SELECT shd.送货单号, shd.客户名称, shd.送货车牌, '' AS 月份, shd.日期2, shd.状态, shd.业务员, "
                     "shdsp.id, shdsp.采购单号, shdsp.商品编号, shdsp.名称, shdsp.规格型号, shdsp.类别, shdsp.单位, "
                     "shdsp.数量, shdsp.售价, shdsp.折扣, shdsp.金额, shdsp.产地, shdsp.备注");
        s.from = joined;
        // The date and customer are the note's, so the note number and line order decide;
        // the line's own key keeps equal line numbers in one order, and the note's key
        // notes without a number.
        s.order = {{u("shd.送货单号")}, {u("shdsp.id"), false, true}, {u("shdsp.spid"), false, true}, {u("shd.rid")}};
        // Without a condition on the lines, every line of each note counts: its totals will do.
        s.totals = noteTotals && lines.isEmpty() ? u("SELECT SUM(shdhj.数量), SUM(shdhj.金额) FROM shd LEFT JOIN shdhj "
                                                     "ON shdhj.送货单号 = shd.送货单号 WHERE ")
                                                       + notes
                                                 : u("SELECT SUM(shdsp.数量), SUM(shdsp.金额)") + joined;
        return s;
    }

    if (kind == SummaryKind::Product) {
        if (noteTotals && f.customer.isEmpty())
            s.sql = productFromLineTotals(lines);
        else
            s.sql = u("SELECT shdsp.名称 AS 客户名称, '' AS 月份, SUM(shdsp.数量) AS 数量, SUM(shdsp.金额) AS 金额")
                    + joined + u(" GROUP BY shdsp.名称 ORDER BY 1 NULLS FIRST");
        return s;
    }

    // The other summaries group notes: each note's line totals are summed.
    const QString from =
        noteTotals ? u(" FROM shd LEFT JOIN shdhj ON shdhj.送货单号 = shd.送货单号 WHERE ") + notes : joined;
    const QString lineTable = noteTotals ? u("shdhj") : u("shdsp");
    const QString sums = u("SUM(%1.数量) AS 数量, SUM(%1.金额) AS 金额").arg(lineTable);
    const QString month = db.sql().yearMonthOf(u("shd.日期2"));
    if (kind == SummaryKind::Month) {
        s.sql = u("SELECT ") + month + u(" AS 月份, ") + sums + from + u(" GROUP BY ") + month
                + u(" ORDER BY 1 NULLS FIRST");
        return s;
    }
    const QString name = nameColumn(kind);
    if (SummaryKinds::hasMonth(kind))
        s.sql = u("SELECT ") + name + u(" AS 客户名称, ") + month + u(" AS 月份, ") + sums + from + u(" GROUP BY ")
                + name + u(", ") + month + u(" ORDER BY 1 NULLS FIRST, 2 NULLS FIRST");
    else
        s.sql = u("SELECT ") + name + u(" AS 客户名称, '' AS 月份, ") + sums + from + u(" GROUP BY ") + name
                + u(" ORDER BY 1 NULLS FIRST");
    return s;
}

} // namespace ostrel
