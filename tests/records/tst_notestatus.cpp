/*
 * Checks the rules for moving a delivery note from one status to another: who may do it, what it
 * does to the product stock, which fields it fills and when a note may be deleted. Each test puts
 * notes, lines and products into a fresh database, runs NoteStatusChange with a session of a
 * chosen right, and reads the tables back. mark() sets a status directly, signBackScanned() works
 * from a scanned number and adds conditions of its own, and remove() deletes a note with its
 * lines. Refusals come back as text in the result, while database failures are thrown as DbError.
 */
#include "core/NoteStatus.h"
#include "data/Database.h"
#include "records/NoteStatusChange.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
// Only the right varies between tests. The fixed name 张三 is what must appear in 签回人员 after this
// user signs a note back.
Session userWith(const QString& right)
{
    Session s;
    s.storedName = QStringLiteral("张三");
    s.right = right;
    return s;
}

// The whole total starts as owed and 已收金额 stays unset, so a change to paid shows up in both
// fields. The result is the rid that mark() and remove() take.
qint64 addNote(Database& db, const QString& number, const QString& status, double total = 100)
{
    return db.insert(QStringLiteral("shd"),
                     {{QStringLiteral("送货单号"), number},
                      {QStringLiteral("状态"), status},
                      {QStringLiteral("总金额"), total},
                      {QStringLiteral("欠款金额"), total}},
                     QStringLiteral("rid"));
}

// Quantity, loose pieces and pieces per unit are variants so that a test can store NULL. 金额 is a
// fixed filler, as no check here looks at it.
void addLine(Database& db, const QString& number, const QString& code, const QVariant& quantity,
             const QVariant& loose = {}, const QVariant& perUnit = {})
{
    db.insert(QStringLiteral("shdsp"),
              {{QStringLiteral("送货单号"), number},
               {QStringLiteral("商品编号"), code},
               {QStringLiteral("数量"), quantity},
               {QStringLiteral("散数"), loose},
               {QStringLiteral("单位数量"), perUnit},
               {QStringLiteral("金额"), 10.0}},
              QStringLiteral("spid"));
}

void addProduct(Database& db, const QString& code, const QVariant& stock)
{
    db.insert(QStringLiteral("sp"), {{QStringLiteral("商品编号"), code}, {QStringLiteral("库存"), stock}},
              QStringLiteral("编号"));
}

// A NULL stock and a product that does not exist both read as 0 here, so this cannot tell them
// apart from a real 0.
double stockOf(Database& db, const QString& code)
{
    return db.scalar(QStringLiteral("SELECT 库存 FROM sp WHERE 商品编号 = :c"), {{QStringLiteral("c"), code}})
        .toDouble();
}

// Returns an empty map when the key is gone, in which case the fields compared afterwards read as
// empty.
QVariantMap note(Database& db, qint64 key)
{
    return db.rows(QStringLiteral("SELECT * FROM shd WHERE rid = :k"), {{QStringLiteral("k"), key}}).value(0);
}

} // namespace

