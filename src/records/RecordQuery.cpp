#include "records/RecordQuery.h"

#include "data/Database.h"
#include "data/NoteSearch.h"
#include "widgets/DateBox.h"

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

const QString NoteTieBreak = QStringLiteral("shd.rid DESC");

// The lists a trigram index answers: the note fields of the query box and the
// line fields of the product search (see the schema step that makes them).
const QString NoteIndex = QStringLiteral("shd_search");
const QString LineIndex = QStringLiteral("shdsp_search");

// Above this many index hits a text is common: the list is then read in its own
// order straight from the table, where the first screen of matches comes within
// a few thousand rows, instead of sorting every hit first.
constexpr int CommonHits = 2000;

// "column contains pattern", ignoring ASCII letter case. On PostgreSQL in the
// form its trigram indexes answer (lower(text) LIKE lower(pattern) is what
// ILIKE on citext compares).
QString contains(const Database& db, const QString& column, const QString& param)
{
    return db.sql().containsIndexed(column, param);
}

// The literal runs of a typed text between its wildcards that a trigram index
// can look up (three characters or more). A row matching the pattern holds
// every one of them in the same field.
QStringList trigramPieces(const QString& text)
{
    QStringList pieces;
    QString run;
    auto flush = [&] {
        if (run.toUcs4().size() >= 3)
            pieces << run;
        run.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            flush();
        else
            run += c;
    }
    flush();
    return pieces;
}

// A text that no index can look up: the rows holding it are found by reading every one.
bool unindexed(const QString& text)
{
    return !text.isEmpty() && trigramPieces(text).isEmpty();
}

// The index conditions of one searched text: every piece within the given fields.
void addIndexTerms(QStringList& terms, const QStringList& columns, const QString& text)
{
    const QString filter = QLatin1Char('{') + columns.join(QLatin1Char(' ')) + QStringLiteral("} : ");
    for (const QString& piece : trigramPieces(text))
        terms << filter + Database::ftsPhrase(piece);
}

// Whether the index finds few enough rows to fetch and sort them all.
bool fewHits(const Database& db, const QString& index, const QString& match)
{
    const QVariant n =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT rowid FROM %1 WHERE %1 MATCH :m LIMIT %2) t")
                      .arg(index)
                      .arg(CommonHits),
                  {{QStringLiteral("m"), match}});
    return n.toInt() < CommonHits;
}

// Puts a statement on the quicker of its two roads. Few index hits are fetched
// through the index and sorted; many are read in list order, which finds the
// first screen within a few thousand rows, while the sums still take the index.
// Either road keeps the contains-conditions, so the rows are exactly those of
// the plain search (the index folds letter case more widely than LIKE does).
void chooseRoad(const Database& db, RecordStatement& s, const QString& index, const QString& match,
                const QString& plain, const QString& indexed)
{
    if (!db.sql().trigramTables() || match.isEmpty()) {
        s.from = plain;
    } else if (fewHits(db, index, match)) {
        s.from = indexed;
        s.params.insert(QStringLiteral("fts"), match);
    } else {
        s.from = plain;
        s.totalsFrom = indexed;
        s.totalsParams = s.params;
        s.totalsParams.insert(QStringLiteral("fts"), match);
    }
}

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
    return DateBox::unreadableText(text);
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
    const QStringList& smartColumns = smartSearchFields();
    for (qsizetype k = 0; k < smartColumns.size(); ++k) {
        // An empty smart query ("%%") matches every note with any of the fields filled;
        // said directly, that spares twelve pattern matches per note.
        if (f.smart.isEmpty()) {
            any << u("shd.") + smartColumns.at(k) + u(" IS NOT NULL");
        } else {
            const QString param = QStringLiteral("sq%1").arg(k);
            any << contains(db, u("shd.") + smartColumns.at(k), param);
            s.params.insert(param, smart);
        }
    }
    QStringList indexTerms;
    addIndexTerms(indexTerms, smartColumns, f.smart);
    s.mayScan = unindexed(f.smart);
    QStringList where;
    // A server finds the candidates by the fields' joined text in one index and
    // checks each once; the per-field conditions then keep exactly the notes
    // where one field holds the text.
    const QString joined = noteSearchText(db);
    if (!f.smart.isEmpty() && !joined.isEmpty()) {
        where << joined + u(" LIKE lower(:sq)");
        s.params.insert(u("sq"), smart);
    }
    where << QLatin1Char('(') + any.join(u(" OR ")) + QLatin1Char(')');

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
        // A long span is many notes to sort before the first screen.
        s.mayScan = true;
        s.params.insert(u("srq"), from);
        s.params.insert(u("trq"), to.addDays(1));
    }

    const std::tuple<const QString*, const char*, const char*> boxes[] = {
        {&f.customer, "客户名称", "skh"}, {&f.plate, "送货车牌", "scp"},  {&f.status, "状态", "szt"},
        {&f.signedBy, "签回人员", "sqh"}, {&f.issuer, "开单人员", "skd"}, {&f.salesperson, "业务员", "syw"},
        {&f.payment, "收款方式", "sk"},
    };
    for (const auto& [text, field, param] : boxes) {
        if (text->isEmpty())
            continue;
        where << QLatin1Char('(') + contains(db, u("shd.") + u(field), u(param)) + QLatin1Char(')');
        s.params.insert(u(param), Database::containsPattern(*text));
        addIndexTerms(indexTerms, {u(field)}, *text);
        s.mayScan = s.mayScan || unindexed(*text);
    }

    const QString conditions = where.join(u(" AND "));
    chooseRoad(db, s, NoteIndex, indexTerms.join(u(" AND ")), u("FROM shd WHERE ") + conditions,
               u("FROM shd_search CROSS JOIN shd ON shd.rid = shd_search.rowid WHERE shd_search MATCH :fts AND ")
                   + conditions);
    return s;
}

