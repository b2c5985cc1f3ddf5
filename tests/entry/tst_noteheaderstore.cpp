/*
 * Checks that the header store reads one customer's row and writes exactly one permitted field of
 * it. The Customers fixture fills two rows with values that differ, and the write cases take a
 * snapshot of the whole cust table before and after, so a change in another column or row is
 * noticed. Refused writes must return false and leave the table as it was.
 */
#include "data/Database.h"
#include "entry/NoteHeaderStore.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Two customers with every header field filled, so a write to the wrong row or
// field shows.
struct Customers {
    TestDatabase t;
    qint64 first = 0;
    qint64 second = 0;
    Customers()
    {
        // The two rows differ in name, mark, flag and amount, so a value read from the wrong row
        // cannot pass for the right one.
        first = add(u("甲"), u("一"), true, 5.0);
        second = add(u("乙"), u("二"), false, 7.0);
    }
    // Returns the new psid. Text fields get their own name plus the mark, so 送货地址 of the second
    // customer holds 送货地址二.
    qint64 add(const QString& name, const QString& mark, bool hidePrices, double received)
    {
        QVariantMap row{
            {u("客户名称"), name}, {u("是否打印单价"), hidePrices}, {u("已收金额"), received}, {u("欠款金额"), 1.0}};
        for (const QString& field : NoteHeaderStore::editableFields()) {
            // Fields already given keep their typed values; otherwise the flag and the amount
            // would be overwritten with text.
            if (!row.contains(field))
                row.insert(field, field + mark);
        }
        return t->insert(u("cust"), row, u("psid"));
    }
    QList<QVariantMap> everyRow() { return t->rows(u("SELECT * FROM cust ORDER BY psid")); }
};

// Compares by the type of the expected value, since a database driver may hand back a flag or
// number as another type. A stored null equals only an expected null, never false, 0 or an empty
// text.
bool sameValue(const QVariant& stored, const QVariant& expected)
{
    if (expected.isNull())
        return stored.isNull();
    if (expected.typeId() == QMetaType::Bool)
        return !stored.isNull() && stored.toBool() == expected.toBool();
    // qFuzzyCompare is unsuited to comparing with 0, so a new row expecting 0.0 would need another
    // check.
    if (expected.typeId() == QMetaType::Double)
        return !stored.isNull() && qFuzzyCompare(stored.toDouble(), expected.toDouble());
    return !stored.isNull() && stored.toString() == expected.toString();
}
} // namespace

class TestNoteHeaderStore : public QObject {
    Q_OBJECT
private slots:
    void readsTheChosenCustomersRow()
    {
        Customers c;
        const QVariantMap row = NoteHeaderStore(c.t.db()).read(c.second);
        QCOMPARE(row.value(u("客户名称")).toString(), u("乙"));
        QCOMPARE(row.value(u("送货地址")).toString(), u("送货地址二"));
        QCOMPARE(row.value(u("收款方式")).toString(), u("收款方式二"));
        QCOMPARE(row.value(u("是否打印单价")).toBool(), false);
        QCOMPARE(row.value(u("已收金额")).toDouble(), 7.0);
        QCOMPARE(NoteHeaderStore(c.t.db()).read(c.first).value(u("是否打印单价")).toBool(), true);

        // No customer and an unknown psid both give an empty map; adding 100 goes past both stored
        // keys.
        QVERIFY(NoteHeaderStore(c.t.db()).read(0).isEmpty());
        QVERIFY(NoteHeaderStore(c.t.db()).read(c.second + 100).isEmpty());
    }

    void writesOneFieldOfOneCustomer_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("address") << u("送货地址") << QVariant(u("新地址"));
        // Emptying a text stores an empty string, whereas clearing the amount further down stores
        // null.
        QTest::newRow("remark emptied") << u("备注") << QVariant(QString(""));
        QTest::newRow("salesperson") << u("业务员") << QVariant(u("张三"));
        QTest::newRow("order number") << u("订单号码") << QVariant(u("PO-1"));
        QTest::newRow("prices printed again") << u("是否打印单价") << QVariant(false);
        QTest::newRow("amount received") << u("已收金额") << QVariant(12.5);
        QTest::newRow("amount received cleared") << u("已收金额") << QVariant();
        // Quote, bracket and semicolon must arrive in the field unchanged, as plain text.
        QTest::newRow("a quote in the text") << u("传真") << QVariant(u("o'clock'); --"));
    }
    void writesOneFieldOfOneCustomer()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        Customers c;
        const QList<QVariantMap> before = c.everyRow();
        QVERIFY(NoteHeaderStore(c.t.db()).write(c.first, field, value));

        QList<QVariantMap> after = c.everyRow();
        // Checked before the loop because it uses one index for both lists; the ordering by psid
        // pairs each row with its earlier self.
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            if (after[i].value(u("psid")).toLongLong() != c.first)
                continue;
            QVERIFY2(sameValue(after[i].value(field), value), qPrintable(after[i].value(field).toString()));
            // Puts the old value back into the one field that was meant to change, so the
            // comparison of whole tables below covers everything else.
            after[i].insert(field, before[i].value(field));
        }
        QCOMPARE(after, before); // nothing else changed, in this row or another
        QVERIFY(sameValue(NoteHeaderStore(c.t.db()).read(c.first).value(field), value));
    }

    void writesNothingItMayNot_data()
    {
        // The values are positions in the psid list of the test function: Chosen is 0, NoCustomer
        // 1, Unknown 2. Keep both in the same order.
        enum Who { Chosen, NoCustomer, Unknown };
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("who");
        QTest::newRow("the name the lines hang on") << u("客户名称") << int(Chosen);
        QTest::newRow("the computed owed amount") << u("欠款金额") << int(Chosen);
        QTest::newRow("the key") << u("psid") << int(Chosen);
        QTest::newRow("not a field") << u("地址") << int(Chosen);
        // Pasted into an UPDATE, this name would set two columns, so it has to be refused as a
        // whole.
        QTest::newRow("a statement in the name") << u("备注 = 'x', 客户名称") << int(Chosen);
        QTest::newRow("no name") << QString() << int(Chosen);
        QTest::newRow("no customer") << u("备注") << int(NoCustomer);
        QTest::newRow("nobody has that psid") << u("备注") << int(Unknown);
    }
    void writesNothingItMayNot()
    {
        QFETCH(QString, field);
        QFETCH(int, who);
        Customers c;
        // Picks the psid by position: the first customer, 0 for none, or a key that no row has.
        const qint64 psid = QList<qint64>{c.first, 0, c.second + 100}.at(who);
        const QList<QVariantMap> before = c.everyRow();
        // The return value and the table are both checked, as a refusal that still wrote something
        // would otherwise go unnoticed.
        QVERIFY(!NoteHeaderStore(c.t.db()).write(psid, field, u("x")));
        QCOMPARE(c.everyRow(), before);
    }
};

QTEST_MAIN(TestNoteHeaderStore)
#include "tst_noteheaderstore.moc"
