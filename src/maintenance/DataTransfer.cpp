#include "maintenance/DataTransfer.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/SchemaMigrator.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace ostrel {

namespace {

// Rows read per statement, and rows written per statement to a server (one round
// trip each); an SQLite file takes one prepared row at a time at no cost.
constexpr int ReadPage = 2000;
constexpr int ServerBatch = 200;

struct Table {
    QString name;
    QString key;
    QList<FieldDef> fields; // those both databases have
};

bool hasColumn(const QStringList& columns, const QString& name)
{
    return columns.contains(name, Qt::CaseInsensitive);
}

QList<Table> sharedTables(const Database& from, const Database& to)
{
    QList<Table> tables;
    for (const TableDef& def : Schema::tables()) {
        if (!from.tableExists(def.name) || !to.tableExists(def.name))
            continue;
        const QStringList fromColumns = from.columns(def.name);
        const QStringList toColumns = to.columns(def.name);
        Table t{def.name, def.keyField(), {}};
        for (const FieldDef& f : def.fields) {
            if (hasColumn(fromColumns, f.name) && hasColumn(toColumns, f.name))
                t.fields << f;
        }
        tables << t;
    }
    return tables;
}

[[noreturn]] void failed(const QSqlQuery& query, const QString& table)
{
    throw DbError(QStringLiteral("表 %1：%2").arg(table, query.lastError().text()));
}

// A value as the target engine keeps a field of this type. An SQLite file may hold
// text in a number field (typed in by another program); an empty text is no number,
// anything else that is not one stops the copy rather than being lost.
QVariant converted(const FieldDef& field, const QVariant& value, const Database& to, const QString& table)
{
    const bool server = !to.isSQLite();
    if (field.type == FieldType::YesNo) {
        const bool on = value.isNull() ? false : value.toInt() != 0 || value.toString() == QLatin1String("true");
        return server ? QVariant(on) : QVariant(on ? 1 : 0);
    }
    if (value.isNull())
        return value;
    const auto number = [&](bool whole) -> QVariant {
        if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray)
            return whole ? QVariant(value.toLongLong()) : QVariant(value.toDouble());
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant(whole ? QMetaType(QMetaType::LongLong) : QMetaType(QMetaType::Double));
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("表 %1 的“%2”中有不是数字的内容“%3”，没有复制。请先改正这个值。")
                              .arg(table, field.name, text));
        return whole ? QVariant(qint64(d)) : QVariant(d);
    };
    switch (field.type) {
    case FieldType::Double:
    case FieldType::Currency:
        return number(false);
    case FieldType::Integer:
    case FieldType::AutoNumber:
        return number(true);
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return QVariant(QMetaType(QMetaType::QDateTime));
        return to.toStorage(value);
    case FieldType::Text:
    case FieldType::Memo:
        return value.toString();
    case FieldType::Picture:
        return value.toByteArray();
    case FieldType::YesNo:
        break;
    }
    return value;
}

