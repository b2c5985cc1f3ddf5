#include "data/Schema.h"
#include "data/SchemaMigrator.h"
#include "maintenance/DataBackup.h"
#include "maintenance/DataTransfer.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Every row of every table of the data model in key order, each value in one spelling
// for both engines (a yes/no as 0/1, a time as text, a picture by its digest).
QStringList contents(Database& db)
{
    QStringList lines;
    for (const TableDef& table : Schema::tables()) {
        if (!db.tableExists(table.name))
            continue;
        QStringList names;
        for (const FieldDef& f : table.fields)
            names << f.name;
        QSqlQuery q = db.query(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(names.join(u(", ")), table.name, table.keyField()));
        while (q.next()) {
            QStringList row{table.name};
            for (int i = 0; i < table.fields.size(); ++i) {
                const FieldDef& f = table.fields.at(i);
                const QVariant v = q.value(i);
                QString shown;
                if (v.isNull() && f.type != FieldType::YesNo)
                    shown = u("∅");
                else if (f.type == FieldType::YesNo)
                    shown = QString::number(v.toBool() || v.toInt() != 0 ? 1 : 0);
                else if (f.type == FieldType::Double || f.type == FieldType::Currency)
                    shown = QString::number(v.toDouble(), 'g', 12);
                else if (f.type == FieldType::DateTime)
                    shown = v.toDateTime().toString(u("yyyy-MM-dd HH:mm:ss"));
                else if (f.type == FieldType::Picture)
                    shown = QString::fromLatin1(
                        QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha1).toHex());
                else
                    shown = v.toString();
                row << f.name + QLatin1Char('=') + shown;
            }
            lines << row.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// A little of everything the copy has to carry: a customer tree, a product with a
// picture and a tick, a note with its time, amounts and lines, its stock move, a recorded backup.
void addFixture(Database& db)
{
    const qint64 parent = db.insert(u("cust"), {{u("客户名称"), u("华东区")}, {u("FatherId"), 0}}, u("psid"));
    db.insert(u("cust"), {{u("客户名称"), u("ABC 五金店")}, {u("FatherId"), parent}, {u("是否打印单价"), true}},
              u("psid"));
    db.insert(u("sp"),
              {{u("商品编号"), u("A-01")},
               {u("名称"), u("螺丝刀")},
               {u("进价"), 3.25},
               {u("售价"), 5.5},
               {u("商品图标"), QByteArray("\x89PNG\r\n\x1a\n\0\xff", 10)},
               {u("选择"), true}},
              u("编号"));
    db.execute(u("INSERT INTO shd (送货单号, 日期, 日期2, 客户名称, 总金额, 状态) "
                 "VALUES ('202612130001', '2026-12-13', :t, 'ABC 五金店', 16.5, '已打印')"),
               {{u("t"), db.toStorage(QDateTime(QDate(2026, 12, 13), QTime(9, 30, 15)))}});
    for (int i = 1; i <= 3; ++i) {
        db.execute(u("INSERT INTO shdsp (id, 送货单号, 客户名称, 商品编号, 名称, 数量, 售价, 散数单价, 金额) "
                     "VALUES (:i, '202612130001', 'ABC 五金店', 'A-01', '螺丝刀', :i, 5.5, 0.1234, :a)"),
                   {{u("i"), i}, {u("a"), 5.5 * i}});
    }
    // The note's goods out of stock, as the ledger records them.
    db.execute(u("INSERT INTO stock_moves (时间, 商品编号, 数量, 结存, 单位成本, 单据类型, 单据编号, 工作站, 操作员) "
                 "VALUES (:t, 'A-01', -6, -6, 3.25, '送货单', '202612130001', '前台', 'Admin')"),
               {{u("t"), db.toStorage(QDateTime(QDate(2026, 12, 13), QTime(9, 31, 0)))}});
    DataBackup(db).recordBackup(u("2026-12-13 18:00:00"), u("/backups/20261213"));
}

// The tables of the data as the engine lists them.
QStringList tablesPresent(Database& db)
{
    if (db.isSQLite())
        return db.texts(u("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                          "ORDER BY name"));
    return db.texts(u("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                      "AND table_type = 'BASE TABLE' ORDER BY table_name"));
}

// What the trigger-kept tables hold, in one spelling: the notes' customer names, and on
// SQLite the note totals (a server sums the lines by an index).
QStringList derivedContents(Database& db)
{
    QStringList lines = db.texts(u("SELECT 客户名称 || '=' || CAST(单数 AS TEXT) FROM shd_khmc ORDER BY 客户名称"));
    if (db.tableExists(u("shdhj")))
        lines += db.texts(u("SELECT 送货单号 || '=' || CAST(数量 AS TEXT) FROM shdhj ORDER BY 送货单号"));
    return lines;
}

ConnectionSettings fileAt(const QString& file)
{
    ConnectionSettings s;
    s.sqliteFile = file;
    return s;
}

} // namespace

class TestDataTransfer : public QObject {
    Q_OBJECT
private slots:
    // Written out as a data file and read back, every table is equal row for row, and
    // new rows go on numbering after the restored ones.
    void writtenOutAndLoadedBackEqualTableByTable()
    {
        TestDatabase t;
        addFixture(t.db());
        const QStringList before = contents(t.db());
        const QString file = t.folder() + u("/copy/trfp.db");
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        int done = -1, total = -1;
        QCOMPARE(DataTransfer::writeSQLiteFile(t.db(), file,
                                               [&](int d, int n) {
                                                   if (n > 0) // a check going on reports no measure
                                                       done = d, total = n;
                                               }),
                 QString());
        QVERIFY(total > 5);
        QCOMPARE(done, total);
        const SQLiteCopy::Inspection check = SQLiteCopy::inspect(file);
        QCOMPARE(check.problem, QString());
        QCOMPARE(check.version, SchemaMigrator::latestVersion());
        QVERIFY(!QFileInfo::exists(file + u("-wal")));
        {
            Database copy(fileAt(file), Database::OpenMode::MustExist);
            QCOMPARE(contents(copy), before);
        }

        t->execute(u("DELETE FROM shdsp WHERE id = 2"));
        t->execute(u("UPDATE sp SET 售价 = 99"));
        t->insert(u("cust"), {{u("客户名称"), u("after the copy")}}, u("psid"));
        QCOMPARE(DataTransfer::loadSQLiteFile(file, t.db()), QString());
        QCOMPARE(contents(t.db()), before);

        const qint64 highest = t->scalar(u("SELECT MAX(psid) FROM cust")).toLongLong();
        QVERIFY(t->insert(u("cust"), {{u("客户名称"), u("next")}}, u("psid")) > highest);
        QVERIFY(t->insert(u("shdsp"), {{u("送货单号"), u("202612130001")}}, u("spid")) > 3);
    }

    // Backup, restore and the move to a server carry every table a data file of this version
    // has: each table of the schema row by row (a table that is neither in the schema nor kept
    // by triggers from one fails here), the trigger-kept ones rebuilt from their sources.
    void everyTableIsCarried()
    {
        TestDatabase t;
        QStringList unknown;
        const QStringList derivedTables = Schema::derivedTables();
        for (const QString& name : tablesPresent(t.db())) {
            // SQLite keeps a search index's own tables beside it.
            const bool shadow = std::any_of(derivedTables.cbegin(), derivedTables.cend(),
                                            [&](const QString& d) { return name.startsWith(d + QLatin1Char('_')); });
            if (!Schema::table(name) && !derivedTables.contains(name) && !shadow
                && name != u("schema_version"))
                unknown << name;
        }
        QVERIFY2(unknown.isEmpty(), qPrintable(u("tables no copy carries: ") + unknown.join(u(", "))));

        addFixture(t.db());
        TestDatabase::fillEveryTable(t.db());
        const QStringList before = contents(t.db());
        const QStringList derived = derivedContents(t.db());
        for (const TableDef& table : Schema::tables())
            QVERIFY2(before.contains(QRegularExpression(QStringLiteral("%1\\|.*").arg(table.name))),
                     qPrintable(table.name));
        QVERIFY(!derived.isEmpty());
        const QString file = t.folder() + u("/copy/trfp.db");
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QCOMPARE(DataTransfer::writeSQLiteFile(t.db(), file), QString());
        {
            Database copy(fileAt(file), Database::OpenMode::MustExist);
            QCOMPARE(contents(copy), before);
            if (t->isSQLite())
                QCOMPARE(derivedContents(copy), derived);
            else
                QCOMPARE(derivedContents(copy).mid(0, derived.size()), derived);
        }
        for (const TableDef& table : Schema::tables())
            t->execute(QStringLiteral("DELETE FROM ") + table.name);
        QCOMPARE(DataTransfer::loadSQLiteFile(file, t.db()), QString());
        QCOMPARE(contents(t.db()), before);
        QCOMPARE(derivedContents(t.db()), derived);
    }

    // A value that the target cannot hold stops the load; the target keeps what it had.
    void failedLoadLeavesTheDataAsItWas()
    {
        TestDatabase t;
        addFixture(t.db());
        const QString file = t.folder() + u("/odd.db");
        QCOMPARE(DataTransfer::writeSQLiteFile(t.db(), file), QString());
        {
            Database odd(fileAt(file), Database::OpenMode::MustExist);
            odd.execute(u("UPDATE shdsp SET 数量 = 'twelve' WHERE id = 3"));
            odd.execute(u("INSERT INTO cust (客户名称) VALUES ('only in the file')"));
        }
        t->execute(u("DELETE FROM shdsp WHERE id = 1"));
        const QStringList before = contents(t.db());
        const QString problem = DataTransfer::loadSQLiteFile(file, t.db());
        QVERIFY(problem.contains(u("twelve")));
        QCOMPARE(contents(t.db()), before);
    }

    // What the schema keeps beside the rows comes through a load: the list of the notes'
    // customer names follows the loaded notes (a server empties its tables with TRUNCATE), and
    // a server's indexes, made again after the load, keep their larger statistics samples.
    void loadKeepsWhatTheSchemaAddsToTheRows()
    {
        TestDatabase t;
        addFixture(t.db());
        const QString file = t.folder() + u("/copy.db");
        QCOMPARE(DataTransfer::writeSQLiteFile(t.db(), file), QString());
        t->execute(u("INSERT INTO shd (送货单号, 客户名称) VALUES ('X1', 'only before the load'), "
                     "('X2', 'ABC 五金店')"));
        QCOMPARE(DataTransfer::loadSQLiteFile(file, t.db()), QString());
        QCOMPARE(t->texts(u("SELECT 客户名称 || '=' || CAST(单数 AS TEXT) FROM shd_khmc ORDER BY 客户名称")),
                 QStringList{u("ABC 五金店=1")});
        if (TestDatabase::onPostgres()) {
            // Vacuumed after the load: the notes' pages are marked all-visible for index-only reads.
            QCOMPARE(t->scalar(u("SELECT relallvisible FROM pg_class WHERE oid = 'shd'::regclass")).toInt(), 1);
            QCOMPARE(t->scalar(u("SELECT attstattarget FROM pg_attribute "
                                 "WHERE attrelid = 'ix_shd_客户名称_trgm'::regclass AND attnum = 1"))
                         .toInt(),
                     1000);
        }
    }

    // An older backup is brought up to date on a copy: the chosen file stays as it was.
    void olderFileIsUpgradedOnACopy()
    {
        TestDatabase t;
        const QString file = t.folder() + u("/old.db");
        {
            Database old(fileAt(file));
            SchemaMigrator::migrate(old);
            old.execute(u("INSERT INTO cust (客户名称) VALUES ('from an older version')"));
            old.execute(u("DELETE FROM schema_version WHERE version > 8"));
        }
        const QByteArray digest = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
        }();
        QCOMPARE(DataTransfer::loadSQLiteFile(file, t.db()), QString());
        QCOMPARE(t->scalar(u("SELECT count(*) FROM cust WHERE 客户名称 = 'from an older version'")).toInt(), 1);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1), digest);
    }

    // A database of this version lacking a table or field the program needs is named as such
    // (ostrel-admin check of a server); a whole one is not.
    void missingTablesAndFieldsAreNamed()
    {
        TestDatabase t;
        QCOMPARE(DataTransfer::schemaProblem(t.db()), QString());
        t->execute(u("ALTER TABLE cust DROP COLUMN 送货地址"));
        t->execute(u("DROP TABLE print_log"));
        const QString problem = DataTransfer::schemaProblem(t.db());
        QVERIFY2(problem.contains(u("cust.送货地址")) && problem.contains(u("print_log")), qPrintable(problem));
    }

    // Moving a data file to a server: into a new database, or one with only its starting
    // rows; a database that already holds business is refused and left as it was.
    void moveIntoAnEmptyDatabaseOnly_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("moved");
        QTest::newRow("no tables yet") << "new" << true;
        QTest::newRow("only the starting rows") << "fresh" << true;
        QTest::newRow("holding notes") << "busy" << false;
        // No notes yet is no empty database: every row of ours counts.
        QTest::newRow("holding customers only") << "customers" << false;
        QTest::newRow("its company record filled in") << "company" << false;
    }
    void moveIntoAnEmptyDatabaseOnly()
    {
        QFETCH(QString, target);
        QFETCH(bool, moved);
        TestDatabase source;
        addFixture(source.db());
        const QStringList shop = contents(source.db());
        const QString file = source.folder() + u("/shop.db");
        QCOMPARE(DataTransfer::writeSQLiteFile(source.db(), file), QString());

        // On a server both test databases are one: the file is written before it is emptied.
        TestDatabase t;
        std::unique_ptr<Database> other;
        Database* to = &t.db();
        if (target == QLatin1String("new")) {
            if (TestDatabase::onPostgres()) {
                t->execute(u("DROP SCHEMA public CASCADE"));
                t->execute(u("CREATE SCHEMA public"));
            } else {
                other = std::make_unique<Database>(fileAt(t.folder() + u("/new.db")));
                to = other.get();
            }
            QCOMPARE(SchemaMigrator::currentVersion(*to), 0);
        } else if (target == QLatin1String("busy")) {
            to->execute(u("INSERT INTO shd (送货单号, 客户名称) VALUES ('X1', 'already here')"));
        } else if (target == QLatin1String("customers")) {
            for (int i = 1; i <= 32; ++i)
                to->execute(u("INSERT INTO cust (客户名称) VALUES (:n)"), {{u("n"), u("客户 %1").arg(i)}});
        } else if (target == QLatin1String("company")) {
            to->execute(u("UPDATE 销货单位 SET 中文名称 = '华东五金有限公司'"));
        }
        const QStringList before = moved ? QStringList() : contents(*to);
        // Asked before any file is made (the demo-data tool does), the answer is the same.
        QCOMPARE(DataTransfer::targetProblem(*to).isEmpty(), moved);
        const QString problem = DataTransfer::moveInto(file, *to);
        if (moved) {
            QCOMPARE(problem, QString());
            QCOMPARE(contents(*to), shop);
        } else {
            QVERIFY(problem.contains(u("只能迁移到空的数据库")));
            QCOMPARE(contents(*to), before);
        }
    }
};

QTEST_GUILESS_MAIN(TestDataTransfer)
#include "tst_datatransfer.moc"
