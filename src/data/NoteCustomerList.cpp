#include "data/Database.h"
#include "data/SchemaSteps.h"

namespace ostrel::SchemaSteps {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

// The customer names of the saved notes, each once with how many notes carry it, kept by
// triggers as notes come, go or change customer. The records page's customer drop-down
// reads it in one ordered scan: finding the ten thousand names among the notes takes one
// index seek each, which a server answers ten times slower than SQLite. A name counts
// as one whatever its letter case, like the column it comes from.
void addNoteCustomerList(Database& db)
{
    if (db.isSQLite()) {
        db.execute(u("CREATE TABLE IF NOT EXISTS shd_khmc (客户名称 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, "
                     "单数 INTEGER NOT NULL) WITHOUT ROWID"));
        const auto add = [](const char* row) {
            return u("INSERT OR IGNORE INTO shd_khmc (客户名称, 单数) VALUES (%1.客户名称, 0); "
                     "UPDATE shd_khmc SET 单数 = 单数 + 1 WHERE 客户名称 = %1.客户名称;")
                .arg(u(row));
        };
        const auto remove = [](const char* row) {
            return u("UPDATE shd_khmc SET 单数 = 单数 - 1 WHERE 客户名称 = %1.客户名称; "
                     "DELETE FROM shd_khmc WHERE 客户名称 = %1.客户名称 AND 单数 <= 0;")
                .arg(u(row));
        };
        db.execute(u("CREATE TRIGGER IF NOT EXISTS shd_khmc_ai AFTER INSERT ON shd WHEN new.客户名称 > '' BEGIN ")
                   + add("new") + u(" END"));
        db.execute(u("CREATE TRIGGER IF NOT EXISTS shd_khmc_ad AFTER DELETE ON shd WHEN old.客户名称 > '' BEGIN ")
                   + remove("old") + u(" END"));
        db.execute(u("CREATE TRIGGER IF NOT EXISTS shd_khmc_au_old AFTER UPDATE OF 客户名称 ON shd "
                     "WHEN old.客户名称 > '' BEGIN ")
                   + remove("old") + u(" END"));
        db.execute(u("CREATE TRIGGER IF NOT EXISTS shd_khmc_au_new AFTER UPDATE OF 客户名称 ON shd "
                     "WHEN new.客户名称 > '' BEGIN ")
                   + add("new") + u(" END"));
    } else {
        db.execute(
            u("CREATE TABLE IF NOT EXISTS shd_khmc (客户名称 CITEXT NOT NULL PRIMARY KEY, 单数 INTEGER NOT NULL)"));
        // TRUNCATE (a restore into the server) fires no row triggers: it empties the list at once.
        db.execute(u("CREATE OR REPLACE FUNCTION shd_khmc_keep() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                     "IF TG_OP = 'TRUNCATE' THEN DELETE FROM shd_khmc; RETURN NULL; END IF; "
                     "IF TG_OP IN ('DELETE', 'UPDATE') THEN IF OLD.客户名称 > '' THEN "
                     "UPDATE shd_khmc SET 单数 = 单数 - 1 WHERE 客户名称 = OLD.客户名称; "
                     "DELETE FROM shd_khmc WHERE 客户名称 = OLD.客户名称 AND 单数 <= 0; END IF; END IF; "
                     "IF TG_OP IN ('INSERT', 'UPDATE') THEN IF NEW.客户名称 > '' THEN "
                     "INSERT INTO shd_khmc AS k (客户名称, 单数) VALUES (NEW.客户名称, 1) "
                     "ON CONFLICT (客户名称) DO UPDATE SET 单数 = k.单数 + 1; END IF; END IF; "
                     "RETURN NULL; END $$"));
        db.execute(u("DROP TRIGGER IF EXISTS shd_khmc_row ON shd"));
        db.execute(u("DROP TRIGGER IF EXISTS shd_khmc_truncate ON shd"));
        db.execute(u("CREATE TRIGGER shd_khmc_row AFTER INSERT OR DELETE OR UPDATE OF 客户名称 ON shd "
                     "FOR EACH ROW EXECUTE FUNCTION shd_khmc_keep()"));
        db.execute(u("CREATE TRIGGER shd_khmc_truncate AFTER TRUNCATE ON shd "
                     "FOR EACH STATEMENT EXECUTE FUNCTION shd_khmc_keep()"));
    }
    // Run again on a file that has them, the step leaves everything as it would make it.
    db.execute(u("DELETE FROM shd_khmc"));
    db.execute(u("INSERT INTO shd_khmc (客户名称, 单数) SELECT MIN(客户名称), COUNT(*) FROM shd "
                 "WHERE 客户名称 > '' GROUP BY 客户名称"));
}

} // namespace ostrel::SchemaSteps
