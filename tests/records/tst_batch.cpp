/*
 * Exercises the batch list of delivery notes and the window around it: paging under each sort
 * order, ticking notes, and applying a status change or deletion to the ticked ones. The Notes
 * fixture fills a fresh database with one article and three notes, so stock figures and row counts
 * can be worked out by hand. List tests call search, tick and apply directly and read the tables
 * afterwards. Window tests click the real buttons and compare the messages a ScriptedPrompter
 * collects. Ticks belong to the database connection, so each test or data row starts with its own
 * fixture.
 */
#include "data/Database.h"
#include "records/BatchList.h"
#include "records/BatchWindow.h"
#include "support/ModelRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace ostrel;
using ostrel::test::modelRows;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
// Holds one article with a stock of 100 and three notes: 0001 printed, 0002 unprinted, 0003 void.
// Each note has a single line for one piece, so counting a note's goods out or back moves the
// stock by exactly 1.
struct Notes {
    TestDatabase t;
    // The rows go straight into the tables, so the printed note 0001 has not taken its piece from
    // stock. The stock sums in the tests build on that.
    Notes()
    {
        t->insert(QStringLiteral("sp"),
                  {{QStringLiteral("商品编号"), QStringLiteral("A")}, {QStringLiteral("库存"), 100.0}},
                  QStringLiteral("编号"));
        add(QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral("已打印"), 10);
        add(QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral("未打印"), 20);
        add(QStringLiteral("0003"), QStringLiteral("甲"), QStringLiteral("已作废"), 30);
    }
    // Adds a note header and its one goods line, tied together by the note number.
    void add(const QString& number, const QString& customer, const QString& status, double total)
    {
        t->insert(QStringLiteral("shd"),
                  {{QStringLiteral("送货单号"), number},
                   {QStringLiteral("客户名称"), customer},
                   {QStringLiteral("状态"), status},
                   {QStringLiteral("总金额"), total}},
                  QStringLiteral("rid"));
        t->insert(QStringLiteral("shdsp"),
                  {{QStringLiteral("送货单号"), number},
                   {QStringLiteral("商品编号"), QStringLiteral("A")},
                   {QStringLiteral("数量"), 1.0}},
                  QStringLiteral("spid"));
    }
    // Gives an empty string when the note no longer exists, which the window test uses to
    // recognise deleted notes.
    QString status(const QString& number)
    {
        return t->scalar(QStringLiteral("SELECT 状态 FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), number}})
            .toString();
    }
    // Reads without a WHERE, so it relies on sp holding just the one article inserted above.
    double stock() { return t->scalar(QStringLiteral("SELECT 库存 FROM sp")).toDouble(); }
    // Finds a note by its number in column 3, since its position can change after a search, sort
    // or action. Gives -1 when the list does not show it.
    int row(BatchList& list, const QString& number)
    {
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.data(list.index(r, 3)).toString() == number)
                return r;
        return -1;
    }
};
Session withRight(const QString& right)
{
    Session s;
    s.enteredName = QStringLiteral("U");
    s.right = right;
    return s;
}
} // namespace

