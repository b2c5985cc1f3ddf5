/*
 * Gives each test case a migrated database, on SQLite or PostgreSQL depending on an environment
 * variable. With SQLite the constructor opens a file in the object's own temporary folder; with
 * PostgreSQL it takes the one database shared by the process, then drops and recreates its public
 * schema before migrating. Two PostgreSQL instances must therefore not be alive at once in a
 * process, since constructing the second drops the tables of the first.
 */
#include "support/TestDatabase.h"

#include "data/Schema.h"
#include "data/SchemaMigrator.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QtTest>

namespace ostrel::test {

namespace {

QString pgKeywords()
{
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("OSTREL_TEST_PG"));
}

// One database per test process, made on first use and dropped at exit.
struct PgProcessDatabase {
    ConnectionSettings admin;
    ConnectionSettings mine;

    PgProcessDatabase()
    {
        admin = ConnectionSettings::fromPostgresKeywords(pgKeywords());
        mine = admin;
        mine.databaseName = QStringLiteral("ostrel_t_%1").arg(QCoreApplication::applicationPid());
        Database server(admin);
        server.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + mine.databaseName);
        server.execute(QStringLiteral("CREATE DATABASE ") + mine.databaseName);
        // The setting applies to sessions opened afterwards, so it comes before `fresh`, and later
        // connections find citext in ext without a schema prefix.
        server.execute(QStringLiteral("ALTER DATABASE %1 SET search_path = public, ext").arg(mine.databaseName));
        Database fresh(mine);
        // citext lives outside "public" so that emptying public between cases keeps it.
        fresh.execute(QStringLiteral("CREATE SCHEMA ext"));
        fresh.execute(QStringLiteral("CREATE EXTENSION citext SCHEMA ext"));
    }
    ~PgProcessDatabase()
    {
        // This runs during static destruction, where an escaping exception would end the process
        // through std::terminate. A database left behind by a failed drop is removed by the
        // constructor of a later process with the same id.
        try {
            Database server(admin);
            server.execute(QStringLiteral("DROP DATABASE IF EXISTS ") + mine.databaseName);
        } catch (...) {
        }
    }
};

PgProcessDatabase& pgProcessDatabase()
{
    static PgProcessDatabase instance;
    return instance;
}

} // namespace

bool TestDatabase::onPostgres()
{
    return !pgKeywords().isEmpty();
}

TestDatabase::TestDatabase()
{
    if (onPostgres()) {
        m_settings = pgProcessDatabase().mine;
        m_db = std::make_unique<Database>(m_settings);
        m_db->execute(QStringLiteral("DROP SCHEMA IF EXISTS public CASCADE"));
        m_db->execute(QStringLiteral("CREATE SCHEMA public"));
    } else {
        m_settings.dialect = Dialect::SQLite;
        m_settings.sqliteFile = QDir(m_dir.path()).filePath(QStringLiteral("trfp.db"));
        m_db = std::make_unique<Database>(m_settings);
    }
    SchemaMigrator::migrate(*m_db);
}

TestDatabase::~TestDatabase() = default;

std::unique_ptr<Database> TestDatabase::openSecond() const
{
    return std::make_unique<Database>(m_settings, Database::OpenMode::MustExist);
}

void TestDatabase::fillEveryTable(Database& db)
{
    for (const TableDef& t : Schema::tables()) {
        QVariantMap row;
        for (const FieldDef& f : t.fields) {
            if (f.type == FieldType::Text) {
                row.insert(f.name, QStringLiteral("marked"));
                // One marked field is enough; a table without a text field is inserted with an
                // empty row.
                break;
            }
        }
        db.insert(t.name, row, t.keyField());
    }
}

} // namespace ostrel::test
