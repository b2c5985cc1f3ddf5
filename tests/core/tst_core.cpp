/*
 * Checks small functions that need neither a database nor a window: the stock quantity of a line,
 * weekday and day folder names, and the gates that compare a user's right. Most of them run from
 * data tables, in which a null value stands for an empty field.
 */
#include "core/Calendar.h"
#include "core/Rights.h"
#include "core/StockQuantity.h"

#include <QtTest>

using namespace ostrel;

namespace {
// Keeps empty apart from 0. The cases below depend on it, since an empty 数量 with no loose pieces
// gives no result, whereas 0 is a real quantity.
std::optional<double> opt(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}
} // namespace

class TestCore : public QObject {
    Q_OBJECT
private slots:
    void lineStockQuantity_data()
    {
        QTest::addColumn<QVariant>("quantity");
        QTest::addColumn<QVariant>("loose");
        QTest::addColumn<QVariant>("perUnit");
        QTest::addColumn<QVariant>("expected"); // null: the line moves nothing
        const QVariant none;
        QTest::newRow("4 + 3/12") << QVariant(4.0) << QVariant(3.0) << QVariant(12.0) << QVariant(4.25);
        // 2 + 1/8 is 2.125, a tie that goes to the even 2.12 and not to 2.13.
        QTest::newRow("1/8 rounds half to even") << QVariant(2.0) << QVariant(1.0) << QVariant(8.0) << QVariant(2.12);
        QTest::newRow("loose without pieces per unit") << QVariant(4.0) << QVariant(3.0) << none << QVariant(4.0);
        QTest::newRow("pieces per unit 0 counts 数量 alone")
            << QVariant(4.0) << QVariant(3.0) << QVariant(0.0) << QVariant(4.0);
        QTest::newRow("no loose pieces") << QVariant(4.0) << none << QVariant(12.0) << QVariant(4.0);
        // An empty 数量 counts as 0 once there are loose pieces: 6/12 = 0.5.
        QTest::newRow("loose only") << none << QVariant(6.0) << QVariant(12.0) << QVariant(0.5);
        QTest::newRow("2 + 5/4") << QVariant(2.0) << QVariant(5.0) << QVariant(4.0) << QVariant(3.25);
        QTest::newRow("0 + 3/2: 数量 0 is a quantity")
            << QVariant(0.0) << QVariant(3.0) << QVariant(2.0) << QVariant(1.5);
        // The result is 0 and not null: loose pieces were entered, but without a number per unit
        // they add nothing.
        QTest::newRow("loose only, no pieces per unit") << none << QVariant(6.0) << none << QVariant(0.0);
        QTest::newRow("neither: nothing") << none << none << QVariant(12.0) << none;
    }
    void lineStockQuantity()
    {
        QFETCH(QVariant, quantity);
        QFETCH(QVariant, loose);
        QFETCH(QVariant, perUnit);
        QFETCH(QVariant, expected);
        const auto got = ostrel::lineStockQuantity(opt(quantity), opt(loose), opt(perUnit));
        // Whether there is a result is compared first, and the value is read only if there is one,
        // so an empty optional is never dereferenced.
        QCOMPARE(got.has_value(), !expected.isNull());
        if (got)
            QCOMPARE(*got, expected.toDouble());
    }

    void weekdayName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("sunday") << QDate(2026, 12, 13) << QStringLiteral("星期天");
        QTest::newRow("monday") << QDate(2026, 12, 14) << QStringLiteral("星期一");
        QTest::newRow("saturday") << QDate(2026, 12, 19) << QStringLiteral("星期六");
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QStringLiteral("星期四");
        // An invalid date gives an empty name.
        QTest::newRow("invalid") << QDate() << QString();
    }
    void weekdayName()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(ostrel::weekdayName(date), name);
    }

    // Month and day are padded to two digits, so March 5 becomes 0305.
    void dayFolder() { QCOMPARE(dayFolderName(QDate(2011, 3, 5)), QStringLiteral("20110305")); }

    void gates_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<bool>("manageOrFinance");
        QTest::newRow("管理") << QStringLiteral("管理") << true << true;
        QTest::newRow("财务") << QStringLiteral("财务") << false << true;
        QTest::newRow("操作") << QStringLiteral("操作") << false << false;
        QTest::newRow("empty") << QString() << false << false;
        // The gate compares the stored text exactly.
        QTest::newRow("trailing space") << QStringLiteral("管理 ") << false << false;
    }
    void gates()
    {
        QFETCH(QString, right);
        QFETCH(bool, manage);
        QFETCH(bool, manageOrFinance);
        // Gate::None lets every right in the table through, the empty one included.
        QVERIFY(gatePasses(Gate::None, right));
        QCOMPARE(gatePasses(Gate::Manage, right), manage);
        QCOMPARE(gatePasses(Gate::ManageOrFinance, right), manageOrFinance);
    }
};

// Nothing here needs a GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
