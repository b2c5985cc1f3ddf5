#include "maintenance/SQLiteCopy.h"

#include "data/Database.h"
#include "data/SchemaMigrator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>

namespace ostrel {

namespace {

// About a megabyte per step at the usual page size: the bar moves, the copy stays quick.
constexpr int PagesPerStep = 256;
// How long a step waits for another writer before the copy gives up (250 × 20 ms).
constexpr int BusyRetries = 250;
// A write by another connection makes SQLite start the copy over. After this many fresh
// starts the rest is copied in one step under one read transaction, which no writer can
// interrupt (in a write-ahead log the writers go on meanwhile).
constexpr int RestartsBeforeOneStep = 3;

// The most of a file mapped into memory for a check (the rest is read as usual).
constexpr qint64 MaxMappedBytes = qint64(sizeof(void*)) >= 8 ? Q_INT64_C(4) << 30 : Q_INT64_C(256) << 20;

// Tables every data file of this program has had since its first schema: without them a
// file is not ours at all (and is not worth upgrading on a copy to look further).
const char* const OwnTables[] = {"schema_version", "usertable", "cust", "sp", "shd", "shdsp", "bktime"};

class Connection {
public:
    Connection(const QString& file, int flags)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_handle, flags, nullptr);
        if (m_handle)
            sqlite3_busy_timeout(m_handle, 5000);
    }
    ~Connection() { sqlite3_close_v2(m_handle); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_rc == SQLITE_OK; }
    sqlite3* handle() const { return m_handle; }
    QString error() const { return QString::fromUtf8(m_handle ? sqlite3_errmsg(m_handle) : sqlite3_errstr(m_rc)); }

    // The first column of the first row as text; `ok` false when the statement failed.
    QString firstText(const char* sql, bool* ok) const
    {
        sqlite3_stmt* stmt = nullptr;
        *ok = sqlite3_prepare_v2(m_handle, sql, -1, &stmt, nullptr) == SQLITE_OK;
        QString text;
        if (*ok) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
                text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            else if (rc != SQLITE_DONE)
                *ok = false;
        }
        sqlite3_finalize(stmt);
        return text;
    }

    // The first column of every row, `bound` given as the statement's first parameter.
    QStringList column(const char* sql, const QString& bound, bool* ok) const
    {
        sqlite3_stmt* stmt = nullptr;
        *ok = sqlite3_prepare_v2(m_handle, sql, -1, &stmt, nullptr) == SQLITE_OK;
        QStringList values;
        if (*ok) {
            const QByteArray text = bound.toUtf8();
            if (!bound.isNull())
                sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
                values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            *ok = rc == SQLITE_DONE;
        }
        sqlite3_finalize(stmt);
        return values;
    }

private:
    sqlite3* m_handle = nullptr;
    int m_rc = SQLITE_OK;
};

// What a data file is made of, names in lower case: its tables with their columns, its
// triggers with the table each belongs to, its views.
struct Shape {
    QHash<QString, QSet<QString>> tables;
    QHash<QString, QString> triggers;
    QSet<QString> views;
};

bool readShape(const Connection& c, Shape* shape)
{
    bool ok = false;
    for (const char* type : {"table", "trigger", "view"}) {
        const QByteArray sql = QByteArray("SELECT name || char(9) || tbl_name FROM sqlite_master WHERE type = '") + type
                               + "' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name";
        const QStringList rows = c.column(sql.constData(), QString(), &ok);
        if (!ok)
            return false;
        for (const QString& row : rows) {
            const QString name = row.section(QLatin1Char('\t'), 0, 0).toLower();
            if (qstrcmp(type, "trigger") == 0) {
                shape->triggers.insert(name, row.section(QLatin1Char('\t'), 1).toLower());
            } else if (qstrcmp(type, "view") == 0) {
                shape->views.insert(name);
            } else {
                // A table of a module this build lacks has no columns to list: it is
                // someone else's, which the comparison says.
                const QStringList columns = c.column("SELECT name FROM pragma_table_info(?1)", name, &ok);
                QSet<QString>& set = shape->tables[name];
                for (const QString& column : columns)
                    set.insert(column.toLower());
            }
        }
    }
    return true;
}

// A new data file of this version, as the schema description and its steps make it: what
// every data file of this program has to be made of, once it is brought up to date.
const Shape& expectedShape()
{
    static const Shape shape = [] {
        Shape made;
        QTemporaryDir work;
        if (!work.isValid())
            throw DbError(QStringLiteral("无法建立临时文件夹：%1").arg(work.errorString()));
        const QString file = work.filePath(QStringLiteral("trfp.db"));
        {
            ConnectionSettings settings;
            settings.sqliteFile = file;
            Database fresh(settings);
            SchemaMigrator::migrate(fresh);
        }
        Connection c(file, SQLITE_OPEN_READONLY);
        if (!c.isOpen() || !readShape(c, &made))
            throw DbError(QStringLiteral("无法读取本程序的数据结构：%1").arg(c.error()));
        return made;
    }();
    return shape;
}

