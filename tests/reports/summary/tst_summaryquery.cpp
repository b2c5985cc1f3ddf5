/*
 * Checks the summary queries against a small filled database, without a window. The data-driven
 * cases follow one path: filters go through SummaryQuery::build, the resulting statement is opened
 * in a SummaryTable, and rowsOf turns what the table holds into short texts that are compared in
 * order, so the expected lists fix the sorting as well as the figures. Other cases change the
 * notes or lines by SQL first, or compare a table read in small pages with one read whole. The
 * last ones cover the saved column settings and the printed statement.
 */
#include "SummaryFixture.h"

#include "data/Database.h"
#include "printing/LayoutStore.h"
#include "report/Report.h"
#include "reports/summary/StatementColumns.h"
#include "reports/summary/CustomerStatementPrint.h"
#include "reports/summary/SummaryQuery.h"
#include "reports/summary/SummaryTable.h"
#include "support/TestDatabase.h"
#include "widgets/DateBox.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;
using summaryfixture::u;

// QFETCH and addColumn carry these types inside a QVariant, which needs them declared as
// metatypes. The macro specialises a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(ostrel::SummaryFilters)
Q_DECLARE_METATYPE(ostrel::SummaryKind)

namespace {

// A null sum becomes empty text and not "0", so an expected row can tell a group without lines
// from one whose figures add up to zero.
QString num(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble());
}

// A summary row as "name|month|数量|金额", a statement row as "number/line order/品名/数量".
QStringList rowsOf(const SummaryTable& t)
{
    QStringList r;
    // The row format follows the statement the table was opened with, so a test cannot ask for the
    // wrong one. In the statement format SH0004, which has no lines, comes out as "SH0004///".
    const bool statement = SummaryKinds::isStatement(t.statement().kind);
    for (int i = 0; i < t.rowCount(); ++i) {
        if (statement)
            r << QStringList{t.value(i, u("送货单号")).toString(), t.value(i, u("id")).toString(),
                             t.value(i, u("名称")).toString(), num(t.value(i, u("数量")))}
                     .join(QLatin1Char('/'));
        else
            r << QStringList{t.value(i, u("客户名称")).toString(), t.value(i, u("月份")).toString(),
                             num(t.value(i, u("数量"))), num(t.value(i, u("金额")))}
                     .join(QLatin1Char('|'));
    }
    return r;
}

// The dates stay texts, just as typed into a box, so that unreadable ones such as "2026-13-01" can
// be passed too. An empty text stands for an empty box.
SummaryFilters dates(const char* from, const char* to)
{
    SummaryFilters f;
    f.dateFrom = u(from);
    f.dateTo = u(to);
    return f;
}

// Takes the filters to start from by value and returns them with one more field set, so calls can
// be nested: box(&F::product, "梨", box(&F::customer, "ABC")) sets both.
SummaryFilters box(QString SummaryFilters::*field, const char* text, SummaryFilters f = {})
{
    f.*field = u(text);
    return f;
}

} // namespace

class TestSummaryQuery : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void unreadableDateListsNothing_data();
    void unreadableDateListsNothing();
    void statementReadsOnByPages();
    void statementPagesKeepEveryRow_data();
    void statementPagesKeepEveryRow();
    void summariesFollowChangedLinesAndNotes();
    void statementColumnsAreKept();
    void printedStatement_data();
    void printedStatement();
};

