#include "maintenance/DataBackup.h"

#include "data/DataFileLock.h"
#include "data/DataLocation.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SchemaMigrator.h"
#include "data/Transaction.h"
#include "maintenance/DataTransfer.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QSqlDriver>
#include <QSysInfo>

#include <filesystem>

#include <sys/stat.h>

namespace ostrel {

namespace {
// Used both to write bk_time and to read it back, so the two must change together.
const QString StoredTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

DataBackup::DataBackup(Database& db) : m_db(db) {}

bool DataBackup::copiesFiles() const
{
    return m_db.sql().backsUpAsFile();
}

QString DataBackup::serverBackupNote()
{
    return QStringLiteral("数据保存在 PostgreSQL 数据库服务器上：备份把服务器上的全部数据写成一个数据文件（%1）；"
                          "恢复用这样的文件替换服务器上的全部数据，所有工作站都会用恢复后的数据。")
        .arg(DataLocation::dataFileName());
}

QString DataBackup::ensureDayFolder(const QString& dataFolder, const QDate& day)
{
    const QString folder = DataLocation(dataFolder).dayBackupFolder(day);
    // mkpath also succeeds when the folder is already there, so a second backup on the same day
    // passes.
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

BackupRecord DataBackup::lastBackup() const
{
    BackupRecord r;
    const auto rows = m_db.rows(QStringLiteral("SELECT bk_time, bk_path FROM bktime"));
    if (rows.isEmpty())
        return r;
    const QVariant time = rows.first().value(QStringLiteral("bk_time"));
    const QVariant folder = rows.first().value(QStringLiteral("bk_path"));
    // toString turns a NULL into an empty text, so the flags are what tells a field never written
    // from an empty one.
    r.hasTime = !time.isNull();
    r.hasFolder = !folder.isNull();
    r.time = time.toString();
    r.folder = folder.toString();
    return r;
}

QString DataBackup::timeWithWeekday(const QString& bkTime)
{
    QDateTime when = QDateTime::fromString(bkTime, StoredTimeFormat);
    if (!when.isValid())
        when = QDateTime::fromString(bkTime, Qt::ISODate);
    if (!when.isValid())
        return bkTime;
    return bkTime + QLatin1Char(' ') + QLocale().dayName(when.date().dayOfWeek(), QLocale::ShortFormat);
}

// Built from the record alone: the file itself is not looked for and may have been moved since.
QString DataBackup::latestBackupFile() const
{
    const BackupRecord r = lastBackup();
    if (!r.hasFolder || r.folder.isEmpty())
        return {};
    return QDir::toNativeSeparators(QDir(QDir::fromNativeSeparators(r.folder)).filePath(DataLocation::dataFileName()));
}

QString DataBackup::backupInto(const QString& folder, const CopyProgress& progress, SQLiteCopy::Check depth)
{
    // The copy is renamed over the target and the target's log removed: were the target the
    // data file in use (its own folder, reached directly, through ".." or a link), the program
    // would write on into a file no longer there and lose everything entered afterwards.
    const QString target = QDir(folder).filePath(DataLocation::dataFileName());
    if (copiesFiles() && !folder.isEmpty() && SQLiteCopy::sameFile(target, m_db.settings().sqliteFile))
        return QStringLiteral("“%1”就是正在使用的数据文件，不能备份到它所在的文件夹。请选择数据文件夹以外的文件夹。")
            .arg(QDir::toNativeSeparators(target));
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QStringLiteral("无法建立备份文件夹“%1”。").arg(QDir::toNativeSeparators(folder));
    if (copiesFiles())
        removeLeftovers();
    // A data file is copied page by page; a server's data is written out as a data
    // file of the same schema, so one backup serves both.
    const QString problem = copiesFiles() ? SQLiteCopy::writeCopy(m_db, target, progress, depth)
                                          : DataTransfer::writeSQLiteFile(m_db, target, progress, depth);
    if (!problem.isEmpty())
        return problem;
    recordBackup(QDateTime::currentDateTime().toString(StoredTimeFormat),
                 QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath())));
    if (copiesFiles())
        writeMark(target);
    return {};
}

DataBackup::ClosingCopy DataBackup::backupAtClosing(const QString& folder, const CopyProgress& progress)
{
    if (copiesFiles()) {
        QSettings mark(markFile(), QSettings::IniFormat);
        const QString copy = mark.value(QStringLiteral("copy")).toString();
        // The copy looked at is the one named in the mark, which may lie in a folder other than
        // the one passed in. If it was deleted, its stamp becomes "-" and no longer matches, so a
        // new copy is written.
        const QString now = copy.isEmpty() ? QString() : currentMark(copy);
        if (!now.isEmpty() && now == mark.value(QStringLiteral("mark")).toString())
            return {{}, true};
    }
    return {backupInto(folder, progress, SQLiteCopy::Check::Structure), false};
}

QString DataBackup::markFile() const
{
    return m_db.settings().sqliteFile + QStringLiteral(".backup-mark");
}

namespace {
// Size and last write (to the file system's own precision) of a file, or "-" when missing.
QString fileStamp(const QString& file)
{
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(file).toStdString());
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return QStringLiteral("-");
    // Ticks of the file clock, whose epoch and unit depend on the platform: good for comparing,
    // not for showing as a time.
    const auto written = std::filesystem::last_write_time(path, error);
    if (error)
        return QStringLiteral("-");
    return QStringLiteral("%1@%2").arg(qulonglong(size)).arg(qlonglong(written.time_since_epoch().count()));
}
} // namespace