QString firstFew(QStringList names)
{
    names.sort();
    const qsizetype all = names.size();
    if (all > 5) {
        names = names.mid(0, 5);
        return names.join(QStringLiteral("、")) + QStringLiteral(" 等 %1 个").arg(all);
    }
    return names.join(QStringLiteral("、"));
}

// Empty when `found` has every table, column, trigger and view the program needs and no
// table or trigger of anyone else's (a trigger runs on every write the program makes).
QString shapeProblem(const Shape& found, const QString& shown)
{
    const Shape& expected = expectedShape();
    QStringList missingTables, missingColumns, foreignTables, missingTriggers, foreignTriggers, missingViews;
    for (auto t = expected.tables.cbegin(); t != expected.tables.cend(); ++t) {
        const auto present = found.tables.constFind(t.key());
        if (present == found.tables.cend()) {
            missingTables << t.key();
            continue;
        }
        for (const QString& column : t.value()) {
            if (!present->contains(column))
                missingColumns << t.key() + QLatin1Char('.') + column;
        }
    }
    for (auto t = found.tables.cbegin(); t != found.tables.cend(); ++t) {
        if (!expected.tables.contains(t.key()))
            foreignTables << t.key();
    }
    for (auto t = expected.triggers.cbegin(); t != expected.triggers.cend(); ++t) {
        if (found.triggers.value(t.key()) != t.value())
            missingTriggers << t.key();
    }
    for (auto t = found.triggers.cbegin(); t != found.triggers.cend(); ++t) {
        if (expected.triggers.value(t.key()) != t.value())
            foreignTriggers << t.key();
    }
    for (const QString& view : expected.views) {
        if (!found.views.contains(view))
            missingViews << view;
    }
    QStringList problems;
    if (!missingTables.isEmpty())
        problems << QStringLiteral("缺少表 %1").arg(firstFew(missingTables));
    if (!missingColumns.isEmpty())
        problems << QStringLiteral("缺少字段 %1").arg(firstFew(missingColumns));
    if (!missingViews.isEmpty())
        problems << QStringLiteral("缺少查询 %1").arg(firstFew(missingViews));
    if (!missingTriggers.isEmpty())
        problems << QStringLiteral("缺少触发器 %1").arg(firstFew(missingTriggers));
    if (!foreignTables.isEmpty())
        problems << QStringLiteral("含有不属于本程序的表 %1").arg(firstFew(foreignTables));
    if (!foreignTriggers.isEmpty())
        problems << QStringLiteral("含有不属于本程序的触发器 %1").arg(firstFew(foreignTriggers));
    if (problems.isEmpty())
        return {};
    return QStringLiteral("“%1”不是完整的本程序数据文件：%2。").arg(shown, problems.join(QStringLiteral("；")));
}

QString copyPages(sqlite3* from, sqlite3* to, const CopyProgress& progress)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return QString::fromUtf8(sqlite3_errmsg(to));
    int rc = SQLITE_OK;
    int waits = 0;
    int restarts = 0;
    int copied = 0;
    do {
        if (restarts >= RestartsBeforeOneStep) {
            // The rest in one step, on a thread of its own, while the caller hears that the
            // copy waits for the other workstations instead of a bar going back to 0 again.
            if (progress)
                progress(0, SQLiteCopy::WaitingForOthers);
            auto step = std::async(std::launch::async, [backup] { return sqlite3_backup_step(backup, -1); });
            while (step.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                if (progress)
                    progress(0, SQLiteCopy::WaitingForOthers);
            }
            rc = step.get();
        } else {
            rc = sqlite3_backup_step(backup, PagesPerStep);
        }
        const int total = sqlite3_backup_pagecount(backup);
        const int done = total - sqlite3_backup_remaining(backup);
        // A step that did not get further: another connection wrote and the copy began again.
        if (rc == SQLITE_OK && copied > 0 && done <= copied)
            ++restarts;
        copied = done;
        if (progress && restarts < RestartsBeforeOneStep)
            progress(done, total);
        else if (progress && rc == SQLITE_DONE)
            progress(total, total);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++waits > BusyRetries)
                break;
            sqlite3_sleep(20);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Finishing early rolls back whatever was written to the destination.
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(rc));
    if (finished != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(to));
    return {};
}

} // namespace

QString SQLiteCopy::waitingText()
{
    return QStringLiteral("其他工作站正在写入数据，正在一次复制全部数据，请稍候…");
}

