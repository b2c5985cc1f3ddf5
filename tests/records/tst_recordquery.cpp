/*
 * Checks how the records page turns filters, product texts and sort titles into SQL, and how
 * RecordList reads the result page by page. RecordQuery produces a RecordStatement with its from,
 * order, tie-break and bound values; RecordList opens that statement, loads rows on demand and
 * sums the totals. The tests hold the lists against fixed expectations or against a plain query
 * that compares every row. On SQLite a text search may go through a trigram index, and the
 * recurring rule is that the index may change the speed but not the rows or their order. Several
 * checks therefore apply to one database kind only.
 */
#include "data/Database.h"
#include "records/RecordList.h"
#include "records/RecordQuery.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

// Source texts are UTF-8, so they must not be converted through the local code page.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
// Plain C strings keep the table a simple constant; addNotes() converts them when it writes the
// rows.
struct Note {
    const char* number;
    const char* date; // 日期 text
    QDate saved;      // 日期2
    const char* customer;
    const char* status;
    const char* plate;
    double total;
};

// Six notes whose numbers do not follow their dates, so "by number" and "by date" differ.
const Note Notes[] = {
    {"0001", "2024年05月01日", QDate(2024, 5, 1), "甲公司", "已打印", "粤A111", 10},
    {"0002", "2024年05月31日", QDate(2024, 5, 31), "乙公司", "未打印", "粤B222", 20},
    {"0003", "2024年06月01日", QDate(2024, 6, 1), "甲公司", "已签回", "粤A111", 30},
    {"0004", "2024年04月30日", QDate(2024, 4, 30), "Abc Trading", "已作废", "", 40},
    {"0005", "2024年05月15日", QDate(2024, 5, 15), "丙_商行", "已收款", "粤C333", 50},
    {"0006", "2024年06月02日", QDate(2024, 6, 2), "丁公司", "已过账", "", 60},
};

// Inserts in table order, so rid rises along with 送货单号. 日期 is stored as text in the Chinese form
// and 日期2 as a real date.
void addNotes(Database& db)
{
    for (const Note& n : Notes) {
        db.insert(QStringLiteral("shd"),
                  {{QStringLiteral("送货单号"), QString::fromUtf8(n.number)},
                   {QStringLiteral("日期"), QString::fromUtf8(n.date)},
                   {QStringLiteral("日期2"), n.saved},
                   {QStringLiteral("客户名称"), QString::fromUtf8(n.customer)},
                   {QStringLiteral("状态"), QString::fromUtf8(n.status)},
                   {QStringLiteral("送货车牌"), QString::fromUtf8(n.plate)},
                   {QStringLiteral("总金额"), n.total}},
                  QStringLiteral("rid"));
    }
}

// Links the line to its note by number. The specification may be left out, but it is one of the
// fields a product search looks through.
void addLine(Database& db, const QString& note, const QString& code, const QString& name, const QString& spec = {})
{
    db.insert(QStringLiteral("shdsp"),
              {{QStringLiteral("送货单号"), note},
               {QStringLiteral("商品编号"), code},
               {QStringLiteral("名称"), name},
               {QStringLiteral("规格型号"), spec}},
              QStringLiteral("spid"));
}

// Notes whose texts try the edges of the search: letter case, characters
// outside the Basic Multilingual Plane, "%" and "_" held in the data, texts
// shorter than three characters and a few the full-text syntax treats specially.
struct SearchNote {
    const char* number;
    const char* customer;
    const char* address;
    const char* remark;
};
// Äpfel in S04 and äpfel in S07 differ in the case of a non-ASCII letter, and S01 splits 天河路 and
// 纯棉 over two fields. Both pairs serve rows of indexedSearchMatchesThePlainSearch_data().
const SearchNote SearchNotes[] = {
    {"S01", "Abc Trading", "广州天河路1号", "100%纯棉"},
    {"S02", "ABC-123 五金", "深圳福田", "a_b"},
    {"S03", "abcabc", "", "\"quoted\" *star* ^hat"},
    {"S04", "𠮷野家商行", "佛山", "Äpfel"},
    {"S05", "百货商行", "广州越秀", "王"},
    {"S06", "甲", "", ""},
    {"S07", "x", "AB", "äpfel NEAR/2 OR"},
};

// 日期 is left empty, so lists that sort by date first fall back to the number for these notes.
void addSearchNotes(Database& db)
{
    for (const SearchNote& n : SearchNotes) {
        db.insert(QStringLiteral("shd"),
                  {{QStringLiteral("送货单号"), QString::fromUtf8(n.number)},
                   {QStringLiteral("客户名称"), QString::fromUtf8(n.customer)},
                   {QStringLiteral("送货地址"), QString::fromUtf8(n.address)},
                   {QStringLiteral("备注"), QString::fromUtf8(n.remark)}},
                  QStringLiteral("rid"));
    }
}

// The plain definition of a contains-match over some fields: every row read and compared.
QStringList plainSearch(Database& db, const QStringList& fields, const QString& text)
{
    // The same named value p is used in every condition, so one bound pattern serves any number of
    // fields. containsPattern() keeps typed wildcards working, and likeIgnoringCase() supplies the
    // comparison that suits the database.
    QStringList any;
    for (const QString& f : fields)
        any << db.likeIgnoringCase(f, QStringLiteral("p"));
    // The order repeats that of the list, highest number first and then highest rid, so results
    // can be compared as sequences and not just as sets.
    return db.texts(QStringLiteral("SELECT 送货单号 FROM shd WHERE ") + any.join(QStringLiteral(" OR "))
                        + QStringLiteral(" ORDER BY 送货单号 DESC, rid DESC"),
                    {{QStringLiteral("p"), Database::containsPattern(text)}});
}

