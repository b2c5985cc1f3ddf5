/*
 * Runs note numbering, note saving, quick entry and the working list against a real database, and
 * judges them mostly by the rows they leave behind. Each test builds its own TestDatabase, so no
 * test depends on rows or counters left by another. Small helpers put settings, counters,
 * customers and products straight into the tables; the code under test then works through the same
 * Database. The tables link up by customer name: lines wait in cust_sp, a save turns them into one
 * shd row with its shdsp rows, and prices are remembered in khdj. Numbering state sits in djno,
 * which is why a fresh NoteNumbering sees what an earlier save did.
 */
#include "core/ChineseAmount.h"
#include "core/NoteNumber.h"
#include "data/Database.h"
#include "domain/NoteNumbering.h"
#include "entry/NoteSaver.h"
#include "entry/QuickEntry.h"
#include "entry/WorkingLines.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
// A fixed day keeps the expected numbers independent of the clock. It is the first of a month on
// purpose: one day earlier falls in April, so both the monthly and the daily rule have a boundary
// right behind it.
const QDate May1(2024, 5, 1);

// This is an UPDATE without a condition, so it changes each row already in the settings table and
// adds none. Leaving out custom overwrites any custom prefix set before.
void setRule(Database& db, const QString& rule, const QString& custom = {})
{
    db.execute(QStringLiteral("UPDATE 销货单位 SET 月天格式 = :r, 自定格式 = :c"),
               {{QStringLiteral("r"), rule}, {QStringLiteral("c"), custom}});
}
// Sets the two values that numbering works from: n is the next number to hand out, not the last
// one used, and prefix is the period it belongs to, such as 202405 for a month or 20240430 for a
// day.
void setCounter(Database& db, qint64 n, const QString& prefix)
{
    db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n, 送货单日期 = :p"),
               {{QStringLiteral("n"), n}, {QStringLiteral("p"), prefix}});
}
// Stores the date through deliveryDateText, the same form draftFor puts on a draft. A note written
// here in another form would not look like one from the same day.
void addNote(Database& db, const QString& number, const QDate& date)
{
    db.execute(QStringLiteral("INSERT INTO shd (送货单号, 日期) VALUES (:n, :d)"),
               {{QStringLiteral("n"), number}, {QStringLiteral("d"), deliveryDateText(date)}});
}
// Returns the new row's 编号. Leaving out pieces stores NULL, meaning no pieces-per-unit figure from
// which a loose-piece price could be derived.
qint64 addProduct(Database& db, const QString& code, const QString& name, double price, const QVariant& pieces = {})
{
    return db.insert(QStringLiteral("sp"),
                     {{QStringLiteral("商品编号"), code},
                      {QStringLiteral("名称"), name},
                      {QStringLiteral("售价"), price},
                      {QStringLiteral("单位数量"), pieces}},
                     QStringLiteral("编号"));
}
// Both values are carried because the tables are addressed differently: cust rows are updated by
// psid, while cust_sp and khdj rows are found by customer name.
struct Customer {
    qint64 psid;
    QString name;
};
Customer addCustomer(Database& db, const QString& name)
{
    return {db.insert(QStringLiteral("cust"), {{QStringLiteral("客户名称"), name}}, QStringLiteral("psid")), name};
}
// Reads the line afresh from the table, so a check sees what was written and not what an object
// holds in memory. An id without a row gives an empty map, whose values read as null or 0.
QVariantMap line(Database& db, qint64 id)
{
    return db.rows(QStringLiteral("SELECT * FROM cust_sp WHERE id = :id"), {{QStringLiteral("id"), id}}).value(0);
}
// The odd capitals are deliberate input: the saving test expects 录入人员 to hold exactly "aDmin", so
// the name must reach the note without a change of case.
Session clerk()
{
    Session s;
    s.enteredName = QStringLiteral("aDmin");
    s.right = QStringLiteral("管理");
    return s;
}
// Builds the least a save needs, dated May1. The page's line ids in shownLines are left unset, and
// tests that do so still expect the save to succeed; only the test about a replaced list fills
// them in.
NoteDraft draftFor(const QString& customer, const QString& shown)
{
    NoteDraft d;
    d.customerName = customer;
    d.shownNumber = shown;
    d.dateText = deliveryDateText(May1);
    d.header = {{QStringLiteral("客户编号"), QStringLiteral("K9")},
                {QStringLiteral("送货车牌"), QStringLiteral("粤A12345")}};
    // Fixed at 40 to match the saving test, whose two lines come to 30 + 10. Other tests reuse the
    // draft with different lines and do not look at the words.
    d.amountInWords = amountInWords(40);
    return d;
}
} // namespace

