/*
 * Tests the generator that fills a shop database with demo data, from its small building blocks up
 * to whole files. Pinyin initials and EAN-13 check digits are compared with fixed answers, and a
 * later test uses the same functions to judge generated rows. The larger tests fill a fresh
 * database at a small scale for a fixed day and then question the tables with SQL, often by
 * counting the rows that break a rule and expecting 0. The last ones cover refusing a database
 * that holds business data, and loading a generated file into another database under a mark that
 * names its contents.
 */
#include "DemoData.h"
#include "data/Database.h"
#include "masterdata/CustomerTree.h"
#include "support/TestDatabase.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

class TestDemoData : public QObject {
    Q_OBJECT

    static qint64 count(Database& db, const QString& sql) { return db.scalar(sql).toLongLong(); }

private slots:
    void pinyinInitials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "?" for no code
        QTest::newRow("material and noun") << "不锈钢螺丝"
                                           << "BXGLS";
        QTest::newRow("brand, adjective, noun") << "金龙一次性口罩"
                                                << "JLYCXKZ";
        QTest::newRow("ASCII kept, upper-cased") << "A4笔记本b5"
                                                 << "A4BJBB5";
        QTest::newRow("punctuation dropped") << "食用油 (5L)"
                                             << "SYY5L";
        // One character without an entry leaves the whole text without a code, not just with a
        // shorter one.
        QTest::newRow("character outside the table") << "龘"
                                                     << "?";
    }
    void pinyinInitials()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(DemoData::pinyinInitials(text).value_or(QStringLiteral("?")), expected);
    }

    void everyNameWordHasACode()
    {
        const QStringList words = DemoData::productWords();
        // Guards the loop below: with an empty list it would run zero times and pass.
        QVERIFY(words.size() > 50);
        for (const QString& w : words) {
            const std::optional<QString> code = DemoData::pinyinInitials(w);
            QVERIFY2(code.has_value(), qPrintable(w));
            QCOMPARE(code->size(), w.size());
        }
    }

    void ean13CheckDigit_data()
    {
        QTest::addColumn<qint64>("digits");
        QTest::addColumn<QString>("expected");
        // Weights 1 and 3 alternate from the left: 4+0+3+1+3+9 = 20 plus 3 x (0+6+8+3+3+3) = 69
        // gives 89, and 1 fills it up to 90.
        QTest::newRow("published example") << qint64(400638133393) << "4006381333931";
        QTest::newRow("Chinese prefix") << qint64(690123456789) << "6901234567892";
        // The weighted sum is 6 + 3 x 18 = 60, already a multiple of ten, so the digit must be 0
        // and not 10.
        QTest::newRow("check digit 0") << qint64(690000000009) << "6900000000090";
        // A number carries no leading zeros, so 12345 is padded to twelve digits; the sum is 6 + 3
        // x 9 = 33, and 7 is appended.
        QTest::newRow("leading zeros kept") << qint64(12345) << "0000000123457";
    }
    void ean13CheckDigit()
    {
        QFETCH(qint64, digits);
        QFETCH(QString, expected);
        QCOMPARE(DemoData::ean13(digits), expected);
    }

    void smallSetHoldsTogether()
    {
        TestDatabase t;
        Database& db = t.db();
        DemoDataOptions options;
        options.scale = 0.003;
        // A fixed day makes the date window and the 202405 numbers below hold whenever the test
        // runs.
        options.today = QDate(2024, 5, 20);
        const DemoDataCounts planned = DemoData::plannedCounts(options.scale);
        const DemoDataCounts c = DemoData::fill(db, options);

        // Counts as planned and as stored.
        QCOMPARE(c.products, planned.products);
        QCOMPARE(c.customers, planned.customers);
        QCOMPARE(c.notes, planned.notes);
        QCOMPARE(c.lines, 5 * c.notes);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM sp")), c.products);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM cust")), c.customers);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM shd")), c.notes);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM shdsp")), c.lines);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM khdj")), c.customerPrices);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM ddd")), c.orderLines);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM purd")), c.purchaseLines);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM sk")), c.payments);
        // These tables must have rows, otherwise the checks that count offending rows would pass
        // on nothing.
        QVERIFY(c.customerPrices > 0 && c.orders > 0 && c.orderLines >= c.orders && c.purchases > 0);

        // Amounts: every line is quantity times price to the cent, every total the sum of its lines.
        QCOMPARE(count(db, QStringLiteral(
                               "SELECT count(*) FROM shdsp WHERE abs(金额 - 数量 * 售价) > 0.0050001 OR 金额 IS NULL")),
                 0);
        // Whole cents: the amount times 100 must lie next to an integer. 1e-6 leaves room for
        // binary fractions, as 0.29 x 100 comes out just under 29.
        QCOMPARE(
            count(db, QStringLiteral("SELECT count(*) FROM shdsp WHERE abs(金额 * 100 - round(金额 * 100)) > 1e-6")),
            0);
        // The left join keeps a note without lines, whose sum is then NULL, so an empty note is
        // counted as an offender as well as one with a wrong total.
        QCOMPARE(
            count(db, QStringLiteral("SELECT count(*) FROM shd LEFT JOIN (SELECT 送货单号, SUM(金额) AS s FROM shdsp "
                                     "GROUP BY 送货单号) l ON l.送货单号 = shd.送货单号 "
                                     "WHERE l.s IS NULL OR abs(shd.总金额 - l.s) > 0.005")),
            0);
        QCOMPARE(
            count(db, QStringLiteral("SELECT count(*) FROM shdsp WHERE 送货单号 NOT IN (SELECT 送货单号 FROM shd)")),
            0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(DISTINCT 送货单号) FROM shd")), c.notes);
        QCOMPARE(
            count(db, QStringLiteral("SELECT count(*) FROM shd WHERE 客户名称 NOT IN (SELECT 客户名称 FROM cust)")), 0);
        // A note in either of these statuses must show the full total as received. NULL is tested
        // apart because a comparison with it is not true and would let the row slip through.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM shd WHERE 状态 IN ('已收款', '已过账') "
                                          "AND (已收金额 IS NULL OR abs(已收金额 - 总金额) > 0.005)")),
                 0);
        // A customer's remembered price is the one its notes charge.
        QCOMPARE(count(db, QStringLiteral(
                               "SELECT count(*) FROM shdsp JOIN khdj ON khdj.客户名称 = shdsp.客户名称 "
                               "AND khdj.商品编号 = shdsp.商品编号 WHERE abs(shdsp.售价 - khdj.客户价格) > 1e-9")),
                 0);
        // What is still to deliver is ordered minus delivered: 10 ordered and 4 sent leave 6. The
        // amount follows the ordered quantity, not the remaining one.
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM ddd WHERE abs(剩余数量 - (数量 - 送货数量)) > 1e-9 "
                                          "OR abs(金额 - 数量 * 售价) > 0.0050001")),
                 0);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM purd WHERE abs(金额 - 数量 * 进价) > 0.0050001")), 0);

        // Statuses, dates and numbers as the program writes them.
        const QStringList statuses = db.texts(QStringLiteral("SELECT DISTINCT 状态 FROM shd"));
        const QStringList known = {QStringLiteral("未打印"), QStringLiteral("已打印"), QStringLiteral("已签回"),
                                   QStringLiteral("已收款"), QStringLiteral("已过账"), QStringLiteral("已作废"),
                                   QStringLiteral("外发单")};
        for (const QString& s : statuses)
            QVERIFY2(known.contains(s), qPrintable(s));
        QVERIFY(statuses.size() >= 5);
        const QRegularExpression dateText(QStringLiteral("^(\\d{4})年(\\d{2})月(\\d{2})日$"));
        // Six digits of year and month, then a running number of four or five digits; the first
        // group is compared with the saving date below.
        const QRegularExpression number(QStringLiteral("^(\\d{6})\\d{4,5}$"));
        QSqlQuery q = db.query(QStringLiteral("SELECT 送货单号, 日期, 日期2 FROM shd"));
        while (q.next()) {
            const QRegularExpressionMatch m = dateText.match(q.value(1).toString());
            QVERIFY2(m.hasMatch(), qPrintable(q.value(1).toString()));
            const QDate saved = q.value(2).toDate();
            // With today at 20 May 2024 the saving date must fall from 21 May 2022 to 20 May 2024.
            QVERIFY2(saved > options.today.addYears(-2) && saved <= options.today, qPrintable(saved.toString()));
            const QDate delivered(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            // Delivery is on the saving day or the next, so it may lie one day past today.
            QVERIFY(saved.daysTo(delivered) >= 0 && saved.daysTo(delivered) <= 1);
            const QRegularExpressionMatch n = number.match(q.value(0).toString());
            QVERIFY2(n.hasMatch(), qPrintable(q.value(0).toString()));
            // The number carries the month of saving, not of delivery: a note saved on 31 March
            // and delivered on 1 April must have 03 as its month.
            QCOMPARE(n.captured(1), saved.toString(QStringLiteral("yyyyMM")));
        }
        // The counter goes on after this month's last note.
        const QString lastThisMonth =
            db.scalar(QStringLiteral("SELECT MAX(送货单号) FROM shd WHERE 送货单号 LIKE '202405%'")).toString();
        QCOMPARE(db.scalar(QStringLiteral("SELECT 送货单日期 FROM djno")).toString(), QStringLiteral("202405"));
        // mid(6) cuts off year and month: if the last note were 2024050123, 0123 reads as 123 and
        // the counter must hold 124.
        QCOMPARE(db.scalar(QStringLiteral("SELECT 送货单号 FROM djno")).toInt(), lastThisMonth.mid(6).toInt() + 1);

        // Product codes: pinyin of the name, unique codes, barcodes with a valid check digit.
        QSqlQuery p = db.query(QStringLiteral("SELECT 名称, 拼音码 FROM sp"));
        while (p.next())
            QCOMPARE(p.value(1).toString(),
                     DemoData::pinyinInitials(p.value(0).toString()).value_or(QStringLiteral("?")));
        QCOMPARE(count(db, QStringLiteral("SELECT count(DISTINCT 商品编号) FROM sp")), c.products);
        const QStringList barcodes = db.texts(QStringLiteral("SELECT DISTINCT 条码 FROM shdsp"));
        for (const QString& code : barcodes)
            QCOMPARE(DemoData::ean13(code.left(12).toLongLong()), code);

        // The customers form a tree three levels deep with every customer in it.
        CustomerTree tree;
        tree.load(db);
        QCOMPARE(qint64(tree.size()), c.customers);
        int deepest = 0;
        for (int n = 0; n < tree.size(); ++n) {
            // Both directions at once: a father id of 0 means top level, and a top-level node must
            // have 0. A missing parent or a ring that was cut would leave a non-zero id at the top
            // and fail.
            QCOMPARE(tree.node(n).fatherId == 0, tree.parent(n) == CustomerTree::NoNode);
            deepest = std::max(deepest, tree.depth(n));
        }
        // Depth counts from 0, so three levels end at 2.
        QCOMPARE(deepest, 2);
        QCOMPARE(tree.depth(tree.firstDeepestNode()), 2);
        QCOMPARE(count(db, QStringLiteral("SELECT count(DISTINCT 客户名称) FROM cust")), c.customers);
        // New customers still get fresh numbers after the generated ones.
        const qint64 maxPsid = count(db, QStringLiteral("SELECT MAX(psid) FROM cust"));
        QVERIFY(db.insert(QStringLiteral("cust"), {{QStringLiteral("客户名称"), QStringLiteral("新客户")}},
                          QStringLiteral("psid"))
                > maxPsid);
    }

    // A signed copy comes back after the note was saved, never after today; several seeds,
    // so that notes of the last few days are signed back in some of them.
    void signedBackNeverAfterToday_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {20240501u, 7u, 42u, 1234u, 99991u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void signedBackNeverAfterToday()
    {
        QFETCH(quint32, seed);
        TestDatabase t;
        Database& db = t.db();
        DemoDataOptions options;
        options.scale = 0.003;
        options.today = QDate(2024, 5, 20);
        options.seed = seed;
        DemoData::fill(db, options);
        QSqlQuery signedBack =
            db.query(QStringLiteral("SELECT 送货单号, 日期2, 签回时间 FROM shd WHERE 签回时间 IS NOT NULL"));
        int signedCount = 0;
        while (signedBack.next()) {
            ++signedCount;
            const QDate saved = signedBack.value(1).toDate();
            // The time is read as text; its first ten characters are the date, which is compared
            // with the saving day and today.
            const QDate back = QDate::fromString(signedBack.value(2).toString().left(10), QStringLiteral("yyyy-MM-dd"));
            QVERIFY2(back.isValid() && back >= saved && back <= options.today,
                     qPrintable(signedBack.value(0).toString() + QLatin1Char(' ') + signedBack.value(2).toString()));
        }
        QVERIFY(signedCount > 0);
    }

    void sameSeedSameData()
    {
        // Each call fills its own fresh database, so nothing carries over between runs, and
        // reduces the notes to number, customer and total. ORDER BY is needed because without it
        // the same rows could come back in another order.
        auto fingerprint = [](quint32 seed) {
            TestDatabase t;
            DemoDataOptions options;
            options.scale = 0.001;
            options.seed = seed;
            options.today = QDate(2024, 5, 20);
            DemoData::fill(t.db(), options);
            return t->texts(QStringLiteral("SELECT 送货单号 || ':' || 客户名称 || ':' || CAST(总金额 AS TEXT) FROM shd "
                                           "ORDER BY 送货单号"));
        };
        const QStringList first = fingerprint(7);
        QCOMPARE(fingerprint(7), first);
        QVERIFY(fingerprint(8) != first);
    }

    void refusesAFileWithBusinessData()
    {
        TestDatabase t;
        t->execute(QStringLiteral("INSERT INTO sp (商品编号, 名称) VALUES ('A1', '已有商品')"));
        DemoDataOptions options;
        options.scale = 0.001;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DemoData::fill(t.db(), options));
        // The refusal must leave the database as it was: the one product, and no transaction left
        // open.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM sp")), qint64(1));
        QCOMPARE(t->transactionDepth(), 0);

        TestDatabase other;
        other->execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('老客户')"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DemoData::fill(other.db(), options));
        // Two rows after one insert: a test database starts with a customer row of its own, which
        // the filling tests above show is no reason to refuse.
        QCOMPARE(count(other.db(), QStringLiteral("SELECT count(*) FROM cust")), qint64(2));
    }

    // Demo data for a server: a file made by the generator and loaded by the routine that moves a
    // shop onto a server; marked only once the load is through, with exactly what it holds.
    void loadedFileIsMarked()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("trfp.db"));
        DemoDataOptions options;
        options.scale = 0.001;
        options.today = QDate(2024, 5, 20);
        const DemoDataCounts made = DemoData::makeFile(file, options);

        TestDatabase t;
        // The mark is compared as a whole: a longer text that starts with it, and one with schema
        // 10 in place of 9, must both count as unmarked.
        const QString mark = QStringLiteral("demo data 2, scale 0.001, schema 9");
        QVERIFY(!DemoData::isMarked(t.db(), mark));
        // loadMarked returns an error text, and an empty one means success.
        QCOMPARE(DemoData::loadMarked(file, t.db(), mark), QString());
        QVERIFY(DemoData::isMarked(t.db(), mark));
        QVERIFY(!DemoData::isMarked(t.db(), mark + QStringLiteral(", accounts r2")));
        QVERIFY(!DemoData::isMarked(t.db(), QStringLiteral("demo data 2, scale 0.001, schema 10")));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM shd")), made.notes);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM shdsp")), made.lines);

        // A database that already holds the data is not loaded twice, and keeps its rows and mark.
        QVERIFY(!DemoData::loadMarked(file, t.db(), QStringLiteral("other")).isEmpty());
        QVERIFY(DemoData::isMarked(t.db(), mark));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM shd")), made.notes);
    }

    // A load that does not get through leaves no mark, so the next run loads again.
    void failedLoadLeavesNoMark()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("trfp.db"));
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The file exists and has a size but holds no database, so the load fails on its contents
        // and not on a missing file.
        broken.write(QByteArray(8192, 'x'));
        broken.close();

        TestDatabase t;
        QVERIFY(!DemoData::loadMarked(file, t.db(), QStringLiteral("m")).isEmpty());
        QVERIFY(!DemoData::isMarked(t.db(), QStringLiteral("m")));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT count(*) FROM shd")), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