bool SQLiteCopy::sameFile(const QString& a, const QString& b)
{
    std::error_code error;
    const bool same =
        std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), error);
    return !error && same;
}

void SQLiteCopy::removeFileSet(const QString& file)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

SQLiteCopy::Inspection SQLiteCopy::inspect(const QString& file, Check depth, const CopyProgress& progress)
{
    const QString shown = QDir::toNativeSeparators(file);
    const QFileInfo info(file);
    if (info.isDir())
        return {QStringLiteral("“%1”是一个文件夹，不是数据文件。请选择文件夹里的数据文件（%2）。")
                    .arg(shown, QStringLiteral("trfp.db"))};
    if (!info.exists())
        return {QStringLiteral("找不到文件“%1”。").arg(shown)};
    const QString notOurs = QStringLiteral("“%1”不是本程序的数据文件。").arg(shown);
    if (info.size() == 0)
        return {notOurs + QStringLiteral("（文件是空的）")};
    Connection c(file, SQLITE_OPEN_READONLY);
    if (!c.isOpen())
        return {QStringLiteral("无法打开“%1”：%2").arg(shown, c.error())};
    bool ok = false;
    // The check reads every index against its table: with the file mapped and a larger
    // cache it takes about half as long as through SQLite's small default cache.
    c.firstText(
        QByteArray("PRAGMA mmap_size=" + QByteArray::number(qMin<qint64>(info.size(), MaxMappedBytes))).constData(),
        &ok);
    c.firstText("PRAGMA cache_size=-65536", &ok);
    // The check is one long step inside SQLite: it runs on a thread of its own (on this
    // private connection) while the caller hears every tenth of a second that it goes on.
    const char* pragma = depth == Check::Full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    auto checking = std::async(std::launch::async, [&c, pragma] {
        bool done = false;
        QString result = c.firstText(pragma, &done);
        return std::make_pair(done, result);
    });
    while (checking.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (progress)
            progress(0, 0);
    }
    const auto [checked, integrity] = checking.get();
    ok = checked;
    if (!ok)
        return {QStringLiteral("“%1”不是数据库文件，或已损坏：%2").arg(shown, c.error())};
    if (integrity != QLatin1String("ok"))
        return {QStringLiteral("“%1”已损坏（完整性检查：%2）。").arg(shown, integrity)};
    for (const char* table : OwnTables) {
        const QByteArray sql =
            QByteArray("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '") + table + "'";
        if (c.firstText(sql.constData(), &ok) != QLatin1String("1") || !ok)
            return {notOurs};
    }
    const int version = c.firstText("SELECT MAX(version) FROM schema_version", &ok).toInt();
    if (!ok || version < 1)
        return {notOurs + QStringLiteral("（缺少版本信息）")};
    if (version > SchemaMigrator::latestVersion())
        return {QStringLiteral("“%1”由更新版本的程序建立（版本 %2），本程序不能读取。").arg(shown).arg(version), version};
    // Every table, column and trigger this version needs, and nothing of anyone else's. A file
    // of an earlier version is judged as the upgrade would leave it, on a copy of its own.
    try {
        Shape found;
        if (version == SchemaMigrator::latestVersion()) {
            if (!readShape(c, &found))
                return {QStringLiteral("“%1”不是数据库文件，或已损坏：%2").arg(shown, c.error())};
        } else {
            QTemporaryDir work;
            if (!work.isValid())
                return {QStringLiteral("无法建立临时文件夹：%1").arg(work.errorString())};
            const QString copy = work.filePath(QStringLiteral("trfp.db"));
            if (const QString problem = copyFile(file, copy); !problem.isEmpty())
                return {problem};
            try {
                ConnectionSettings settings;
                settings.sqliteFile = copy;
                Database upgraded(settings, Database::OpenMode::MustExist);
                SchemaMigrator::migrate(upgraded);
            } catch (const DbError& e) {
                return {QStringLiteral("“%1”（版本 %2）不能升级到本程序的版本：%3")
                            .arg(shown)
                            .arg(version)
                            .arg(e.message()),
                        version};
            }
            Connection upgraded(copy, SQLITE_OPEN_READONLY);
            if (!upgraded.isOpen() || !readShape(upgraded, &found))
                return {QStringLiteral("无法打开“%1”：%2").arg(shown, upgraded.error())};
        }
        if (const QString problem = shapeProblem(found, shown); !problem.isEmpty())
            return {problem, version};
    } catch (const DbError& e) {
        return {e.message(), version};
    }
    return {{}, version};
}