void TestSummaryQuery::kinds_data()
{
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<SummaryFilters>("filters");
    QTest::addColumn<QStringList>("expected");
    using K = SummaryKind;
    using F = SummaryFilters;
    // 张 has 2 + 1 = 3 and 10 + 4 = 14 from SH0001 alone; were the void SH0003 counted, it would
    // add 100 to both. 李四 has only SH0004, hence the empty sums.
    const QStringList all{u("ABC||5|10"), u("张||3|14"), u("张三||3|15"), u("李四|||")};

    // Void notes never count, 未打印 ones do; a note without lines gives a row with empty sums.
    QTest::newRow("customer") << K::Customer << F{} << all;
    // Only SH0002 and the void SH0003 lie in this range, yet every customer is expected: this kind
    // leaves the date boxes unread.
    QTest::newRow("customer ignores the dates") << K::Customer << dates("2026-01-01", "2026-01-31") << all;
    // Without a wildcard the whole name has to match, so 张三 stays out.
    QTest::newRow("customer exactly 张") << K::Customer << box(&F::customer, "张") << QStringList{u("张||3|14")};
    // A % typed into the box works as a wildcard, which makes this a search by the beginning of
    // the name.
    QTest::newRow("customer 张%") << K::Customer << box(&F::customer, "张%")
                                  << QStringList{u("张||3|14"), u("张三||3|15")};
    QTest::newRow("customer in any letter case")
        << K::Customer << box(&F::customer, "abc") << QStringList{u("ABC||5|10")};
    // There is no row for 张 in 2026-01, because the only note of that month, SH0003, is void.
    QTest::newRow("customer and month") << K::CustomerMonth << F{}
                                        << QStringList{u("ABC|2025-12|5|10"), u("张|2025-01|3|14"),
                                                       u("张三|2026-01|3|15"), u("李四|2026-02||")};
    // Unlike the plain customer summary, the one by month does apply the dates.
    QTest::newRow("customer and month within dates")
        << K::CustomerMonth << dates("2026-01-01", "2026-01-31") << QStringList{u("张三|2026-01|3|15")};
    QTest::newRow("month: two Januaries are two rows")
        << K::Month << F{} << QStringList{u("|2025-01|3|14"), u("|2025-12|5|10"), u("|2026-01|3|15"), u("|2026-02||")};
    // The range begins on the day of SH0001 and ends on the day of SH0005, so leaving out either
    // end day would lose a row.
    QTest::newRow("month: both end days count")
        << K::Month << dates("2025-01-10", "2025-12-31") << QStringList{u("|2025-01|3|14"), u("|2025-12|5|10")};
    // The missing plate of SH0005 forms a group of its own. 粤A1 adds SH0001 and SH0002: 3 + 3 = 6
    // and 14 + 15 = 29. 粤B2 keeps its row through SH0004, although its other note is void.
    QTest::newRow("plate, none first") << K::Plate << F{} << QStringList{u("||5|10"), u("粤A1||6|29"), u("粤B2|||")};
    // The plate matches in any letter case too, and the row shows it as stored.
    QTest::newRow("plate and month") << K::PlateMonth << box(&F::plate, "粤a1")
                                     << QStringList{u("粤A1|2025-01|3|14"), u("粤A1|2026-01|3|15")};
    QTest::newRow("plate ignores the customer box")
        << K::Plate << box(&F::customer, "张") << QStringList{u("||5|10"), u("粤A1||6|29"), u("粤B2|||")};
    // 王 adds SH0002 and SH0005: 3 + 5 = 8 and 15 + 10 = 25. SH0004 is also his but has nothing to
    // add.
    QTest::newRow("salesperson") << K::Salesperson << F{} << QStringList{u("李||3|14"), u("王||8|25")};
    // SH0005 falls outside the dates, and SH0004 still gives its month a row with empty sums.
    QTest::newRow("salesperson and month within dates")
        << K::SalespersonMonth << box(&F::salesperson, "王", dates("2026-01-01", "2026-02-28"))
        << QStringList{u("王|2026-01|3|15"), u("王|2026-02||")};
    // The dates are not applied here either: 梨 comes from SH0001 and SH0005, 1 + 5 = 6 and 4 + 10
    // = 14, both outside January 2026. The row without a name comes from SH0004, which has no
    // product.
    QTest::newRow("product") << K::Product << dates("2026-01-01", "2026-01-31")
                             << QStringList{u("|||"), u("梨||6|14"), u("苹果||5|25")};
    // The product summary does read the customer box, unlike the one by plate. Only SH0001 and
    // SH0002 remain, so the 5 梨 sold to ABC and the nameless row of SH0004 drop out.
    QTest::newRow("product of customers 张%")
        << K::Product << box(&F::customer, "张%") << QStringList{u("梨||1|4"), u("苹果||5|25")};
    // Naming a product also removes the nameless row, since a note without lines has no product to
    // match.
    QTest::newRow("product by name") << K::Product << box(&F::product, "苹果") << QStringList{u("苹果||5|25")};

    // The statement: every line by note number and line order, a note without lines as one row.
    QTest::newRow("statement") << K::Statement << F{}
                               << QStringList{u("SH0001/1/苹果/2"), u("SH0001/2/梨/1"), u("SH0002/1/苹果/3"),
                                              u("SH0004///"), u("SH0005/1/梨/5")};
    QTest::newRow("statement of 张 within dates")
        << K::Statement << box(&F::customer, "张", dates("2025-01-01", "2025-12-31"))
        << QStringList{u("SH0001/1/苹果/2"), u("SH0001/2/梨/1")};
    // SH0005 is the older note but comes second: the order goes by note number, not by date.
    QTest::newRow("statement, both end days count")
        << K::Statement << dates("2025-12-31", "2026-01-05") << QStringList{u("SH0002/1/苹果/3"), u("SH0005/1/梨/5")};
    // SH0003 has a line with this specification as well and stays out as void; SH0004 has no line
    // that could match.
    QTest::newRow("statement by specification")
        << K::Statement << box(&F::spec, "1KG") << QStringList{u("SH0001/1/苹果/2"), u("SH0002/1/苹果/3")};
    // Both boxes have to hold at once. SH0001 has 梨 too, but belongs to another customer.
    QTest::newRow("statement by product")
        << K::Statement << box(&F::product, "梨", box(&F::customer, "ABC")) << QStringList{u("SH0005/1/梨/5")};
}

