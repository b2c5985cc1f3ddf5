/*
 * Checks how purchase, return and order documents get their numbers, each made of the kind's
 * prefix, the month as yyyyMM and a sequence of at least four digits. One test sets the counter in
 * djno and a few stored documents, then compares peek and claim with the number expected. The
 * other saves documents from two threads at once, each over its own connection, and looks at all
 * the numbers given out. Both tests run once per kind, since a kind brings its own counter fields
 * and tables.
 */
#include "core/NoteNumber.h"
#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "domain/DocumentNumbering.h"
#include "domain/TradingDocuments.h"
#include "support/TestDatabase.h"

#include <QSet>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace ostrel;
using ostrel::test::TestDatabase;

// The kinds travel through the test data as QVariant values, so the pointer type has to be known
// to the meta-type system. The macro must stand outside every namespace.
Q_DECLARE_METATYPE(const ostrel::DocumentKind*)

namespace {
// A fixed day keeps the 202605 in the expected numbers true. It lies inside the month, so "@-1" is
// 13 May and still belongs to the same month.
const QDate Today(2026, 5, 14);

// The data rows carry these very pointers, which is why claim() can find its kind again with
// indexOf.
const QList<const DocumentKind*> Kinds{&DocumentKind::purchase(), &DocumentKind::returns(), &DocumentKind::order()};

// Sets the counter and its month together, in every row of djno, as there is no WHERE. An empty
// month is written as NULL, the state before any number was given out.
void setCounter(Database& db, const DocumentKind& kind, qint64 n, const QString& month)
{
    // Field names cannot be bound as parameters, so they are put into the text; the values are
    // bound.
    db.execute(QStringLiteral("UPDATE djno SET %1 = :n, %2 = :m").arg(kind.counterField, kind.counterMonthField),
               {{QStringLiteral("n"), n}, {QStringLiteral("m"), month.isEmpty() ? QVariant() : QVariant(month)}});
}

// Puts a bare header into the table past the numbering, so the counter knows nothing of the
// number.
void store(Database& db, const DocumentKind& kind, const QString& number, const QDate& date)
{
    db.insert(kind.headerTable, {{QStringLiteral("单据编号"), number}, {QStringLiteral("日期"), date}},
              QStringLiteral("rid"));
}
} // namespace

class TestDocumentNumbering : public QObject {
    Q_OBJECT
private slots:
    // Stored documents are written "sequence@day": "0012@0" is this month's
    // sequence 0012 dated today, "0004@-1" dated yesterday; "202604:0050@0" a
    // number of April re-dated to today.
    void claim_data()
    {
        QTest::addColumn<const DocumentKind*>("kind");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QString>("counterMonth");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("sequence");
        // The counter and its month are the state before the claim. The sequence stays text
        // because its zeros are part of what is checked.
        const struct {
            const char* name;
            qint64 counter;
            const char* month;
            QStringList stored;
            const char* sequence;
        } cases[] = {
            {"first of a month, whatever the counter held", 57, "202604", {}, "0001"},
            {"first ever (no month stored)", 0, "", {}, "0001"},
            {"next after the counter", 3, "202605", {}, "0004"},
            {"caught up with today's highest", 3, "202605", {"0007@0", "0012@0"}, "0013"},
            {"today's highest compared as a number", 3, "202605", {"9999@0", "10000@0"}, "10001"},
            {"the 1000th of a month in full", 999, "202605", {}, "1000"},
            {"a stored number is passed over", 3, "202605", {"0004@-1", "0005@-1"}, "0006"},
            {"the counter never goes back", 20, "202605", {"0005@0"}, "0021"},
            {"a re-dated number of another month", 3, "202605", {"202604:0050@0"}, "0004"},
            {"first of a month passes a stored 0001", 57, "202604", {"0001@0"}, "0002"},
        };
        // Ten cases for three kinds make 30 rows; the prefix in front keeps their names apart.
        for (const DocumentKind* kind : Kinds) {
            for (const auto& c : cases) {
                QTest::addRow("%s: %s", qPrintable(kind->prefix), c.name)
                    << kind << c.counter << QString::fromUtf8(c.month) << c.stored << QString::fromUtf8(c.sequence);
            }
        }
    }
    void claim()
    {
        QFETCH(const DocumentKind*, kind);
        QFETCH(qint64, counter);
        QFETCH(QString, counterMonth);
        QFETCH(QStringList, stored);
        QFETCH(QString, sequence);
        TestDatabase t;
        setCounter(t.db(), *kind, counter, counterMonth);
        for (const QString& s : stored) {
            // "0012@0" gives the number 0012 and the day offset 0. With a colon the month is in
            // the text itself: "202604:0050" becomes the prefix and 2026040050, while 0012 becomes
            // the prefix and 2026050012.
            const QStringList numberAndDay = s.split(QLatin1Char('@'));
            QString number = numberAndDay[0];
            number = number.contains(QLatin1Char(':')) ? kind->prefix + number.replace(QLatin1Char(':'), QString())
                                                       : kind->prefix + QStringLiteral("202605") + number;
            store(t.db(), *kind, number, Today.addDays(numberAndDay[1].toInt()));
        }
        // The other kinds' counters stand apart.
        const DocumentKind* other = Kinds[(Kinds.indexOf(kind) + 1) % Kinds.size()];
        // The next kind in the list, wrapping round at the end, holds 500 for the same month. A
        // claim that wrote to the wrong fields would change it.
        setCounter(t.db(), *other, 500, QStringLiteral("202605"));

        DocumentNumbering numbering(t.db(), *kind);
        const QString expected = kind->prefix + QStringLiteral("202605") + sequence;
        // The peek comes first on purpose: had it used up the number, the claim below would return
        // the one after.
        QCOMPARE(numbering.peek(Today), expected);
        QCOMPARE(numbering.claim(Today), expected);
        // This counter holds the last sequence given, as a plain number: after 0013 it reads 13.
        QCOMPARE(t->scalar(QStringLiteral("SELECT %1 FROM djno").arg(kind->counterField)).toString(),
                 QString::number(sequence.toLongLong()));
        QCOMPARE(t->scalar(QStringLiteral("SELECT %1 FROM djno").arg(kind->counterMonthField)).toString(),
                 QStringLiteral("202605"));
        QCOMPARE(t->scalar(QStringLiteral("SELECT %1 FROM djno").arg(other->counterField)).toInt(), 500);
        // The claim moved the counter: the next one follows it.
        QCOMPARE(numbering.claim(Today), kind->prefix + QStringLiteral("202605") + pad4(sequence.toLongLong() + 1));
        QCOMPARE(t->transactionDepth(), 0);
    }