QString DataBackup::currentMark(const QString& copy) const
{
    // Changes still in the log are moved into the file first; a log that stays (another
    // connection reading) means the file alone cannot tell, and the copy is made.
    m_db.rows(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString data = m_db.settings().sqliteFile;
    const QFileInfo log(data + QStringLiteral("-wal"));
    if (log.exists() && log.size() > 0)
        return {};
    // A change to either file alters the mark: 40960@17|40960@18 becomes 45056@25|40960@18 once
    // the data file has grown.
    return fileStamp(data) + QLatin1Char('|') + fileStamp(copy);
}

void DataBackup::writeMark(const QString& copy)
{
    QSettings mark(markFile(), QSettings::IniFormat);
    const QString now = currentMark(copy);
    if (now.isEmpty()) {
        // Without a stored mark the next closing finds nothing equal to compare with and makes a
        // full copy.
        mark.remove(QStringLiteral("mark"));
    } else {
        mark.setValue(QStringLiteral("copy"), copy);
        mark.setValue(QStringLiteral("mark"), now);
    }
}

void DataBackup::recordBackup(const QString& when, const QString& folder)
{
    const QVariantMap values{{QStringLiteral("t"), when}, {QStringLiteral("p"), folder}};
    // No WHERE, so whatever row exists is overwritten; a count of 0 means there was none to
    // update.
    if (m_db.execute(QStringLiteral("UPDATE bktime SET bk_time = :t, bk_path = :p"), values) == 0)
        m_db.execute(QStringLiteral("INSERT INTO bktime (bk_time, bk_path) VALUES (:t, :p)"), values);
}

namespace {
// A file as it is now: which file it is and its size and last write; empty when missing.
QString fileIdentity(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return QStringLiteral("%1:%2:%3@%4")
        .arg(qulonglong(st.st_dev))
        .arg(qulonglong(st.st_ino))
        .arg(qlonglong(st.st_size))
        .arg(fileStamp(file));
}

// The name for a copy of what a restore replaces, in `folder`: never one already there,
// so two restores within one second keep both.
QString freeSafetyName(const QDir& folder, const QString& base, const QString& suffix)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? QStringLiteral("%1-恢复前-%2.%3").arg(base, stamp, suffix)
                                    : QStringLiteral("%1-恢复前-%2-%3.%4").arg(base, stamp).arg(n).arg(suffix);
        const QString path = folder.filePath(name);
        if (!QFileInfo::exists(path) && !QFileInfo::exists(path + QStringLiteral(".partial")))
            return path;
    }
}
} // namespace

void DataBackup::removeLeftovers(const QString& folder) const
{
    // A copy killed half-way leaves its temporary file and journal, which nothing opens again.
    // One written in the last minutes may be another workstation's copy still under way. The
    // data file's own journal is never touched (SQLite needs it).
    const QDir dir(folder.isEmpty() ? QFileInfo(m_db.settings().sqliteFile).absolutePath() : folder);
    const QString base = QFileInfo(DataLocation::dataFileName()).completeBaseName();
    const QStringList patterns{base + QStringLiteral("-恢复前-*.partial*"),
                               DataLocation::dataFileName() + QStringLiteral(".partial*")};
    const QDateTime settled = QDateTime::currentDateTime().addSecs(-15 * 60);
    for (const QFileInfo& left : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System)) {
        if (left.lastModified() < settled)
            QFile::remove(left.absoluteFilePath());
    }
}

QString DataBackup::checkBackupFile(const QString& file, const CopyProgress& progress) const
{
    const QString local = QDir::fromNativeSeparators(file);
    m_checked.clear();
    if (copiesFiles() && SQLiteCopy::sameFile(local, m_db.settings().sqliteFile))
        return QStringLiteral("“%1”是正在使用的数据文件本身，不能用它恢复。").arg(QDir::toNativeSeparators(file));
    const QString identity = fileIdentity(local);
    const QString problem = SQLiteCopy::inspect(local, SQLiteCopy::Check::Full, progress).problem;
    // The full read of a large file takes a while: a restore right after it, of the file
    // as it was checked, does not read it through a second time.
    if (problem.isEmpty() && !identity.isEmpty() && identity == fileIdentity(local))
        m_checked = identity;
    return problem;
}