// Fills a new database for each data row. fetchAll comes before the comparison because open may
// read only the first page, and rowsOf sees just the rows read so far.
void TestSummaryQuery::kinds()
{
    QFETCH(SummaryKind, kind);
    QFETCH(SummaryFilters, filters);
    QFETCH(QStringList, expected);
    TestDatabase t;
    summaryfixture::fill(t.db());
    SummaryTable table(t.db());
    table.open(SummaryQuery::build(t.db(), kind, filters));
    table.fetchAll();
    QCOMPARE(rowsOf(table), expected);
}

void TestSummaryQuery::unreadableDateListsNothing_data()
{
    QTest::addColumn<SummaryKind>("kind");
    QTest::addColumn<SummaryFilters>("filters");
    QTest::addColumn<bool>("listed");
    QTest::newRow("statement") << SummaryKind::Statement << dates("2026-13-01", "2026-01-31") << false;
    // A date still being typed counts as unreadable, not as an empty box.
    QTest::newRow("month, end date") << SummaryKind::Month << dates("2026-01-01", "2026-1-") << false;
    QTest::newRow("customer and month") << SummaryKind::CustomerMonth << dates("昨天", "2026-01-31") << false;
    // This kind does not use the dates, so a bad text in a date box must not stop it.
    QTest::newRow("customer: dates not read") << SummaryKind::Customer << dates("2026-13-01", "2026-01-31") << true;
    // A box that cannot be read refuses the query even alone: an export would otherwise list every date.
    QTest::newRow("one box only, unreadable") << SummaryKind::Month << dates("2026-13-01", "") << false;
    // A single readable date is no error, so the query must still run and list rows.
    QTest::newRow("one box only: no range") << SummaryKind::Month << dates("2026-01-01", "") << true;
}

void TestSummaryQuery::unreadableDateListsNothing()
{
    QFETCH(SummaryKind, kind);
    QFETCH(SummaryFilters, filters);
    QFETCH(bool, listed);
    TestDatabase t;
    summaryfixture::fill(t.db());
    const SummaryStatement s = SummaryQuery::build(t.db(), kind, filters);
    // The refusal is decided while the statement is built, and the error travels inside it to the
    // table.
    QCOMPARE(s.failed(), !listed);
    SummaryTable table(t.db());
    table.open(s); // never reaches the database with a text it cannot read
    QCOMPARE(table.rowCount() > 0, listed);
    if (!listed) {
        // Each refused case has one unreadable text. When the first date can be read the second
        // must be the bad one, and the message has to quote it so the user can find it.
        const QString bad = DateBox::parse(filters.dateFrom).isValid() ? filters.dateTo : filters.dateFrom;
        QVERIFY2(s.error.contains(bad), qPrintable(s.error));
        // A refused query has no sum at all, which is not the same as a sum of 0.
        QVERIFY(table.totals().amount.isNull());
    }
}