    void twoWorkstationsNeverShareANumber_data()
    {
        QTest::addColumn<const DocumentKind*>("kind");
        for (const DocumentKind* kind : Kinds)
            QTest::newRow(qPrintable(kind->prefix)) << kind;
    }
    void twoWorkstationsNeverShareANumber()
    {
        QFETCH(const DocumentKind*, kind);
        TestDatabase t;
        const int perWorkstation = 60;
        // Each thread writes only to its own element, and the test reads them after both have
        // ended, so no lock is needed.
        QStringList numbers[2];
        QString failures[2];
        auto workstation = [&](int i) {
            // The index is copied because the parameter is gone once workstation() returns; the
            // test's own variables are used by reference and outlive the call.
            return QThread::create([&, i] {
                try {
                    // Opened inside the thread, so that the connection is made, used and closed
                    // there.
                    std::unique_ptr<Database> db = t.openSecond();
                    Session session;
                    session.storedName = QStringLiteral("甲%1").arg(i);
                    TradingDocuments documents(*db, session, *kind);
                    DocumentLine line;
                    line.values = {{QStringLiteral("商品编号"), QStringLiteral("A")}, {QStringLiteral("数量"), 1}};
                    for (int n = 0; n < perWorkstation; ++n) {
                        const DocumentResult r = documents.save({}, {line}, Today);
                        numbers[i] << r.number;
                    }
                } catch (const std::exception& e) {
                    // An exception must not leave the thread function, which would end the
                    // program. Its text is kept and reported by the test's own thread.
                    failures[i] = QString::fromUtf8(e.what());
                }
            });
        };
        std::unique_ptr<QThread> a(workstation(0));
        std::unique_ptr<QThread> b(workstation(1));
        a->start();
        b->start();
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        QVERIFY2(failures[0].isEmpty() && failures[1].isEmpty(), qPrintable(failures[0] + failures[1]));

        const QStringList all = numbers[0] + numbers[1];
        QSet<QString> expected;
        for (int n = 1; n <= 2 * perWorkstation; ++n)
            expected.insert(kind->prefix + QStringLiteral("202605") + pad4(n));
        // A set drops repeats: were one of the 120 numbers given twice, only 119 would be left and
        // the sets would differ.
        QCOMPARE(QSet<QString>(all.cbegin(), all.cend()), expected); // each once, none skipped
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(kind->headerTable)).toInt(),
                 2 * perWorkstation);
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(kind->lineTable)).toInt(), 2 * perWorkstation);
    }
};

QTEST_GUILESS_MAIN(TestDocumentNumbering)
#include "tst_documentnumbering.moc"
