#include "data/SchemaSteps.h"

#include "data/Database.h"

namespace ostrel::SchemaSteps {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

// What the delivery summaries read, so a summary over every note never walks
// every line (SQLite; PostgreSQL joins and groups the lines quickly enough by
// hashing them):
//
// - shdhj keeps each note's line totals, one row per note number with lines,
//   recomputed from the note's lines by triggers whenever a line comes, goes or
//   changes its note, quantity or amount;
// - the notes by customer, plate or salesperson, then month, hold what a
//   summary reads of a note, in the order it groups them;
// - the lines by name hold what the product summary reads of a line, and the
//   lines by specification give that drop-down its list in order.
void addSummaryIndexes(Database& db)
{
    if (!db.sql().keepsNoteTotals())
        return;
    db.execute(
        u("CREATE TABLE IF NOT EXISTS shdhj (送货单号 TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, 数量 REAL, 金额 REAL) "
          "WITHOUT ROWID"));
    auto refresh = [](const char* row) {
        const QString n = u(row) + u(".送货单号");
        return u("DELETE FROM shdhj WHERE 送货单号 = %1; "
                 "INSERT INTO shdhj (送货单号, 数量, 金额) SELECT %1, SUM(数量), SUM(金额) FROM shdsp "
                 "WHERE 送货单号 = %1 HAVING COUNT(*) > 0;")
            .arg(n);
    };
    db.execute(u("CREATE TRIGGER IF NOT EXISTS shdhj_ai AFTER INSERT ON shdsp WHEN new.送货单号 IS NOT NULL BEGIN ")
               + refresh("new") + u(" END"));
    db.execute(u("CREATE TRIGGER IF NOT EXISTS shdhj_ad AFTER DELETE ON shdsp WHEN old.送货单号 IS NOT NULL BEGIN ")
               + refresh("old") + u(" END"));
    // A line moved to another note changes both notes' totals.
    db.execute(u("CREATE TRIGGER IF NOT EXISTS shdhj_au_old AFTER UPDATE OF 送货单号, 数量, 金额 ON shdsp "
                 "WHEN old.送货单号 IS NOT NULL BEGIN ")
               + refresh("old") + u(" END"));
    db.execute(u("CREATE TRIGGER IF NOT EXISTS shdhj_au_new AFTER UPDATE OF 送货单号, 数量, 金额 ON shdsp "
                 "WHEN new.送货单号 IS NOT NULL AND (old.送货单号 IS NULL OR new.送货单号 <> old.送货单号) BEGIN ")
               + refresh("new") + u(" END"));
    // Run again on a file that has them, the step leaves everything as it would make it.
    db.execute(u("DELETE FROM shdhj"));
    db.execute(u("INSERT INTO shdhj (送货单号, 数量, 金额) SELECT 送货单号, SUM(数量), SUM(金额) FROM shdsp "
                 "WHERE 送货单号 IS NOT NULL GROUP BY 送货单号"));

    const QString month = db.sql().yearMonthOf(u("日期2"));
    for (const char* name : {"客户名称", "送货车牌", "业务员"})
        db.execute(
            u("CREATE INDEX IF NOT EXISTS ix_shd_%1_月份 ON shd (%1, %2, 状态, 送货单号, 日期2)").arg(u(name), month));
    db.execute(u("CREATE INDEX IF NOT EXISTS ix_shd_月份 ON shd (%1, 状态, 送货单号, 日期2)").arg(month));
    db.execute(u("CREATE INDEX IF NOT EXISTS ix_shdsp_名称_合计 ON shdsp (名称, 送货单号, 数量, 金额)"));
    // The 规格型号 drop-down lists the distinct values in order.
    db.execute(u("CREATE INDEX IF NOT EXISTS ix_shdsp_规格型号 ON shdsp (规格型号)"));
}

} // namespace ostrel::SchemaSteps
