#pragma once
#include "data/Database.h"

namespace ostrel::test {

// PostgreSQL: another application's table on the same database whose statistics cannot be
// gathered, so the server's VACUUM ANALYZE after a load fails on it once the load is
// committed. Removed again when it goes out of scope.
class TidyUpRefused {
public:
    explicit TidyUpRefused(const ConnectionSettings& server) : m_db(server)
    {
        m_db.execute(QStringLiteral("CREATE SCHEMA tidy_trap"));
        m_db.execute(QStringLiteral("CREATE TABLE tidy_trap.t (a INTEGER)"));
        m_db.execute(QStringLiteral("INSERT INTO tidy_trap.t VALUES (1)"));
        m_db.execute(QStringLiteral("CREATE FUNCTION tidy_trap.f(INTEGER) RETURNS INTEGER LANGUAGE sql IMMUTABLE "
                                    "AS 'SELECT $1'"));
        m_db.execute(QStringLiteral("CREATE INDEX ON tidy_trap.t (tidy_trap.f(a))"));
        m_db.execute(QStringLiteral("CREATE OR REPLACE FUNCTION tidy_trap.f(INTEGER) RETURNS INTEGER LANGUAGE plpgsql "
                                    "IMMUTABLE AS 'BEGIN RAISE EXCEPTION ''no statistics here''; END'"));
    }
    ~TidyUpRefused()
    {
        try {
            m_db.execute(QStringLiteral("DROP SCHEMA tidy_trap CASCADE"));
        } catch (const DbError&) {
        }
    }
    TidyUpRefused(const TidyUpRefused&) = delete;
    TidyUpRefused& operator=(const TidyUpRefused&) = delete;

private:
    Database m_db;
};

} // namespace ostrel::test