QString insertStatement(const Table& t, int rows)
{
    QStringList names;
    for (const FieldDef& f : t.fields)
        names << f.name;
    const QString one =
        QLatin1Char('(') + QStringList(t.fields.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(t.name, names.join(QStringLiteral(", ")), QStringList(rows, one).join(QLatin1Char(',')));
}

// The source's snapshot: every table is read as it stood at the first read. Inside a
// transaction of the caller (a restore that holds every table locked) that transaction is it.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& db) : m_db(db), m_own(db.transactionDepth() == 0)
    {
        if (!m_own)
            return;
        QSqlQuery q(m_db.connection());
        const QString begin = m_db.isSQLite() ? QStringLiteral("BEGIN")
                                              : QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        if (!q.exec(begin))
            failed(q, QString());
    }
    ~ReadSnapshot()
    {
        if (!m_own)
            return;
        QSqlQuery q(m_db.connection());
        q.exec(QStringLiteral("ROLLBACK"));
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Database& m_db;
    bool m_own;
};

void copyTable(const Table& t, Database& from, Database& to, qint64& done, qint64 total, const CopyProgress& progress)
{
    QStringList names;
    for (const FieldDef& f : t.fields)
        names << f.name;
    const QString columns = names.join(QStringLiteral(", "));
    const int width = int(t.fields.size());
    const int batch = to.isSQLite() ? 1 : ServerBatch;

    QSqlQuery insertFull(to.connection());
    if (!insertFull.prepare(insertStatement(t, batch)))
        failed(insertFull, t.name);
    const int keyColumn = int(names.indexOf(t.key));

    QList<QVariant> pending;
    const auto flush = [&](bool all) {
        while (pending.size() >= qsizetype(batch) * width || (all && !pending.isEmpty())) {
            const int rows = int(qMin<qsizetype>(pending.size() / width, batch));
            QSqlQuery partial(to.connection());
            QSqlQuery& insert = rows == batch ? insertFull : partial;
            if (rows != batch && !insert.prepare(insertStatement(t, rows)))
                failed(insert, t.name);
            for (int i = 0; i < rows * width; ++i)
                insert.addBindValue(pending.at(i));
            if (!insert.exec())
                failed(insert, t.name);
            pending.remove(0, qsizetype(rows) * width);
            done += rows;
        }
        if (progress)
            progress(int(qMin<qint64>(done, INT_MAX)), int(qMin<qint64>(total, INT_MAX)));
    };

    QVariant last;
    for (;;) {
        QSqlQuery read(from.connection());
        read.setForwardOnly(true);
        const QString where = last.isValid() ? QStringLiteral(" WHERE %1 > ?").arg(t.key) : QString();
        if (!read.prepare(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5")
                              .arg(columns, t.name, where, t.key)
                              .arg(ReadPage)))
            failed(read, t.name);
        if (last.isValid())
            read.addBindValue(last);
        if (!read.exec())
            failed(read, t.name);
        int rows = 0;
        while (read.next()) {
            ++rows;
            for (int i = 0; i < width; ++i)
                pending << converted(t.fields.at(i), read.value(i), to, t.name);
            last = read.value(keyColumn);
        }
        flush(rows < ReadPage);
        if (rows < ReadPage)
            break;
    }
}

// A server builds an index faster once over all rows than row by row: its own indexes
// are dropped for the load and made again after it, in the same transaction (a unique
// one that the rows break fails the whole load), with the statistics samples the schema
// set on their columns. Indexes that carry a key or constraint stay. An SQLite file keeps
// its indexes: the triggers that keep the note totals look lines up by them on every insert.
QStringList dropServerIndexes(Database& to)
{
    const auto indexes =
        to.rows(QStringLiteral("SELECT quote_ident(i.relname) AS name, pg_get_indexdef(i.oid) AS def, "
                               "(SELECT string_agg(format('; ALTER INDEX %1$s ALTER COLUMN %2$s SET STATISTICS %3$s', "
                               "quote_ident(i.relname), a.attnum, a.attstattarget), '') "
                               "FROM pg_attribute a WHERE a.attrelid = i.oid AND a.attstattarget > 0) AS stats "
                               "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid "
                               "JOIN pg_class t ON t.oid = x.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
                               "WHERE n.nspname = current_schema() "
                               "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.oid)"));
    QStringList definitions;
    for (const QVariantMap& index : indexes) {
        to.execute(QStringLiteral("DROP INDEX ") + index.value(QStringLiteral("name")).toString());
        definitions << index.value(QStringLiteral("def")).toString() + index.value(QStringLiteral("stats")).toString();
    }
    return definitions;
}

} // namespace

QString DataTransfer::copyAll(Database& from, Database& to, const CopyProgress& progress, bool* loaded)
{
    if (loaded)
        *loaded = false;
    try {
        const int fromVersion = SchemaMigrator::currentVersion(from);
        const int toVersion = SchemaMigrator::currentVersion(to);
        if (fromVersion != toVersion)
            return QStringLiteral("两边的数据版本不同（%1 和 %2），不能复制。").arg(fromVersion).arg(toVersion);
        const QList<Table> tables = sharedTables(from, to);

        ReadSnapshot snapshot(from);
        qint64 rows = 0;
        for (const Table& t : tables)
            rows += from.scalar(QStringLiteral("SELECT count(*) FROM ") + t.name).toLongLong();

        Transaction tx(to);
        if (to.isSQLite()) {
            for (const Table& t : tables)
                to.execute(QStringLiteral("DELETE FROM ") + t.name);
        } else {
            QStringList names;
            for (const Table& t : tables)
                names << t.name;
            to.execute(QStringLiteral("TRUNCATE ") + names.join(QStringLiteral(", ")));
        }
        const QStringList indexes = to.isSQLite() ? QStringList() : dropServerIndexes(to);
        // Building the indexes again takes about a fifth of a server load: the bar keeps moving.
        const qint64 perIndex = indexes.isEmpty() ? 0 : qMax<qint64>(1, rows / 4 / indexes.size());
        const qint64 total = rows + perIndex * indexes.size();
        qint64 done = 0;
        for (const Table& t : tables)
            copyTable(t, from, to, done, total, progress);
        for (const QString& definition : indexes) {
            to.execute(definition);
            done += perIndex;
            if (progress)
                progress(int(qMin<qint64>(done, INT_MAX)), int(qMin<qint64>(total, INT_MAX)));
        }
        if (!to.isSQLite()) {
            for (const Table& t : tables)
                to.execute(QStringLiteral("ANALYZE ") + t.name);
            // Rows keep their numbers; a server's counters go on after the highest of them.
            for (const Table& t : tables) {
                to.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                         "COALESCE((SELECT MAX(%2) FROM %1), 0) + 1, false)")
                              .arg(t.name, t.key.toLower()));
            }
        }
        tx.commit();
        if (loaded)
            *loaded = to.transactionDepth() == 0;
        // Within a caller's transaction the caller tidies up once it has committed.
        if (to.transactionDepth() == 0) {
            if (const QString problem = tidyUp(to); !problem.isEmpty())
                return tidyUpProblemText(problem);
        }
        if (progress)
            progress(int(qMin<qint64>(total, INT_MAX)), int(qMin<qint64>(total, INT_MAX)));
        return {};
    } catch (const DbError& e) {
        return e.message();
    }
}

