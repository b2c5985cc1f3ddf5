/*
 * Checks that an ordered statement read page by page gives the same rows in the same order as when
 * read whole. Keyset::parse() takes the ORDER BY text, keyOf() picks the key values from the
 * current row, and page() builds the statement for the rows after that key and puts the values it
 * needs into the parameter map. The last key of one page leads to the next, and an empty key asks
 * for the first page.
 */
#include "data/Database.h"
#include "data/Keyset.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

// Rows with ties and empty values in every column, keys not in any column's order.
void addRows(Database& db)
{
    db.execute(QStringLiteral("CREATE TABLE keyset_rows (id INTEGER PRIMARY KEY, name TEXT, amount NUMERIC(12, 2), "
                              "day DATE)"));
    struct Row {
        int id;
        const char* name;
        QVariant amount;
        QDate day;
    };
    // Ordered by name and id, the three rows named 甲 come as 1, 4, 5. A page may end between them,
    // and the next must then go on by id without repeating or skipping one.
    const Row rows[] = {
        {4, "甲", 10, QDate(2024, 5, 1)},
        {2, "乙", {}, QDate(2024, 5, 1)},
        {9, nullptr, 10, {}},
        {1, "甲", 20.5, QDate(2024, 6, 1)},
        {7, "ab", 10, {}},
        {3, nullptr, {}, QDate(2024, 4, 30)},
        {8, "乙", 5.5, QDate(2024, 5, 1)},
        {5, "甲", 10, QDate(2024, 6, 1)},
        {6, "AB", 20.5, {}},
    };
    // A null name, an invalid date and an empty variant are stored as NULL, which SQLite sorts
    // first and PostgreSQL last by default.
    for (const Row& r : rows)
        db.execute(QStringLiteral("INSERT INTO keyset_rows (id, name, amount, day) VALUES (:i, :n, :a, :d)"),
                   {{QStringLiteral("i"), r.id},
                    {QStringLiteral("n"), r.name ? QVariant(QString::fromUtf8(r.name)) : QVariant()},
                    {QStringLiteral("a"), r.amount},
                    {QStringLiteral("d"), r.day.isValid() ? QVariant(r.day) : QVariant()}});
}

} // namespace

class TestKeyset : public QObject {
    Q_OBJECT

private slots:
    // Every order ends in id, which is unique. Without such a last term, rows with equal values
    // would have no fixed place and a page could not tell where to go on.
    void pagesAddUpToTheWholeOrderedStatement_data()
    {
        QTest::addColumn<QString>("orderBy");
        for (const char* column : {"name", "amount", "day"}) {
            QTest::newRow(column) << QStringLiteral("%1, id").arg(QLatin1String(column));
            QTest::newRow((QByteArray(column) + " desc").constData())
                << QStringLiteral("%1 DESC, id DESC").arg(QLatin1String(column));
        }
        QTest::newRow("two terms, directions mixed") << QStringLiteral("name, amount DESC, id");
        QTest::newRow("two terms, tie-break descending") << QStringLiteral("day DESC, name, id DESC");
        // Terms that all run one way are compared as one row where no empty value is in the way.
        QTest::newRow("three terms ascending") << QStringLiteral("name, amount, id");
        QTest::newRow("three terms descending") << QStringLiteral("day DESC, amount DESC, id DESC");
        QTest::newRow("row key alone") << QStringLiteral("id DESC");
    }
    void pagesAddUpToTheWholeOrderedStatement()
    {
        QFETCH(QString, orderBy);
        // Once filled, the table is only read, so the test rows cannot influence each other
        // through it.
        static TestDatabase* shared = nullptr; // one fixture for the whole table
        if (!shared) {
            shared = new TestDatabase;
            addRows(shared->db());
        }
        Database& db = shared->db();
        // A parameter of the statement's own goes along with the key's.
        const QString statement = QStringLiteral("SELECT id, name, amount, day FROM keyset_rows WHERE id <> :skip");
        // No row has id 100, so all nine rows remain.
        const QVariantMap params{{QStringLiteral("skip"), 100}};
        const QStringList whole = db.texts(statement + QStringLiteral(" ORDER BY ") + orderBy, params);
        QCOMPARE(whole.size(), 9);

        const Keyset key = Keyset::parse(orderBy);
        for (int pageSize : {1, 2, 5}) {
            QStringList paged;
            QVariantList last;
            // Pages of one row need nine full pages and an empty one, ten passes in all. The bound
            // also ends the loop if a key fails to move forward.
            for (int pages = 0; pages <= whole.size(); ++pages) {
                // A new copy for each page, so that values added for the previous key do not pile
                // up.
                QVariantMap p = params;
                QSqlQuery q = db.query(key.page(statement, last, db, p, pageSize), p);
                int read = 0;
                while (q.next()) {
                    paged << q.value(0).toString();
                    last = key.keyOf(q);
                    ++read;
                }
                // A short page is the last: with a size of 5 the nine rows come as 5 and 4.
                if (read < pageSize)
                    break;
            }
            QCOMPARE(paged, whole);
        }
    }

    void afterTheLastKeyThereIsNothing()
    {
        TestDatabase t;
        addRows(t.db());
        // The last row of the order, whether its value is empty or not.
        for (const QString& orderBy : {QStringLiteral("day, id"), QStringLiteral("day DESC, id DESC")}) {
            const QString statement = QStringLiteral("SELECT id, day FROM keyset_rows");
            const Keyset key = Keyset::parse(orderBy);
            QVariantMap p;
            QSqlQuery q = t->query(statement + QStringLiteral(" ORDER BY ") + orderBy, p);
            QVariantList last;
            while (q.next())
                last = key.keyOf(q);
            // Called without a page size, so any row left after the key would show.
            QSqlQuery after = t->query(key.page(statement, last, t.db(), p), p);
            QVERIFY2(!after.next(), qPrintable(orderBy));
        }
    }
};

QTEST_GUILESS_MAIN(TestKeyset)
#include "tst_keyset.moc"