void TestSummaryQuery::statementReadsOnByPages()
{
    TestDatabase t;
    summaryfixture::fill(t.db());
    const SummaryStatement s = SummaryQuery::build(t.db(), SummaryKind::Statement, {});
    SummaryTable whole(t.db());
    whole.open(s);
    // The reference must be complete: the five statement rows have to fit into one page of the
    // default size.
    QVERIFY(!whole.canFetchMore());

    SummaryTable paged(t.db());
    // The page size has to be set before open, which already reads the first page.
    paged.setPageSize(2);
    paged.open(s);
    QCOMPARE(paged.rowCount(), 2);
    QVERIFY(paged.canFetchMore());
    // The sums cover every row before the rest is read.
    QCOMPARE(paged.totals().quantity.toDouble(), 11.0);
    // The two rows read so far are the lines of SH0001 and hold only 3 and 14. The expected 11 and
    // 39 are 3 + 3 + 5 and 14 + 15 + 10 over all the notes that count.
    QCOMPARE(paged.totals().amount.toDouble(), 39.0);
    paged.fetchAll();
    QCOMPARE(rowsOf(paged), rowsOf(whole));
    QCOMPARE(paged.totals().amount.toDouble(), 39.0);

    // Read beside the window page by page (as the grid scrolls), the same rows and sums.
    SummaryTable beside(t.db());
    beside.setPageSize(2);
    beside.setReadBeside(true);
    beside.open(s);
    // open returns before anything has arrived: no rows yet, and the rows and sums both marked as
    // pending. They come in while the event loop runs, which is why QTRY_VERIFY does the waiting
    // below.
    QVERIFY(beside.isReading() && beside.totalsPending());
    QCOMPARE(beside.rowCount(), 0);
    QTRY_VERIFY(!beside.isReading() && !beside.totalsPending());
    QCOMPARE(beside.totals().quantity.toDouble(), 11.0);
    QCOMPARE(beside.totals().amount.toDouble(), 39.0);
    // Five rows at two a page grow from 2 to 4 to 5. Every fetch has to bring at least one row;
    // otherwise the test stops here instead of looping without end.
    while (beside.canFetchMore()) {
        const int before = beside.rowCount();
        beside.fetchMore();
        QVERIFY(beside.isReading());
        QTRY_VERIFY(!beside.isReading());
        QVERIFY(beside.rowCount() > before);
    }
    QCOMPARE(rowsOf(beside), rowsOf(whole));
}

void TestSummaryQuery::statementPagesKeepEveryRow_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("as filled") << QString();
    // Each engine sorts an empty number at its own end; two such notes tie but for their key.
    QTest::newRow("notes without a number")
        << u("INSERT INTO shd (客户名称, 状态) SELECT 客户名称, 状态 FROM shd WHERE 送货单号 IN ('SH0004', 'SH0005')");
    // Both 苹果 lines that count lose their place, so the order within SH0001 has to cope with a
    // null beside the 2 of 梨.
    QTest::newRow("lines without a place") << u("UPDATE shdsp SET id = NULL WHERE 名称 = '苹果'");
    // The two lines of SH0001 now tie on note number and place. Without a further fixed order, a
    // page ending between them could repeat one and lose the other.
    QTest::newRow("lines in the same place") << u("UPDATE shdsp SET id = 1");
}

void TestSummaryQuery::statementPagesKeepEveryRow()
{
    QFETCH(QString, change);
    TestDatabase t;
    summaryfixture::fill(t.db());
    if (!change.isEmpty())
        t->execute(change);
    const SummaryStatement s = SummaryQuery::build(t.db(), SummaryKind::Statement, {});
    SummaryTable whole(t.db());
    whole.open(s);
    QVERIFY(!whole.canFetchMore());
    // Size 1 puts a page break between every two rows, and size 5 makes the untouched data end
    // exactly with a full page.
    for (int pageSize : {1, 2, 5}) {
        SummaryTable paged(t.db());
        paged.setPageSize(pageSize);
        paged.open(s);
        paged.fetchAll();
        QCOMPARE(rowsOf(paged), rowsOf(whole));
    }
}

