/*
 * Walks a fixed list of number columns, puts a unique index on those whose rows allow it, and
 * words a message about the rest. ensure() does the database work and returns the repeats, which
 * describe() turns into text without touching the database. Both read the same Numbered array, one
 * for the columns to index and the other for the name shown to the user.
 */
#include "data/UniqueNumbers.h"

#include "data/Database.h"
#include "data/Transaction.h"

namespace ostrel {

namespace {
struct NumberColumn {
    const char* table;
    const char* column;
    const char* what; // for the message
};
constexpr NumberColumn Numbered[] = {
    {"shd", "送货单号", "送货单"},
    {"purm", "单据编号", "进货单"},
    {"thm", "单据编号", "退货单"},
    {"ddm", "单据编号", "客户订单"},
    {"note_claims", "送货单号", "打印中的送货单"},
};

bool indexExists(const Database& db, const QString& name)
{
    // PostgreSQL is asked about the current schema only, so an index of the same name in another
    // schema does not count.
    const QString sql =
        db.isSQLite()
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = :n")
            : QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname = :n");
    return db.scalar(sql, {{QStringLiteral("n"), name}}).toInt() > 0;
}
} // namespace

QString UniqueNumbers::indexName(const QString& table, const QString& column)
{
    // Goes unquoted into CREATE INDEX, where PostgreSQL folds ASCII capitals to lower case;
    // indexExists() would then miss a name built from a table with capitals.
    return QStringLiteral("ux_%1_%2").arg(table, column);
}

QList<UniqueNumbers::Repeats> UniqueNumbers::ensure(Database& db)
{
    QList<Repeats> found;
    for (const NumberColumn& n : Numbered) {
        const QString table = QString::fromUtf8(n.table);
        const QString column = QString::fromUtf8(n.column);
        const QString name = indexName(table, column);
        if (!db.tableExists(table) || indexExists(db, name))
            continue;
        // Grouped as the column compares (letter case ignored), as the index will.
        const QStringList repeated =
            db.texts(QStringLiteral(
                         "SELECT MIN(%1) FROM %2 WHERE %1 IS NOT NULL GROUP BY %1 HAVING count(*) > 1 ORDER BY MIN(%1)")
                         .arg(column, table));
        if (!repeated.isEmpty()) {
            found.append({table, column, repeated});
            continue;
        }
        // One transaction per table: the new index and the dropped one stand or fall together,
        // apart from the other tables.
        Transaction tx(db);
        db.execute(QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)").arg(name, table, column));
        // The plain index on the same column has nothing left to do.
        db.execute(QStringLiteral("DROP INDEX IF EXISTS ix_%1_%2").arg(table, column));
        tx.commit();
    }
    return found;
}

QString UniqueNumbers::describe(const QList<Repeats>& repeats)
{
    if (repeats.isEmpty())
        return {};
    QStringList parts;
    for (const Repeats& r : repeats) {
        QString what = r.table;
        for (const NumberColumn& n : Numbered) {
            if (r.table == QString::fromUtf8(n.table))
                what = QString::fromUtf8(n.what);
        }
        // With 25 repeated numbers the first 20 are listed, followed by "……共 25 个"; with exactly
        // 20 nothing is added.
        QStringList shown = r.numbers.mid(0, 20);
        if (r.numbers.size() > shown.size())
            shown << QStringLiteral("……共 %1 个").arg(r.numbers.size());
        parts << QStringLiteral("%1的%2重复：%3").arg(what, r.column, shown.join(QStringLiteral("、")));
    }
    return QStringLiteral(
               "数据中有单号重复的单据，同一单号的明细会混在一起：\n%1\n\n"
               "请在单据记录中把重复的单号改为不同的单号。改好之前，程序无法阻止其他工作站再次使用相同的单号。")
        .arg(parts.join(QLatin1Char('\n')));
}

} // namespace ostrel
