#include "data/Database.h"
#include "support/TestDatabase.h"
#include "trading/OrderCompletion.h"
#include "domain/OrderFilters.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QVariant number(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(text.toDouble());
}

// An order header and its lines written as "数量:送货数量" separated by
// spaces, an empty side an empty field; "*n" repeats a delivery n times on
// one line by adding it up as the entry does (0.1 ten times).
void addOrder(Database& db, const QString& number_, const QVariant& status, const QString& lines,
              const QString& customer = s("甲"))
{
    db.insert(s("ddm"), {{s("单据编号"), number_}, {s("客户名称"), customer}, {s("状态"), status}}, s("rid"));
    for (const QString& line : lines.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString ordered = line.section(QLatin1Char(':'), 0, 0);
        const QString delivered = line.section(QLatin1Char(':'), 1);
        QVariant sent = number(delivered.section(QLatin1Char('*'), 0, 0));
        if (delivered.contains(QLatin1Char('*'))) {
            double sum = 0;
            for (int i = 0; i < delivered.section(QLatin1Char('*'), 1).toInt(); ++i)
                sum += sent.toDouble();
            sent = sum;
        }
        db.insert(
            s("ddd"),
            {{s("单据编号"), number_}, {s("商品编号"), s("P1")}, {s("数量"), number(ordered)}, {s("送货数量"), sent}},
            s("ID"));
    }
}

QStringList listed(Database& db)
{
    const SqlCondition c = OrderFilters::withRemaining();
    return db.texts(s("SELECT 单据编号 FROM ddm WHERE ") + c.text + s(" ORDER BY 单据编号"), c.params);
}

} // namespace

class TestOrderCompletion : public QObject {
    Q_OBJECT
private slots:
    // One table for both rules: an order is listed as having something left
    // exactly when the completion run leaves it open.
    void completionAndRemainingFilterAgree_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("after");
        const QVariant open = QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("all delivered") << open << s("10:10") << false << s("已完成");
        QTest::newRow("empty text counts as open") << QVariant(QString()) << s("10:10") << false << s("已完成");
        QTest::newRow("one of two lines delivered in part") << open << s("10:3 4:4") << true << QString();
        QTest::newRow("more delivered than ordered") << open << s("10:12") << false << s("已完成");
        QTest::newRow("one line still owed") << open << s("10:10 5:0") << true << QString();
        // The order's totals balance (15 of 15) but a line still owes 5.
        QTest::newRow("totals hide a line still owed") << open << s("10:15 5:") << true << QString();
        QTest::newRow("nothing delivered yet") << open << s("5:") << true << QString();
        QTest::newRow("approved stays approved") << QVariant(s("已审核")) << s("10:10") << false << s("已审核");
        QTest::newRow("approved and owed") << QVariant(s("已审核")) << s("10:3") << true << s("已审核");
        // Still being entered: nothing ordered yet, so nothing was delivered in full.
        QTest::newRow("no lines") << open << QString() << false << QString();
        QTest::newRow("lines without quantity") << open << s(": :") << false << QString();
        QTest::newRow("a blank line beside a delivered one") << open << s("10:10 :") << false << s("已完成");
        QTest::newRow("ten deliveries of 0.1") << open << s("1:0.1*10") << false << s("已完成");
        QTest::newRow("a hundredth still owed") << open << s("1:0.99") << true << QString();
        // A note delivering on it was voided: its delivery went back, so the order is open again.
        QTest::newRow("completed, a delivery taken back") << QVariant(s("已完成")) << s("10:6") << true << QString();
        QTest::newRow("completed and still delivered") << QVariant(s("已完成")) << s("10:10") << false << s("已完成");
    }
    void completionAndRemainingFilterAgree()
    {
        QFETCH(QVariant, status);
        QFETCH(QString, lines);
        QFETCH(bool, listed);
        QFETCH(QString, after);
        TestDatabase t;
        addOrder(t.db(), s("DD1"), status, lines);
        addOrder(t.db(), s("DD2"), QVariant(), s("4:1")); // a neighbour that stays open and listed

        QCOMPARE(::listed(t.db()).contains(s("DD1")), listed);
        QCOMPARE(OrderCompletion(t.db()).run(), status.toString() != after ? 1 : 0);
        QCOMPARE(t->scalar(s("SELECT 状态 FROM ddm WHERE 单据编号 = 'DD1'")).toString(), after);
        QVERIFY(t->scalar(s("SELECT 状态 FROM ddm WHERE 单据编号 = 'DD2'")).toString().isEmpty());
        QCOMPARE(OrderCompletion(t.db()).run(), 0); // a second run finds nothing new
    }

    // The filter is an EXISTS piece: an order with several lines left appears
    // once, and the caller's own parameters, order and paging still apply.
    void remainingFilterComposesWithPaging()
    {
        TestDatabase t;
        addOrder(t.db(), s("DD1"), QVariant(), s("5: 6: 7:7"));
        addOrder(t.db(), s("DD2"), QVariant(), s("5:5"));
        addOrder(t.db(), s("DD3"), QVariant(), s("2:1 3:1"));
        addOrder(t.db(), s("DD4"), QVariant(), s("2:1"), s("乙"));
        const SqlCondition c = OrderFilters::withRemaining(s("h"));
        QVariantMap params = c.params;
        params.insert(s("kmc"), s("甲"));
        QStringList pages;
        for (int offset = 0; offset < 3; ++offset) {
            pages << t->texts(s("SELECT h.单据编号 FROM ddm h WHERE h.客户名称 = :kmc AND ") + c.text
                                  + s(" ORDER BY h.单据编号") + Database::limit(1) + s(" OFFSET %1").arg(offset),
                              params);
        }
        QCOMPARE(pages, (QStringList{s("DD1"), s("DD3")}));
    }
};

QTEST_GUILESS_MAIN(TestOrderCompletion)
#include "tst_ordercompletion.moc"