class TestNoteStatus : public QObject {
    Q_OBJECT
private slots:
    // Crosses four rights with the statuses in NoteStatus::all() and works out the expected
    // refusal by rule. A status added to that list is tested without further work, and is expected
    // to need 管理 unless it is added to one of the two groups below.
    void rights_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("refusal"); // empty: allowed
        const QString m = QStringLiteral("管理"), f = QStringLiteral("财务"), o = QStringLiteral("操作");
        // The empty string is a user with none of the three rights. It must be treated like 操作.
        const QStringList rights{m, f, o, QString()};
        for (const QString& right : rights) {
            for (const QString& status : NoteStatus::all()) {
                QString refusal;
                const bool open = status == NoteStatus::SignedBack || status == NoteStatus::SentOut;
                const bool finance = status == NoteStatus::Paid || status == NoteStatus::Posted;
                // 管理 may set any status, the open ones are free to all, and the finance ones also
                // accept 财务. So 财务 to Paid is allowed, 财务 to Void gets the text for voiding, and
                // 操作 to Posted gets the text naming both 管理 and 财务.
                if (right != m && !open && !(finance && right == f)) {
                    if (status == NoteStatus::Void)
                        refusal = QStringLiteral("管理权限用户才能将送货单改为已作废状态,!");
                    else if (finance)
                        refusal = QStringLiteral("管理或财务权限才能将送货单改为%1状态,!").arg(status);
                    else
                        refusal = QStringLiteral("管理权限才能将送货单改为%1状态,!").arg(status);
                }
                // The row name carries both values, so a failing pair can be read from the output;
                // an empty right is written as 无.
                QTest::addRow("%s → %s", qPrintable(right.isEmpty() ? QStringLiteral("无") : right), qPrintable(status))
                    << right << status << refusal;
            }
        }
    }
    void rights()
    {
        QFETCH(QString, right);
        QFETCH(QString, status);
        QFETCH(QString, refusal);
        TestDatabase tdb;
        Database& db = tdb.db();
        // Start from a status other than the target, with goods out, so a refusal would show in the stock.
        const QString from = status == NoteStatus::Posted ? NoteStatus::Printed : NoteStatus::Posted;
        const qint64 k = addNote(db, QStringLiteral("0001"), from);
        addProduct(db, QStringLiteral("A"), 10);
        addLine(db, QStringLiteral("0001"), QStringLiteral("A"), 2.0);
        // The outcome is checked from three sides: the refusal text, the done flag, and the stored
        // status, which must be the target or the untouched start.
        const auto o = NoteStatusChange(db, userWith(right)).mark(k, status);
        QCOMPARE(o.refusal, refusal);
        QCOMPARE(o.done, refusal.isEmpty());
        QCOMPARE(note(db, k).value(QStringLiteral("状态")).toString(), refusal.isEmpty() ? status : from);
        if (!refusal.isEmpty())
            QCOMPARE(stockOf(db, QStringLiteral("A")), 10.0);
    }

    // The table follows one rule: goods count as in stock while a note is 未打印 or 已作废, and as gone
    // in the other statuses listed. Stock moves when a change crosses that line, in either
    // direction, and stays put when both statuses are on the same side.
    void stock_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("stock"); // starting at 100; the note moves 4.25 of A
        QTest::newRow("void → 已收款 deducts again") << NoteStatus::Void << NoteStatus::Paid << 95.75;
        QTest::newRow("void → 已打印 deducts") << NoteStatus::Void << NoteStatus::Printed << 95.75;
        QTest::newRow("void → 外发单 deducts") << NoteStatus::Void << NoteStatus::SentOut << 95.75;
        QTest::newRow("已打印 → 未打印 restores") << NoteStatus::Printed << NoteStatus::Unprinted << 104.25;
        QTest::newRow("已签回 → 已作废 restores") << NoteStatus::SignedBack << NoteStatus::Void << 104.25;
        QTest::newRow("已收款 → 未打印 restores") << NoteStatus::Paid << NoteStatus::Unprinted << 104.25;
        QTest::newRow("未打印 → 已作废 moves nothing") << NoteStatus::Unprinted << NoteStatus::Void << 100.0;
        QTest::newRow("void → 未打印 moves nothing") << NoteStatus::Void << NoteStatus::Unprinted << 100.0;
        QTest::newRow("void → void moves nothing") << NoteStatus::Void << NoteStatus::Void << 100.0;
        QTest::newRow("未打印 → 未打印 moves nothing") << NoteStatus::Unprinted << NoteStatus::Unprinted << 100.0;
        QTest::newRow("已打印 → 已签回 moves nothing") << NoteStatus::Printed << NoteStatus::SignedBack << 100.0;
        QTest::newRow("未打印 → 已打印 counts out") << NoteStatus::Unprinted << NoteStatus::Printed << 95.75;
    }
    // Surrounds the measured product A with cases that must not disturb it: an empty stock, an
    // empty quantity, a line without a product and a second note.
    void stock()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, stock);
        TestDatabase tdb;
        Database& db = tdb.db();
        addProduct(db, QStringLiteral("A"), 100);
        addProduct(db, QStringLiteral("B"), QVariant()); // empty stock counts as 0
        addProduct(db, QStringLiteral("C"), 7);
        const qint64 k = addNote(db, QStringLiteral("0001"), from);
        // 4 whole units plus 3 loose pieces of 12 to a unit make 4 + 3/12 = 4.25, hence 95.75 or
        // 104.25 from a stock of 100.
        addLine(db, QStringLiteral("0001"), QStringLiteral("A"), 4.0, 3.0, 12.0);
        addLine(db, QStringLiteral("0001"), QStringLiteral("B"), 1.0);
        addLine(db, QStringLiteral("0001"), QStringLiteral("C"), QVariant(), QVariant()); // moves nothing
        // A code missing from sp must not stop the change, since done is required to be true
        // below.
        addLine(db, QStringLiteral("0001"), QStringLiteral("nowhere"), 5.0);              // no such product
        addNote(db, QStringLiteral("0002"), from); // another note's lines stay out of it
        // If lines were not limited to the note being changed, these 50 would show at once: a
        // deduction would leave 45.75 in place of 95.75.
        addLine(db, QStringLiteral("0002"), QStringLiteral("A"), 50.0);

        QVERIFY(NoteStatusChange(db, userWith(QStringLiteral("管理"))).mark(k, to).done);
        QCOMPARE(stockOf(db, QStringLiteral("A")), stock);
        // The expectation for B is derived from A's: 0 when nothing moves, −1 when goods go out
        // and 1 when they come back. A stock may thus go below zero.
        QCOMPARE(stockOf(db, QStringLiteral("B")), 100.0 - stock == 0 ? 0.0 : (stock < 100 ? -1.0 : 1.0));
        QCOMPARE(stockOf(db, QStringLiteral("C")), 7.0);
        QCOMPARE(note(db, k).value(QStringLiteral("状态")).toString(), to);
    }

    // Paying moves the full total to 已收金额 and empties 欠款金额; signing back records who and when.
    // Both steps run on one note with the same NoteStatusChange object, under the 财务 right.
    void paidAndSignedBackFields()
    {
        TestDatabase tdb;
        Database& db = tdb.db();
        const qint64 k = addNote(db, QStringLiteral("0001"), NoteStatus::Void, 123.45);
        NoteStatusChange change(db, userWith(QStringLiteral("财务")));
        QVERIFY(change.mark(k, NoteStatus::Paid).done);
        QVariantMap n = note(db, k);
        QCOMPARE(n.value(QStringLiteral("已收金额")).toDouble(), 123.45);
        // The owed amount becomes NULL, not 0.
        QVERIFY(n.value(QStringLiteral("欠款金额")).isNull());

        // The time is passed in so that the stored text can be compared exactly. It is kept to the
        // second, as 2024-05-02 09:30:00.
        const QDateTime at(QDate(2024, 5, 2), QTime(9, 30, 0));
        // mark() accepts a paid note for signing back, whereas signBackScanned() turns the same
        // status down.
        QVERIFY(change.mark(k, NoteStatus::SignedBack, at).done);
        n = note(db, k);
        QCOMPARE(n.value(QStringLiteral("签回人员")).toString(), QStringLiteral("张三"));
        QCOMPARE(n.value(QStringLiteral("签回时间")).toString(), QStringLiteral("2024-05-02 09:30:00"));
    }

    void aFailedChangeMovesNoStock()
    {
        TestDatabase tdb;
        Database& db = tdb.db();
        addProduct(db, QStringLiteral("A"), 100);
        const qint64 k = addNote(db, QStringLiteral("0001"), NoteStatus::Printed);
        addLine(db, QStringLiteral("0001"), QStringLiteral("A"), 4.0);
        // The status write fails after the stock moved: both must roll back together.
        db.execute(db.isSQLite()
                       ? QStringLiteral("CREATE TRIGGER no_void BEFORE UPDATE OF 状态 ON shd WHEN new.状态 = '已作废' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       : QStringLiteral("ALTER TABLE shd ADD CONSTRAINT no_void CHECK (状态 <> '已作废')"));
        // The obstacle is a trigger on SQLite and a CHECK constraint on the other database, and
        // both must surface as the same DbError. The user has the 管理 right, so the failure cannot
        // be a refusal.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 NoteStatusChange(db, userWith(QStringLiteral("管理"))).mark(k, NoteStatus::Void));
        // Voiding a printed note gives its 4 back, so 104 here would mean that the stock change
        // outlived the failed status write.
        QCOMPARE(stockOf(db, QStringLiteral("A")), 100.0);
        QCOMPARE(note(db, k).value(QStringLiteral("状态")).toString(), NoteStatus::Printed);
    }

    // Each row gives the status of note N1, the text as scanned, the message for the user and the
    // status afterwards. Of the statuses tried, only 已打印 leads to a sign-back; the others keep
    // their status and get a message saying why.
    void scannedSignBack_data()
    {
        QTest::addColumn<QString>("status"); // of note N1; empty: no note has the number
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        QTest::newRow("printed") << "已打印"
                                 << "N1"
                                 << "送货单 N1 已签回。"
                                 << "已签回";
        // Blanks and the line end sent by a scanner are cut off before the lookup, and the message
        // quotes the trimmed number.
        QTest::newRow("scanner spaces") << "已打印"
                                        << " N1\r\n"
                                        << "送货单 N1 已签回。"
                                        << "已签回";
        QTest::newRow("unprinted") << "未打印"
                                   << "N1"
                                   << "送货单 N1 还没有打印，不能签回。"
                                   << "未打印";
        QTest::newRow("voided") << "已作废"
                                << "N1"
                                << "送货单 N1 已作废，不能签回。"
                                << "已作废";
        QTest::newRow("paid") << "已收款"
                              << "N1"
                              << "送货单 N1 已是“已收款”，不需要签回。"
                              << "已收款";
        // A second scan must keep the first signer and time, and it reports them in the message.
        QTest::newRow("signed before") << "已签回"
                                       << "N1"
                                       << "送货单 N1 已经签回过（李四 2026-01-02 08:00:00），没有改变。"
                                       << "已签回";
        // N1 exists and is printed, but N9 is scanned, so the row also shows that an unknown
        // number leaves other notes alone.
        QTest::newRow("unknown") << "已打印"
                                 << "N9"
                                 << "没有单号为“N9”的送货单，没有签回。"
                                 << "已打印";
    }
    void scannedSignBack()
    {
        QFETCH(QString, status);
        QFETCH(QString, scanned);
        QFETCH(QString, message);
        QFETCH(QString, after);
        TestDatabase t;
        addProduct(t.db(), QStringLiteral("A"), 10.0);
        const qint64 key = addNote(t.db(), QStringLiteral("N1"), status);
        addLine(t.db(), QStringLiteral("N1"), QStringLiteral("A"), 2.0);
        // This affects the note only in the row that starts as 已签回. In the other rows it matches
        // nothing and the two fields stay empty.
        t->execute(
            QStringLiteral("UPDATE shd SET 签回人员 = '李四', 签回时间 = '2026-01-02 08:00:00' WHERE 状态 = '已签回'"));
        const QDateTime now(QDate(2026, 3, 4), QTime(9, 30));
        // 操作 is enough here, in line with rights_data(), where signing back is open to everyone.
        const NoteStatusChange::SignBack s =
            NoteStatusChange(t.db(), userWith(QStringLiteral("操作"))).signBackScanned(scanned, now);
        QCOMPARE(s.message, message);
        // The flag means that this scan made the change, so it must be false for a note that was
        // already signed back.
        QCOMPARE(s.signedBack, after == QStringLiteral("已签回") && status != after);
        const QVariantMap n = note(t.db(), key);
        QCOMPARE(n.value(QStringLiteral("状态")).toString(), after);
        if (s.signedBack) {
            QCOMPARE(n.value(QStringLiteral("签回人员")).toString(), QStringLiteral("张三"));
            QCOMPARE(n.value(QStringLiteral("签回时间")).toString(), QStringLiteral("2026-03-04 09:30:00"));
        }
        QCOMPARE(stockOf(t.db(), QStringLiteral("A")), 10.0); // signing back moves no goods
    }

    // Deleting depends on the note's status and not on the user's right. The two notes share
    // product code A, so the line counts show that lines are removed by note number.
    void deleteOnlyUnprintedWithItsLines()
    {
        TestDatabase tdb;
        Database& db = tdb.db();
        const qint64 unprinted = addNote(db, QStringLiteral("0001"), NoteStatus::Unprinted);
        const qint64 printed = addNote(db, QStringLiteral("0002"), NoteStatus::Printed);
        addLine(db, QStringLiteral("0001"), QStringLiteral("A"), 1.0);
        addLine(db, QStringLiteral("0001"), QStringLiteral("B"), 1.0);
        addLine(db, QStringLiteral("0002"), QStringLiteral("A"), 1.0);
        NoteStatusChange change(db, userWith(QString())); // an ordinary user may delete

        const auto refused = change.remove(printed);
        QCOMPARE(refused.refusal, QStringLiteral("送货单不是未打印状态，不能删除送货单!"));
        // The same object is used after a refusal, which must leave nothing behind that blocks the
        // next call.
        QVERIFY(change.remove(unprinted).done);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shd")).toInt(), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shdsp WHERE 送货单号 = '0001'")).toInt(), 0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM shdsp WHERE 送货单号 = '0002'")).toInt(), 1);
    }
};

// No widgets are involved, so the main function with a plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestNoteStatus)
#include "tst_notestatus.moc"