// Lines changed, added, moved to another note and deleted, and a note made void:
// every summary counts what the notes hold now.
void TestSummaryQuery::summariesFollowChangedLinesAndNotes()
{
    TestDatabase t;
    summaryfixture::fill(t.db());
    t->execute(u("UPDATE shdsp SET 数量 = 4, 金额 = 20 WHERE 送货单号 = 'SH0002'"));
    t->insert(u("shdsp"),
              {{u("送货单号"), u("SH0004")}, {u("id"), 1}, {u("名称"), u("梨")}, {u("数量"), 1.0}, {u("金额"), 3.0}},
              u("spid"));
    // Builds the query anew on each call, so it shows the database as it is at that moment. The
    // few groups here fit into the first page, so no fetchAll is needed.
    auto summary = [&t](SummaryKind kind) {
        SummaryTable table(t.db());
        table.open(SummaryQuery::build(t.db(), kind, {}));
        return rowsOf(table);
    };
    // The changed line gives 张三 4 and 20, and the new line on SH0004 gives 李四 the sums 1 and 3
    // that were empty before.
    QCOMPARE(summary(SummaryKind::Customer),
             (QStringList{u("ABC||5|10"), u("张||3|14"), u("张三||4|20"), u("李四||1|3")}));

    // The 5 梨 for 10 join the line already on SH0004: 1 + 5 = 6 and 3 + 10 = 13. SH0005 stays as a
    // note without lines.
    t->execute(u("UPDATE shdsp SET 送货单号 = 'SH0004' WHERE 送货单号 = 'SH0005'"));
    t->execute(u("DELETE FROM shdsp WHERE 送货单号 = 'SH0001'"));
    t->execute(u("UPDATE shd SET 状态 = '已作废' WHERE 送货单号 = 'SH0002'"));
    // ABC and 张 keep their rows because their notes still count, only without lines. 张三
    // disappears, since his one note is now void.
    QCOMPARE(summary(SummaryKind::Customer), (QStringList{u("ABC|||"), u("张|||"), u("李四||6|13")}));
    QCOMPARE(summary(SummaryKind::Month), (QStringList{u("|2025-01||"), u("|2025-12||"), u("|2026-02|6|13")}));
    // 苹果 is gone: its line on SH0001 was deleted, and the other two are on void notes.
    QCOMPARE(summary(SummaryKind::Product), (QStringList{u("|||"), u("梨||6|13")}));

    // The one row read is SH0001, which has no figures left, so these sums cannot come from the
    // rows read so far.
    SummaryTable paged(t.db());
    paged.setPageSize(1);
    paged.open(SummaryQuery::build(t.db(), SummaryKind::Statement, {}));
    QCOMPARE(paged.totals().quantity.toDouble(), 6.0);
    QCOMPARE(paged.totals().amount.toDouble(), 13.0);
}

void TestSummaryQuery::statementColumnsAreKept()
{
    TestDatabase t;
    StatementColumns columns(t.db());
    columns.load();
    // The setting and the grid field have different names here: the setting 单价 governs the field
    // 售价.
    QVERIFY(columns.isGridFieldShown(u("售价")));
    columns.setShown(u("单价"), false);
    columns.setShown(u("备注"), false);
    QVERIFY(!columns.isGridFieldShown(u("售价")));

    // Each check loads a new object, because the one that was changed would only show its own
    // memory and not what the database holds.
    StatementColumns before(t.db());
    before.load(); // an unsaved change is not in the database
    QVERIFY(before.isShown(u("单价")));
    columns.save();
    StatementColumns after(t.db());
    after.load();
    QVERIFY(!after.isShown(u("单价")));
    QVERIFY(!after.isGridFieldShown(u("备注")));
    QVERIFY(after.isGridFieldShown(u("日期2")));
    QVERIFY(after.isGridFieldShown(u("金额")));
    // Columns no setting governs are never shown.
    QVERIFY(!after.isGridFieldShown(u("产地")));
    QVERIFY(!after.isGridFieldShown(u("id")));
    // Saving must leave a single row of settings in the table.
    QCOMPARE(t->scalar(u("SELECT COUNT(*) FROM tjdylm")).toInt(), 1);
}

namespace {
// The layout's own texts for the telephone and fax, to see which ones a print leaves alone.
void giveLayoutTexts(Database& db)
{
    LayoutStore store(db);
    QJsonObject layout = QJsonDocument::fromJson(*store.load(CustomerStatementPrint::layoutName())).object();
    QJsonArray bands = layout.value(u("bands")).toArray();
    // Qt's JSON values are copies, so a change to an object does not reach the layout by itself.
    // Each level is put back into the one above it: object, objects, band, bands, layout.
    for (int b = 0; b < bands.size(); ++b) {
        QJsonObject band = bands[b].toObject();
        QJsonArray objects = band.value(u("objects")).toArray();
        for (int o = 0; o < objects.size(); ++o) {
            QJsonObject object = objects[o].toObject();
            const QString name = object.value(u("name")).toString();
            if (name == u("dh") || name == u("cz"))
                object.insert(u("text"), name + u("?"));
            objects[o] = object;
        }
        band.insert(u("objects"), objects);
        bands[b] = band;
    }
    layout.insert(u("bands"), bands);
    store.save(CustomerStatementPrint::layoutName(), QJsonDocument(layout).toJson());
}
} // namespace

