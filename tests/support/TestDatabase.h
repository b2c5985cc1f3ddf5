#pragma once
#include "data/Database.h"

#include <QTemporaryDir>
#include <memory>

namespace ostrel::test {

// A fresh, migrated database for one test case: a new SQLite file in a
// temporary folder, or, when OSTREL_TEST_PG names a server, an emptied
// PostgreSQL schema in a database of this test process's own.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();

    Database& db() { return *m_db; }
    Database* operator->() { return m_db.get(); }
    QString folder() const { return m_dir.path(); }
    static bool onPostgres();
    // Opens a second connection to the same data (another workstation).
    std::unique_ptr<Database> openSecond() const;
    // Where the data is: the SQLite file, or the PostgreSQL database of this test process.
    const ConnectionSettings& settings() const { return m_settings; }
    // One more row in every table of the schema, whatever it holds, its first text field
    // marked "marked", as tables added in later versions have in a file in use.
    static void fillEveryTable(Database& db);

private:
    QTemporaryDir m_dir;
    ConnectionSettings m_settings;
    std::unique_ptr<Database> m_db;
};

} // namespace ostrel::test
