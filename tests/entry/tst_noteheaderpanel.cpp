/*
 * Exercises the note header panel on its own: the Enter key's path through the boxes, the writing
 * of a box to the shown customer's row, and the draft that collects what the panel shows. Each
 * test builds its own Panel with two customers, so a write that reaches the wrong row can be seen.
 * Most edits are put into a box and finished with Enter, after which the database is read
 * directly. Tests that rely on focus first wait for the window to become active.
 */
#include "data/Database.h"
#include "entry/NoteHeaderPanel.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
// Unlike QStringLiteral, this also accepts a pointer read from a table, which
// leavingABoxWritesItsField_data() needs.
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

struct Panel {
    TestDatabase t;
    NoteHeaderPanel panel;
    qint64 first = 0;
    qint64 second = 0;
    Panel() : panel(t.db())
    {
        first = t->insert(u("cust"), {{u("客户名称"), u("甲")}, {u("送货地址"), u("甲地址")}}, u("psid"));
        second = t->insert(u("cust"), {{u("客户名称"), u("乙")}, {u("送货地址"), u("乙地址")}}, u("psid"));
        panel.prepareNumbering(false);
        panel.setDeliveryDate(QDate(2024, 5, 1));
        panel.showCustomer(first);
        panel.resize(1000, 220);
        panel.show();
    }
    QWidget* box(const QString& name) { return panel.findChild<QWidget*>(name); }
    // The column name is put into the SQL text, since only values can be bound; field must
    // therefore be the exact name of a cust column.
    QVariant stored(qint64 psid, const QString& field)
    {
        return t->scalar(QStringLiteral("SELECT %1 FROM cust WHERE psid = :p").arg(field), {{u("p"), psid}});
    }
};

// The box holding the focus, a drop-down box for its own line edit.
QString focused()
{
    QWidget* w = QApplication::focusWidget();
    if (w && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}
} // namespace