void TestSummaryQuery::printedStatement_data()
{
    QTest::addColumn<SummaryFilters>("filters");
    QTest::addColumn<QStringList>("header"); // yf, kfmc, dh, cz
    QTest::addColumn<QStringList>("notes");  // the printed rows' note numbers
    using F = SummaryFilters;
    QTest::newRow("one customer with telephone and fax")
        << box(&F::customer, "张三", dates("2025-01-01", "2026-12-31"))
        << QStringList{u("From: 2025-01-01 To: 2026-12-31"), u("张三"), u("0754-1234"), u("0754-5678")}
        << QStringList{u("SH0002")};
    // This customer has a fax but no telephone in the list, so dh keeps the layout's own text
    // while cz is replaced. Without dates the period line is empty.
    QTest::newRow("a customer without telephone")
        << box(&F::customer, "李四") << QStringList{QString(), u("李四"), u("dh?"), u("F-1")}
        << QStringList{u("SH0004")};
    // One date alone gives no period line, and a customer missing from the list leaves both layout
    // texts as they were.
    QTest::newRow("a customer not in the customer list")
        << box(&F::customer, "ABC", dates("2025-12-01", "")) << QStringList{QString(), u("ABC"), u("dh?"), u("cz?")}
        << QStringList{u("SH0005")};
    // Without a customer, dh and cz are emptied and do not keep the layout's texts, unlike the
    // cases of a single customer above.
    QTest::newRow("every customer") << dates("2025-12-31", "2026-01-05")
                                    << QStringList{u("From: 2025-12-31 To: 2026-01-05"), QString(), QString(),
                                                   QString()}
                                    << QStringList{u("SH0002"), u("SH0005")};
}

void TestSummaryQuery::printedStatement()
{
    QFETCH(SummaryFilters, filters);
    QFETCH(QStringList, header);
    QFETCH(QStringList, notes);
    TestDatabase t;
    summaryfixture::fill(t.db());
    t->execute(u("UPDATE 销货单位 SET 中文名称 = '汕头市甲乙贸易有限公司', 公司地址 = '汕头市金平区', "
                 "公司电话 = '0754-8888', 公司传真 = '0754-9999'"));
    t->insert(u("cust"), {{u("客户名称"), u("张三")}, {u("联系电话"), u("0754-1234")}, {u("传真"), u("0754-5678")}},
              u("psid"));
    t->insert(u("cust"), {{u("客户名称"), u("李四")}, {u("传真"), u("F-1")}}, u("psid"));
    // The marked texts have to be saved before the report loads its layout, or the cases expecting
    // "dh?" and "cz?" could not tell a kept text from a replaced one.
    giveLayoutTexts(t.db());

    SummaryTable table(t.db());
    table.open(SummaryQuery::build(t.db(), SummaryKind::Statement, filters));
    table.fetchAll();
    QList<QVariantMap> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << table.row(r);
    report::Report report;
    QVERIFY(CustomerStatementPrint(t.db()).hasLayout());
    QVERIFY(CustomerStatementPrint(t.db()).load(report, rows, filters));
    const report::PreparedReport pages = report.prepare();
    QVERIFY(!pages.isEmpty());
    const report::PreparedPage& page = pages.pages.first();
    QCOMPARE(page.textsOf(u("gsmc")).value(0), u("汕头市甲乙贸易有限公司"));
    QCOMPARE(page.textsOf(u("dzdh")).value(0), u("地址:汕头市金平区  电话:0754-8888  传真:0754-9999"));
    // value(0) gives an empty text when nothing was printed under that name, so an absent object
    // and an empty one compare alike.
    const QStringList shown{page.textsOf(u("yf")).value(0), page.textsOf(u("kfmc")).value(0),
                            page.textsOf(u("dh")).value(0), page.textsOf(u("cz")).value(0)};
    QCOMPARE(shown, header);
    // The note number is printed with every line, so repeats are dropped while the printed order
    // is kept.
    QStringList printed;
    for (const QString& number : page.textsOf(u("v9")))
        if (!printed.contains(number))
            printed << number;
    QCOMPARE(printed, notes);
}

// The moc output is included at the end because the test class with its Q_OBJECT is declared in a
// source file and not in a header.
QTEST_MAIN(TestSummaryQuery)
#include "tst_summaryquery.moc"