// The twelve fields the smart query is expected to cover. A field added to that query has to be
// added here too, or the comparison with plainSearch() no longer describes the same search.
QStringList smartFields()
{
    QStringList r;
    for (const char* f : {"日期", "送货单号", "客户名称", "状态", "签回人员", "送货车牌", "送货地址", "联系电话",
                          "开单人员", "业务员", "录入人员", "备注"})
        r << QString::fromUtf8(f);
    return r;
}

// Recognises the indexed form by a name in the FROM text. The callers ask this only on SQLite,
// because the other database uses its indexes without their being named in the statement.
bool usesIndex(const RecordStatement& s)
{
    return s.from.contains(QStringLiteral("_search"));
}

QStringList numbers(RecordList& list)
{
    // rowCount() covers just the pages loaded so far, so the rest has to be fetched before the
    // rows are read out.
    list.fetchAll();
    QStringList r;
    for (int i = 0; i < list.rowCount(); ++i)
        r << list.number(i);
    return r;
}
} // namespace

class TestRecordQuery : public QObject {
    Q_OBJECT
private slots:
    // The values of a row follow the column order: smart, customer, from, to, status, plate, then
    // the numbers expected. Results come highest number first, whatever the dates say.
    void build_data()
    {
        QTest::addColumn<QString>("smart");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("plate");
        QTest::addColumn<QStringList>("expected");

        const QStringList all{"0006", "0005", "0004", "0003", "0002", "0001"};
        QTest::newRow("empty boxes: every note by number") << ""
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << ""
                                                           << "" << all;
        // A date range takes effect only when both ends are given. With one end alone the list
        // stays complete, although 2024-06-01 by itself would leave just 0003 and 0006.
        QTest::newRow("only 日期从: no date condition") << ""
                                                        << ""
                                                        << "2024-06-01"
                                                        << ""
                                                        << ""
                                                        << "" << all;
        QTest::newRow("only 日期到: no date condition") << ""
                                                        << ""
                                                        << ""
                                                        << "2024-05-01"
                                                        << ""
                                                        << "" << all;
        // 0004 and 0003 lie one day before and one day after the range and must stay out. The
        // result also shows the order: by date, 0002 of 31 May would come before 0005 of 15 May.
        QTest::newRow("both dates include both end days") << ""
                                                          << ""
                                                          << "2024-05-01"
                                                          << "2024-05-31"
                                                          << ""
                                                          << "" << QStringList{"0005", "0002", "0001"};
        // Month and day are typed without leading zeros, unlike the stored texts, so the input has
        // to be read as a date and not compared as text.
        QTest::newRow("dates typed the Chinese way") << ""
                                                     << ""
                                                     << "2024年6月1日"
                                                     << "2024年6月2日"
                                                     << ""
                                                     << "" << QStringList{"0006", "0003"};
        // Status is a contains-match too, so 已 finds all but 0002, which is 未打印.
        QTest::newRow("已 matches five statuses") << ""
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "已"
                                                  << "" << QStringList{"0006", "0005", "0004", "0003", "0001"};
        // The smart query sees 日期 as text, which lets a year and month act as a search word.
        QTest::newRow("smart query by year and month") << "2024年05"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "" << QStringList{"0005", "0002", "0001"};
        QTest::newRow("smart query over status and customer") << "签回"
                                                              << ""
                                                              << ""
                                                              << ""
                                                              << ""
                                                              << "" << QStringList{"0003"};
        QTest::newRow("customer contains, ASCII case ignored") << ""
                                                               << "abc"
                                                               << ""
                                                               << ""
                                                               << ""
                                                               << "" << QStringList{"0004"};
        // The customer box alone would give 0003 and 0001; the status box then leaves 0003.
        QTest::newRow("boxes combine with and") << ""
                                                << "甲"
                                                << ""
                                                << ""
                                                << "签回"
                                                << "" << QStringList{"0003"};
        QTest::newRow("a typed underscore is a wildcard") << ""
                                                          << "丙_"
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << "" << QStringList{"0005"};
        // The percent sign stands for 公 here, so 甲%司 finds 甲公司.
        QTest::newRow("a typed percent is a wildcard") << ""
                                                       << "甲%司"
                                                       << ""
                                                       << ""
                                                       << ""
                                                       << "" << QStringList{"0003", "0001"};
        QTest::newRow("plate") << ""
                               << ""
                               << ""
                               << ""
                               << ""
                               << "A1" << QStringList{"0003", "0001"};
        QTest::newRow("nothing matches") << "没有这个"
                                         << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "" << QStringList{};
    }
    // Runs the filters through a real list and compares the note numbers. With pages of two, the
    // six notes take three pages, so a gap or a repeat at a page border shows as well.
    void build()
    {
        QFETCH(QString, smart);
        QFETCH(QString, customer);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, status);
        QFETCH(QString, plate);
        QFETCH(QStringList, expected);
        TestDatabase tdb;
        addNotes(tdb.db());
        RecordFilters f;
        f.smart = smart;
        f.customer = customer;
        f.dateFrom = from;
        f.dateTo = to;
        f.status = status;
        f.plate = plate;
        RecordList list(tdb.db());
        list.setPageSize(2); // the lazy pages must add up to the whole list
        list.open(RecordQuery::build(tdb.db(), f));
        QCOMPARE(numbers(list), expected);
    }

    // An impossible date, here month 13, must not be dropped silently, because the list would then
    // show every note as if it matched. The statement carries an error that quotes the typed text,
    // and a list opened with it stays empty with a total of 0.
    void unreadableDateListsNothingAndSaysWhy()
    {
        TestDatabase tdb;
        addNotes(tdb.db());
        RecordFilters f;
        f.dateFrom = QStringLiteral("2024-05-01");
        f.dateTo = QStringLiteral("2024-13-45");
        const RecordStatement s = RecordQuery::build(tdb.db(), f);
        QVERIFY(s.failed());
        QVERIFY(s.error.contains(QStringLiteral("2024-13-45")));
        RecordList list(tdb.db());
        list.open(s);
        QCOMPARE(list.rowCount(), 0);
        QCOMPARE(list.totals().amount, 0.0);
    }

    // Both texts would change the statement if they were pasted into it: the first would match
    // every row, the second would drop the table. As bound values they are merely texts that no
    // note contains.
    void userTextNeverBecomesStatementText()
    {
        TestDatabase tdb;
        addNotes(tdb.db());
        RecordFilters f;
        f.smart = QStringLiteral("x' OR 1=1 --");
        f.customer = QStringLiteral("'); DROP TABLE shd; --");
        RecordList list(tdb.db());
        list.open(RecordQuery::build(tdb.db(), f));
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(tdb->tableExists(QStringLiteral("shd")));
    }

    // Pages read on from the last row's sort key add up to exactly the list one query
    // reads whole, in its order, for every column the list sorts by, either way, with
    // ties and empty values.
    void pagesFollowTheSortKey_data()
    {
        // Gives 23 fields in both directions, 46 rows in all. They cover texts, amounts and 日期2,
        // and include columns that the fixture leaves entirely empty, where the tie-break alone
        // decides the order.
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        for (const char* f : {"日期", "送货单号", "客户名称", "状态", "总金额", "已收金额", "欠款金额", "签回人员",
                              "签回时间", "送货车牌", "送货地址", "收款方式", "发货方式", "联系电话", "开票方式",
                              "业务员", "录入人员", "录入时间", "客户编号", "订单号码", "备注", "开单人员", "日期2"}) {
            QTest::newRow((QByteArray(f) + " asc").constData()) << QString::fromUtf8(f) << false;
            QTest::newRow((QByteArray(f) + " desc").constData()) << QString::fromUtf8(f) << true;
        }
    }
    // Builds the reference list with one unpaged query and compares it with the paged list twice,
    // first read directly and then read beside the window.
    void pagesFollowTheSortKey()
    {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        // Setting up the notes once matters with 46 rows. It works because the rows only read the
        // data after this block has filled it.
        static TestDatabase* shared = nullptr; // one fixture for the whole table
        if (!shared) {
            shared = new TestDatabase;
            addNotes(shared->db());
            addSearchNotes(shared->db());
            // Ties and empty values in every kind of column.
            Database& db = shared->db();
            // Three notes now share the total of 10 with 0001, and they have an empty 业务员 where
            // other notes have NULL. A page that continues from the last key has to handle equal
            // values, empty texts and NULL alike.
            db.execute(QStringLiteral("UPDATE shd SET 总金额 = 10, 已收金额 = NULL, 签回人员 = '张三', "
                                      "业务员 = '', 日期2 = NULL WHERE 送货单号 IN ('0002', 'S03', 'S05')"));
            db.execute(QStringLiteral("UPDATE shd SET 签回人员 = 'ab', 录入人员 = 'AB' WHERE 送货单号 IN ('0004', 'S01')"));
        }
        Database& db = shared->db();
        const RecordStatement s = RecordQuery::sorted(RecordQuery::build(db, RecordFilters{}), QStringLiteral("%1").arg(field),
                                                      descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        // sorted() ignores names it does not know and keeps the old order. Without this check a
        // misspelt field would pass by comparing the default order with itself.
        QVERIFY(s.orderBy.contains(field));
        QStringList whole;
        // The reference uses the statement's own from, order, tie-break and values, so paging is
        // the only difference from the list under test.
        for (const QString& rid : db.texts(QStringLiteral("SELECT shd.rid ") + s.from + QStringLiteral(" ORDER BY ")
                                               + s.orderBy + QStringLiteral(", ") + s.tieBreak,
                                           s.params))
            whole << rid;
        // 6 + 7 = 13 rows. This guards against a reference that is itself short, which would make
        // the comparison worthless.
        QCOMPARE(whole.size(), int(std::size(Notes) + std::size(SearchNotes)));
        // With a page size of 1 each row is a page border, so every tie is crossed. 2 and 5 do not
        // divide 13, which leaves a short last page.
        for (int pageSize : {1, 2, 5}) {
            RecordList list(db);
            list.setPageSize(pageSize);
            list.open(s);
            list.fetchAll();
            QStringList paged;
            for (int i = 0; i < list.rowCount(); ++i)
                paged << QString::number(list.key(i));
            QCOMPARE(paged, whole);
        }
        // Read beside the window page by page, as the grid scrolls: the same rows.
        RecordStatement scanning = s;
        // The default statement has no filters and would not be marked as one that may scan.
        // Setting the mark by hand sends it down the path that reads beside the window.
        scanning.mayScan = true;
        RecordList beside(db);
        beside.setPageSize(5);
        beside.setReadBeside(true);
        beside.open(scanning);
        QVERIFY(beside.isReading());
        // QTRY_VERIFY keeps the event loop running while it waits, which a plain wait in this
        // thread would not do. The page has to be complete before canFetchMore() is asked.
        QTRY_VERIFY(!beside.isReading());
        while (beside.canFetchMore()) {
            // fetchMore() returns while its page is still being read, so the loop waits for each
            // page before it asks for the next.
            beside.fetchMore();
            QVERIFY(beside.isReading());
            QTRY_VERIFY(!beside.isReading());
        }
        QStringList read;
        for (int i = 0; i < beside.rowCount(); ++i)
            read << QString::number(beside.key(i));
        QCOMPARE(read, whole);
    }

    // Searches no index answers are the ones read beside the window.
    void searchesThatMayReadEveryNote_data()
    {
        // The deciding factor for texts is the longest run between wildcards: three characters or
        // more can be looked up, anything shorter means comparing rows.
        QTest::addColumn<QString>("smart");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("dates");
        QTest::addColumn<bool>("mayScan");
        // With no condition the list can be read page by page in its order, so it is not marked.
        QTest::newRow("nothing typed") << QString() << QString() << QString() << false << false;
        QTest::newRow("smart, three characters") << u("天河区") << QString() << QString() << false << false;
        QTest::newRow("smart, two characters") << u("天河") << QString() << QString() << false << true;
        QTest::newRow("customer, one character") << QString() << u("甲") << QString() << false << true;
        // Counted whole, 粤A%09 is long enough, but its runs 粤A and 09 have two characters each. In
        // the row below, 粤A1 and 096 have three.
        QTest::newRow("wildcards around short runs") << u("粤A%09") << QString() << QString() << false << true;
        QTest::newRow("a long text with a wildcard") << u("粤A1%096") << QString() << QString() << false << false;
        // A date range is marked as a possible scan even though nothing is typed in the text
        // boxes.
        QTest::newRow("a date range") << QString() << QString() << QString() << true << true;
        QTest::newRow("product, one character") << QString() << QString() << u("螺") << false << true;
        QTest::newRow("product, a code") << QString() << QString() << u("SP0384") << false << false;
    }
    // The database has no notes, so the mark has to follow from the filters themselves and not
    // from how many rows match. A product text, when given, takes the place of the other filters.
    void searchesThatMayReadEveryNote()
    {
        QFETCH(QString, smart);
        QFETCH(QString, customer);
        QFETCH(QString, product);
        QFETCH(bool, dates);
        QFETCH(bool, mayScan);
        TestDatabase tdb;
        RecordFilters f;
        f.smart = smart;
        f.customer = customer;
        if (dates) {
            f.dateFrom = u("2024-01-01");
            f.dateTo = u("2024-12-31");
        }
        const RecordStatement s =
            product.isEmpty() ? RecordQuery::build(tdb.db(), f) : RecordQuery::productSearch(tdb.db(), product);
        QCOMPARE(s.mayScan, mayScan);
    }

    // Dates rise with i while numbers fall, so the two orders are exact opposites. Of 205 notes, i
    // = 205 (N795) is the newest and i = 6 (N994) the last one kept; N995 to N999 are the five
    // oldest and drop out.
    void firstListIsTheNewestTwoHundredByDate()
    {
        TestDatabase tdb;
        Database& db = tdb.db();
        for (int i = 1; i <= 205; ++i) {
            const QDate d = QDate(2024, 1, 1).addDays(i);
            db.insert(QStringLiteral("shd"),
                      {{QStringLiteral("送货单号"), QStringLiteral("N%1").arg(1000 - i)},
                       {QStringLiteral("日期"), d.toString(QStringLiteral("yyyy年MM月dd日"))},
                       {QStringLiteral("总金额"), 1.0}},
                      QStringLiteral("rid"));
        }
        RecordList list(db);
        // Four pages of 50 make up the list, so the limit of 200 has to hold across pages and not
        // within one.
        list.setPageSize(50);
        list.open(RecordQuery::firstList());
        const QStringList got = numbers(list);
        QCOMPARE(got.size(), 200);
        QCOMPARE(got.first(), QStringLiteral("N795")); // newest date, though its number is the lowest
        QCOMPARE(got.last(), QStringLiteral("N994"));
        // Every note is worth 1, so the sum shows that the totals keep to the same 200 notes and
        // do not cover all 205.
        QCOMPARE(list.totals().amount, 200.0);

        // A sort reorders the same 200 notes.
        list.open(RecordQuery::sorted(list.statement(), QStringLiteral("送货单号"), Qt::DescendingOrder));
        // The limit must apply before the new order. Sorting the whole table by number first would
        // put N999 at the top in place of N994.
        const QStringList sorted = numbers(list);
        QCOMPARE(sorted.size(), 200);
        QCOMPARE(sorted.first(), QStringLiteral("N994"));
        QCOMPARE(sorted.last(), QStringLiteral("N795"));
    }

    void productSearchListsEachMatchingNoteOnce_data()
    {
        // The expected total counts each note once. Adding up per matching line would give 3 × 20
        // + 2 × 50 = 160 for 螺丝 instead of 70.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<double>("total");
        // Three lines of 0002 match "螺丝", two of 0005 "螺丝刀"; on SQLite a text of three characters
        // is looked up in the trigram index, a shorter one compared line by line.
        QTest::newRow("several lines of a note") << "螺丝" << QStringList{"0005", "0002"} << 50.0 + 20.0;
        QTest::newRow("two lines, through the index") << "螺丝刀" << QStringList{"0005"} << 50.0;
        // Two lower-case characters match the codes P-1 to P-10 but not X-1, so 0001 stays out.
        QTest::newRow("codes ignore case") << "p-" << QStringList{"0005", "0002"} << 50.0 + 20.0;
    }
    // Notes with several matching lines are searched with a page size of 1, where a repeated note
    // would show up at the next page.
    void productSearchListsEachMatchingNoteOnce()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(double, total);
        TestDatabase tdb;
        Database& db = tdb.db();
        addNotes(db);
        addLine(db, QStringLiteral("0002"), QStringLiteral("P-1"), QStringLiteral("螺丝"));
        addLine(db, QStringLiteral("0002"), QStringLiteral("P-2"), QStringLiteral("大螺丝"));
        // Here the text is found in 规格型号 and not in the name, so the search has to look at that
        // field as well.
        addLine(db, QStringLiteral("0002"), QStringLiteral("P-3"), QStringLiteral("垫片"), QStringLiteral("螺丝用"));
        addLine(db, QStringLiteral("0005"), QStringLiteral("P-9"), QStringLiteral("螺丝刀"));
        addLine(db, QStringLiteral("0005"), QStringLiteral("P-10"), QStringLiteral("螺丝刀头"));
        addLine(db, QStringLiteral("0001"), QStringLiteral("X-1"), QStringLiteral("胶带"));
        RecordList list(db);
        list.setPageSize(1); // pages never repeat or skip a note
        const RecordStatement s = RecordQuery::productSearch(db, text);
        if (db.isSQLite())
            QCOMPARE(usesIndex(s), text.size() >= 3);
        list.open(s);
        QCOMPARE(numbers(list), expected);
        QCOMPARE(list.totals().amount, total);
    }

    // customer() takes an exact name, while customerLike() takes a finished pattern, so the caller
    // supplies the percent signs. Both list by date: 0003 of 1 June stands before 0001 of 1 May.
    void customerFilters()
    {
        TestDatabase tdb;
        addNotes(tdb.db());
        RecordList list(tdb.db());
        list.open(RecordQuery::customer(QStringLiteral("甲公司")));
        QCOMPARE(numbers(list), (QStringList{"0003", "0001"})); // by date, newest first
        list.open(RecordQuery::customerLike(tdb.db(), QStringLiteral("%公司%")));
        QCOMPARE(numbers(list), (QStringList{"0006", "0003", "0002", "0001"}));
    }

    // A column name cannot be bound as a value and has to go into the statement as text. sorted()
    // therefore accepts known list fields only.
    void sortByATitleOnlyTakesListFields()
    {
        TestDatabase tdb;
        addNotes(tdb.db());
        RecordList list(tdb.db());
        const RecordStatement all = RecordQuery::build(tdb.db(), {});
        list.open(RecordQuery::sorted(all, QStringLiteral("总金额"), Qt::AscendingOrder));
        QCOMPARE(numbers(list).first(), QStringLiteral("0001"));
        list.open(RecordQuery::sorted(all, QStringLiteral("日期"), Qt::DescendingOrder));
        // 日期 is text, but year, month and day have fixed widths, so text order equals date order.
        // 0002 of 31 May comes before 0005 of 15 May.
        QCOMPARE(numbers(list), (QStringList{"0006", "0003", "0002", "0005", "0001", "0004"}));
        // A name that is not a list field leaves the order as it was.
        const RecordStatement odd = RecordQuery::sorted(all, QStringLiteral("1; DROP TABLE shd"), Qt::AscendingOrder);
        QCOMPARE(odd.orderBy, all.orderBy);
    }

    // Whether a text is looked up in the trigram index or compared row by row,
    // the rows are those of the plain contains-match.
    void indexedSearchMatchesThePlainSearch_data()
    {
        // Each text is paired with whether some run between wildcards has at least three
        // characters. The expected rows are not listed, since plainSearch() works them out.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("indexable"); // three characters or more between wildcards
        QTest::newRow("one ASCII letter") << "a" << false;
        QTest::newRow("two letters, other case") << "Ab" << false;
        QTest::newRow("three letters ignore ASCII case") << "ABC" << true;
        QTest::newRow("a longer word") << "trading" << true;
        QTest::newRow("the same text twice in a field") << "cabc" << true;
        QTest::newRow("typed % between indexable runs") << "abc%ing" << true;
        // The underscore is a wildcard too and splits the text into a and c, which are both too
        // short for a trigram.
        QTest::newRow("typed _ joins short runs") << "a_c" << false;
        QTest::newRow("typed _ next to a long run") << "bc_12" << false;
        QTest::newRow("typed _ beside a run of three") << "_bc-1" << true;
        // One run of three is enough: 100 is looked up, and the lone 棉 behind the percent sign is
        // left to the comparison. It finds 100%纯棉.
        QTest::newRow("percent in the data is a wildcard when typed") << "100%棉" << true;
        QTest::newRow("one Chinese character") << "王" << false;
        QTest::newRow("two Chinese characters") << "商行" << false;
        QTest::newRow("three Chinese characters") << "天河路" << true;
        // 𠮷 takes two UTF-16 units, so this QString has a size of 3 but holds two characters.
        // Counting with size() would wrongly send it to the index.
        QTest::newRow("outside the BMP, two characters") << "𠮷野" << false;
        QTest::newRow("outside the BMP, three characters") << "𠮷野家" << true;
        // Only ASCII letters are matched without regard to case, so this must find S07 with äpfel
        // and not S04 with Äpfel.
        QTest::newRow("non-ASCII case is not folded") << "äpf" << true;
        QTest::newRow("double quotes") << "\"quoted\"" << true;
        // In full-text syntax these words are operators. They have to reach the index as a quoted
        // phrase to find the remark of S07.
        QTest::newRow("full-text operators are plain text") << "NEAR/2 OR" << true;
        QTest::newRow("star and caret") << "*star* ^" << true;
        QTest::newRow("nowhere") << "不存在" << true;
        // S01 has 天河路 in its address and 纯棉 in its remark. A match has to lie within one field, so
        // this finds nothing even though both runs occur in the same note.
        QTest::newRow("a typed % does not join two fields") << "天河路%纯棉" << true;
    }
    // Puts each text through three entrances, the smart query, the customer box and the customer
    // tree, and compares every result with plainSearch() over the matching fields.
    void indexedSearchMatchesThePlainSearch()
    {
        QFETCH(QString, text);
        QFETCH(bool, indexable);
        TestDatabase tdb;
        Database& db = tdb.db();
        addSearchNotes(db);
        // One list object is opened again for each search, so open() must also discard the rows of
        // the search before.
        RecordList list(db);
        list.setPageSize(2);

        RecordFilters smart;
        smart.smart = text;
        const RecordStatement s = RecordQuery::build(db, smart);
        if (db.isSQLite())
            QCOMPARE(usesIndex(s), indexable);
        list.open(s);
        QCOMPARE(numbers(list), plainSearch(db, smartFields(), text));

        RecordFilters box;
        box.customer = text;
        list.open(RecordQuery::build(db, box));
        QCOMPARE(numbers(list), plainSearch(db, {QStringLiteral("客户名称")}, text));

        // The customer tree's search box (these notes have no date, so the list is by number).
        const RecordStatement tree = RecordQuery::customerLike(db, Database::containsPattern(text));
        if (db.isSQLite())
            QCOMPARE(usesIndex(tree), indexable);
        list.open(tree);
        QCOMPARE(numbers(list), plainSearch(db, {QStringLiteral("客户名称")}, text));
    }

    // A server answers the smart query from one trigram index over the fields' joined
    // text, so a candidate is matched once before its fields are (the per-field indexes
    // alone made every candidate match twelve patterns).
    void smartQueryOnAServerReadsOneIndex()
    {
        // The check reads the query plan, because the rows would be the same whichever index the
        // server chose.
        TestDatabase tdb;
        if (!TestDatabase::onPostgres())
            QSKIP("SQLite answers from its full-text table (see indexedSearchMatchesThePlainSearch)");
        Database& db = tdb.db();
        addSearchNotes(db);
        RecordFilters f;
        f.smart = u("天河路");
        const RecordStatement s = RecordQuery::build(db, f);
        // EXPLAIN takes no bound values here, so the test's own text goes in as a literal.
        QString sql = u("EXPLAIN SELECT shd.rid ") + s.from;
        QStringList names = s.params.keys();
        // Longer names are replaced first. Otherwise a name that begins another, as p1 begins p10,
        // would be replaced inside the longer one and spoil it.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& name : names)
            sql.replace(QLatin1Char(':') + name,
                        QLatin1Char('\'') + s.params.value(name).toString() + QLatin1Char('\''));
        // With seven notes the planner would rather read the whole table. Discouraging that makes
        // it show which index the statement is able to use.
        db.execute(u("SET enable_seqscan = off"));
        QStringList lines;
        // EXPLAIN returns the plan as rows of text, one line each; they are joined so that the
        // index name can be looked for in any of them.
        QSqlQuery q = db.query(sql);
        while (q.next())
            lines << q.value(0).toString();
        const QString plan = lines.join(u("\n"));
        // The setting is put back before the check, since a failed check leaves the function.
        db.execute(u("RESET enable_seqscan"));
        QVERIFY2(plan.contains(u("ix_shd_搜索文本_trgm")), qPrintable(plan));
    }

    // The index follows every insert, change and delete of notes and lines.
    void indexFollowsChangesOfNotesAndLines()
    {
        // Searches again after each insert, update and delete, so an index entry that is missing
        // or left over shows up at once. Texts have three characters or more, which keeps the
        // searches on the index.
        TestDatabase tdb;
        Database& db = tdb.db();
        addSearchNotes(db);
        addLine(db, QStringLiteral("S01"), QStringLiteral("LUO-001"), QStringLiteral("不锈钢螺丝"));
        addLine(db, QStringLiteral("S02"), QStringLiteral("LUO-002"), QStringLiteral("铜螺母"),
                QStringLiteral("M8规格"));
        RecordList list(db);
        // The statement is built anew for each call, because the choice between index and plain
        // reading is made while building.
        auto smart = [&](const char* text) {
            RecordFilters f;
            f.smart = QString::fromUtf8(text);
            list.open(RecordQuery::build(db, f));
            return numbers(list);
        };
        auto products = [&](const char* text) {
            list.open(RecordQuery::productSearch(db, QString::fromUtf8(text)));
            return numbers(list);
        };
        QCOMPARE(smart("百货商行"), QStringList{"S05"});

        db.insert(QStringLiteral("shd"),
                  {{QStringLiteral("送货单号"), QStringLiteral("S08")},
                   {QStringLiteral("客户名称"), QStringLiteral("新百货商行")}},
                  QStringLiteral("rid"));
        QCOMPARE(smart("百货商行"), (QStringList{"S08", "S05"}));

        // Two indexed fields change in one update. The old name must stop matching, and both the
        // new name and the new status must match.
        db.execute(QStringLiteral("UPDATE shd SET 客户名称 = '旧名字', 状态 = '已签回' WHERE 送货单号 = 'S05'"));
        QCOMPARE(smart("百货商行"), QStringList{"S08"});
        QCOMPARE(smart("旧名字"), QStringList{"S05"});
        QCOMPARE(smart("已签回"), QStringList{"S05"});
        // A change of a field the index does not hold leaves it as it was.
        db.execute(QStringLiteral("UPDATE shd SET 总金额 = 5 WHERE 送货单号 = 'S05'"));
        QCOMPARE(smart("旧名字"), QStringList{"S05"});

        db.execute(QStringLiteral("DELETE FROM shd WHERE 送货单号 = 'S08'"));
        // S05 was renamed and S08 is gone, so no note may be left under the old text.
        QCOMPARE(smart("百货商行"), QStringList{});

        QCOMPARE(products("luo-00"), (QStringList{"S02", "S01"}));
        // M8规 has three characters and occurs only in the specification, so it shows that this
        // field is in the index of the lines too.
        QCOMPARE(products("M8规"), QStringList{"S02"});
        // A change to a line has to reach the product search: the old name disappears and the new
        // one leads to S01.
        db.execute(QStringLiteral("UPDATE shdsp SET 名称 = '自攻螺钉' WHERE 商品编号 = 'LUO-001'"));
        QCOMPARE(products("不锈钢"), QStringList{});
        QCOMPARE(products("自攻螺钉"), QStringList{"S01"});
        db.execute(QStringLiteral("DELETE FROM shdsp WHERE 商品编号 = 'LUO-002'"));
        QCOMPARE(products("luo-00"), QStringList{"S01"});
        // The new line belongs to a note that had none, so S03 joins S01, which got the same name
        // by the update above.
        addLine(db, QStringLiteral("S03"), QStringLiteral("NEW-1"), QStringLiteral("自攻螺钉"));
        QCOMPARE(products("自攻螺钉"), (QStringList{"S03", "S01"}));
    }

    // A text in thousands of notes is read in list order straight from the
    // notes; the rows and their order are those of the indexed search of a rare text.
    void commonTextGivesTheSameRowsAsARareOne()
    {
        // Checks that the choice made for a frequent text does not change the result, then that
        // adding a rare condition brings the index back.
        TestDatabase tdb;
        Database& db = tdb.db();
        {
            // One prepared statement and one transaction keep 3600 inserts quick. The block ends
            // the prepared query before the searches start.
            QSqlQuery insert = db.prepare(
                QStringLiteral("INSERT INTO shd (送货单号, 客户名称, 备注, 总金额) VALUES (:n, :c, :b, :t)"));
            db.beginTransaction();
            for (int i = 0; i < 3600; ++i) {
                // Every third note has the other remark, which leaves 2400 with 常用备注. The rare
                // customer falls on i = 7, 507, 1007 and so on, eight notes, of which 507, 2007
                // and 3507 divide by 3 and lack the common remark; five remain. Amounts end in .5,
                // so their sums are exact in any order.
                db.exec(insert,
                        {{QStringLiteral("n"), QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'))},
                         {QStringLiteral("c"), i % 500 == 7 ? QStringLiteral("稀有客户") : QStringLiteral("常见客户")},
                         {QStringLiteral("b"), i % 3 == 0 ? QStringLiteral("不常用") : QStringLiteral("常用备注")},
                         {QStringLiteral("t"), i % 7 + 0.5}});
            }
            db.commitTransaction();
        }
        RecordList list(db);
        list.setPageSize(100);
        RecordFilters common;
        common.smart = QStringLiteral("常用备注");
        const RecordStatement s = RecordQuery::build(db, common);
        if (db.isSQLite())
            QVERIFY(!usesIndex(s));
        list.open(s);
        // Only the first page is loaded at this point, yet the totals below must already cover all
        // 2400 notes.
        QCOMPARE(list.rowCount(), 100);
        QCOMPARE(list.number(0), QStringLiteral("C03599"));
        // The sums come from the index, over the same notes.
        QCOMPARE(list.totals().amount,
                 db.scalar(QStringLiteral("SELECT SUM(总金额) FROM shd WHERE 备注 = '常用备注'")).toDouble());
        QCOMPARE(numbers(list), plainSearch(db, smartFields(), common.smart));
        QCOMPARE(numbers(list).size(), 2400);

        RecordFilters rare = common;
        // The rare name is added to the common text, and the pair is narrow enough for the index
        // to be used again.
        rare.customer = QStringLiteral("稀有客户");
        const RecordStatement r = RecordQuery::build(db, rare);
        if (db.isSQLite())
            QVERIFY(usesIndex(r));
        list.open(r);
        QCOMPARE(numbers(list), (QStringList{"C03007", "C02507", "C01507", "C01007", "C00007"}));

        QCOMPARE(RecordQuery::distinctValues(db, QStringLiteral("客户名称")),
                 (QStringList{QStringLiteral("常见客户"), QStringLiteral("稀有客户")}));
    }

    // Compares the values for one drop-down with fixed lists and with a plain DISTINCT query. A
    // name that is no field yields an empty list and not an error.
    void dropDownsListDistinctValues()
    {
        TestDatabase tdb;
        addNotes(tdb.db());
        // 0004 and 0006 have no plate and 0001 shares one with 0003, which leaves three entries.
        QCOMPARE(RecordQuery::distinctValues(tdb.db(), QStringLiteral("送货车牌")),
                 (QStringList{"粤A111", "粤B222", "粤C333"}));
        QVERIFY(RecordQuery::distinctValues(tdb.db(), QStringLiteral("rid) FROM shd; --")).isEmpty());
        // Empty texts are left out; letter case does not make a second entry.
        tdb->execute(QStringLiteral("UPDATE shd SET 状态 = '' WHERE 送货单号 = '0006'"));
        tdb->execute(QStringLiteral("UPDATE shd SET 业务员 = 'Li' WHERE 送货单号 IN ('0001', '0002')"));
        tdb->execute(QStringLiteral("UPDATE shd SET 业务员 = 'LI' WHERE 送货单号 = '0003'"));
        QCOMPARE(RecordQuery::distinctValues(tdb.db(), QStringLiteral("状态")),
                 tdb->texts(QStringLiteral("SELECT DISTINCT 状态 FROM shd WHERE 状态 <> '' ORDER BY 状态")));
        // The six notes had six different statuses; 0006 has just been emptied, so five are left.
        QCOMPARE(RecordQuery::distinctValues(tdb.db(), QStringLiteral("状态")).size(), 5);
        QCOMPARE(RecordQuery::distinctValues(tdb.db(), QStringLiteral("业务员")).size(), 1);
    }

    // The records page reads its seven drop-downs in one statement beside the window: each
    // list holds what the plain definition lists, in the same order.
    void dropDownsInOneStatement()
    {
        // Unlike distinctValues(), which serves one field per call, this path has two steps:
        // choiceListsStatement() gives the SQL, and choiceListsOf() sorts the fetched rows into
        // one list per field, in the order the fields were asked for.
        TestDatabase tdb;
        addNotes(tdb.db());
        addSearchNotes(tdb.db());
        // The comparison is by text, so it reaches 0001 to 0003 and leaves out the notes numbered
        // S01 and up.
        tdb->execute(QStringLiteral("UPDATE shd SET 开单人员 = '王', 业务员 = '李', 收款方式 = '现金' WHERE 送货单号 < '0004'"));
        tdb->execute(QStringLiteral("UPDATE shd SET 签回人员 = '赵' WHERE 送货单号 = '0003'"));
        // Ordered as the column is, letter case aside: "abcabc" before "Bee".
        tdb->execute(QStringLiteral("UPDATE shd SET 客户名称 = 'Bee' WHERE 送货单号 = '0006'"));
        const QStringList fields{QStringLiteral("客户名称"), QStringLiteral("送货车牌"), QStringLiteral("状态"),
                                 QStringLiteral("开单人员"), QStringLiteral("业务员"),   QStringLiteral("收款方式"),
                                 QStringLiteral("签回人员")};
        // Rows are copied out as plain values with three columns each. choiceListsOf() works on
        // those and needs no open query.
        const QList<QVariantList> rows = [&] {
            QList<QVariantList> r;
            QSqlQuery q = tdb->query(RecordQuery::choiceListsStatement(tdb.db(), fields));
            while (q.next())
                r.append({q.value(0), q.value(1), q.value(2)});
            return r;
        }();
        // The number of fields is passed separately, as the rows alone do not tell how many lists
        // are wanted.
        const QList<QStringList> lists = RecordQuery::choiceListsOf(rows, int(fields.size()));
        for (int k = 0; k < fields.size(); ++k) {
            QCOMPARE(lists.at(k), tdb->texts(QStringLiteral("SELECT DISTINCT %1 FROM shd WHERE %1 <> '' ORDER BY %1")
                                                 .arg(fields.at(k))));
        }
        // The last list is 签回人员, which holds just 赵. Checking that it is filled rules out a match
        // between two empty lists.
        QVERIFY(!lists.at(6).isEmpty());
        // As with sorted(), field names go into the statement as text, so an unknown name results
        // in no statement at all.
        QVERIFY(RecordQuery::choiceListsStatement(tdb.db(), {QStringLiteral("rid) FROM shd; --")}).isEmpty());
    }
};

// The lists are read through the models without a view, so no GUI application is needed; the event
// loop that the background reads wait on is there with QCoreApplication as well.
QTEST_GUILESS_MAIN(TestRecordQuery)
#include "tst_recordquery.moc"
