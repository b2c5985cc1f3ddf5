#include "maintenance/SQLiteCopy.h"

#include "data/Database.h"
#include "data/SchemaMigrator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// The most of a file mapped into memory for a check (the rest is read as usual).
constexpr qint64 MaxMappedBytes = qint64(sizeof(void*)) >= 8 ? Q_INT64_C(4) << 30 : Q_INT64_C(256) << 20;

// Tables every data file of this program has had since its first schema.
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

private:
    sqlite3* m_handle = nullptr;
    int m_rc = SQLITE_OK;
};

QString copyPages(sqlite3* from, sqlite3* to, const CopyProgress& progress)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return QString::fromUtf8(sqlite3_errmsg(to));
    int rc = SQLITE_OK;
    int waits = 0;
    do {
        rc = sqlite3_backup_step(backup, PagesPerStep);
        if (progress) {
            const int total = sqlite3_backup_pagecount(backup);
            progress(total - sqlite3_backup_remaining(backup), total);
        }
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

void SQLiteCopy::removeFileSet(const QString& file)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

SQLiteCopy::Inspection SQLiteCopy::inspect(const QString& file, Check depth, const CopyProgress& progress)
{
    const QString shown = QDir::toNativeSeparators(file);
    const QFileInfo info(file);
    if (!info.exists() || info.isDir())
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
    return {{}, version};
}

QString SQLiteCopy::writeCopy(const Database& db, const QString& target, const CopyProgress& progress, Check depth)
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
    return putInPlace(partial, target, version, depth, progress);
}

QString SQLiteCopy::putInPlace(const QString& partial, const QString& target, int version, Check depth,
                               const CopyProgress& progress)
{
    const Inspection check = inspect(partial, depth, progress);
    if (!check.problem.isEmpty() || check.version != version) {
        removeFileSet(partial);
        return check.problem.isEmpty()
                   ? QStringLiteral("副本的版本（%1）与数据文件的版本（%2）不同。").arg(check.version).arg(version)
                   : QStringLiteral("副本没有通过检查：%1").arg(check.problem);
    }
    // A log left beside an earlier file would be replayed into the new one.
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    std::error_code error;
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