RecordStatement RecordQuery::productSearch(const Database& db, const QString& text)
{
    RecordStatement s;
    const QString matches = u("(") + contains(db, u("shdsp.商品编号"), u("spno")) + u(") OR (")
                            + contains(db, u("shdsp.名称"), u("mc")) + u(") OR (")
                            + contains(db, u("shdsp.规格型号"), u("gg")) + u(")");
    const QString pattern = Database::containsPattern(text);
    s.params = {{u("spno"), pattern}, {u("mc"), pattern}, {u("gg"), pattern}};
    s.orderBy = u("shd.送货单号 DESC");
    s.tieBreak = NoteTieBreak;

    // A note is listed once however many of its lines match: the lines only
    // decide which notes qualify (a semi-join on the note number), so neither
    // the list nor its sums multiply by lines.
    QStringList indexTerms;
    addIndexTerms(indexTerms, {u("商品编号"), u("名称"), u("规格型号")}, text);
    s.mayScan = unindexed(text);
    chooseRoad(db, s, LineIndex, indexTerms.join(u(" AND ")),
               u("FROM shd WHERE EXISTS (SELECT 1 FROM shdsp WHERE shdsp.送货单号 = shd.送货单号 AND (") + matches
                   + u("))"),
               u("FROM shd WHERE shd.送货单号 IN (SELECT shdsp.送货单号 FROM shdsp_search "
                 "CROSS JOIN shdsp ON shdsp.spid = shdsp_search.rowid WHERE shdsp_search MATCH :fts AND (")
                   + matches + u("))"));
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
    s.params = {{u("kh"), pattern}};
    s.orderBy = u("shd.日期 DESC, shd.送货单号 DESC");
    s.tieBreak = NoteTieBreak;
    QStringList indexTerms;
    addIndexTerms(indexTerms, {u("客户名称")}, pattern);
    s.mayScan = unindexed(pattern);
    const QString condition = contains(db, u("shd.客户名称"), u("kh"));
    chooseRoad(db, s, NoteIndex, indexTerms.join(u(" AND ")), u("FROM shd WHERE ") + condition,
               u("FROM shd_search CROSS JOIN shd ON shd.rid = shd_search.rowid WHERE shd_search MATCH :fts AND ")
                   + condition);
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

namespace {
// One drop-down's values as a table c<k>(x, n): each value once, n its place in order.
// The fields of the drop-downs are indexed: the next value after each one is a single
// index seek, so a list of a few names costs a few seeks, not a read of every note.
// The customers, thousands of names, are kept in a list of their own (see the schema step).
QString distinctTable(const Database& db, const QString& field, int k)
{
    static const QStringList indexed{u("送货车牌"), u("状态"),     u("开单人员"), u("业务员"),
                                     u("收款方式"), u("签回人员"), u("送货单号")};
    const QString name = QStringLiteral("c%1").arg(k);
    if (field == u("客户名称"))
        return u("%1(x, n) AS (SELECT 客户名称, ROW_NUMBER() OVER (ORDER BY %2) FROM shd_khmc)")
            .arg(name, db.sql().textSortKey(u("客户名称")));
    if (indexed.contains(field)) {
        return u("%2(x, n) AS (SELECT MIN(%1), 0 FROM shd WHERE %1 > '' "
                 "UNION ALL SELECT (SELECT MIN(%1) FROM shd WHERE %1 > %2.x), %2.n + 1 FROM %2 WHERE %2.x IS NOT NULL)")
            .arg(field, name);
    }
    return u("%2(x, n) AS (SELECT %1, ROW_NUMBER() OVER (ORDER BY %1) FROM "
             "(SELECT DISTINCT %1 FROM shd WHERE %1 IS NOT NULL AND %1 <> '') d)")
        .arg(field, name);
}
} // namespace

QString RecordQuery::choiceListsStatement(const Database& db, const QStringList& fields)
{
    QStringList tables;
    QStringList parts;
    for (int k = 0; k < fields.size(); ++k) {
        // Only the list's own field names ever reach the text.
        if (!listFields().contains(fields.at(k)))
            return {};
        tables << distinctTable(db, fields.at(k), k);
        parts << u("SELECT %1 AS k, n, x FROM c%1 WHERE x IS NOT NULL").arg(k);
    }
    if (parts.isEmpty())
        return {};
    return u("WITH RECURSIVE ") + tables.join(u(", ")) + u(" ") + parts.join(u(" UNION ALL ")) + u(" ORDER BY k, n");
}

QList<QStringList> RecordQuery::choiceListsOf(const QList<QVariantList>& rows, int lists)
{
    QList<QStringList> result(lists);
    for (const QVariantList& r : rows) {
        const int k = r.value(0).toInt();
        if (k >= 0 && k < lists)
            result[k] << r.value(2).toString();
    }
    return result;
}

QStringList RecordQuery::distinctValues(const Database& db, const QString& field)
{
    const QString sql = choiceListsStatement(db, {field});
    if (sql.isEmpty())
        return {};
    QList<QVariantList> rows;
    QSqlQuery q = db.query(sql);
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2)});
    return choiceListsOf(rows, 1).first();
}

} // namespace ostrel
