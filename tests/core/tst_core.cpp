#include "core/Calendar.h"
#include "core/Rights.h"

#include <QtTest>

using namespace ostrel;

class TestCore : public QObject {
    Q_OBJECT
private slots:
    void weekdayName_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("sunday") << QDate(2026, 12, 13) << QStringLiteral("星期天");
        QTest::newRow("monday") << QDate(2026, 12, 14) << QStringLiteral("星期一");
        QTest::newRow("saturday") << QDate(2026, 12, 19) << QStringLiteral("星期六");
        QTest::newRow("leap day") << QDate(2024, 2, 29) << QStringLiteral("星期四");
        QTest::newRow("invalid") << QDate() << QString();
    }
    void weekdayName()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(ostrel::weekdayName(date), name);
    }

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
        QVERIFY(gatePasses(Gate::None, right));
        QCOMPARE(gatePasses(Gate::Manage, right), manage);
        QCOMPARE(gatePasses(Gate::ManageOrFinance, right), manageOrFinance);
    }
};

QTEST_GUILESS_MAIN(TestCore)
#include "tst_core.moc"