QString DataTransfer::tidyUp(Database& to)
{
    if (to.isSQLite())
        return {};
    // Freshly written rows are not yet known to every reader: until a vacuum marks their pages,
    // an index-only read still visits the table (the drop-downs, the sums), and the lists kept
    // by triggers carry a dead row per note loaded. The server would get there on its own, later.
    try {
        to.execute(QStringLiteral("VACUUM ANALYZE"));
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

QString DataTransfer::tidyUpProblemText(const QString& problem)
{
    return QStringLiteral("数据已经全部写入，但之后的整理（VACUUM ANALYZE）没有完成：%1\n"
                          "数据是完整的，可以使用；服务器以后会自行整理，也可以在服务器上运行 VACUUM ANALYZE。")
        .arg(problem);
}

QString DataTransfer::writeSQLiteFile(Database& from, const QString& target, const CopyProgress& progress,
                                      SQLiteCopy::Check depth, SQLiteCopy::Replace replace)
{
    const QString partial = target + QStringLiteral(".partial");
    SQLiteCopy::removeFileSet(partial);
    if (QFileInfo::exists(partial))
        return QStringLiteral("无法删除上次未完成的临时文件“%1”。").arg(QDir::toNativeSeparators(partial));
    int version = 0;
    QString problem;
    try {
        version = SchemaMigrator::currentVersion(from);
        // No one sees the file until it is checked and renamed.
        const std::unique_ptr<Database> copy = SQLiteCopy::openForLoad(partial);
        problem = copyAll(from, *copy, progress);
        // A backup is one self-contained file: no write-ahead log beside it.
        if (problem.isEmpty())
            copy->scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    } catch (const DbError& e) {
        problem = e.message();
    }
    if (!problem.isEmpty()) {
        SQLiteCopy::removeFileSet(partial);
        return QStringLiteral("复制数据没有完成：%1").arg(problem);
    }
    return SQLiteCopy::putInPlace(partial, target, version, depth, progress, replace);
}

QString DataTransfer::loadSQLiteFile(const QString& file, Database& to, const CopyProgress& progress, bool* loaded)
{
    if (loaded)
        *loaded = false;
    const SQLiteCopy::Inspection check = SQLiteCopy::inspect(file, SQLiteCopy::Check::Structure, progress);
    if (!check.problem.isEmpty())
        return check.problem;
    QTemporaryDir work;
    if (!work.isValid())
        return QStringLiteral("无法建立临时文件夹：%1").arg(work.errorString());
    ConnectionSettings copySettings;
    copySettings.sqliteFile = work.filePath(QStringLiteral("trfp.db"));
    if (const QString problem = SQLiteCopy::copyFile(file, copySettings.sqliteFile); !problem.isEmpty())
        return problem;
    try {
        Database source(copySettings, Database::OpenMode::MustExist);
        SchemaMigrator::migrate(source);
        return copyAll(source, to, progress, loaded);
    } catch (const DbError& e) {
        return e.message();
    }
}

namespace {

// A table's rows in key order, each value in one spelling for both engines (a yes/no as
// 0/1, a number as a number, a time as text), the key itself left out.
QStringList rowsAsText(Database& db, const TableDef& table)
{
    QStringList names;
    QList<FieldDef> fields;
    for (const FieldDef& f : table.fields) {
        if (f.type != FieldType::AutoNumber) {
            names << f.name;
            fields << f;
        }
    }
    QStringList lines;
    QSqlQuery q = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(names.join(QStringLiteral(", ")), table.name, table.keyField()));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < fields.size(); ++i) {
            const FieldType type = fields.at(i).type;
            const QVariant v = q.value(i);
            if (type == FieldType::YesNo)
                row << QString::number(v.toBool() || v.toInt() != 0 ? 1 : 0);
            else if (v.isNull())
                row << QStringLiteral("\u2205");
            else if (type == FieldType::Double || type == FieldType::Currency || type == FieldType::Integer)
                row << QString::number(v.toDouble(), 'g', 12);
            else if (type == FieldType::DateTime)
                row << v.toDateTime().toString(Qt::ISODate);
            else if (type == FieldType::Picture)
                row << QString::fromLatin1(v.toByteArray().toBase64());
            else
                row << v.toString();
        }
        lines << row.join(QLatin1Char('\t'));
    }
    return lines;
}

} // namespace

