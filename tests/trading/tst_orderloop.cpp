/*
 * Takes one order through pick list, entry page and completion run on a single database, checking
 * the stored rows after each delivery. The pick list adds the ticked order line to the working
 * lines, the page saves them as a delivery note, and OrderCompletion then decides from the
 * delivered quantities whether the order is closed. The page needs its session, date and customer
 * before the first delivery.
 */
#include "data/Database.h"
#include "entry/EntryPage.h"
#include "entry/OrderPickList.h"
#include "entry/WorkingLines.h"
#include "printing/FormatWindow.h"
#include "report/Report.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "trading/OrderCompletion.h"
#include "domain/OrderFilters.h"

#include <QPushButton>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// An order for 10 of a product, delivered as 3 and then 7 through the entry
// page's order pick list and "送货单预览打印&V", is complete on the next run.
class TestOrderLoop : public QObject {
    Q_OBJECT
private slots:
    void orderDeliveredInTwoNotesIsCompleted()
    {
        TestDatabase t;
        ScriptedPrompter prompter;
        Session session;
        session.enteredName = s("Admin");
        const qint64 psid = t->insert(s("cust"), {{s("客户名称"), s("甲")}}, s("psid"));
        t->insert(s("sp"), {{s("商品编号"), s("P1")}, {s("名称"), s("螺丝")}, {s("库存"), 20.0}}, s("编号"));
        t->insert(s("ddm"), {{s("单据编号"), s("DD202405-0001")}, {s("客户名称"), s("甲")}}, s("rid"));
        // No 送货数量 is written: a line without a delivered quantity has to count as fully owed.
        t->insert(s("ddd"),
                  {{s("单据编号"), s("DD202405-0001")},
                   {s("商品编号"), s("P1")},
                   {s("名称"), s("螺丝")},
                   {s("合同货号"), s("HT-1")},
                   {s("数量"), 10.0},
                   {s("售价"), 2.0}},
                  s("ID"));

        EntryPage page(t.db());
        page.setSession(session);
        page.prepareNumbering(false);
        page.setDeliveryDate(QDate(2024, 5, 1));
        page.setCustomer(psid, s("甲"));
        // Stands in for the preview, so no window waits for a user.
        page.setReportPreviewer([](const report::Report&) {});
        FormatWindow::setModalRunner([](FormatWindow&) {}); // closed without printing: saved all the same
        OrderPickList pick(t.db(), session);
        OrderCompletion completion(t.db());
        // Queries anew on each call, so every check sees the state after the latest step. The
        // order has one line, hence one joined row.
        auto order = [&] {
            return t
                ->rows(s("SELECT m.状态, d.送货数量, d.剩余数量 FROM ddm m INNER JOIN ddd d "
                         "ON d.单据编号 = m.单据编号"))
                .value(0);
        };
        // One delivery note from picking to saving. The order of steps matters: the line must be
        // ticked before it is added, and the page must reload before it can show and edit what the
        // pick list added. edit() answers with an empty text when it accepts the quantity.
        auto deliver = [&](double quantity) {
            pick.open(s("甲"));
            QCOMPARE(pick.selectedOrder(), s("DD202405-0001"));
            pick.setTicked(0, true);
            QCOMPARE(pick.addTickedToWorkingLines(), 1);
            page.lines()->reload();
            QCOMPARE(page.lines()->rowCount(), 1);
            QCOMPARE(page.lines()->value(0, s("采购单号")).toString(), s("HT-1"));
            QCOMPARE(page.lines()->edit(0, s("数量"), quantity), QString());
            page.findChild<QPushButton*>(s("BitBtn18"))->click();
            QCOMPARE(page.lines()->rowCount(), 0); // saved and cleared for the next note
        };
        const SqlCondition left = OrderFilters::withRemaining();
        auto listed = [&] { return t->texts(s("SELECT 单据编号 FROM ddm WHERE ") + left.text, left.params); };

        deliver(3.0);
        // 3 of 10 delivered leaves 7, so the run closes nothing and the order stays listed.
        QCOMPARE(completion.run(), 0);
        QCOMPARE(order().value(s("送货数量")).toDouble(), 3.0);
        QCOMPARE(order().value(s("剩余数量")).toDouble(), 7.0);
        QVERIFY(order().value(s("状态")).toString().isEmpty());
        QCOMPARE(listed(), QStringList{s("DD202405-0001")});

        deliver(7.0);
        // 3 + 7 reaches the 10 ordered, so this run closes exactly one order.
        QCOMPARE(completion.run(), 1);
        QCOMPARE(order().value(s("状态")).toString(), s("已完成"));
        QCOMPARE(order().value(s("送货数量")).toDouble(), 10.0);
        QCOMPARE(order().value(s("剩余数量")).toDouble(), 0.0);
        QVERIFY(listed().isEmpty());
        pick.open(s("甲"));
        QCOMPARE(pick.orders()->rowCount(), 0);
        // Both notes count as printed although the format window was only closed, and stock falls
        // from 20 by 3 and 7 to 10.
        QCOMPARE(t->scalar(s("SELECT count(*) FROM shd WHERE 状态 = '已打印'")).toInt(), 2);
        QCOMPARE(t->scalar(s("SELECT 库存 FROM sp")).toDouble(), 10.0);
        // The runner is static and would outlive this test.
        FormatWindow::setModalRunner({});
    }
};

// The page and its button are widgets, so this test needs a full QApplication.
QTEST_MAIN(TestOrderLoop)
#include "tst_orderloop.moc"
