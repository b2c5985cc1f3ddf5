#include "data/SchemaSteps.h"

#include "data/NoteSearch.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/Transaction.h"

namespace ostrel {

const QStringList& smartSearchFields()
{
    static const QStringList fields = [] {
        QStringList r;
        for (const char* f : {"日期", "送货单号", "客户名称", "状态", "签回人员", "送货车牌", "送货地址", "联系电话",
                              "开单人员", "业务员", "录入人员", "备注"})
            r << QString::fromUtf8(f);
        return r;
    }();
    return fields;
}

QString noteSearchText(const Database& db)
{
    if (db.sql().trigramTables())
        return {};
    // A line break between the fields, which no text typed in the box holds. A pattern
    // with a wildcard may still match across two fields, so the searches keep their
    // per-field conditions beside this one.
    QStringList parts;
    for (const QString& f : smartSearchFields())
        parts << QStringLiteral("coalesce(shd.%1::text, '')").arg(f);
    return QStringLiteral("lower(%1)").arg(parts.join(QStringLiteral(" || '\n' || ")));
}

namespace SchemaSteps {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList names(std::initializer_list<const char*> list)
{
    QStringList r;
    for (const char* n : list)
        r << u(n);
    return r;
}

// The note fields the query box searches by contains-match: the twelve fields of
// the smart query and the payment box's field. The record search reads the
// same list (RecordQuery), so keep the two in step.
QStringList noteColumns()
{
    return names({"日期", "送货单号", "客户名称", "状态", "签回人员", "送货车牌", "送货地址", "联系电话", "开单人员",
                  "业务员", "录入人员", "备注", "收款方式"});
}

// The line fields the product search matches.
QStringList lineColumns()
{
    return names({"商品编号", "名称", "规格型号"});
}

// PostgreSQL answers contains-matches from trigram GIN indexes when the
// pg_trgm extension may be created here; without it the searches still work,
// only by reading the tables.
void createPostgresTrigramIndexes(Database& db)
{
    try {
        Transaction attempt(db); // a savepoint: a refused extension must not abort the migration
        db.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
        attempt.commit();
    } catch (const DbError&) {
        return;
    }
    auto index = [&](const QString& table, const QString& column) {
        // The columns are citext; the searches compare lower(column::text), which this index answers.
        db.execute(QStringLiteral("CREATE INDEX ix_%1_%2_trgm ON %1 USING gin (lower(%2::text) gin_trgm_ops)")
                       .arg(table, column));
    };
    for (const QString& c : noteColumns())
        index(QStringLiteral("shd"), c);
    for (const QString& c : lineColumns())
        index(QStringLiteral("shdsp"), c);
}

} // namespace

// A trigram index over some text fields of a table (an external-content FTS5
// table, so the texts are not stored twice), kept in step by triggers.
void createTrigramIndex(Database& db, const QString& index, const QString& table, const QString& key,
                        const QStringList& columns)
{
    const QString list = columns.join(QStringLiteral(", "));
    QStringList newValues, oldValues;
    for (const QString& c : columns) {
        newValues << QStringLiteral("new.") + c;
        oldValues << QStringLiteral("old.") + c;
    }
    db.execute(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='%4', "
                              "tokenize='trigram')")
                   .arg(index, list, table, key));
    const QString added = QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (new.%3, %4);")
                              .arg(index, list, key, newValues.join(QStringLiteral(", ")));
    const QString removed = QStringLiteral("INSERT INTO %1(%1, rowid, %2) VALUES ('delete', old.%3, %4);")
                                .arg(index, list, key, oldValues.join(QStringLiteral(", ")));
    db.execute(QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON %2 BEGIN ").arg(index, table) + added
               + QStringLiteral(" END"));
    db.execute(QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON %2 BEGIN ").arg(index, table) + removed
               + QStringLiteral(" END"));
    db.execute(QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF %2, %3 ON %4 BEGIN ").arg(index, list, key, table)
               + removed + QLatin1Char(' ') + added + QStringLiteral(" END"));
    db.execute(QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(index));
}