class TestBatch : public QObject {
    Q_OBJECT
private slots:
    void pagesFollowEverySortOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        // Rows are made from the list's own fields, so a new column is tested in both directions
        // without a change here.
        const QStringList fields = BatchList::fields();
        for (int c = 1; c < fields.size(); ++c) { // the tick column does not sort
            QTest::newRow(qPrintable(fields.at(c) + QStringLiteral(" asc"))) << c << false;
            QTest::newRow(qPrintable(fields.at(c) + QStringLiteral(" desc"))) << c << true;
        }
    }
    // Compares a list with its default page size to lists read in small pages. A page border
    // falling between rows with equal or empty values must neither lose nor repeat a row.
    void pagesFollowEverySortOrder()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        // Ties and empty values in every sortable column, numbers not in key order. (A fixture
        // per case: the list's ticks are a temporary table of the connection.)
        Notes n;
        const char* numbers[] = {"0009", "0005", "0007", "0004", "0008", "0006"};
        for (int i = 0; i < 6; ++i) {
            // Odd rows share one value and even rows have none: three ties and three nulls in each
            // of the columns that use it.
            const QVariant same = i % 2 ? QVariant(QStringLiteral("同")) : QVariant();
            n.t->insert(QStringLiteral("shd"),
                        {{QStringLiteral("送货单号"), QString::fromLatin1(numbers[i])},
                         {QStringLiteral("状态"), i % 3 ? QStringLiteral("已打印") : QStringLiteral("未打印")},
                         {QStringLiteral("日期"), i < 3 ? QVariant(QStringLiteral("2024年05月01日")) : QVariant()},
                         {QStringLiteral("客户名称"), i % 2 ? QStringLiteral("甲") : QStringLiteral("丙")},
                         {QStringLiteral("收款方式"), same},
                         {QStringLiteral("发货方式"), same},
                         {QStringLiteral("备注"), same}},
                        QStringLiteral("rid"));
        }
        const Qt::SortOrder order = descending ? Qt::DescendingOrder : Qt::AscendingOrder;
        BatchList whole(n.t.db());
        whole.search(QString());
        whole.sortBy(column, order);
        const QStringList expected = modelRows(whole);
        // Three notes from the fixture plus the six added here. The size is checked so that a
        // short reference list cannot agree with equally short pages.
        QCOMPARE(expected.size(), 9);
        // Size 1 puts a border between each pair of rows, size 2 ends on a page with a single row,
        // and size 5 splits the nine into 5 and 4.
        for (int pageSize : {1, 2, 5}) {
            BatchList paged(n.t.db());
            paged.setPageSize(pageSize);
            paged.search(QString());
            paged.sortBy(column, order);
            // Sorting leaves just the first page loaded. The comparison that follows still expects
            // nine rows, so modelRows() fetches the remaining pages.
            QCOMPARE(paged.rowCount(), pageSize);
            QCOMPARE(modelRows(paged), expected);
        }
    }

    void actionsApplyToTheTickedNotesOnly()
    {
        Notes n;
        BatchList list(n.t.db());
        list.search({});
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.data(list.index(0, 3)).toString(), QStringLiteral("0003")); // newest number first
        list.setTicked(n.row(list, QStringLiteral("0003")), true);
        // A void note marked printed counts its goods out once.
        QCOMPARE(list.apply(BatchList::Action::Printed, withRight(QStringLiteral("管理"))).refusal, QString());
        QCOMPARE(n.status(QStringLiteral("0003")), QStringLiteral("已打印"));
        // Stock goes from 100 to 99, for the one piece on note 0003.
        QCOMPARE(n.stock(), 99.0);
        // A finished action clears the ticks, so the next one cannot hit the same notes by
        // accident.
        QVERIFY(list.tickedKeys().isEmpty());

        // Voiding two printed notes puts the goods of both back.
        list.setTicked(n.row(list, QStringLiteral("0001")), true);
        // The row is looked up again because the list may have been reloaded by the action before.
        list.setTicked(n.row(list, QStringLiteral("0003")), true);
        QCOMPARE(list.apply(BatchList::Action::Void, withRight(QStringLiteral("管理"))).refusal, QString());
        // 99 + 1 + 1 = 101. The stock ends above 100 because 0001 was inserted as printed without
        // its piece being taken out first.
        QCOMPARE(n.stock(), 101.0);

        // "删除" takes the unprinted ones only, with their lines.
        list.tickAllMatching({});
        QCOMPARE(list.tickedKeys().size(), 3);
        // Of the three ticked notes 0001 and 0003 are now void, so just 0002 is deleted and two
        // headers remain. Deleting works here for a session without any right.
        QCOMPARE(list.apply(BatchList::Action::Delete, withRight(QString())).refusal, QString());
        QCOMPARE(n.t->scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 2);
        QCOMPARE(n.t->scalar(QStringLiteral("SELECT count(*) FROM shdsp WHERE 送货单号 = '0002'")).toInt(), 0);
    }

    void refusalsChangeNothingButClearTheTicks()
    {
        Notes n;
        BatchList list(n.t.db());
        list.search({});
        list.setTicked(n.row(list, QStringLiteral("0001")), true);
        // A refusal comes back as text in the result; an empty text means the action went through.
        // The wording is compared exactly, punctuation included.
        QCOMPARE(list.apply(BatchList::Action::Paid, withRight(QStringLiteral("操作"))).refusal,
                 QStringLiteral("管理、财务权限用户才能将送货单改为已收款状态,!"));
        QCOMPARE(n.status(QStringLiteral("0001")), QStringLiteral("已打印"));
        // The ticks are gone after a refusal too, so the note has to be ticked again before the
        // next attempt.
        QVERIFY(list.tickedKeys().isEmpty());
        list.setTicked(n.row(list, QStringLiteral("0001")), true);
        QCOMPARE(list.apply(BatchList::Action::Paid, withRight(QStringLiteral("财务"))).refusal, QString());
        // Marking the note paid also books its whole total of 10 as received.
        QCOMPARE(n.t->scalar(QStringLiteral("SELECT 已收金额 FROM shd WHERE 送货单号 = '0001'")).toDouble(), 10.0);
    }

    void tickingMatchesAndStaysOnThisWorkstation()
    {
        Notes n;
        BatchList list(n.t.db());
        // The blanks around the search text are ignored: 0001 and 0003 belong to 甲.
        list.search(QStringLiteral(" 甲 "));
        QCOMPARE(list.rowCount(), 2);
        // Ticks by the text passed in, not by the list's current search: 0002 belongs to 乙 and
        // gets ticked although the list shows 甲's notes.
        list.tickAllMatching(QStringLiteral("乙"));
        QCOMPARE(list.tickedKeys().size(), 1);
        // A second connection to the same database stands for another workstation. It sees the
        // same notes, but has a temporary tick table of its own.
        auto second = n.t.openSecond();
        BatchList other(*second);
        other.search({});
        QVERIFY(other.tickedKeys().isEmpty());
        other.tickAllMatching({});
        other.apply(BatchList::Action::SentOut, withRight(QString()));
        QCOMPARE(list.tickedKeys().size(), 1); // the other workstation's action left these alone
    }

    void windowToggleAndApply()
    {
        Notes n;
        ScriptedPrompter prompter;
        BatchWindow w(n.t.db());
        w.setSession(withRight(QStringLiteral("操作")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* all = w.findChild<QPushButton*>(QStringLiteral("pbtn"));
        all->click();
        QCOMPARE(all->text(), QStringLiteral("反选"));
        QCOMPARE(w.list()->tickedKeys().size(), 3);
        w.findChild<QRadioButton*>(QStringLiteral("zt0"))->setChecked(true); // 未打印 needs 管理
        w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        // The exact list of texts also shows that the refusal came without a question before it.
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("管理权限用户才能将送货单改为未打印状态,!")});
        QVERIFY(w.list()->tickedKeys().isEmpty());
        // The button's label flips back on the second click even though the refusal had already
        // cleared the ticks.
        all->click();
        QCOMPARE(all->text(), QStringLiteral("全选"));
    }

    // An action on the ticked notes asks first, naming how many notes it
    // changes and how many it leaves alone; "no" changes nothing and keeps the
    // ticks; afterwards it says what it did.
    void windowAsksWithTheCountAndSaysWhatItDid_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("statuses"); // of 0001, 0002, 0003 afterwards ("" gone)
        // With 0001 printed and the other two unprinted, deletion takes 2 notes and leaves 1
        // alone. In the next row 0001 is already signed back, so 2 are changed and 1 is counted as
        // unchanged.
        QTest::newRow("删除") << "zt7"
                            << "确定要删除勾选的 2 张未打印送货单吗？删除后不能恢复。\n另有 1 张不是未打印状态，不会删除。"
                            << "已删除 2 张送货单。\n1 张不是未打印状态，未删除。"
                            << QStringList{"已打印", "", ""};
        QTest::newRow("已签回") << "zt2" << "确定要将勾选的 2 张送货单改为“已签回”状态吗？\n另有 1 张已是已签回状态，不会改动。"
                              << "已将 2 张送货单改为已签回状态。\n1 张已是已签回状态，未改动。"
                              << QStringList{"已签回", "已签回", "已签回"};
    }
    void windowAsksWithTheCountAndSaysWhatItDid()
    {
        QFETCH(QString, radio);
        QFETCH(QString, question);
        QFETCH(QString, result);
        QFETCH(QStringList, statuses);
        Notes n;
        // 0001 printed and signed back by someone else, 0002 and 0003 unprinted.
        n.t->execute(QStringLiteral("UPDATE shd SET 状态 = '未打印' WHERE 送货单号 = '0003'"));
        n.t->execute(QStringLiteral("UPDATE shd SET 状态 = '已签回', 签回人员 = '老李' WHERE 送货单号 = '0001'"));
        // Deletion needs 0001 in a state of its own, so it is set to printed. Its signer stays 老李,
        // which lets the signer check below hold for both rows.
        if (radio == QStringLiteral("zt7"))
            n.t->execute(QStringLiteral("UPDATE shd SET 状态 = '已打印' WHERE 送货单号 = '0001'"));
        ScriptedPrompter prompter;
        BatchWindow w(n.t.db());
        w.setSession(withRight(QStringLiteral("操作")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QPushButton*>(QStringLiteral("pbtn"))->click(); // 全选
        w.findChild<QRadioButton*>(radio)->setChecked(true);
        auto* ok = w.findChild<QPushButton*>(QStringLiteral("BitBtn1"));

        // The answer is queued before the click because the question is asked and answered while
        // click() runs.
        prompter.answerQuestion(false);
        ok->click();
        QCOMPARE(prompter.texts(), QStringList{question});
        QCOMPARE(prompter.shown().constLast().icon, Prompter::Icon::Question);
        // Two notes are still unprinted, so declining neither deleted nor changed them, and their
        // ticks stay for another try.
        QCOMPARE(n.t->scalar(QStringLiteral("SELECT count(*) FROM shd WHERE 状态 = '未打印'")).toInt(), 2);
        QCOMPARE(w.list()->tickedKeys().size(), 3);

        prompter.clear();
        prompter.answerQuestion(true);
        ok->click();
        // The question repeats the same counts, as the declined attempt changed nothing, and the
        // result then follows as a second message.
        QCOMPARE(prompter.texts(), (QStringList{question, result}));
        QStringList after;
        for (const char* number : {"0001", "0002", "0003"})
            after << n.status(QString::fromLatin1(number));
        // Deleted notes show up as empty strings here, so one comparison covers both changed and
        // removed notes.
        QCOMPARE(after, statuses);
        // A note already signed back keeps who signed it.
        QCOMPARE(n.t->scalar(QStringLiteral("SELECT 签回人员 FROM shd WHERE 送货单号 = '0001'")).toString(),
                 QStringLiteral("老李"));
        QVERIFY(w.list()->tickedKeys().isEmpty());

        // Nothing ticked: said so, nothing asked.
        prompter.clear();
        // The action before has cleared the ticks, so this click finds nothing to work on.
        ok->click();
        QCOMPARE(prompter.texts(), QStringList{BatchList::noTicksText()});
    }
};

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