QString DataTransfer::targetProblem(Database& to)
{
    try {
        const int version = SchemaMigrator::currentVersion(to);
        if (version > SchemaMigrator::latestVersion())
            return QStringLiteral("数据库“%1”由更新版本的程序建立（版本 %2）。")
                .arg(to.settings().describe())
                .arg(version);
        if (version > 0) {
            // The move empties every table: the only rows it may replace are those a new
            // database starts with (the company record, the first user, the basic lists, the
            // layouts), as they are then. Any other row, or one of those changed, is someone's work.
            QTemporaryDir work;
            if (!work.isValid())
                return QStringLiteral("无法建立临时文件夹：%1").arg(work.errorString());
            const std::unique_ptr<Database> fresh = SQLiteCopy::openForLoad(work.filePath(QStringLiteral("new.db")));
            QStringList holding;
            for (const TableDef& table : Schema::tables()) {
                if (!to.tableExists(table.name))
                    continue;
                const qint64 rows = to.scalar(QStringLiteral("SELECT count(*) FROM ") + table.name).toLongLong();
                const qint64 starting =
                    fresh->scalar(QStringLiteral("SELECT count(*) FROM ") + table.name).toLongLong();
                if (rows == 0)
                    continue;
                if (rows != starting || rowsAsText(to, table) != rowsAsText(*fresh, table))
                    holding << table.name;
            }
            if (!holding.isEmpty())
                return QStringLiteral(
                           "数据库“%1”里已经有数据（表 %2），只能迁移到空的数据库。迁移会替换其中的全部数据。")
                    .arg(to.settings().describe(), holding.join(QStringLiteral("、")));
        }
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

QString DataTransfer::schemaProblem(const Database& db)
{
    QStringList missingTables, missingFields;
    for (const TableDef& table : Schema::tables()) {
        if (!db.tableExists(table.name)) {
            missingTables << table.name;
            continue;
        }
        const QStringList present = db.columns(table.name);
        for (const FieldDef& f : table.fields) {
            if (!hasColumn(present, f.name))
                missingFields << table.name + QLatin1Char('.') + f.name;
        }
    }
    QStringList problems;
    if (!missingTables.isEmpty())
        problems << QStringLiteral("缺少表 %1").arg(missingTables.join(QStringLiteral("、")));
    if (!missingFields.isEmpty())
        problems << QStringLiteral("缺少字段 %1").arg(missingFields.join(QStringLiteral("、")));
    if (problems.isEmpty())
        return {};
    return QStringLiteral("数据库“%1”不完整：%2。").arg(db.settings().describe(), problems.join(QStringLiteral("；")));
}

QString DataTransfer::moveInto(const QString& file, Database& to, const CopyProgress& progress, bool* loaded)
{
    if (loaded)
        *loaded = false;
    try {
        const SQLiteCopy::Inspection check = SQLiteCopy::inspect(file, SQLiteCopy::Check::Full, progress);
        if (!check.problem.isEmpty())
            return check.problem;
        if (const QString problem = targetProblem(to); !problem.isEmpty())
            return problem;
        SchemaMigrator::migrate(to);
    } catch (const DbError& e) {
        return e.message();
    }
    return loadSQLiteFile(file, to, progress, loaded);
}

} // namespace ostrel
