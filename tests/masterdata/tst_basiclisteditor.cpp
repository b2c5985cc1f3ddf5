/*
 * Checks that BasicListEditor keeps its two tables, the lists and the entries of the chosen list,
 * in step with the rows of zllb and zlmc. Each test opens its own TestDatabase, loads an editor,
 * finds a list by its name and edits through the editor. The outcome is then read back, mostly
 * with SQL or a new BasicLists, so that what is stored can be told from what is only shown. A
 * trigger that refuses one entry name stands in for a failing write, to show what survives when a
 * save breaks off.
 */
#include "data/Database.h"
#include "masterdata/BasicListEditor.h"
#include "masterdata/BasicLists.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

// Literals are read as UTF-8, so this file must stay saved in that encoding.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Finds the first row whose current name matches, or -1. Rows shift when lists are added or
// removed, so a row number is only good until the next such change.
int rowOfList(BasicListEditor& e, const QString& name)
{
    for (int r = 0; r < e.lists()->rowCount(); ++r)
        if (e.lists()->value(r, u("资料类别")).toString() == name)
            return r;
    return -1;
}

// Names as the editor holds them now, in row order and with unsaved edits included.
QStringList entryNames(BasicListEditor& e)
{
    QStringList names;
    for (int r = 0; r < e.entries()->rowCount(); ++r)
        names << e.entries()->value(r, u("名称")).toString();
    return names;
}

// Asks the database and not the editor, so pending edits don't show. The join goes through the
// list's name, so a list without a row in zllb yields nothing, even if its entries are still in
// zlmc.
QStringList storedEntries(Database& db, const QString& list)
{
    return db.texts(u("SELECT zlmc.名称 FROM zlmc INNER JOIN zllb ON zllb.zid = zlmc.ZID "
                      "WHERE zllb.资料类别 = :n ORDER BY zlmc.rid"),
                    {{QStringLiteral("n"), list}});
}