DataBackup::RestoreResult DataBackup::restoreFrom(const QString& file, const CopyProgress& progress)
{
    const QString local = QDir::fromNativeSeparators(file);
    const QString identity = fileIdentity(local);
    const bool checked = !m_checked.isEmpty() && identity == m_checked;
    m_checked.clear();
    if (copiesFiles() && SQLiteCopy::sameFile(local, m_db.settings().sqliteFile))
        return {QStringLiteral("“%1”是正在使用的数据文件本身，不能用它恢复。").arg(QDir::toNativeSeparators(file)), {}};
    if (!checked) {
        if (const QString problem = checkBackupFile(file, progress); !problem.isEmpty())
            return {problem, {}};
        m_checked.clear();
    }
    if (!copiesFiles())
        return restoreOnServer(local, progress);
    const QString dataFile = m_db.settings().sqliteFile;
    // Another program writing on into the file would lose its work or see it vanish.
    QString busy;
    const std::shared_ptr<DataFileLock::Hold> alone = DataFileLock::exclusive(dataFile, &busy);
    if (!alone)
        return {busy, {}};
    const QFileInfo data(dataFile);
    removeLeftovers();
    const QString safety = freeSafetyName(data.absoluteDir(), data.completeBaseName(), data.suffix());
    if (const QString problem =
            SQLiteCopy::writeCopy(m_db, safety, progress, SQLiteCopy::Check::Structure, SQLiteCopy::Replace::Never);
        !problem.isEmpty())
        return {QStringLiteral("无法保存恢复前的数据，没有恢复：%1").arg(problem), {}};
    if (const QString problem = SQLiteCopy::replaceContents(dataFile, QDir::fromNativeSeparators(file), progress);
        !problem.isEmpty())
        return {problem, QDir::toNativeSeparators(safety)};
    // A backup made by an earlier version gets the steps it lacks at once. The file holds the
    // backup's data from here on: a failure now is no "nothing changed".
    try {
        SchemaMigrator::migrate(m_db);
    } catch (const DbError& e) {
        int version = 0;
        try {
            version = SchemaMigrator::currentVersion(m_db);
        } catch (const DbError&) {
        }
        return {QStringLiteral("数据文件已经换成了备份中的数据，但把它升级到本程序的数据版本没有完成"
                               "（现在是版本 %1，本程序用版本 %2）：%3\n"
                               "程序下次启动时会再升级一次。要回到恢复前的数据，请用另存的“%4”恢复。")
                    .arg(version)
                    .arg(SchemaMigrator::latestVersion())
                    .arg(e.message(), QDir::toNativeSeparators(safety)),
                QDir::toNativeSeparators(safety), true};
    }
    return {{}, QDir::toNativeSeparators(safety)};
}

DataBackup::RestoreResult DataBackup::restoreOnServer(const QString& file, const CopyProgress& progress)
{
    // What the server holds now is kept as a data file beside the chosen backup, then
    // the backup's rows replace the server's in one transaction.
    const QFileInfo chosen(file);
    removeLeftovers(chosen.absolutePath());
    const QString safety = freeSafetyName(
        chosen.absoluteDir(), QFileInfo(DataLocation::dataFileName()).completeBaseName(), QStringLiteral("db"));
    // The bar covers both: the first half keeps what is there, the second loads the backup.
    const auto half = [&progress](int which) -> CopyProgress {
        if (!progress)
            return {};
        return [&progress, which](int done, int total) {
            if (total <= 0)
                return progress(0, 0);
            const qint64 n = total;
            progress(int((which * n + done) * 1000 / (2 * n)), 1000);
        };
    };
    const QString kept = QDir::toNativeSeparators(safety);
    bool safetyWritten = false;
    try {
        // One transaction from the first read of the copy kept to the last row loaded, with every
        // table held: a note another workstation saves is either in the copy or waits and goes
        // into the restored data.
        Transaction tx(m_db);
        if (const QString busy = keepOtherWorkstationsOut(); !busy.isEmpty())
            return {busy, {}};
        if (const QString problem =
                DataTransfer::writeSQLiteFile(m_db, safety, half(0), SQLiteCopy::Check::Structure,
                                                  SQLiteCopy::Replace::Never);
            !problem.isEmpty())
            return {QStringLiteral("无法保存恢复前的数据，没有恢复：%1").arg(problem), {}};
        safetyWritten = true;
        if (const QString problem = DataTransfer::loadSQLiteFile(file, m_db, half(1)); !problem.isEmpty())
            return {QStringLiteral("恢复没有完成，服务器上的数据保持原样：%1").arg(problem), kept};
        // Heard by the other workstations once the restore is committed.
        m_db.scalar(QStringLiteral("SELECT pg_notify(:channel, :who)"),
                    {{QStringLiteral("channel"), restoredChannel()}, {QStringLiteral("who"), QSysInfo::machineHostName()}});
        tx.commit();
    } catch (const DbError& e) {
        return {QStringLiteral("恢复没有完成，服务器上的数据保持原样：%1").arg(e.message()),
                safetyWritten ? kept : QString()};
    }
    if (const QString problem = DataTransfer::tidyUp(m_db); !problem.isEmpty())
        return {QStringLiteral("服务器上的数据已经恢复成备份中的数据。") + DataTransfer::tidyUpProblemText(problem), kept,
                true};
    return {{}, kept};
}

