#include "StatementFixture.h"
#include "report/Report.h"
#include "reports/statements/Statement.h"
#include "reports/statements/StatementPrint.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(ostrel::StatementFilters)

using namespace ostrel;
using namespace ostrel::test;

class TestStatement : public QObject {
    Q_OBJECT
private slots:
    // Which lines each filter lists, in the statement's order. The purchase
    // statement orders a day's documents by supplier and lists a document without
    // lines as a row of its own; the returns statement orders them by number and
    // lists only documents with lines.
    void lines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<StatementFilters>("filters");
        QTest::addColumn<QStringList>("expected");
        auto both = [](const char* name, const StatementFilters& f, const QStringList& purchase,
                       const QStringList& returns) {
            QTest::addRow("purchase %s", name) << u("purchase") << f << purchase;
            QTest::addRow("returns %s", name) << u("returns") << f << returns;
        };
        both("everything", {}, {u("4:A1"), u("5:D4"), u("1:A1"), u("1:B2"), u("2:C3"), u("3:")},
             {u("4:A1"), u("1:A1"), u("1:B2"), u("5:D4"), u("2:C3")});
        // The last day counts whole, though n2 was stored at 15:30.
        both("May", {u("2024-05-01"), u("2024-05-31"), {}, {}}, {u("5:D4"), u("1:A1"), u("1:B2"), u("2:C3")},
             {u("1:A1"), u("1:B2"), u("5:D4"), u("2:C3")});
        both("dates as typed", {u("2024/5/1"), u("2024年5月31日"), {}, {}},
             {u("5:D4"), u("1:A1"), u("1:B2"), u("2:C3")}, {u("1:A1"), u("1:B2"), u("5:D4"), u("2:C3")});
        both("one day", {u("2024-06-01"), u("2024-06-01"), {}, {}}, {u("3:")}, {});
        // One date alone sets no range.
        both("from only", {u("2024-05-31"), {}, {}, {}},
             {u("4:A1"), u("5:D4"), u("1:A1"), u("1:B2"), u("2:C3"), u("3:")},
             {u("4:A1"), u("1:A1"), u("1:B2"), u("5:D4"), u("2:C3")});
        // The party box is a pattern as typed: no wildcard is added.
        both("party exactly", {{}, {}, u("华东五金"), {}}, {u("4:A1"), u("1:A1"), u("1:B2")},
             {u("4:A1"), u("1:A1"), u("1:B2")});
        both("party pattern", {{}, {}, u("华东%"), {}}, {u("4:A1"), u("1:A1"), u("1:B2"), u("2:C3")},
             {u("4:A1"), u("1:A1"), u("1:B2"), u("2:C3")});
        both("party in other letter case", {{}, {}, u("abc商行"), {}}, {u("5:D4")}, {u("5:D4")});
        both("product", {{}, {}, {}, u("螺丝")}, {u("4:A1"), u("1:A1")}, {u("4:A1"), u("1:A1")});
        both("all boxes", {u("2024-05-01"), u("2024-05-31"), u("华东_金"), u("垫%")}, {u("1:B2")}, {u("1:B2")});
    }
    void lines()
    {
        QFETCH(QString, kind);
        QFETCH(StatementFilters, filters);
        QFETCH(QStringList, expected);
        TestDatabase t;
        const StatementKind& k = kindNamed(kind);
        addDocuments(t.db(), k);
        const StatementRows rows = Statement(t.db(), k).run(filters);
        QVERIFY2(!rows.failed(), qPrintable(rows.error));
        QCOMPARE(rowNames(k, rows), expected);
    }

    // Each row carries the document's header and the line as stored; dates are days.
    void rowValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("purchase") << u("purchase");
        QTest::newRow("returns") << u("returns");
    }
    void rowValues()
    {
        QFETCH(QString, kind);
        TestDatabase t;
        const StatementKind& k = kindNamed(kind);
        addDocuments(t.db(), k);
        const StatementRows rows = Statement(t.db(), k).run({u("2024-05-01"), u("2024-05-31"), {}, {}});
        QCOMPARE(rows.fields, k.fields());
        QCOMPARE(rows.fields.at(2), k.partyField);
        QCOMPARE(rows.fields.at(10), k.priceField);
        const int a1 = int(rowNames(k, rows).indexOf(u("1:A1")));
        QVERIFY(a1 >= 0);
        const QVariantMap expected{{u("日期"), QDate(2024, 5, 1)}, {u("单据编号"), documentNumber(k, 1)},
                                   {k.partyField, u("华东五金")},  {u("仓库名称"), u("总仓")},
                                   {u("工号"), u("张三")},         {u("商品编号"), u("A1")},
                                   {u("名称"), u("螺丝")},         {u("规格型号"), u("M6")},
                                   {u("单位"), u("盒")},           {u("备注"), u("按时")}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(rows.value(a1, it.key()), it.value());
        QCOMPARE(rows.value(a1, u("数量")).toDouble(), 2.0);
        QCOMPARE(rows.value(a1, k.priceField).toDouble(), 1.25);
        QCOMPARE(rows.value(a1, u("金额")).toDouble(), 2.5);
        QVERIFY(rows.value(a1, u("折扣")).isNull());
        const int c3 = int(rowNames(k, rows).indexOf(u("2:C3")));
        QCOMPARE(rows.value(c3, u("日期")), QVariant(QDate(2024, 5, 31)));
    }

    // A date the program cannot read never reaches the database: the statement
    // lists nothing and says which text is wrong.
    void unreadableDates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("named");
        QTest::newRow("no such month") << u("2024-13-01") << u("2024-05-31") << u("2024-13-01");
        QTest::newRow("words") << u("2024-05-01") << u("五月底") << u("五月底");
        QTest::newRow("quote") << u("2024-05-01' OR '1'='1") << u("2024-05-31") << u("2024-05-01' OR '1'='1");
    }
    void unreadableDates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, named);
        TestDatabase t;
        addDocuments(t.db(), StatementKind::purchase());
        const StatementRows rows = Statement(t.db(), StatementKind::purchase()).run({from, to, {}, {}});
        QVERIFY(rows.failed());
        QVERIFY2(rows.error.contains(named), qPrintable(rows.error));
        QVERIFY(rows.rows.isEmpty());
        QCOMPARE(rows.fields, StatementKind::purchase().fields());
    }

    // The drop-downs list each name the documents use once, blanks left out.
    void choices()
    {
        TestDatabase t;
        for (const StatementKind* k : {&StatementKind::purchase(), &StatementKind::returns()}) {
            addDocuments(t.db(), *k);
            t->insert(k->headerTable, {{u("单据编号"), documentNumber(*k, 9)}, {k->partyField, u("")}}, u("rid"));
            t->insert(k->lineTable, {{u("单据编号"), documentNumber(*k, 9)}, {u("名称"), QVariant()}}, u("ID"));
        }
        t->insert(u("purm"), {{u("单据编号"), u("JH-other")}, {u("供应商"), u("只在进货")}}, u("rid"));
        t->insert(u("thd"), {{u("单据编号"), u("TH-other")}, {u("名称"), u("只在退货")}}, u("ID"));
        auto sorted = [](QStringList l) {
            l.sort();
            return l;
        };
        const Statement purchases(t.db(), StatementKind::purchase());
        const Statement returns(t.db(), StatementKind::returns());
        QCOMPARE(sorted(purchases.parties()),
                 sorted({u("ABC商行"), u("华东五金"), u("华东五金公司"), u("南方建材"), u("只在进货")}));
        QCOMPARE(sorted(returns.parties()), sorted({u("ABC商行"), u("华东五金"), u("华东五金公司"), u("南方建材")}));
        QCOMPARE(sorted(purchases.products()), sorted({u("垫片"), u("铆钉"), u("螺母"), u("螺丝")}));
        QCOMPARE(sorted(returns.products()), sorted({u("垫片"), u("铆钉"), u("螺母"), u("螺丝"), u("只在退货")}));
    }

    // The printed statement: the rows the query found on the layout from the
    // program folder, its totals, and the header filled from the company record,
    // the boxes and the party's own record.
    void printed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("purchase") << u("purchase");
        QTest::newRow("returns") << u("returns");
    }
    void printed()
    {
        QFETCH(QString, kind);
        TestDatabase t;
        const StatementKind& k = kindNamed(kind);
        addDocuments(t.db(), k);
        t->execute(u("UPDATE 销货单位 SET 中文名称 = '宏达贸易有限公司', 公司地址 = '开发区1号', 公司电话 = '', "
                     "公司传真 = '021-7'"));
        if (k.id == StatementKind::Id::Purchase)
            t->insert(u("gys"), {{u("名称"), u("华东五金")}, {u("电话"), u("021-5555")}}, u("rid"));
        else
            t->insert(u("cust"), {{u("客户名称"), u("华东五金")}, {u("联系电话"), u("021-5555")}}, u("psid"));

        const StatementFilters filters{u("2024-04-01"), u("2024-05-31"), u("华东五金"), {}};
        const Statement statement(t.db(), k);
        const StatementRows rows = statement.run(filters);
        QTemporaryDir program;
        report::Report r;
        QString error;
        QVERIFY2(StatementPrint(t.db(), statement, ProgramLayouts(program.path(), {})).load(r, filters, rows, &error),
                 qPrintable(error));
        // The layout was written into the program folder from the program's own copy.
        QVERIFY(QFile::exists(QDir(program.path()).filePath(u("layouts/") + k.layoutName + u(".json"))));
        const report::PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(u'\n')));
        QCOMPARE(p.pages.size(), 1);
        const report::PreparedPage& page = p.pages.first();
        QCOMPARE(page.textsOf(u("d2")),
                 QStringList({documentNumber(k, 4), documentNumber(k, 1), documentNumber(k, 1)}));
        QCOMPARE(page.textsOf(u("d1")), QStringList({u("2024-04-30"), u("2024-05-01"), u("2024-05-01")}));
        QCOMPARE(page.textsOf(u("d5")), QStringList({u("A1"), u("A1"), u("B2")}));
        QCOMPARE(page.textsOf(u("d10")), QStringList({u("1.20"), u("1.25"), u("2.00")}));
        QCOMPARE(page.textsOf(u("hjsl")), QStringList{u("15")});
        QCOMPARE(page.textsOf(u("hjje")), QStringList{u("20.50")});
        QCOMPARE(page.textsOf(u("gsmc")), QStringList{u("宏达贸易有限公司")});
        QCOMPARE(page.textsOf(u("dzdh")), QStringList{u("地址:开发区1号  传真:021-7")});
        QCOMPARE(page.textsOf(u("yf")), QStringList{u("From: 2024-04-01 To: 2024-05-31")});
        QCOMPARE(page.textsOf(u("kfmc")), QStringList{u("华东五金")});
        QCOMPARE(page.textsOf(u("dh")), QStringList{u("021-5555")});
        QCOMPARE(page.textsOf(u("bt")), QStringList{k.title});

        // Without a party or a full date range the header names none.
        const StatementFilters open{u("2024-04-01"), {}, {}, {}};
        QVERIFY(StatementPrint(t.db(), statement, ProgramLayouts(program.path(), {}))
                    .load(r, open, statement.run(open), &error));
        const report::PreparedReport all = r.prepare();
        for (const char* name : {"yf", "kfmc", "dh"})
            QCOMPARE(all.pages.first().textsOf(u(name)).join(QString()), QString());
        QCOMPARE(all.pages.last().textsOf(u("hjje")), QStringList{u("25.50")});
    }

    // 不显示单价: the purchase statement printed for such a user shows no price and
    // no amount anywhere, quantities still.
    void printedWithoutPrices()
    {
        TestDatabase t;
        const StatementKind& k = StatementKind::purchase();
        addDocuments(t.db(), k);
        const Statement statement(t.db(), k);
        const StatementRows rows = statement.run({});
        QTemporaryDir program;
        StatementPrint print(t.db(), statement, ProgramLayouts(program.path(), {}));
        print.setPricesHidden(true);
        report::Report r;
        QVERIFY(print.load(r, {}, rows));
        const report::PreparedPage page = r.prepare().pages.value(0);
        QCOMPARE(page.textsOf(u("d5")).size(), rows.rows.size());
        QCOMPARE(page.textsOf(u("hjsl")), QStringList{u("20")});
        for (const char* name : {"d10", "d12", "hjje"})
            QVERIFY2(page.textsOf(u(name)).isEmpty(), name);
        for (const report::PlacedItem& item : page.items)
            QVERIFY2(!item.text.contains(u("1.25")) && !item.text.contains(u("25.50")), qPrintable(item.text));
    }

    // A layout file that cannot be had is named in the message, and nothing is loaded.
    void missingLayout_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("purchase") << u("purchase");
        QTest::newRow("returns") << u("returns");
    }
    void missingLayout()
    {
        QFETCH(QString, kind);
        TestDatabase t;
        const StatementKind& k = kindNamed(kind);
        const Statement statement(t.db(), k);
        // A program folder that is a file: its layouts folder can neither be read nor made.
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(u("ostrel"));
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const ProgramLayouts layouts(notAFolder, {});
        report::Report r;
        QString error;
        QVERIFY(!StatementPrint(t.db(), statement, layouts).load(r, {}, statement.run({}), &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(layouts.filePath(k.layoutName))), qPrintable(error));
        QVERIFY(!r.isLoaded());
    }

    // The telephone and fax of the party named exactly so; none for an unknown name.
    void contact()
    {
        TestDatabase t;
        t->insert(u("gys"), {{u("名称"), u("华东五金")}, {u("电话"), u("021-5555")}, {u("传真"), QVariant()}},
                  u("rid"));
        t->insert(u("cust"), {{u("客户名称"), u("华东五金")}, {u("联系电话"), u("139")}, {u("传真"), u("021-6")}},
                  u("psid"));
        const StatementContact supplier = Statement(t.db(), StatementKind::purchase()).contactOf(u("华东五金"));
        QVERIFY(supplier.found);
        QCOMPARE(supplier.phone.toString(), u("021-5555"));
        QVERIFY(supplier.fax.isNull());
        const StatementContact customer = Statement(t.db(), StatementKind::returns()).contactOf(u("华东五金"));
        QCOMPARE(customer.phone.toString(), u("139"));
        QCOMPARE(customer.fax.toString(), u("021-6"));
        QVERIFY(!Statement(t.db(), StatementKind::returns()).contactOf(u("华东%")).found);
    }
};

QTEST_MAIN(TestStatement)
#include "tst_statement.moc"
