#include "records/RecordQuery.h"

#include "data/Database.h"
#include "widgets/DateBox.h"

namespace ostrel {

namespace {
QString u(const char* text) { return QString::fromUtf8(text); }

const QString NoteTieBreak = QStringLiteral("shd.rid DESC");

// The smart query: parameter name and field, in the order of the query box.
const std::pair<const char*, const char*> SmartFields[] = {
    {"rq", "日期"},       {"sno", "送货单号"}, {"khmc", "客户名称"}, {"zt", "状态"},
    {"qhry", "签回人员"}, {"shcp", "送货车牌"}, {"shdz", "送货地址"}, {"lxdh", "联系电话"},
    {"kdry", "开单人员"}, {"ywy", "业务员"},    {"lrry", "录入人员"}, {"bz", "备注"},
};

// Fields a list may be ordered by or a drop-down may list; nothing else reaches the statement text.
const QStringList& listFields()
{
    static const QStringList fields{u("日期"),     u("送货单号"), u("客户名称"), u("状态"),     u("总金额"),
                                    u("已收金额"), u("欠款金额"), u("签回人员"), u("签回时间"), u("送货车牌"),
                                    u("送货地址"), u("收款方式"), u("发货方式"), u("联系电话"), u("开票方式"),
                                    u("业务员"),   u("录入人员"), u("录入时间"), u("客户编号"), u("订单号码"),
                                    u("备注"),     u("开单人员"), u("日期2")};
    return fields;
}
} // namespace

QString RecordQuery::unreadableDateText(const QString& text)
{
    return u("“%1”不是有效的日期，请按 2024-05-01 的格式输入。").arg(text);
}

RecordStatement RecordQuery::firstList()
{
    RecordStatement s;
    // The 200 are chosen inside, so a later sort reorders these same notes.
    s.from = u("FROM (SELECT * FROM shd ORDER BY 日期 DESC, 送货单号 DESC, rid DESC LIMIT 200) shd");
    s.orderBy = u("shd.日期 DESC, shd.送货单号 DESC");
    s.tieBreak = NoteTieBreak;
    return s;
}

RecordStatement RecordQuery::build(const Database& db, const RecordFilters& f)
{
    RecordStatement s;
    s.tieBreak = NoteTieBreak;
    s.orderBy = u("shd.送货单号 DESC");
    QStringList any;
    const QString smart = Database::containsPattern(f.smart);
    for (const auto& [param, field] : SmartFields) {
        any << db.likeIgnoringCase(u("shd.") + u(field), u(param));
        s.params.insert(u(param), smart);
    }
    QStringList where{QLatin1Char('(') + any.join(u(" OR ")) + QLatin1Char(')')};

    // Both dates or none. They are read here rather than by the database, so an
    // unreadable one is reported the same way on every engine.
    if (!f.dateFrom.isEmpty() && !f.dateTo.isEmpty()) {
        const QDate from = DateBox::parse(f.dateFrom);
        const QDate to = DateBox::parse(f.dateTo);
        if (!from.isValid() || !to.isValid()) {
            s.error = unreadableDateText(from.isValid() ? f.dateTo : f.dateFrom);
            return s;
        }
        // The day after the end date, so a stored time of day never drops the last day.
        where << u("(shd.日期2 >= :srq) AND (shd.日期2 < :trq)");
        s.params.insert(u("srq"), from);
        s.params.insert(u("trq"), to.addDays(1));
    }

    const std::tuple<const QString*, const char*, const char*> boxes[] = {
        {&f.customer, "客户名称", "skh"}, {&f.plate, "送货车牌", "scp"},    {&f.status, "状态", "szt"},
        {&f.signedBy, "签回人员", "sqh"}, {&f.issuer, "开单人员", "skd"},  {&f.salesperson, "业务员", "syw"},
        {&f.payment, "收款方式", "sk"},
    };
    for (const auto& [text, field, param] : boxes) {
        if (text->isEmpty())
            continue;
        where << QLatin1Char('(') + db.likeIgnoringCase(u("shd.") + u(field), u(param)) + QLatin1Char(')');
        s.params.insert(u(param), Database::containsPattern(*text));
    }
    s.from = u("FROM shd WHERE ") + where.join(u(" AND "));
    return s;
}

RecordStatement RecordQuery::productSearch(const Database& db, const QString& text)
{
    RecordStatement s;
    s.from = u("FROM shd INNER JOIN shdsp ON shd.送货单号 = shdsp.送货单号 WHERE (")
             + db.likeIgnoringCase(u("shdsp.商品编号"), u("spno")) + u(") OR (")
             + db.likeIgnoringCase(u("shdsp.名称"), u("mc")) + u(") OR (")
             + db.likeIgnoringCase(u("shdsp.规格型号"), u("gg")) + u(")");
    const QString pattern = Database::containsPattern(text);
    s.params = {{u("spno"), pattern}, {u("mc"), pattern}, {u("gg"), pattern}};
    s.orderBy = u("shd.送货单号 DESC");
    s.tieBreak = u("shd.rid DESC, shdsp.spid");
    return s;
}

RecordStatement RecordQuery::customer(const QString& name)
{
    RecordStatement s;
    s.from = u("FROM shd WHERE shd.客户名称 = :kh");
    s.params = {{u("kh"), name}};
    s.orderBy = u("shd.日期 DESC, shd.送货单号 DESC");
    s.tieBreak = NoteTieBreak;
    return s;
}

RecordStatement RecordQuery::customerLike(const Database& db, const QString& pattern)
{
    RecordStatement s;
    s.from = u("FROM shd WHERE ") + db.likeIgnoringCase(u("shd.客户名称"), u("kh"));
    s.params = {{u("kh"), pattern}};
    s.orderBy = u("shd.日期 DESC, shd.送货单号 DESC");
    s.tieBreak = NoteTieBreak;
    return s;
}

RecordStatement RecordQuery::sorted(const RecordStatement& statement, const QString& field, Qt::SortOrder order)
{
    RecordStatement s = statement;
    if (!listFields().contains(field))
        return s;
    s.orderBy = u("shd.") + field + (order == Qt::DescendingOrder ? u(" DESC") : u(" ASC"));
    return s;
}

QStringList RecordQuery::distinctValues(const Database& db, const QString& field)
{
    if (!listFields().contains(field))
        return {};
    return db.texts(u("SELECT DISTINCT %1 FROM shd WHERE %1 IS NOT NULL AND %1 <> '' ORDER BY %1").arg(field));
}

} // namespace ostrel