QString DataBackup::keepOtherWorkstationsOut()
{
    // A statement limit set for the server's interactive work must not cut a restore short.
    m_db.execute(QStringLiteral("SET LOCAL statement_timeout = 0"));
    QStringList tables;
    for (const TableDef& t : Schema::tables()) {
        if (m_db.tableExists(t.name))
            tables << t.name;
    }
    // The tables are taken one after the other: a workstation's save may hold one of them and
    // wait for one already taken here. The server ends one of the two; when it is this one, all
    // is let go so the save can finish, and the whole step is tried again within the wait.
    const qint64 limit = qint64(ServerLockWaitSeconds) * 1000;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        m_db.execute(QStringLiteral("SET LOCAL lock_timeout = %1").arg(qMax<qint64>(1, limit - waited.elapsed())));
        try {
            // A savepoint: the transaction stays usable to try again or to ask who is in the way.
            Transaction attempt(m_db);
            m_db.execute(
                QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tables.join(QStringLiteral(", "))));
            attempt.commit();
            return {};
        } catch (const DbError& e) {
            // 55P03: the wait ran out; 40P01: another workstation waited for a table held here.
            const bool deadlock = e.nativeCode() == QLatin1String("40P01");
            if (!deadlock && e.nativeCode() != QLatin1String("55P03"))
                throw;
            if (!deadlock || waited.elapsed() >= limit)
                break;
        }
    }
    return QStringLiteral("其他工作站正在使用服务器上的数据，等了 %1 秒仍没有停下来。\n"
                          "还连接着这个数据库的有：\n%2\n请先在这些工作站上退出程序，再恢复。")
        .arg(ServerLockWaitSeconds)
        .arg(connectedSessions());
}

QString DataBackup::connectedSessions() const
{
    const auto sessions = m_db.rows(QStringLiteral(
        "SELECT COALESCE(NULLIF(application_name, ''), '（未命名）') AS who, "
        "COALESCE(host(client_addr), '本机') AS address, usename AS account, state, "
        "to_char(backend_start, 'YYYY-MM-DD HH24:MI') AS since "
        "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() "
        "AND backend_type = 'client backend' ORDER BY backend_start"));
    QStringList lines;
    for (const QVariantMap& s : sessions) {
        const QString state = s.value(QStringLiteral("state")).toString();
        const QString doing = state == QLatin1String("active")                ? QStringLiteral("正在执行语句")
                              : state == QLatin1String("idle")                ? QStringLiteral("空闲")
                              : state.startsWith(QLatin1String("idle in transaction")) ? QStringLiteral("事务没有结束")
                                                                                       : state;
        lines << QStringLiteral("  %1（%2，用户 %3，%4 起连接，%5）")
                     .arg(s.value(QStringLiteral("who")).toString(), s.value(QStringLiteral("address")).toString(),
                          s.value(QStringLiteral("account")).toString(), s.value(QStringLiteral("since")).toString(),
                          doing);
    }
    if (lines.isEmpty())
        lines << QStringLiteral("  （现在没有别的连接了，请再试一次）");
    return lines.join(QLatin1Char('\n'));
}

bool DataBackup::watchForRestores(Database& db, QObject* context, std::function<void(const QString&)> restored)
{
    if (db.isSQLite())
        return false;
    QSqlDriver* driver = db.connection().driver();
    if (!driver || !driver->subscribeToNotification(restoredChannel()))
        return false;
    QObject::connect(driver, &QSqlDriver::notification, context,
                     [restored = std::move(restored)](const QString& name, QSqlDriver::NotificationSource source,
                                                      const QVariant& payload) {
                         if (name == restoredChannel() && source == QSqlDriver::OtherSource)
                             restored(payload.toString());
                     });
    return true;
}

} // namespace ostrel