// The database refuses to store an entry of this name.
void refuseEntryNamed(Database& db, const QString& name)
{
    // A trigger definition can't take bound values, so the name is put into the SQL text and must
    // not contain a quote.
    if (db.isSQLite()) {
        // ABORT undoes only the failing statement and leaves the transaction open, so taking back
        // earlier writes is left to the code that is saving.
        db.execute(QStringLiteral("CREATE TRIGGER refuse_entry BEFORE INSERT ON zlmc WHEN NEW.名称 = '%1' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                       .arg(name));
    } else {
        // The function body is itself a quoted string, hence the doubled quotes. RETURN NEW is
        // needed because a BEFORE trigger that returns null silently skips the row.
        db.execute(QStringLiteral("CREATE FUNCTION refuse_entry() RETURNS trigger LANGUAGE plpgsql AS "
                                  "'BEGIN IF NEW.名称 = ''%1'' THEN RAISE EXCEPTION ''refused''; END IF; "
                                  "RETURN NEW; END'")
                       .arg(name));
        db.execute(u("CREATE TRIGGER refuse_entry BEFORE INSERT ON zlmc FOR EACH ROW EXECUTE FUNCTION refuse_entry()"));
    }
}

// PostgreSQL needs the table to name a trigger. The function stays behind there, so
// refuseEntryNamed can run only once per database.
void allowEntries(Database& db)
{
    db.execute(db.isSQLite() ? u("DROP TRIGGER refuse_entry") : u("DROP TRIGGER refuse_entry ON zlmc"));
}

} // namespace

class TestBasicListEditor : public QObject {
    Q_OBJECT
private slots:
    void entriesFollowTheChosenList()
    {
        TestDatabase t;
        BasicListEditor e(t.db());
        e.load();
        QCOMPARE(e.chosenList(), 0);
        const int units = rowOfList(e, u("单位"));
        // Row 0 is already chosen after load(), so the list must lie elsewhere for the choice to
        // change anything.
        QVERIFY(units > 0);
        e.chooseList(units);
        QCOMPARE(entryNames(e), storedEntries(t.db(), u("单位")));
        // Without this, two empty lists would compare equal and prove nothing.
        QVERIFY(!entryNames(e).isEmpty());
        e.chooseList(rowOfList(e, u("付款方式")));
        QCOMPARE(entryNames(e), storedEntries(t.db(), u("付款方式")));
    }

    void entryOfANewListIsFoundByTheListsName()
    {
        TestDatabase t;
        BasicListEditor e(t.db());
        e.load();
        const int row = e.addList();
        e.lists()->setValue(row, u("资料类别"), u("纸质"));
        e.chooseList(row);
        const int entry = e.addEntry(); // writes the list first: the entry needs its zid
        QCOMPARE(entry, 0);
        // A key that is no longer null shows that addEntry() stored the list, although saveLists()
        // was never called.
        QVERIFY(!e.lists()->key(row).isNull());
        e.entries()->setValue(entry, u("名称"), u("牛皮纸"));
        e.saveEntries();
        QCOMPARE(BasicLists(t.db()).entries(u("纸质")), QStringList{u("牛皮纸")});
    }

    // "保存&S": the entries are written together or not at all, and stay in the
    // window when refused.
    void savingEntriesIsAllOrNothing_data()
    {
        QTest::addColumn<int>("refusedAt"); // which of the three new entries the database refuses
        QTest::newRow("first") << 0;
        QTest::newRow("last, after two were stored") << 2;
    }
    // The pending work mixes an update, a removal and three inserts, so a partial save would show
    // up in the stored names whichever kind ran first.
    void savingEntriesIsAllOrNothing()
    {
        QFETCH(int, refusedAt);
        TestDatabase t;
        BasicListEditor e(t.db());
        e.load();
        e.chooseList(rowOfList(e, u("单位")));
        const QStringList before = storedEntries(t.db(), u("单位"));
        // Rows 0 and 1 are both used, so the list must come with at least two entries.
        e.entries()->setValue(0, u("名称"), u("改过的单位"));
        e.removeEntry(1);
        QStringList added = {u("桶"), u("罐"), u("袋")};
        // With refusedAt 2 the names become 桶, 罐, 坏: two inserts succeed before the third fails
        // and must be taken back.
        added[refusedAt] = u("坏");
        for (const QString& name : added)
            e.entries()->setValue(e.addEntry(), u("名称"), name);
        // Taken before the failing save, because it serves twice: as what the window must still
        // show, and as what the second save must store.
        const QStringList edited = entryNames(e);
        refuseEntryNamed(t.db(), u("坏"));

        QVERIFY_THROWS_EXCEPTION(DbError, e.saveEntries());
        QCOMPARE(storedEntries(t.db(), u("单位")), before);
        // A transaction left open by the failed save would swallow the retry below.
        QCOMPARE(t->transactionDepth(), 0);
        QVERIFY(e.hasPendingChanges());
        QCOMPARE(entryNames(e), edited);

        allowEntries(t.db());
        // Nothing is typed again: the editor must still know which rows are new, changed or
        // removed.
        e.saveEntries();
        QCOMPARE(storedEntries(t.db(), u("单位")), edited);
    }

    void choosingAnotherListWritesThePendingEntries()
    {
        TestDatabase t;
        BasicListEditor e(t.db());
        e.load();
        e.chooseList(rowOfList(e, u("业务员")));
        e.entries()->setValue(e.addEntry(), u("名称"), u("王五"));
        e.chooseList(rowOfList(e, u("仓库")));
        // The expected list holds only the new name, so 业务员 has no entries in a fresh database.
        QCOMPARE(storedEntries(t.db(), u("业务员")), QStringList{u("王五")});
        QVERIFY(!e.hasPendingChanges());
    }

    // Changing lists saves first. If that save throws, the choice must not move, or the unsaved
    // entry would be lost from the window.
    void choosingIsRefusedWhenThePendingEntriesCannotBeWritten()
    {
        TestDatabase t;
        BasicListEditor e(t.db());
        e.load();
        const int salespeople = rowOfList(e, u("业务员"));
        e.chooseList(salespeople);
        e.entries()->setValue(e.addEntry(), u("名称"), u("坏"));
        refuseEntryNamed(t.db(), u("坏"));
        QVERIFY_THROWS_EXCEPTION(DbError, e.chooseList(rowOfList(e, u("仓库"))));
        QCOMPARE(e.chosenList(), salespeople);
        QCOMPARE(entryNames(e), QStringList{u("坏")});
    }

    void removedListLeavesItsEntries()
    {
        TestDatabase t;
        BasicListEditor e(t.db());
        e.load();
        // The key is read now because the row is gone after removeList(), and the orphaned entries
        // can then be found only by this number.
        const qint64 zid = e.lists()->key(rowOfList(e, u("单位"))).toLongLong();
        const int entries =
            t->scalar(u("SELECT COUNT(*) FROM zlmc WHERE ZID = :z"), {{QStringLiteral("z"), zid}}).toInt();
        QVERIFY(entries > 0);
        e.removeList(rowOfList(e, u("单位")));
        QVERIFY(!BasicLists(t.db()).units().isEmpty()); // not before the save
        e.saveLists();
        QCOMPARE(rowOfList(e, u("单位")), -1);
        QVERIFY(BasicLists(t.db()).units().isEmpty());
        // The count is unchanged: saving deletes the list's own row and does not cascade to its
        // entries.
        QCOMPARE(t->scalar(u("SELECT COUNT(*) FROM zlmc WHERE ZID = :z"), {{QStringLiteral("z"), zid}}).toInt(),
                 entries);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included at the end of this
// same file.
QTEST_MAIN(TestBasicListEditor)
#include "tst_basiclisteditor.moc"
