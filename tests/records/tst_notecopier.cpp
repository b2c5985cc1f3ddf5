/*
 * Checks that copying a delivery note gives the copy an unused number, resets its status and
 * carries its lines along, and that a copy which fails halfway leaves the tables and the number
 * counter as they were. The notes are inserted directly into the tables, so the numbering does not
 * learn of them through its counter. NoteCopier takes the key returned by addNote, and
 * NoteNumbering is asked before and after to compare proposals.
 */
#include "core/NoteNumber.h"
#include "data/Database.h"
#include "domain/NoteNumbering.h"
#include "records/NoteCopier.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
// A fixed day keeps the proposed numbers independent of the date on which the tests run.
const QDate Today(2024, 5, 2);

// Returns the rid that NoteCopier::copy() needs. The values are chosen so that copied, reset and
// dropped fields can be told apart afterwards: 传真 and 选择 are filled here and must not reach the
// copy.
qint64 addNote(Database& db, const QString& number, const QString& status)
{
    return db.insert(QStringLiteral("shd"),
                     {{QStringLiteral("送货单号"), number},
                      {QStringLiteral("状态"), status},
                      {QStringLiteral("客户名称"), QStringLiteral("甲公司")},
                      {QStringLiteral("总金额"), 30.0},
                      {QStringLiteral("已收金额"), 30.0},
                      {QStringLiteral("签回人员"), QStringLiteral("李四")},
                      {QStringLiteral("日期"), deliveryDateText(QDate(2024, 4, 1))},
                      {QStringLiteral("传真"), QStringLiteral("fax")},
                      {QStringLiteral("选择"), true}},
                     QStringLiteral("rid"));
}
void addLine(Database& db, const QString& number, const QString& code, double amount)
{
    db.insert(QStringLiteral("shdsp"),
              {{QStringLiteral("送货单号"), number},
               {QStringLiteral("商品编号"), code},
               {QStringLiteral("数量"), 1.0},
               {QStringLiteral("金额"), amount}},
              QStringLiteral("spid"));
}
} // namespace

class TestNoteCopier : public QObject {
    Q_OBJECT
private slots:
    void copyTakesTheNextFreeNumber()
    {
        TestDatabase tdb;
        Database& db = tdb.db();
        const QString shown = NoteNumbering(db).showNext(Today);
        // Everything before the last four characters is taken as the part that numbers of the same
        // day share, so both the proposal and the copies can be compared on it.
        const QString prefix = shown.left(shown.size() - 4);
        const qint64 k = addNote(db, shown, QStringLiteral("已签回")); // the proposed number is already taken
        addLine(db, shown, QStringLiteral("A"), 10);
        addLine(db, shown, QStringLiteral("B"), 20);

        const QString first = NoteCopier(db).copy(k, Today);
        const QString second = NoteCopier(db).copy(k, Today);
        QVERIFY(!first.isEmpty());
        QVERIFY(first != shown);
        QVERIFY(second != first && second != shown);
        QVERIFY(first.startsWith(prefix));
        // Three distinct numbers: the original under the proposed number and one for each of the
        // two copies.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(DISTINCT 送货单号) FROM shd")).toInt(), 3);
        // The entry page proposes a number no note has.
        const QString next = NoteNumbering(db).showNext(Today);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT count(*) FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), next}})
                .toInt(),
            0);

        const QVariantMap copy =
            db.rows(QStringLiteral("SELECT * FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), first}}).value(0);
        // The original is 已签回, yet the copy starts over as 未打印. The received amount and the signer
        // are carried over all the same.
        QCOMPARE(copy.value(QStringLiteral("状态")).toString(), QStringLiteral("未打印"));
        QCOMPARE(copy.value(QStringLiteral("客户名称")).toString(), QStringLiteral("甲公司"));
        QCOMPARE(copy.value(QStringLiteral("已收金额")).toDouble(), 30.0);
        QCOMPARE(copy.value(QStringLiteral("签回人员")).toString(), QStringLiteral("李四"));
        QVERIFY(copy.value(QStringLiteral("传真")).isNull()); // not a copied field
        QVERIFY(!copy.value(QStringLiteral("选择")).toBool());
        // Ordering by spid, the key given on insert, shows that the lines were written in their
        // original order.
        QCOMPARE(db.texts(QStringLiteral("SELECT 商品编号 FROM shdsp WHERE 送货单号 = :n ORDER BY spid"),
                          {{QStringLiteral("n"), first}}),
                 (QStringList{"A", "B"}));
    }

    void aFailedCopyLeavesNoNoteAndNoGap()
    {
        TestDatabase tdb;
        Database& db = tdb.db();
        if (!db.isSQLite())
            QSKIP("the failure is made with an SQLite trigger");
        const QString shown = NoteNumbering(db).showNext(Today);
        const qint64 k = addNote(db, QStringLiteral("X1"), QStringLiteral("已打印"));
        addLine(db, QStringLiteral("X1"), QStringLiteral("A"), 10);
        // Read before the failing copy, to prove that the number it would have used is given back.
        const qint64 counter = NoteNumbering(db).counter();
        // Created after the fixture line is in place, because from here on any insert into shdsp
        // aborts. The copy therefore fails at its lines.
        db.execute(
            QStringLiteral("CREATE TRIGGER no_lines BEFORE INSERT ON shdsp BEGIN SELECT RAISE(ABORT, 'full'); END"));
        QVERIFY_THROWS_EXCEPTION(DbError, NoteCopier(db).copy(k, Today));
        // The one remaining note is X1, so a header written for the copy has been rolled back
        // along with the lines.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 1);
        QCOMPARE(NoteNumbering(db).counter(), counter);
        QCOMPARE(NoteNumbering(db).showNext(Today), shown);
    }
};

QTEST_GUILESS_MAIN(TestNoteCopier)
#include "tst_notecopier.moc"
