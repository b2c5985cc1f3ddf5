#include "data/Database.h"
#include "data/Schema.h"
#include "data/SchemaSteps.h"
#include <QDateTime>

namespace ostrel::SchemaSteps {

void addAccountIndexes(Database& db)
{
    // Each answers its list from the index alone, without reading the rows:
    // the delivered total per customer (receivables, payments window),
    // the lines of a note with what the profit needs, the lines of a product
    // (the profit sums over every note), the purchase price of a product, and
    // the returned quantity of a note's product.
    // A step may run again on a file that has them (a version record lost): they are kept.
    const char* statements[] = {
        "CREATE INDEX IF NOT EXISTS ix_shd_客户名称_状态_总金额 ON shd (客户名称, 状态, 总金额)",
        "CREATE INDEX IF NOT EXISTS ix_shdsp_送货单号_商品编号 ON shdsp (送货单号, 商品编号, 数量, 售价, 折扣)",
        "CREATE INDEX IF NOT EXISTS ix_shdsp_商品编号_数量 ON shdsp (商品编号, 数量, 售价, 折扣)",
        "CREATE INDEX IF NOT EXISTS ix_sp_商品编号_进价 ON sp (商品编号, 进价)",
        "CREATE INDEX IF NOT EXISTS ix_thd_送货单号_商品编号 ON thd (送货单号, 商品编号, 数量)",
    };
    for (const char* sql : statements)
        db.execute(QString::fromUtf8(sql));
}

void renewAccountViews(Database& db)
{
    for (const ViewDef& v : Schema::views()) {
        if (v.name != QStringLiteral("zje") && v.name != QStringLiteral("thk"))
            continue;
        db.execute(QStringLiteral("DROP VIEW IF EXISTS ") + v.name);
        db.execute(Schema::createViewStatement(v));
    }
}

void addStockAlarmIndexes(Database& db)
{
    // The products past a stock limit, in the alarm lists' order. Each index holds only
    // the products its condition lists, so a list reads those few, however many
    // products the file holds; a stock change moves a product in or out of it.
    const char* statements[] = {
        "CREATE INDEX IF NOT EXISTS ix_sp_低于下限 ON sp (类别, 编号) WHERE 库存 < 库存下限",
        "CREATE INDEX IF NOT EXISTS ix_sp_高于上限 ON sp (类别, 编号) WHERE 库存 > 库存上限",
    };
    for (const char* sql : statements)
        db.execute(QString::fromUtf8(sql));
}

void addPriceHistoryIndex(Database& db)
{
    // A customer's lines of one product, for the prices shown beside the line being
    // entered: a few dozen rows even for a customer of ten years, read from the index.
    db.execute(QString::fromUtf8("CREATE INDEX IF NOT EXISTS ix_shdsp_客户名称_商品编号 "
                                 "ON shdsp (客户名称, 商品编号, 送货单号, 售价, 折扣, 数量, 散数)"));
}

void addCustomerNoteOrderIndex(Database& db)
{
    // A customer's notes newest first, so the prices beside a line are looked for in
    // their latest notes before all their lines of a product are read.
    db.execute(
        QString::fromUtf8("CREATE INDEX IF NOT EXISTS ix_shd_客户名称_日期2 ON shd (客户名称, 日期2, 送货单号, 状态)"));
}

void addPrintLog(Database& db)
{
    // A data file made before the log existed gets the table; a new one has it already.
    if (db.tableExists(QStringLiteral("print_log")))
        return;
    for (const QString& sql : Schema::createStatements(*Schema::table(QStringLiteral("print_log")), db.dialect()))
        db.execute(sql);
}

namespace {
// Adds the fields of the table's description that the file lacks (a new file has them all).
void addMissingFields(Database& db, const QString& table, const QStringList& fields)
{
    const QStringList present = db.columns(table);
    for (const FieldDef& f : Schema::table(table)->fields) {
        if (fields.contains(f.name) && !present.contains(f.name, Qt::CaseInsensitive))
            db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                           .arg(table, f.name, Schema::columnType(f, db.dialect())));
    }
}
} // namespace
void addNoteClaims(Database& db)
{
    if (db.tableExists(QStringLiteral("note_claims")))
        return;
    for (const QString& sql : Schema::createStatements(*Schema::table(QStringLiteral("note_claims")), db.dialect()))
        db.execute(sql);
}

void addBalanceSetting(Database& db)
{
    addMissingFields(db, QStringLiteral("销货单位"), {QStringLiteral("打印欠款")});
}

void addOrderAndLoosePieceFields(Database& db)
{
    addMissingFields(db, QStringLiteral("shdsp"), {QStringLiteral("单据编号")});
    addMissingFields(db, QStringLiteral("thd"),
                     {QStringLiteral("散数"), QStringLiteral("散数单价"), QStringLiteral("单位数量")});
}

void addNoteBalanceColumns(Database& db)
{
    // A note saved before keeps empty figures: its prints work them out as of its own date.
    const QStringList present = db.columns(QStringLiteral("shd"));
    const TableDef* notes = Schema::table(QStringLiteral("shd"));
    for (const FieldDef& f : notes->fields) {
        if ((f.name == QStringLiteral("上次欠款") || f.name == QStringLiteral("累计欠款")) && !present.contains(f.name))
            db.execute(QStringLiteral("ALTER TABLE shd ADD COLUMN %1 %2").arg(f.name, Schema::columnType(f, db.dialect())));
    }
}

void addStockLedger(Database& db)
{
    addMissingFields(db, QStringLiteral("sp"), {QStringLiteral("平均进价")});
    addMissingFields(db, QStringLiteral("shdsp"), {QStringLiteral("成本价")});
    if (!db.tableExists(QStringLiteral("stock_moves"))) {
        for (const QString& sql :
             Schema::createStatements(*Schema::table(QStringLiteral("stock_moves")), db.dialect()))
            db.execute(sql);
    }
    // The profit's covering indexes of the lines carry the kept cost too.
    db.execute(QStringLiteral("DROP INDEX IF EXISTS ix_shdsp_送货单号_商品编号"));
    db.execute(QStringLiteral("DROP INDEX IF EXISTS ix_shdsp_商品编号_数量"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_shdsp_送货单号_商品编号_成本 "
                              "ON shdsp (送货单号, 商品编号, 数量, 售价, 折扣, 成本价)"));
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_shdsp_商品编号_成本 ON shdsp (商品编号, 数量, 售价, 折扣, 成本价)"));
    // The stock on hand is valued at the purchase price until purchases average it.
    db.execute(QStringLiteral("UPDATE sp SET 平均进价 = 进价 WHERE 平均进价 IS NULL"));
    // One opening row per product, so the ledger adds up to 库存 from the first day.
    // (A server types the parameters of a select list as text.)
    db.execute(QStringLiteral("INSERT INTO stock_moves (时间, 商品编号, 数量, 结存, 单位成本, 单据类型) "
                              "SELECT %1, 商品编号, COALESCE(库存, 0), COALESCE(库存, 0), 平均进价, :kind FROM sp")
                   .arg(db.isSQLite() ? QStringLiteral(":t") : QStringLiteral("CAST(:t AS TIMESTAMP)")),
               {{QStringLiteral("t"), QDateTime::currentDateTime()}, {QStringLiteral("kind"), QStringLiteral("期初")}});
}

} // namespace ostrel::SchemaSteps