class TestNoteHeaderPanel : public QObject {
    Q_OBJECT
private slots:
    void enterWalksTheBoxesInOrder_data()
    {
        QTest::addColumn<bool>("detailsShown");
        QTest::addColumn<bool>("receivedShown");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("walk"); // the boxes Enter reaches, one press each; "lines" past the last
        const QStringList header = {u("kpdate"), u("fhedit"), u("shcp"), u("skfs"), u("kpfs"), u("ywy"), u("ddno")};
        const QStringList customer = {u("khno"), u("custname"), u("lxr"), u("shdz"),
                                      u("lxdh"), u("sjedit"),   u("bz"),  u("bdydj")};
        // From shdno the standard row takes 8 customer boxes, 7 header boxes and one last press
        // for the lines, 16 in all. Hiding the details drops the first 8, and the received box,
        // when shown, comes between ddno and the lines. cz is not on the main path: Enter there
        // returns to sjedit.
        QTest::newRow("standard layout") << true << false << u("shdno") << customer + header + QStringList{u("lines")};
        QTest::newRow("customer details hidden") << false << false << u("shdno") << header + QStringList{u("lines")};
        QTest::newRow("received box shown")
            << true << true << u("ywy") << QStringList{u("ddno"), u("ysje"), u("lines")};
        QTest::newRow("fax goes back to the mobile") << true << false << u("cz") << QStringList{u("sjedit"), u("bz")};
    }
    void enterWalksTheBoxesInOrder()
    {
        QFETCH(bool, detailsShown);
        QFETCH(bool, receivedShown);
        QFETCH(QString, start);
        QFETCH(QStringList, walk);
        Panel p;
        p.panel.setCustomerDetailsVisible(detailsShown);
        p.panel.receivedBox()->setVisible(receivedShown);
        QVERIFY(QTest::qWaitForWindowActive(&p.panel));
        QSignalSpy lines(&p.panel, &NoteHeaderPanel::passedLastBox);
        p.box(start)->setFocus();
        QCOMPARE(focused(), start);
        for (const QString& next : walk) {
            // Sent to the widget holding the focus, so each press starts where the last one
            // landed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (next == u("lines")) {
                QCOMPARE(lines.count(), 1);
            } else {
                QCOMPARE(focused(), next);
                QCOMPARE(lines.count(), 0);
            }
        }
    }

    void leavingABoxWritesItsField_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        const QList<std::pair<const char*, const char*>> texts = {
            {"khno", "客户编号"}, {"shdz", "送货地址"}, {"lxdh", "联系电话"},   {"sjedit", "手机"},
            {"lxr", "联系人"},    {"cz", "传真"},       {"bz", "备注"},         {"ddno", "订单号码"},
            {"shcp", "送货车牌"}, {"kpfs", "开票方式"}, {"fhedit", "发货方式"}, {"skfs", "收款方式"},
            {"ywy", "业务员"}};
        for (const auto& [box, field] : texts)
            QTest::newRow(box) << QString::fromLatin1(box) << u(field) << u("新值") << QVariant(u("新值"));
        QTest::newRow("ysje") << u("ysje") << u("已收金额") << u("12.5") << QVariant(12.5);
        // An emptied amount is stored as null, not as zero or as the old value.
        QTest::newRow("ysje emptied") << u("ysje") << u("已收金额") << QString() << QVariant();
    }
    void leavingABoxWritesItsField()
    {
        QFETCH(QString, box);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        Panel p;
        // Gives both customers an amount, so the emptied box has a 3 to clear and a write to the
        // wrong customer would show.
        p.t->execute(QStringLiteral("UPDATE cust SET 已收金额 = 3"));
        p.panel.showCustomer(p.second); // another customer chosen: the boxes write to its row
        p.panel.receivedBox()->show();
        QVERIFY(QTest::qWaitForWindowActive(&p.panel));
        const QVariant firstBefore = p.stored(p.first, field);

        QWidget* w = p.box(box);
        w->setFocus();
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            edit = combo->lineEdit();
        QVERIFY(edit);
        edit->setText(typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        const QVariant now = p.stored(p.second, field);
        // Null is tested first because it would read as 0 or empty text in the other branches;
        // amounts are compared as numbers, whatever type the database returns.
        if (stored.isNull())
            QVERIFY(now.isNull());
        else if (stored.typeId() == QMetaType::Double)
            QCOMPARE(now.toDouble(), stored.toDouble());
        else
            QCOMPARE(now.toString(), stored.toString());
        QCOMPARE(p.stored(p.first, field), firstBefore);

        // Shown again as stored.
        p.panel.showCustomer(p.first);
        // Going to the first customer and back makes the panel load the row again, so the text
        // compared is the stored one, not what was left in the box.
        p.panel.showCustomer(p.second);
        QCOMPARE(edit->text(), typed);
    }

    void tickingHidePricesWritesAtOnce()
    {
        Panel p;
        auto* hide = p.panel.findChild<QCheckBox*>(u("bdydj"));
        QVERIFY(!hide->isChecked());
        hide->click();
        // The click alone writes, with no change of focus. A tick is stored as true in 是否打印单价, and
        // the box shows that value again as it is.
        QVERIFY(p.stored(p.first, u("是否打印单价")).toBool());
        p.panel.showCustomer(p.second);
        QVERIFY(!hide->isChecked());
        p.panel.showCustomer(p.first);
        QVERIFY(hide->isChecked());
        hide->click();
        QVERIFY(!p.stored(p.first, u("是否打印单价")).toBool());
    }

    void withoutACustomerNothingIsWritten()
    {
        Panel p;
        // 0 stands for no customer. The address box is disabled then, but the salesperson box
        // still takes text, which must not reach the table; comparing all rows before and after
        // would show a write to either customer.
        p.panel.showCustomer(0);
        QVERIFY(QTest::qWaitForWindowActive(&p.panel));
        const QList<QVariantMap> before = p.t->rows(u("SELECT * FROM cust ORDER BY psid"));
        QVERIFY(p.panel.customerName().isEmpty());
        QVERIFY(!p.box(u("shdz"))->isEnabled());
        auto* salesperson = p.panel.findChild<QComboBox*>(u("ywy"));
        salesperson->setFocus();
        salesperson->lineEdit()->setText(u("张三"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        p.panel.findChild<QCheckBox*>(u("bdydj"))->click();
        QCOMPARE(p.t->rows(u("SELECT * FROM cust ORDER BY psid")), before);
    }

    void theDraftCarriesTheBoxesAndWhatIsOwed()
    {
        Panel p;
        QSignalSpy received(&p.panel, &NoteHeaderPanel::receivedChanged);
        // showOwed() takes the sum before the received amount is deducted: with an empty received
        // box 40 stays 40, with 12.5 in it 40 - 12.5 = 27.5.
        p.panel.showOwed(40);
        QCOMPARE(p.panel.owedBox()->text(), u("40"));
        p.panel.receivedBox()->setText(u("12.5"));
        QCOMPARE(received.count(), 1);
        p.panel.showOwed(40);
        QCOMPARE(p.panel.owedBox()->text(), u("27.5"));
        p.panel.findChild<QComboBox*>(u("skfs"))->setEditText(u("月结"));

        const NoteDraft d = p.panel.draft();
        QCOMPARE(d.customerName, u("甲"));
        QCOMPARE(d.shownNumber, p.panel.number());
        QVERIFY(d.shownNumber.endsWith(u("0001")));
        QVERIFY(d.shownNumber.startsWith(d.shownPrefix));
        QCOMPARE(d.dateText, u("2024年05月01日"));
        QCOMPARE(d.header.value(u("送货地址")).toString(), u("甲地址"));
        QCOMPARE(d.header.value(u("收款方式")).toString(), u("月结"));
        QCOMPARE(d.received, std::optional<double>(12.5));
        QCOMPARE(d.owed, std::optional<double>(27.5));
    }

    // The page lives for the whole run: a delivery date given as today follows the
    // clock past midnight, one the operator chose is kept; the picker shows today.
    void theDeliveryDateFollowsMidnightUnlessChosen_data()
    {
        QTest::addColumn<QString>("how");    // what was done on 31 May
        QTest::addColumn<QString>("before"); // the date text then
        QTest::addColumn<QString>("after");  // and after midnight
        QTest::newRow("given as today") << u("today") << u("2026年05月31日") << u("2026年06月01日");
        QTest::newRow("another day picked") << u("pick 2026-06-03") << u("2026年06月03日") << u("2026年06月03日");
        // Picking the clock's own day counts as given as today: the text moves on to 1 June, while
        // 3 June, picked or typed, is kept.
        QTest::newRow("today picked again") << u("pick 2026-05-31") << u("2026年05月31日") << u("2026年06月01日");
        QTest::newRow("a date typed") << u("type 2026年06月03日") << u("2026年06月03日") << u("2026年06月03日");
    }
    void theDeliveryDateFollowsMidnightUnlessChosen()
    {
        QFETCH(QString, how);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Panel p;
        QDate today(2026, 5, 31);
        p.panel.setClock([&today] { return today; });
        // The other rows start from 29 May, a date in none of the expected texts, so the text
        // compared first can only come from the pick or the typing.
        p.panel.setDeliveryDate(how == u("today") ? today : QDate(2026, 5, 29));
        auto* picker = p.panel.findChild<QDateEdit*>(u("kp"));
        auto* text = p.panel.findChild<QLineEdit*>(u("kpdate"));
        // Both prefixes are 5 characters long with their space, so mid(5) leaves just the date.
        if (how.startsWith(u("pick ")))
            picker->setDate(QDate::fromString(how.mid(5), Qt::ISODate));
        else if (how.startsWith(u("type ")))
            text->setText(how.mid(5));
        QCOMPARE(p.panel.dateText(), before);

        today = QDate(2026, 6, 1);
        // Both calls come after the clock has moved. The picker ends on 1 June in every row, even
        // where the text keeps 3 June, so the two dates have to be held apart.
        p.panel.resetDatePicker();
        p.panel.catchUpWithToday();
        QCOMPARE(p.panel.dateText(), after);
        QCOMPARE(p.panel.draft().dateText, after);
        QCOMPARE(picker->date(), today);
    }
};

QTEST_MAIN(TestNoteHeaderPanel)
#include "tst_noteheaderpanel.moc"
