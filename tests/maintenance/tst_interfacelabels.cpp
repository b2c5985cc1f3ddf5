/*
 * Checks that renamed labels and hidden line columns survive the trip from InterfaceLabels to the
 * setlm table and back, and that the settings window drives that trip as expected. The first three
 * tests work on InterfaceLabels alone, saving to and loading from the table or resolving a shown
 * text. The others go through the window's edits, check boxes and buttons, then read the first row
 * or load the labels again to see what was written. Every test that touches data builds its own
 * TestDatabase, so the tests do not depend on their order.
 */
#include "data/Database.h"
#include "maintenance/InterfaceLabels.h"
#include "maintenance/InterfaceLabelsWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Reads the row past InterfaceLabels, so a test can compare column values directly. The order by
// rid keeps the choice of row stable.
QVariantMap firstRow(Database& db)
{
    return db.rows(u("SELECT * FROM setlm ORDER BY rid")).value(0);
}
} // namespace

class TestInterfaceLabels : public QObject {
    Q_OBJECT
private slots:
    void aNewDataFileRenamesNothingAndShowsEveryColumn()
    {
        TestDatabase t;
        const InterfaceLabels labels = InterfaceLabels::load(t.db());
        QCOMPARE(labels, InterfaceLabels());
        // Equality with a default object would also hold if the default hid a column, so each line
        // field is checked on its own.
        for (const QString& f : InterfaceLabels::lineFields())
            QVERIFY2(labels.isShown(f), qPrintable(f));
    }

    void savedLabelsReadBack_data()
    {
        QTest::addColumn<bool>("tableEmpty");
        QTest::newRow("over the first row") << false;
        QTest::newRow("into an empty table") << true;
    }
    void savedLabelsReadBack()
    {
        QFETCH(bool, tableEmpty);
        TestDatabase t;
        // With the row gone, save has to insert one. In the other case it has to change the row a
        // new data file already holds.
        if (tableEmpty)
            t->execute(u("DELETE FROM setlm"));
        InterfaceLabels labels;
        labels.setName(u("送货车牌"), u("车队"));
        // The quotes must come back unchanged, which would fail if the name were pasted unescaped
        // into the SQL text.
        labels.setName(u("客户备注"), u("说明 'x'"));
        labels.setShown(u("散数"), false);
        labels.setShown(u("税额"), false);
        labels.setTitle(u("类别"), u("大类"));
        labels.save(t.db());
        labels.save(t.db()); // a second 确定 changes the same row
        QCOMPARE(t->scalar(u("SELECT COUNT(*) FROM setlm")).toInt(), 1);
        const InterfaceLabels read = InterfaceLabels::load(t.db());
        QCOMPARE(read, labels);
        QCOMPARE(read.name(u("送货车牌")), u("车队"));
        QVERIFY(!read.isShown(u("散数")));
        // 散数 is hidden above and is also the start of 散数单价, so this shows that hiding one leaves
        // the other alone.
        QVERIFY(read.isShown(u("散数单价")));
        // The title of 类别 is kept in a column of its own, 类别s. Reading the raw row catches a save
        // and a load that agree with each other on a wrong column.
        QCOMPARE(firstRow(t.db()).value(u("类别s")).toString(), u("大类"));
    }

