/*
 * Checks how delivery note numbers are shown, claimed, given back and kept unique. The numbering
 * tests set a rule in the company record and a counter in djno, then drive NoteNumbering: next()
 * or peek() shows a number, claim() takes it, and giveBack() returns it if possible. The database
 * is the state that workstations share, so further connections to the same TestDatabase play the
 * other workstations. Other tests cover which company record is in force and how UniqueNumbers
 * deals with numbers already stored twice.
 */
#include "core/NoteNumber.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "data/UniqueNumbers.h"
#include "domain/CompanySettings.h"
#include "domain/NoteNumbering.h"
#include "support/TestDatabase.h"

#include <QSysInfo>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
// The update has no WHERE and adds no row, so it relies on TestDatabase having a company record.
// The custom prefix is always ABC, hence numbers such as ABC0007 under the rule 自定前缀.
void setRule(Database& db, const QString& rule)
{
    db.execute(QStringLiteral("UPDATE 销货单位 SET 月天格式 = :r, 自定格式 = 'ABC'"), {{QStringLiteral("r"), rule}});
}
// The counter holds the next number to hand out, not the last one used: with 7 set, the first
// claim gets 0007 and leaves 8. The column 送货单日期 is given the number prefix here, not a date.
void setCounter(Database& db, qint64 n, const QString& prefix)
{
    db.execute(QStringLiteral("UPDATE djno SET 送货单号 = :n, 送货单日期 = :p"),
               {{QStringLiteral("n"), n}, {QStringLiteral("p"), prefix}});
}
// Writes the row directly and does not go through NoteNumbering, so a number held for a print
// stays held until noteSaved() is called as well.
void saveNote(Database& db, const QString& number, const QDate& date)
{
    db.execute(QStringLiteral("INSERT INTO shd (送货单号, 日期) VALUES (:n, :d)"),
               {{QStringLiteral("n"), number}, {QStringLiteral("d"), deliveryDateText(date)}});
}
} // namespace