// Qt Test runs the private slots as test functions and pairs showNext_data with showNext by name,
// so renaming one means renaming both. As the Q_OBJECT class lives in a .cpp file, the generated
// .moc has to be included at the end.
class TestEntry : public QObject {
    Q_OBJECT
private slots:
    void showNext_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QString>("storedPrefix");
        QTest::addColumn<QStringList>("notesToday");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("counterAfter");
        // The stored period 202404 is over, so the counter drops from 57 to 1. The extra note
        // 2024050099 that showNext adds carries the new prefix but is dated April 30, and must not
        // push the result to 100.
        QTest::newRow("new month restarts")
            << "每月从1开始" << qint64(57) << "202404" << QStringList{} << "2024050001" << qint64(1);
        // The highest note of the day is 12, which makes 13 the next free number. That beats the
        // counter's 3, and the counter is moved up to 13 as well.
        QTest::newRow("past today's notes") << "每月从1开始" << qint64(3) << "202405"
                                            << QStringList{"2024050007", "2024050012"} << "2024050013" << qint64(13);
        // Here the notes would allow 13, but the counter already stands at 20. The larger of the
        // two wins, so a number that was passed over is not handed out later.
        QTest::newRow("never back below the counter")
            << "每月从1开始" << qint64(20) << "202405" << QStringList{"2024050012"} << "2024050020" << qint64(20);
        // The daily rule compares eight digits: 20240430 differs from 20240501, so counting
        // restarts and the whole day becomes the prefix.
        QTest::newRow("new day restarts")
            << "每天从1开始" << qint64(8) << "20240430" << QStringList{} << "202405010001" << qint64(1);
        // Same counter and stored month as the first row, but under this rule only the prefix
        // moves on to 202405 while 57 carries over.
        QTest::newRow("continuous across months")
            << "分月累加" << qint64(57) << "202404" << QStringList{} << "2024050057" << qint64(57);
        // The custom text replaces the date altogether, and the counter is still padded to four
        // digits: ABC plus 0009.
        QTest::newRow("custom prefix") << "自定前缀" << qint64(9) << "" << QStringList{} << "ABC0009" << qint64(9);
        // The stored month 202406 lies after May1. Restarting at 202405 could repeat numbers from
        // May, so the later prefix and its counter 4 are both kept.
        QTest::newRow("clock went back") << "每月从1开始" << qint64(4) << "202406" << QStringList{} << "2024060004"
                                         << qint64(4);
        // Four digits are a minimum width and not a limit: 12345 is appended whole to 202405 and
        // nothing is cut off.
        QTest::newRow("five digits") << "分月累加" << qint64(12345) << "" << QStringList{} << "20240512345"
                                     << qint64(12345);
    }
    void showNext()
    {
        QFETCH(QString, rule);
        QFETCH(qint64, counter);
        QFETCH(QString, storedPrefix);
        QFETCH(QStringList, notesToday);
        QFETCH(QString, shown);
        QFETCH(qint64, counterAfter);
        TestDatabase t;
        // ABC is set for each data row, so the rows with a date rule also prove that they ignore
        // the custom prefix.
        setRule(t.db(), rule, QStringLiteral("ABC"));
        setCounter(t.db(), counter, storedPrefix);
        for (const QString& n : notesToday)
            addNote(t.db(), n, May1);
        addNote(t.db(), QStringLiteral("2024050099"), May1.addDays(-1)); // another day's note counts for nothing
        NoteNumbering numbering(t.db());
        // The order matters: showNext is the call that moves the counter, for instance from 57 to
        // 1 in the first row. Reading counter() before it would give the old value.
        QCOMPARE(numbering.showNext(May1), shown);
        QCOMPARE(numbering.counter(), counterAfter);
    }

    void counterCorrectionGivesTheNextNumber()
    {
        TestDatabase t;
        setRule(t.db(), QStringLiteral("分月累加"));
        NoteNumbering numbering(t.db());
        // Takes the last number used, whereas the counter holds the next one: passing 57 must lead
        // to 58.
        numbering.setHighestUsed(57);
        QCOMPARE(numbering.showNext(May1), QStringLiteral("2024050058"));
    }

    void savingWritesTheNoteAndClearsTheList()
    {
        TestDatabase t;
        auto& db = t.db();
        setRule(db, QStringLiteral("每月从1开始"));
        setCounter(db, 1, QStringLiteral("202405"));
        // With these two settings the checks below expect the lines to stay in cust_sp with their
        // quantities emptied, and products unknown to sp to be added there.
        db.execute(QStringLiteral("UPDATE 销货单位 SET 是否删除 = :f, 是否追加 = :t"),
                   {{QStringLiteral("f"), false}, {QStringLiteral("t"), true}});
        const Customer c = addCustomer(db, QStringLiteral("甲"));
        db.execute(QStringLiteral("UPDATE cust SET 已收金额 = 5 WHERE psid = :p"), {{QStringLiteral("p"), c.psid}});
        db.execute(QStringLiteral("INSERT INTO khdj (商品编号, 客户名称, 客户价格) VALUES ('A', '甲', 1)"));
        // Amounts are given by hand and not computed, so the total on the note can be traced to
        // these inputs alone. An empty QVariant becomes NULL, which is what sets "no quantity"
        // apart from 0.
        auto addLine = [&](const char* code, QVariant qty, QVariant loose, QVariant price, QVariant amount) {
            return db.insert(QStringLiteral("cust_sp"),
                             {{QStringLiteral("客户名称"), c.name},
                              {QStringLiteral("商品编号"), QString::fromUtf8(code)},
                              {QStringLiteral("数量"), qty},
                              {QStringLiteral("散数"), loose},
                              {QStringLiteral("售价"), price},
                              {QStringLiteral("金额"), amount},
                              {QStringLiteral("名称"), QStringLiteral("品")}},
                             QStringLiteral("id"));
        };
        addLine("A", 3, {}, 10, 30);
        addLine("B", {}, 3, {}, 10); // loose pieces only: part of the note
        addLine("C", {}, {}, 7, {}); // no quantity: stays on the list, not on the note
        NoteSaver saver(db, clerk());
        const auto r = saver.save(draftFor(c.name, QStringLiteral("2024050001")), QStringLiteral("未打印"), {},
                                  QDateTime(May1, QTime(9, 30)));
        QVERIFY2(r.saved(), qPrintable(r.refusal));
        QCOMPARE(r.number, QStringLiteral("2024050001"));

        const auto note = db.rows(QStringLiteral("SELECT * FROM shd")).value(0);
        QCOMPARE(note.value(QStringLiteral("送货单号")).toString(), r.number);
        QCOMPARE(note.value(QStringLiteral("状态")).toString(), QStringLiteral("未打印"));
        // 30 from A plus 10 from B. C has neither quantity nor amount and adds nothing.
        QCOMPARE(note.value(QStringLiteral("总金额")).toDouble(), 40.0);
        QCOMPARE(note.value(QStringLiteral("录入人员")).toString(), QStringLiteral("aDmin"));
        QCOMPARE(note.value(QStringLiteral("送货车牌")).toString(), QStringLiteral("粤A12345"));
        QCOMPARE(note.value(QStringLiteral("大写金额")).toString(), QStringLiteral("人民币肆拾圆整"));
        QCOMPARE(note.value(QStringLiteral("日期")).toString(), QStringLiteral("2024年05月01日"));
        QCOMPARE(db.texts(QStringLiteral("SELECT 商品编号 FROM shdsp ORDER BY spid")), (QStringList{"A", "B"}));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shdsp WHERE 送货单号 = :n"),
                           {{QStringLiteral("n"), r.number}})
                     .toInt(),
                 2);
        // Prices remembered: updated, added, and added empty.
        QCOMPARE(db.scalar(QStringLiteral("SELECT 客户价格 FROM khdj WHERE 商品编号 = 'A'")).toDouble(), 10.0);
        // B had no price on its line, so its khdj row exists with NULL instead of 0. The K9 comes
        // from the draft's header, not from the customer's row.
        QCOMPARE(
            db.scalar(QStringLiteral(
                          "SELECT count(*) FROM khdj WHERE 商品编号 = 'B' AND 客户价格 IS NULL AND 客户编号 = 'K9'"))
                .toInt(),
            1);
        // C is not on the note, yet its price is remembered. The same goes for the product list:
        // sp started empty, and the count of 3 below includes C.
        QCOMPARE(db.scalar(QStringLiteral("SELECT 客户价格 FROM khdj WHERE 商品编号 = 'C'")).toDouble(), 7.0);
        // New products added with the customer's name, and the input code of theirs (品).
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM sp WHERE 客户名称 = '甲' AND 拼音码 = 'P'")).toInt(),
                 3);
        // Counter advanced, the list kept without quantities, the received amount cleared.
        QCOMPARE(NoteNumbering(db).counter(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM cust_sp WHERE 客户名称 = '甲'")).toInt(), 3);
        // No line may keep any of the three values. A leftover quantity would put the goods on the
        // customer's next note again.
        QCOMPARE(db
                     .scalar(QStringLiteral(
                         "SELECT count(*) FROM cust_sp WHERE 数量 IS NOT NULL OR 散数 IS NOT NULL OR 金额 IS NOT NULL"))
                     .toInt(),
                 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT 售价 FROM cust_sp WHERE 商品编号 = 'C'")).toDouble(), 7.0);
        // The 5 set at the start has to become NULL; a stored 0 would fail this check.
        QVERIFY(db.scalar(QStringLiteral("SELECT 已收金额 FROM cust WHERE psid = :p"), {{QStringLiteral("p"), c.psid}})
                    .isNull());
    }

    // Covers two ways a save ends without a note: a refusal, which comes back as text in the
    // result, and a failing database step, which comes out as a DbError. After either one the
    // tables must look as they did before.
    void nothingIsSavedWithoutQuantitiesOrWhenAStepFails()
    {
        TestDatabase t;
        auto& db = t.db();
        const Customer c = addCustomer(db, QStringLiteral("甲"));
        db.execute(QStringLiteral("INSERT INTO cust_sp (客户名称, 商品编号, 售价) VALUES ('甲', 'A', 3)"));
        NoteSaver saver(db, clerk());
        auto r = saver.save(draftFor(c.name, QStringLiteral("2024050001")), QStringLiteral("已打印"));
        QCOMPARE(r.refusal, QStringLiteral("送货数量不能为零!"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 0);

        // The line now has a quantity, so the next save gets past the check that refused the first
        // one and reaches the failing step.
        db.execute(QStringLiteral("UPDATE cust_sp SET 数量 = 2, 金额 = 6"));
        const qint64 before = NoteNumbering(db).counter();
        try {
            // The third argument is a step the caller adds to the save, and it receives the
            // database. Its bad UPDATE must undo the save's own writes too: no shd or shdsp row,
            // the counter unmoved, and the quantity still 2 on the list.
            saver.save(
                draftFor(c.name, QStringLiteral("2024050001")), QStringLiteral("已打印"),
                [](Database& d, const QString&) { d.execute(QStringLiteral("UPDATE no_such_table SET x = 1")); });
            QFAIL("the failing step was not reported");
        } catch (const DbError&) {
        }
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shdsp")).toInt(), 0);
        QCOMPARE(NoteNumbering(db).counter(), before);
        QCOMPARE(db.scalar(QStringLiteral("SELECT 数量 FROM cust_sp")).toDouble(), 2.0);
    }

    // A restore on the server replaces the working list while a note is being entered: the
    // lines entered before it are gone and new ones follow. The note is not saved from a list
    // other than the one the page shows, and nothing of it is written.
    void aNoteIsSavedOnlyFromTheLinesThePageShows()
    {
        TestDatabase t;
        auto& db = t.db();
        const Customer c = addCustomer(db, QStringLiteral("甲"));
        const auto addLine = [&db](const QString& code) {
            return db.insert(QStringLiteral("cust_sp"),
                             {{QStringLiteral("客户名称"), QStringLiteral("甲")},
                              {QStringLiteral("商品编号"), code},
                              {QStringLiteral("数量"), 1},
                              {QStringLiteral("金额"), 3}},
                             QStringLiteral("id"));
        };
        const qint64 first = addLine(QStringLiteral("A"));
        const qint64 second = addLine(QStringLiteral("B"));
        NoteDraft draft = draftFor(c.name, QStringLiteral("2024050001"));
        // The draft names A and B, while the table will hold B and C. Both lists have two lines,
        // so comparing counts would not notice the change; the ids have to be compared.
        draft.shownLines = QList<qint64>{second, first};
        // The list as a restore leaves it: the first line gone, a third entered afterwards.
        db.execute(QStringLiteral("DELETE FROM cust_sp WHERE id = :i"), {{QStringLiteral("i"), first}});
        const qint64 third = addLine(QStringLiteral("C"));
        const qint64 counter = NoteNumbering(db).counter();
        const NoteSaver::Result refused = NoteSaver(db, clerk()).save(draft, QStringLiteral("已打印"));
        QCOMPARE(refused.refusal, NoteSaver::linesChangedText());
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shdsp")).toInt(), 0);
        QCOMPARE(NoteNumbering(db).counter(), counter);
        // B and C still carry their quantity, so the refused save has not cleared the list and the
        // clerk can go on from it.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM cust_sp WHERE 数量 = 1")).toInt(), 2);

        // The page shows the list again as it is: the note is saved whole from it.
        draft.shownLines = QList<qint64>{second, third};
        const NoteSaver::Result saved = NoteSaver(db, clerk()).save(draft, QStringLiteral("已打印"));
        QVERIFY2(saved.saved(), qPrintable(saved.refusal));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shdsp WHERE 送货单号 = :n"),
                           {{QStringLiteral("n"), saved.number}})
                     .toInt(),
                 2);
    }

    void twoWorkstationsNeverShareANumber()
    {
        TestDatabase t;
        auto& db = t.db();
        setRule(db, QStringLiteral("每月从1开始"));
        setCounter(db, 13, QStringLiteral("202405"));
        const Customer a = addCustomer(db, QStringLiteral("甲"));
        const Customer b = addCustomer(db, QStringLiteral("乙"));
        db.execute(QStringLiteral("INSERT INTO cust_sp (客户名称, 数量) VALUES ('甲', 1)"));
        db.execute(QStringLiteral("INSERT INTO cust_sp (客户名称, 数量) VALUES ('乙', 1)"));
        // A second connection to the same database plays the other workstation.
        auto second = t.openSecond();
        const QString shownA = NoteNumbering(db).showNext(May1);
        const QString shownB = NoteNumbering(*second).showNext(May1);
        // Showing a number reserves nothing: both pages show 2024050013, and the decision falls at
        // the save.
        QCOMPARE(shownA, shownB);
        QCOMPARE(NoteSaver(db, clerk()).save(draftFor(a.name, shownA), QStringLiteral("已打印")).number,
                 QStringLiteral("2024050013"));
        // The draft still says 0013, but the first save has used it, so the number in the result
        // is 0014. Callers must go by the returned number, not by the one they showed.
        QCOMPARE(NoteSaver(*second, clerk()).save(draftFor(b.name, shownB), QStringLiteral("已打印")).number,
                 QStringLiteral("2024050014"));

        // A counter set back by hand still never repeats a saved number.
        db.execute(QStringLiteral("INSERT INTO cust_sp (客户名称, 数量) VALUES ('甲', 1)"));
        // This puts the counter back to 13, although 0013 and 0014 are both stored by now. The
        // save has to step past both and arrive at 0015.
        NoteNumbering(db).setHighestUsed(12);
        QCOMPARE(NoteSaver(db, clerk())
                     .save(draftFor(a.name, QStringLiteral("2024050013")), QStringLiteral("已打印"))
                     .number,
                 QStringLiteral("2024050015"));
    }

    void typedNumbersMustBeNewAndPresent()
    {
        TestDatabase t;
        auto& db = t.db();
        // With this setting on, the draft's shownNumber is taken as the note's number as typed,
        // and the counter plays no part.
        db.execute(QStringLiteral("UPDATE 销货单位 SET 是否生成单号 = :t"), {{QStringLiteral("t"), true}});
        const Customer c = addCustomer(db, QStringLiteral("甲"));
        db.execute(QStringLiteral("INSERT INTO cust_sp (客户名称, 数量) VALUES ('甲', 1)"));
        addNote(db, QStringLiteral("A-100"), May1);
        NoteSaver saver(db, clerk());
        // Blanks alone count as no number.
        QCOMPARE(saver.save(draftFor(c.name, QStringLiteral("   ")), QStringLiteral("已打印")).refusal,
                 QStringLiteral("送货单号不能为空!"));
        QCOMPARE(saver.save(draftFor(c.name, QStringLiteral("A-100")), QStringLiteral("已打印")).refusal,
                 QStringLiteral("送货单号“A-100”已经存在，请输入其他单号。"));
        // Only the A-100 note added above is there: neither refusal wrote anything. The customer's
        // line kept its quantity as well, which the third save relies on.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 1);
        const qint64 counter = NoteNumbering(db).counter();
        QCOMPARE(saver.save(draftFor(c.name, QStringLiteral("A-101")), QStringLiteral("已打印")).number,
                 QStringLiteral("A-101"));
        QCOMPARE(NoteNumbering(db).counter(), counter); // typed numbers leave the counter alone
    }

    void quickEntry()
    {
        TestDatabase t;
        auto& db = t.db();
        const Customer c = addCustomer(db, QStringLiteral("甲"));
        addProduct(db, QStringLiteral("6901234567892"), QStringLiteral("不锈钢螺丝"), 5);
        addProduct(db, QStringLiteral("6901234567908"), QStringLiteral("铜螺母"), 10, 3);
        // The name of this product contains the code of the first one. The search looks at names
        // as well as codes, and an exact code match gets no preference, so entering that code
        // finds two products.
        addProduct(db, QStringLiteral("SP1"), QStringLiteral("6901234567892 配套垫片"), 1);
        db.execute(QStringLiteral("INSERT INTO khdj (商品编号, 客户名称, 客户价格) VALUES ('6901234567908', '甲', 8)"));
        QuickEntry quick(db);

        // Two products contain this code: the product window decides.
        QCOMPARE(quick.enter(QStringLiteral("6901234567892"), c.psid, c.name).outcome,
                 QuickEntry::Outcome::SeveralMatch);
        // An ambiguous code must not leave a line behind, since the choice is still open.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM cust_sp")).toInt(), 0);

        // One product: the customer's price, the loose-piece price, quantity 1; the second scan counts up.
        auto r = quick.enter(QStringLiteral("4567908"), c.psid, c.name);
        QCOMPARE(r.outcome, QuickEntry::Outcome::Added);
        QVariantMap l = line(db, r.lineId);
        QCOMPARE(l.value(QStringLiteral("售价")).toDouble(), 8.0);
        // Derived from the customer's price and not the list price: 8 / 3 gives 2.67, where 10 / 3
        // would give 3.33.
        QCOMPARE(l.value(QStringLiteral("散数单价")).toDouble(), 2.67);
        QCOMPARE(l.value(QStringLiteral("psid")).toLongLong(), c.psid);
        QCOMPARE(l.value(QStringLiteral("金额")).toDouble(), 8.0);
        // The first entry counted 1, so 19 more scans make 20, and 20 × 8 = 160. The full code has
        // to land on the line that the partial code created.
        for (int i = 0; i < 19; ++i)
            QCOMPARE(quick.enter(QStringLiteral("6901234567908"), c.psid, c.name).outcome,
                     QuickEntry::Outcome::AddedOne);
        l = line(db, r.lineId);
        QCOMPARE(l.value(QStringLiteral("数量")).toDouble(), 20.0);
        QCOMPARE(l.value(QStringLiteral("金额")).toDouble(), 160.0);
        QVERIFY(l.value(QStringLiteral("税额")).isNull()); // no tax rate: no tax, not 0
        // The rate is written directly to the table, so tax appears only with the next scan, which
        // recomputes the line: 21 × 8 = 168, tax 16.8, and an amount of 184.8 that includes the
        // tax.
        db.execute(QStringLiteral("UPDATE cust_sp SET 税率 = 10 WHERE id = :id"), {{QStringLiteral("id"), r.lineId}});
        quick.enter(QStringLiteral("6901234567908"), c.psid, c.name);
        l = line(db, r.lineId);
        QCOMPARE(l.value(QStringLiteral("税额")).toDouble(), 16.8);
        QCOMPARE(l.value(QStringLiteral("金额")).toDouble(), 184.8);
        db.execute(QStringLiteral("UPDATE cust_sp SET 税率 = NULL, 税额 = NULL, 数量 = 19 WHERE id = :id"),
                   {{QStringLiteral("id"), r.lineId}});
        quick.enter(QStringLiteral("6901234567908"), c.psid, c.name);

        // By name and by a two-character text (no index for those: the plain search).
        QCOMPARE(quick.matches(QStringLiteral("螺母"), c.name).size(), 1);
        // Typed in small letters but stored as SP1: the search ignores case.
        QCOMPARE(quick.matches(QStringLiteral("sp1"), c.name).size(), 1);

        // An unknown code becomes a line of its own, counted up when typed again.
        r = quick.enter(QStringLiteral("NEW-1"), c.psid, c.name);
        QCOMPARE(r.outcome, QuickEntry::Outcome::Added);
        // The surrounding blanks are dropped before comparing; otherwise this would start a second
        // line instead of raising the first to 2.
        QCOMPARE(quick.enter(QStringLiteral(" NEW-1 "), c.psid, c.name).outcome, QuickEntry::Outcome::AddedOne);
        l = line(db, r.lineId);
        QCOMPARE(l.value(QStringLiteral("数量")).toDouble(), 2.0);
        QVERIFY(l.value(QStringLiteral("名称")).isNull());
    }

    void editingALineRecomputesAndWritesIt()
    {
        TestDatabase t;
        auto& db = t.db();
        const Customer c = addCustomer(db, QStringLiteral("甲"));
        WorkingLines lines(db);
        lines.load(c.name, c.psid);
        // The spy must be in place before the edits, as it records only signals sent after its
        // creation.
        QSignalSpy totals(&lines, &WorkingLines::totalsChanged);
        const int row = lines.addLine();
        // edit returns an empty text when it accepts a value and a message when it refuses one.
        QCOMPARE(lines.edit(row, QStringLiteral("数量"), QStringLiteral("3")), QString());
        QCOMPARE(lines.edit(row, QStringLiteral("售价"), QStringLiteral("10")), QString());
        QCOMPARE(lines.edit(row, QStringLiteral("折扣"), QStringLiteral("90")), QString());
        QCOMPARE(lines.edit(row, QStringLiteral("税率"), QStringLiteral("13")), QString());
        // Discount comes first, then tax on the reduced amount: 3 × 10 = 30, at 90 percent 27, tax
        // 13 percent of that 3.51, together 30.51.
        QCOMPARE(lines.value(row, QStringLiteral("金额")).toDouble(), 30.51);
        // Quantities must be digits. The refused text leaves the earlier 3 in place instead of
        // turning into 0 or NULL.
        QVERIFY(!lines.edit(row, QStringLiteral("数量"), QStringLiteral("三")).isEmpty());
        QCOMPARE(lines.value(row, QStringLiteral("数量")).toDouble(), 3.0);
        const QVariantMap stored = line(db, lines.lineId(row));
        QCOMPARE(stored.value(QStringLiteral("税额")).toDouble(), 3.51);
        QCOMPARE(stored.value(QStringLiteral("金额")).toDouble(), 30.51);
        // The signal's first argument is the total of the whole list, which equals the amount here
        // because the list has a single line.
        QCOMPARE(totals.last().at(0).toDouble(), 30.51);

        // Another customer's list is left alone by "全部删除".
        db.execute(QStringLiteral("INSERT INTO cust_sp (客户名称, 数量) VALUES ('乙', 1)"));
        lines.removeAll();
        QCOMPARE(lines.rowCount(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM cust_sp")).toInt(), 1);
    }

    void aPickedProductLandsOnTheLine()
    {
        TestDatabase t;
        auto& db = t.db();
        const Customer c = addCustomer(db, QStringLiteral("甲"));
        WorkingLines lines(db);
        lines.load(c.name, c.psid);
        const int row = lines.addLine();
        // The quantity is entered before the product is picked, so the pick has to bring the
        // amount up to date by itself: 4 × 2.5 = 10.
        lines.edit(row, QStringLiteral("数量"), QStringLiteral("4"));
        // The product window hands over more than a line holds: its stock, its own key.
        lines.putPicked(row, {{QStringLiteral("商品编号"), QStringLiteral("6901234567908")},
                              {QStringLiteral("名称"), QStringLiteral("铜螺母")},
                              {QStringLiteral("售价"), 2.5},
                              {QStringLiteral("库存"), 99},
                              {QStringLiteral("编号"), 7},
                              {QStringLiteral("psid"), c.psid + 1}});
        const QVariantMap stored = line(db, lines.lineId(row));
        QCOMPARE(stored.value(QStringLiteral("商品编号")).toString(), QStringLiteral("6901234567908"));
        QCOMPARE(stored.value(QStringLiteral("名称")).toString(), QStringLiteral("铜螺母"));
        QCOMPARE(stored.value(QStringLiteral("金额")).toDouble(), 10.0); // recomputed with the quantity already there
        // A psid in the picked values replaces the one the list was loaded with. It is one higher
        // here so that the two can be told apart.
        QCOMPARE(stored.value(QStringLiteral("psid")).toLongLong(), c.psid + 1);
        QCOMPARE(lines.value(row, QStringLiteral("金额")).toDouble(), 10.0);
        // putPicked must not leave a transaction open, or later writes on this connection would
        // become part of it.
        QCOMPARE(db.transactionDepth(), 0);
    }
};

// Starts a QCoreApplication only, so the tests run without a display. Code tested here must
// therefore not need widgets.
QTEST_GUILESS_MAIN(TestEntry)
#include "tst_entry.moc"