    void shownText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // The built-in text passed by the test is 送货车牌. It is expected for an empty or blank name,
        // while " 车队 " loses its outer blanks and wins as 车队.
        QTest::newRow("new name") << u("车队") << u("车队");
        QTest::newRow("empty") << QString() << u("送货车牌");
        QTest::newRow("blanks only") << u("  ") << u("送货车牌");
        QTest::newRow("blanks around") << u(" 车队 ") << u("车队");
    }
    void shownText()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(InterfaceLabels::shownText(name, u("送货车牌")), shown);
    }

    void windowLayout()
    {
        TestDatabase t;
        InterfaceLabelsWindow w(t.db());
        // Showing the window makes Qt run the layouts, without which the geometry compared further
        // down would not be settled.
        w.show();
        QCOMPARE(w.objectName(), u("Tsetlm_Form"));
        QCOMPARE(w.windowTitle(), u("设置修改软件界面"));
        QVERIFY(w.isModal());
        QCOMPARE(w.findChild<QLabel*>(u("Label1"))->text(), u("(恢复原来名称，将设置的新名称清空即可)"));
        QStringList sections;
        for (QGroupBox* g : w.findChildren<QGroupBox*>())
            sections << g->title();
        QCOMPARE(sections,
                 (QStringList{u("客户资料栏目："), u("送货商品表格栏目：(不需要显示的栏目，取消选择，按确定即可)")}));
        // Each customer field's edit carries the caption the user knows as its label.
        const QList<std::pair<const char*, const char*>> customer = {
            {"客户编号", "客户编号"}, {"发货方式", "发货方式"}, {"送货车牌", "送货车牌"}, {"收款方式", "付款方式"},
            {"送货地址", "送货地址"}, {"联系电话", "联系电话"}, {"手机", "手机"},         {"联系人", "联系人"},
            {"开单人员", "开票方式"}, {"业务员", "业务员"},     {"订单号码", "订单号码"}, {"客户备注", "备注"}};
        // Field key and caption can differ: 收款方式 is captioned 付款方式 and 开单人员 is captioned 开票方式. The
        // edit is therefore looked up by key and its label compared by caption.
        for (const auto& [field, caption] : customer) {
            QLineEdit* edit = w.nameEdit(u(field));
            QVERIFY2(edit, field);
            const auto labels = w.findChildren<QLabel*>();
            const auto it =
                std::find_if(labels.begin(), labels.end(), [edit](QLabel* l) { return l->buddy() == edit; });
            // A failed check returns from the test, so the iterator is only dereferenced when a
            // label was found.
            QVERIFY2(it != labels.end(), field);
            QCOMPARE((*it)->text(), u(caption));
        }
        const QList<std::pair<const char*, const char*>> line = {
            {"采购单号", "采购单号"}, {"商品编号", "产品编号/条码"},
            {"名称", "品名"},         {"规格型号", "规格型号"},
            {"单位", "单位"},         {"数量", "数量"},
            {"售价", "单价"},         {"散数", "散数"},
            {"散数单价", "散数单价"}, {"折扣", "折扣"},
            {"税率", "税率"},         {"含税单价", "含税单价"},
            {"税额", "税额"},         {"金额", "金额"},
            {"产地", "产地"},         {"类别", "类别"},
            {"备注", "备注"}};
        for (const auto& [field, caption] : line) {
            QCheckBox* box = w.shownBox(u(field));
            QVERIFY2(box && w.titleEdit(u(field)), field);
            QCOMPARE(box->text(), u(caption));
            // A new data file hides no column, so each box starts checked.
            QVERIFY(box->isChecked());
            // The title edit follows its check box on the same row.
            QVERIFY(qAbs(w.titleEdit(u(field))->geometry().center().y() - box->geometry().center().y()) <= 4);
            // x() is relative to the parent widget, so this comparison needs the box and its edit
            // to share a parent.
            QVERIFY(w.titleEdit(u(field))->x() > box->x());
        }
        int headings = 0;
        for (QLabel* l : w.findChildren<QLabel*>())
            headings += l->text() == u("新名称");
        QCOMPARE(headings, 6); // three columns in each section
        QCOMPARE(w.findChild<QPushButton*>(u("Button1"))->text(), u("确定 &T"));
        QCOMPARE(w.findChild<QPushButton*>(u("Button2"))->text(), u("关闭 &X"));
    }

    void confirmWritesAndCloseKeepsTheEditsUnwritten()
    {
        TestDatabase t;
        ScriptedPrompter prompter;
        InterfaceLabelsWindow w(t.db());
        QList<InterfaceLabels> applied;
        connect(&w, &InterfaceLabelsWindow::saved, &w, [&](const InterfaceLabels& l) { applied << l; });
        w.show();
        w.nameEdit(u("送货车牌"))->insert(u("车队")); // as typed: Chinese input arrives as text
        // The box starts checked, so a single click hides the column.
        w.shownBox(u("散数"))->click();
        w.titleEdit(u("类别"))->insert(u("大类"));
        // Taken after the edits and before closing, so the comparison below shows what closing
        // itself does to the row.
        const QVariantMap before = firstRow(t.db());

        QTest::mouseClick(w.findChild<QPushButton*>(u("Button2")), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(firstRow(t.db()), before);
        QVERIFY(applied.isEmpty());
        QVERIFY(prompter.shown().isEmpty());

        // Shown again: the edits are still there, and the next 确定 writes them.
        w.show();
        // Closing only hides this window object, so its widgets keep their contents. Reloading
        // from the table on show would break this check.
        QCOMPARE(w.nameEdit(u("送货车牌"))->text(), u("车队"));
        QVERIFY(!w.shownBox(u("散数"))->isChecked());
        QCOMPARE(w.titleEdit(u("类别"))->text(), u("大类"));
        QTest::mouseClick(w.findChild<QPushButton*>(u("Button1")), Qt::LeftButton);
        const QVariantMap after = firstRow(t.db());
        QCOMPARE(after.value(u("送货车牌")).toString(), u("车队"));
        QCOMPARE(after.value(u("散数")).toBool(), false);
        QCOMPARE(after.value(u("类别s")).toString(), u("大类"));
        // The list has been collecting since before the close, so a size of one also proves that
        // closing sent no signal.
        QCOMPARE(applied.size(), 1);
        QCOMPARE(applied[0], InterfaceLabels::load(t.db()));
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown()[0].title, u("信息"));
        QCOMPARE(prompter.shown()[0].text, u("设置已经保存！"));
    }

    void clearingANameRestoresTheBuiltInText()
    {
        TestDatabase t;
        ScriptedPrompter prompter;
        // This has to run before the window is constructed, because the edit is expected to show
        // the stored name straight away.
        t->execute(u("UPDATE setlm SET 收款方式 = :n"), {{u("n"), u("结算方式")}});
        InterfaceLabelsWindow w(t.db());
        w.show();
        QCOMPARE(w.nameEdit(u("收款方式"))->text(), u("结算方式"));
        w.nameEdit(u("收款方式"))->clear();
        w.save();
        // What is stored is an empty name, not the built-in caption. An empty name is what makes
        // shownText fall back to the built-in text.
        QCOMPARE(InterfaceLabels::load(t.db()).name(u("收款方式")), QString());
    }
};

// The test class is declared in this .cpp, so the moc code for it has to be included here, after
// the class.
QTEST_MAIN(TestInterfaceLabels)
#include "tst_interfacelabels.moc"
