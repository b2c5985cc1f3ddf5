#include "data/Database.h"
#include "records/RecordList.h"
#include "records/RecordQuery.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
struct Note {
    const char* number;
    const char* date;   // 日期 text
    QDate saved;        // 日期2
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

void addNotes(Database& db)
{
    for (const Note& n : Notes) {
        db.insert(QStringLiteral("shd"),
                  {{QStringLiteral("送货单号"), QString::fromUtf8(n.number)}, {QStringLiteral("日期"), QString::fromUtf8(n.date)},
                   {QStringLiteral("日期2"), n.saved}, {QStringLiteral("客户名称"), QString::fromUtf8(n.customer)},
                   {QStringLiteral("状态"), QString::fromUtf8(n.status)}, {QStringLiteral("送货车牌"), QString::fromUtf8(n.plate)},
                   {QStringLiteral("总金额"), n.total}},
                  QStringLiteral("rid"));
    }
}

void addLine(Database& db, const QString& note, const QString& code, const QString& name, const QString& spec = {})
{
    db.insert(QStringLiteral("shdsp"),
              {{QStringLiteral("送货单号"), note}, {QStringLiteral("商品编号"), code}, {QStringLiteral("名称"), name},
               {QStringLiteral("规格型号"), spec}},
              QStringLiteral("spid"));
}

QStringList numbers(RecordList& list)
{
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
        QTest::newRow("empty boxes: every note by number") << "" << "" << "" << "" << "" << "" << all;
        QTest::newRow("only 日期从: no date condition") << "" << "" << "2024-06-01" << "" << "" << "" << all;
        QTest::newRow("only 日期到: no date condition") << "" << "" << "" << "2024-05-01" << "" << "" << all;
        QTest::newRow("both dates include both end days")
            << "" << "" << "2024-05-01" << "2024-05-31" << "" << "" << QStringList{"0005", "0002", "0001"};
        QTest::newRow("dates typed the Chinese way")
            << "" << "" << "2024年6月1日" << "2024年6月2日" << "" << "" << QStringList{"0006", "0003"};
        QTest::newRow("已 matches five statuses")
            << "" << "" << "" << "" << "已" << "" << QStringList{"0006", "0005", "0004", "0003", "0001"};
        QTest::newRow("smart query by year and month") << "2024年05" << "" << "" << "" << "" << ""
                                                       << QStringList{"0005", "0002", "0001"};
        QTest::newRow("smart query over status and customer") << "签回" << "" << "" << "" << "" << ""
                                                              << QStringList{"0003"};
        QTest::newRow("customer contains, ASCII case ignored")
            << "" << "abc" << "" << "" << "" << "" << QStringList{"0004"};
        QTest::newRow("boxes combine with and") << "" << "甲" << "" << "" << "签回" << "" << QStringList{"0003"};
        QTest::newRow("a typed underscore is a wildcard")
            << "" << "丙_" << "" << "" << "" << "" << QStringList{"0005"};
        QTest::newRow("a typed percent is a wildcard")
            << "" << "甲%司" << "" << "" << "" << "" << QStringList{"0003", "0001"};
        QTest::newRow("plate") << "" << "" << "" << "" << "" << "A1" << QStringList{"0003", "0001"};
        QTest::newRow("nothing matches") << "没有这个" << "" << "" << "" << "" << "" << QStringList{};
    }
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
        list.setPageSize(50);
        list.open(RecordQuery::firstList());
        const QStringList got = numbers(list);
        QCOMPARE(got.size(), 200);
        QCOMPARE(got.first(), QStringLiteral("N795")); // newest date, though its number is the lowest
        QCOMPARE(got.last(), QStringLiteral("N994"));
        QCOMPARE(list.totals().amount, 200.0);

        // A sort reorders the same 200 notes.
        list.open(RecordQuery::sorted(list.statement(), QStringLiteral("送货单号"), Qt::DescendingOrder));
        const QStringList sorted = numbers(list);
        QCOMPARE(sorted.size(), 200);
        QCOMPARE(sorted.first(), QStringLiteral("N994"));
        QCOMPARE(sorted.last(), QStringLiteral("N795"));
    }

    void productSearchListsANoteOncePerMatchingLine()
    {
        TestDatabase tdb;
        Database& db = tdb.db();
        addNotes(db);
        addLine(db, QStringLiteral("0002"), QStringLiteral("P-1"), QStringLiteral("螺丝"));
        addLine(db, QStringLiteral("0002"), QStringLiteral("P-2"), QStringLiteral("大螺丝"));
        addLine(db, QStringLiteral("0002"), QStringLiteral("P-3"), QStringLiteral("垫片"), QStringLiteral("螺丝用"));
        addLine(db, QStringLiteral("0005"), QStringLiteral("P-9"), QStringLiteral("螺丝刀"));
        addLine(db, QStringLiteral("0001"), QStringLiteral("X-1"), QStringLiteral("胶带"));
        RecordList list(db);
        list.setPageSize(2);
        list.open(RecordQuery::productSearch(db, QStringLiteral("螺丝")));
        QCOMPARE(numbers(list), (QStringList{"0005", "0002", "0002", "0002"}));
        QCOMPARE(list.totals().amount, 50.0 + 3 * 20.0);

        list.open(RecordQuery::productSearch(db, QStringLiteral("p-")));
        QCOMPARE(numbers(list).size(), 4); // codes match ignoring case
    }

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

    void sortByATitleOnlyTakesListFields()
    {
        TestDatabase tdb;
        addNotes(tdb.db());
        RecordList list(tdb.db());
        const RecordStatement all = RecordQuery::build(tdb.db(), {});
        list.open(RecordQuery::sorted(all, QStringLiteral("总金额"), Qt::AscendingOrder));
        QCOMPARE(numbers(list).first(), QStringLiteral("0001"));
        list.open(RecordQuery::sorted(all, QStringLiteral("日期"), Qt::DescendingOrder));
        QCOMPARE(numbers(list), (QStringList{"0006", "0003", "0002", "0005", "0001", "0004"}));
        // A name that is not a list field leaves the order as it was.
        const RecordStatement odd = RecordQuery::sorted(all, QStringLiteral("1; DROP TABLE shd"), Qt::AscendingOrder);
        QCOMPARE(odd.orderBy, all.orderBy);
    }

    void dropDownsListDistinctValues()
    {
        TestDatabase tdb;
        addNotes(tdb.db());
        QCOMPARE(RecordQuery::distinctValues(tdb.db(), QStringLiteral("送货车牌")),
                 (QStringList{"粤A111", "粤B222", "粤C333"}));
        QVERIFY(RecordQuery::distinctValues(tdb.db(), QStringLiteral("rid) FROM shd; --")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRecordQuery)
#include "tst_recordquery.moc"