QString SQLiteCopy::writeCopy(const Database& db, const QString& target, const CopyProgress& progress, Check depth,
                              Replace replace)
{
    sqlite3* source = db.sqliteHandle();
    if (!source)
        return QStringLiteral("没有可以复制的数据文件。");
    const int version = SchemaMigrator::currentVersion(db);
    const QString partial = target + QStringLiteral(".partial");
    removeFileSet(partial);
    if (QFileInfo::exists(partial))
        return QStringLiteral("无法删除上次未完成的临时文件“%1”。").arg(QDir::toNativeSeparators(partial));
    {
        Connection copy(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.isOpen()) {
            const QString why = copy.error();
            removeFileSet(partial);
            return QStringLiteral("无法写入“%1”：%2").arg(QDir::toNativeSeparators(partial), why);
        }
        QString problem = copyPages(source, copy.handle(), progress);
        // A backup is one self-contained file: no write-ahead log beside it.
        bool ok = true;
        if (problem.isEmpty() && copy.firstText("PRAGMA journal_mode=DELETE", &ok) != QLatin1String("delete"))
            problem = copy.error();
        if (!problem.isEmpty()) {
            removeFileSet(partial);
            return QStringLiteral("复制数据没有完成：%1").arg(problem);
        }
    }
    return putInPlace(partial, target, version, depth, progress, replace);
}

QString SQLiteCopy::putInPlace(const QString& partial, const QString& target, int version, Check depth,
                               const CopyProgress& progress, Replace replace)
{
    const Inspection check = inspect(partial, depth, progress);
    if (!check.problem.isEmpty() || check.version != version) {
        removeFileSet(partial);
        return check.problem.isEmpty()
                   ? QStringLiteral("副本的版本（%1）与数据文件的版本（%2）不同。").arg(check.version).arg(version)
                   : QStringLiteral("副本没有通过检查：%1").arg(check.problem);
    }
    std::error_code error;
    if (replace == Replace::Never) {
        // A second name for the copy succeeds only where there is no file yet: an earlier one stays.
        std::filesystem::create_hard_link(QFile::encodeName(partial).toStdString(),
                                          QFile::encodeName(target).toStdString(), error);
        if (!error) {
            QFile::remove(partial);
            return {};
        }
        if (QFileInfo::exists(target)) {
            removeFileSet(partial);
            return QStringLiteral("“%1”已经存在，没有替换它。").arg(QDir::toNativeSeparators(target));
        }
        error.clear(); // a file system without such names: the rename below, the target being free
    }
    // A log left beside an earlier file would be replayed into the new one.
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error) {
        removeFileSet(partial);
        return QStringLiteral("无法写入“%1”：%2")
            .arg(QDir::toNativeSeparators(target), QString::fromLocal8Bit(error.message()));
    }
    return {};
}

QString SQLiteCopy::replaceContents(const QString& dataFile, const QString& sourceFile, const CopyProgress& progress)
{
    Connection source(sourceFile, SQLITE_OPEN_READONLY);
    if (!source.isOpen())
        return QStringLiteral("无法打开“%1”：%2").arg(QDir::toNativeSeparators(sourceFile), source.error());
    Connection data(dataFile, SQLITE_OPEN_READWRITE);
    if (!data.isOpen())
        return QStringLiteral("无法打开数据文件“%1”：%2").arg(QDir::toNativeSeparators(dataFile), data.error());
    const QString problem = copyPages(source.handle(), data.handle(), progress);
    if (!problem.isEmpty())
        return QStringLiteral("恢复没有完成，数据文件保持原样：%1").arg(problem);
    return {};
}

QString SQLiteCopy::copyFile(const QString& sourceFile, const QString& target)
{
    removeFileSet(target);
    Connection source(sourceFile, SQLITE_OPEN_READONLY);
    if (!source.isOpen())
        return QStringLiteral("无法打开“%1”：%2").arg(QDir::toNativeSeparators(sourceFile), source.error());
    Connection copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!copy.isOpen())
        return QStringLiteral("无法写入“%1”：%2").arg(QDir::toNativeSeparators(target), copy.error());
    if (const QString problem = copyPages(source.handle(), copy.handle(), {}); !problem.isEmpty())
        return QStringLiteral("复制“%1”没有完成：%2").arg(QDir::toNativeSeparators(sourceFile), problem);
    return {};
}

std::unique_ptr<Database> SQLiteCopy::openForLoad(const QString& file)
{
    ConnectionSettings settings;
    settings.sqliteFile = file;
    auto db = std::make_unique<Database>(settings);
    SchemaMigrator::migrate(*db);
    // No log on disk, no waits for the disk, and room in memory for the pages of the whole load.
    db->scalar(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    db->execute(QStringLiteral("PRAGMA synchronous=OFF"));
    db->execute(QStringLiteral("PRAGMA cache_size=-131072"));
    return db;
}

} // namespace ostrel