void addRecordSearchIndex(Database& db)
{
    // The first list and the customer lists come newest date first. The
    // drop-downs read their fields in order, and a click on a column title
    // lists the first screen by walking that field's index instead of sorting
    // every note (送货单号 and 客户名称 have theirs from the start).
    db.execute(u("CREATE INDEX ix_shd_日期_送货单号 ON shd (日期, 送货单号)"));
    for (const QString& field : names({"状态", "送货车牌", "开单人员", "业务员", "收款方式", "签回人员", "签回时间",
                                       "送货地址", "联系电话", "开票方式", "录入人员", "录入时间", "备注"}))
        db.execute(QStringLiteral("CREATE INDEX ix_shd_%1 ON shd (%1)").arg(field));

    if (db.isSQLite()) {
        createTrigramIndex(db, QStringLiteral("shd_search"), QStringLiteral("shd"), QStringLiteral("rid"),
                           noteColumns());
        createTrigramIndex(db, QStringLiteral("shdsp_search"), QStringLiteral("shdsp"), QStringLiteral("spid"),
                           lineColumns());
    } else {
        createPostgresTrigramIndexes(db);
    }
}

// A server plans a contains-search from how many rows it expects the trigram indexes to
// find. With the default sample a text on a few hundred notes looks like thousands, and a
// list ordered by a column is then read along that column's index until a screen of matches
// turns up, through most of the notes; a sample ten times larger tells rare texts apart.
void sharpenTrigramStatistics(Database& db)
{
    if (db.isSQLite())
        return;
    const auto sharpen = [&](const QString& table, const QStringList& columns) {
        for (const QString& c : columns)
            db.execute(
                QStringLiteral("ALTER INDEX IF EXISTS ix_%1_%2_trgm ALTER COLUMN 1 SET STATISTICS 1000").arg(table, c));
        db.execute(QStringLiteral("ANALYZE ") + table);
    };
    sharpen(QStringLiteral("shd"), noteColumns());
    sharpen(QStringLiteral("shdsp"), lineColumns());
}

void addNoteSearchTextIndex(Database& db)
{
    const QString text = noteSearchText(db);
    // Without pg_trgm the searches read the table, as they did.
    if (text.isEmpty() || !db.scalar(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm'")).isValid())
        return;
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_shd_搜索文本_trgm ON shd USING gin ((%1) gin_trgm_ops)")
                   .arg(text));
    // As sharp a sample as the per-field indexes have, so rare texts are planned as rare.
    db.execute(QStringLiteral("ALTER INDEX ix_shd_搜索文本_trgm ALTER COLUMN 1 SET STATISTICS 1000"));
    db.execute(QStringLiteral("ANALYZE shd"));
}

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
        // A changed name leaves the old one's count and joins the new one's.
        const struct {
            const char* name;
            const char* event;
            const char* row;
        } triggers[] = {{"ai", "INSERT", "new"},
                        {"ad", "DELETE", "old"},
                        {"au_old", "UPDATE OF 客户名称", "old"},
                        {"au_new", "UPDATE OF 客户名称", "new"}};
        // A note saved again with the same customer leaves the count alone.
        for (const auto& t : triggers) {
            const bool adds = qstrcmp(t.row, "new") == 0;
            const bool update = qstrncmp(t.event, "UPDATE", 6) == 0;
            db.execute(
                u("CREATE TRIGGER IF NOT EXISTS shd_khmc_%1 AFTER %2 ON shd WHEN %3.客户名称 > ''%4 BEGIN %5 END")
                    .arg(u(t.name), u(t.event), u(t.row),
                         update ? u(" AND old.客户名称 IS NOT new.客户名称") : QString(),
                         adds ? add(t.row) : remove(t.row)));
        }
    } else {
        db.execute(
            u("CREATE TABLE IF NOT EXISTS shd_khmc (客户名称 CITEXT NOT NULL PRIMARY KEY, 单数 INTEGER NOT NULL)"));
        // TRUNCATE (a restore into the server) fires no row triggers: it empties the list at once.
        db.execute(u("CREATE OR REPLACE FUNCTION shd_khmc_keep() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                     "IF TG_OP = 'TRUNCATE' THEN DELETE FROM shd_khmc; RETURN NULL; END IF; "
                     // Saved again with the same customer: nothing to count. A note moved to
                     // another customer locks both names in name order first, so two notes moved
                     // the opposite ways between the same two customers at once wait for each
                     // other instead of deadlocking.
                     "IF TG_OP = 'UPDATE' THEN "
                     "IF OLD.客户名称 IS NOT DISTINCT FROM NEW.客户名称 THEN RETURN NULL; END IF; "
                     "PERFORM 1 FROM shd_khmc WHERE 客户名称 IN (OLD.客户名称, NEW.客户名称) "
                     "ORDER BY 客户名称 FOR UPDATE; END IF; "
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

} // namespace SchemaSteps

} // namespace ostrel