class TestNumbering : public QObject {
    Q_OBJECT
private slots:
    void pastFourDigits_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("prefixKnown"); // the page hands in the prefix it showed, or only the number
        // Five rules, each with and without the prefix, make ten rows. Without it, claim() has to
        // find the sequence in the number's text by itself.
        for (const char* rule : {"每月从1开始", "每天从1开始", "分月累加", "自定前缀", "无前缀"}) {
            QTest::addRow("%s, prefix known", rule) << QString::fromUtf8(rule) << true;
            QTest::addRow("%s, number only", rule) << QString::fromUtf8(rule) << false;
        }
    }
    void pastFourDigits()
    {
        QFETCH(QString, rule);
        QFETCH(bool, prefixKnown);
        TestDatabase t;
        // Taken once, so the prefix, the claims and the saved notes agree on the day even if
        // midnight passes during the test.
        const QDate today = QDate::currentDate();
        setRule(t.db(), rule);
        const QString prefix = numberPrefix(rule, today, QStringLiteral("ABC"));
        // 9999 is the last number that fits in four digits, so the three claims below cross to
        // 10000, where comparing as text would put "10000" before "9999".
        setCounter(t.db(), 9999, prefix);
        NoteNumbering numbering(t.db());
        QStringList saved;
        for (int i = 0; i < 3; ++i) {
            const NoteNumbering::Parts shown = numbering.next(today);
            const NoteNumbering::Claim c = numbering.claim(shown.text(), prefixKnown ? shown.prefix : QString());
            QVERIFY2(c.claimed(), qPrintable(c.refusal));
            // The notes are really stored because the later step, with the counter set back, has
            // to find the highest number among them.
            saveNote(t.db(), c.number, today);
            saved << c.number;
        }
        QCOMPARE(saved, (QStringList{prefix + QStringLiteral("9999"), prefix + QStringLiteral("10000"),
                                     prefix + QStringLiteral("10001")}));
        // Showing a number does not use it up, which is why the same 10002 can be expected again
        // below and is still free for claimNext().
        QCOMPARE(numbering.showNext(today), prefix + QStringLiteral("10002"));

        // The counter set back: today's notes move it past the highest sequence, compared as a number.
        numbering.setHighestUsed(0);
        QCOMPARE(numbering.showNext(today), prefix + QStringLiteral("10002"));
        // A copied note takes the next number the same way.
        QCOMPARE(numbering.claimNext(today).number, prefix + QStringLiteral("10002"));
    }

    void anotherWorkstationsNumberIsNeverReused()
    {
        // Shown 10000 on two workstations; the second to claim gets 10001.
        TestDatabase t;
        setRule(t.db(), QStringLiteral("自定前缀"));
        // The stored prefix is empty while the numbers begin with ABC; the count still goes on
        // from 10000 under this rule.
        setCounter(t.db(), 10000, {});
        auto second = t.openSecond();
        // Read once, before either claim, so both workstations come with the same shown number.
        const NoteNumbering::Parts shown = NoteNumbering(t.db()).next(QDate::currentDate());
        QCOMPARE(NoteNumbering(t.db()).claim(shown.text(), shown.prefix).number, QStringLiteral("ABC10000"));
        // The counter already stands at 10001, so the stale ABC10000 is replaced by the next
        // number instead of being refused.
        QCOMPARE(NoteNumbering(*second).claim(shown.text(), shown.prefix).number, QStringLiteral("ABC10001"));
    }

    void aClaimIsGivenBackOnlyWhenNothingCameAfter()
    {
        TestDatabase t;
        setRule(t.db(), QStringLiteral("自定前缀"));
        setCounter(t.db(), 7, {});
        NoteNumbering numbering(t.db());
        const NoteNumbering::Claim first = numbering.claim(QStringLiteral("ABC0007"), QStringLiteral("ABC"));
        QCOMPARE(numbering.counter(), 8);
        // Nothing was claimed since, so the counter can simply step back from 8 to 7 and the next
        // claim gets 0007 again.
        QVERIFY(numbering.giveBack(first));
        QCOMPARE(numbering.counter(), 7);

        const NoteNumbering::Claim again = numbering.claim(QStringLiteral("ABC0007"), QStringLiteral("ABC"));
        const NoteNumbering::Claim later = numbering.claim(QStringLiteral("ABC0008"), QStringLiteral("ABC"));
        QCOMPARE(later.number, QStringLiteral("ABC0008"));
        QVERIFY(!numbering.giveBack(again)); // 0008 is out: 0007 stays used rather than handed out twice
        QCOMPARE(numbering.counter(), 9);
    }

    void aPeekNumbersNothing()
    {
        TestDatabase t;
        setRule(t.db(), QStringLiteral("自定前缀"));
        setCounter(t.db(), 7, {});
        auto second = t.openSecond();
        NoteNumbering numbering(t.db());
        QCOMPARE(numbering.peek(QStringLiteral("ABC0007"), QStringLiteral("ABC")).number, QStringLiteral("ABC0007"));
        // After a peek the counter still stands at 7, whereas a claim would have moved it to 8.
        QCOMPARE(numbering.counter(), 7);
        // Another workstation took the shown number: the peek follows the counter, as a claim would.
        QCOMPARE(NoteNumbering(*second).claim(QStringLiteral("ABC0007"), QStringLiteral("ABC")).number,
                 QStringLiteral("ABC0007"));
        QCOMPARE(numbering.peek(QStringLiteral("ABC0007"), QStringLiteral("ABC")).number, QStringLiteral("ABC0008"));
        QCOMPARE(numbering.counter(), 8);
        // A claim with the same outdated number gets what the peek announced, ABC0008.
        QCOMPARE(numbering.claim(QStringLiteral("ABC0007"), QStringLiteral("ABC")).number, QStringLiteral("ABC0008"));
        // Peeking and claiming must not leave a transaction open on the connection.
        QCOMPARE(t->transactionDepth(), 0);
    }

    void typedNumbers()
    {
        TestDatabase t;
        // With this setting on, claim() takes the text as typed instead of counting. The literal
        // for true comes from boolLiteral() because it goes into the statement text and depends on
        // the database in use.
        t->execute(QStringLiteral("UPDATE 销货单位 SET 是否生成单号 = ") + t->boolLiteral(true));
        saveNote(t.db(), QStringLiteral("A-100"), QDate::currentDate());
        NoteNumbering numbering(t.db());
        // The test does not set the counter itself, so its starting value is read here for the
        // comparison at the end.
        const qint64 counter = numbering.counter();
        // Spaces alone count as an empty number.
        QCOMPARE(numbering.claim(QStringLiteral("  ")).refusal, QStringLiteral("送货单号不能为空!"));
        // The stored note is A-100: letter case makes no difference to whether a number is taken,
        // while the message repeats the number as it was typed.
        QCOMPARE(numbering.claim(QStringLiteral("a-100")).refusal,
                 QStringLiteral("送货单号“a-100”已经存在，请输入其他单号。"));
        const NoteNumbering::Claim c = numbering.claim(QStringLiteral("A-101"));
        QCOMPARE(c.number, QStringLiteral("A-101"));
        // Giving back a typed number succeeds although the counter never moved, since there is
        // only the hold to release.
        QVERIFY(numbering.giveBack(c));
        QVERIFY(!numbering.giveBack(c)); // never given back twice
        QCOMPARE(numbering.counter(), counter); // typed numbers leave the counter alone
    }

    // A typed number is held by the workstation that claimed it for a print until the
    // note is saved or the number given back; another workstation is refused meanwhile,
    // and a workstation that closed (or crashed) holds nothing.
    void aTypedNumberIsHeldForOneWorkstation()
    {
        TestDatabase t;
        t->execute(QStringLiteral("UPDATE 销货单位 SET 是否生成单号 = ") + t->boolLiteral(true));
        auto second = t.openSecond();
        auto third = t.openSecond();
        NoteNumbering mine(t.db());
        // All connections of this test run on one machine and so report the same host name. They
        // still count as separate workstations, so a hold belongs to the connection and the name
        // only serves the message.
        const QString held = NoteNumbering::heldNumberText(QStringLiteral("a-7"), QSysInfo::machineHostName());

        const NoteNumbering::Claim claim = mine.claim(QStringLiteral("A-7"));
        QVERIFY(claim.claimed());
        QCOMPARE(NoteNumbering(*second).claim(QStringLiteral("a-7")).refusal, held);
        QVERIFY(mine.claim(QStringLiteral("A-7")).claimed()); // its own workstation may print it again
        // One giveBack() is enough after two claims by the same workstation: holds are not
        // counted, and the next line shows the number free for another.
        QVERIFY(mine.giveBack(claim));
        QVERIFY(NoteNumbering(*second).claim(QStringLiteral("A-7")).claimed());
        QCOMPARE(mine.claim(QStringLiteral("a-7")).refusal, held);

        // The workstation holding it goes away before it saved: the number is free again.
        second.reset();
        // Retried because the hold of a closed connection need not vanish at once. Each try is a
        // real claim, so the one that succeeds leaves the third connection as holder.
        QTRY_VERIFY(NoteNumbering(*third).claim(QStringLiteral("A-7")).claimed());
        QCOMPARE(mine.claim(QStringLiteral("a-7")).refusal, held);
        // Saved: the note has the number; nothing holds it any more.
        Transaction tx(*third);
        saveNote(*third, QStringLiteral("A-7"), QDate::currentDate());
        // Called inside the transaction that stores the note, so the hold goes only if the note is
        // really saved; after a rollback the number would still be held.
        NoteNumbering(*third).noteSaved(QStringLiteral("A-7"));
        tx.commit();
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM note_claims")).toInt(), 0);
        // The refusal is now the one for a number already used by a note, no longer the one for a
        // number held by a workstation.
        QCOMPARE(mine.claim(QStringLiteral("A-7")).refusal, NoteNumbering::takenNumberText(QStringLiteral("A-7")));
    }

    void theCompanyRecordInForceIsOneRow()
    {
        // Two company records: every reader takes the first in 中文简称 order.
        TestDatabase t;
        // The existing record becomes B and A is inserted after it, so picking A shows that the
        // name decides and not the order of insertion.
        t->execute(QStringLiteral("UPDATE 销货单位 SET 中文简称 = 'B', 月天格式 = '分月累加', 默认格式 = 'B格式'"));
        t->insert(QStringLiteral("销货单位"),
                  {{QStringLiteral("中文简称"), QStringLiteral("A")},
                   {QStringLiteral("月天格式"), QStringLiteral("自定前缀")},
                   {QStringLiteral("自定格式"), QStringLiteral("XY")},
                   {QStringLiteral("默认格式"), QStringLiteral("A格式")}},
                  QStringLiteral("rid"));
        const CompanySettings s = CompanySettings::load(t.db());
        QCOMPARE(s.defaultFormat, QStringLiteral("A格式"));
        QCOMPARE(CompanySettings::record(t.db()).value(QStringLiteral("中文简称")).toString(), QStringLiteral("A"));
        setCounter(t.db(), 3, {});
        // Both the rule and the prefix must come from record A: B has the rule 分月累加, which would
        // not give XY0003.
        QCOMPARE(NoteNumbering(t.db()).showNext(QDate::currentDate()), QStringLiteral("XY0003"));
        CompanySettings::write(t.db(), QStringLiteral("默认格式"), QStringLiteral("新格式"));
        QCOMPARE(CompanySettings::load(t.db()).defaultFormat, QStringLiteral("新格式"));
        // write() may change only the record in force, so the format of B has to be untouched.
        QCOMPARE(t->scalar(QStringLiteral("SELECT 默认格式 FROM 销货单位 WHERE 中文简称 = 'B'")).toString(),
                 QStringLiteral("B格式"));
    }

    void documentNumbersAreUnique_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("送货单") << "shd"
                                << "送货单号";
        QTest::newRow("进货单") << "purm"
                                << "单据编号";
        QTest::newRow("退货单") << "thm"
                                << "单据编号";
        QTest::newRow("客户订单") << "ddm"
                                  << "单据编号";
    }
    void documentNumbersAreUnique()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        TestDatabase t;
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (:n)").arg(table, column);
        t->execute(insert, {{QStringLiteral("n"), QStringLiteral("N1")}});
        try {
            t->execute(insert, {{QStringLiteral("n"), QStringLiteral("n1")}}); // letter case is no difference
            QFAIL("a repeated number was stored");
        } catch (const DbError& e) {
            // The error must be recognised as a repeated number, whatever wording the database
            // driver uses.
            QVERIFY2(t->sql().isUniqueViolation(e), qPrintable(e.message()));
        }
        try {
            // The column does not exist, so this statement fails for a reason that has nothing to
            // do with uniqueness.
            t->execute(
                QStringLiteral("INSERT INTO %1 (%2) VALUES ('X')").arg(table, QStringLiteral("rid_not_a_column")));
        } catch (const DbError& e) {
            QVERIFY(!t->sql().isUniqueViolation(e)); // other failures are not mistaken for a taken number
        }
    }

    void anOlderFileWithRepeatsKeepsEveryRow()
    {
        TestDatabase t;
        // The unique index has to go first, or the repeats below could not be stored; this gives
        // the state of a file from before the index.
        t->execute(QStringLiteral("DROP INDEX ")
                   + UniqueNumbers::indexName(QStringLiteral("shd"), QStringLiteral("送货单号")));
        for (const char* n : {"N1", "n1", "N2", "N3", "N3", "N3"})
            t->execute(QStringLiteral("INSERT INTO shd (送货单号) VALUES (:n)"),
                       {{QStringLiteral("n"), QString::fromUtf8(n)}});

        // Two numbers are repeated: N1, which also stands there as n1, and N3, stored three times.
        // N2 occurs once and is not reported.
        const QList<UniqueNumbers::Repeats> repeats = UniqueNumbers::ensure(t.db());
        QCOMPARE(repeats.size(), 1);
        QCOMPARE(repeats[0].table, QStringLiteral("shd"));
        QCOMPARE(repeats[0].numbers.size(), 2);
        // Compared without regard to case, because either spelling, N1 or n1, may be the one
        // reported for the pair.
        QVERIFY(repeats[0].numbers[0].compare(QStringLiteral("N1"), Qt::CaseInsensitive) == 0);
        QCOMPARE(repeats[0].numbers[1], QStringLiteral("N3"));
        // Repeats are only reported; all six rows must still be there.
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 6);
        const QString message = UniqueNumbers::describe(repeats);
        QVERIFY(message.contains(QStringLiteral("送货单")) && message.contains(QStringLiteral("N3")));

        // Resolved by the user: the index comes at the next start.
        t->execute(QStringLiteral("DELETE FROM shd WHERE 送货单号 IN ('n1', 'N3')"));
        // The delete above takes all three N3 rows, so one is stored again to leave that number
        // there once.
        t->execute(QStringLiteral("INSERT INTO shd (送货单号) VALUES ('N3')"));
        // No repeats remain, so this call can build the index; the refused second N2 below proves
        // that it is in force.
        QVERIFY(UniqueNumbers::ensure(t.db()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(DbError, t->execute(QStringLiteral("INSERT INTO shd (送货单号) VALUES ('N2')")));
    }
};

QTEST_MAIN(TestNumbering)
#include "tst_numbering.moc"
