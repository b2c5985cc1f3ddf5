#include "data/Database.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSysInfo>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSysInfo>
#include <QUuid>

#include <limits>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace ostrel {

namespace {

QString nextConnectionName()
{
    // Two objects under one name would replace each other's connection in Qt's list, and
    // BackgroundQuery opens its own on another thread, hence an atomic count.
    static QAtomicInt counter;
    return QStringLiteral("ostrel-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString sqliteMessageFor(const QString& file, const QString& error)
{
    if (error.contains(QLatin1String("not a database"), Qt::CaseInsensitive))
        return QStringLiteral("数据文件“%1”不是本程序的数据库，或已损坏。\n%2").arg(file, error);
    if (error.contains(QLatin1String("locked"), Qt::CaseInsensitive)
        || error.contains(QLatin1String("busy"), Qt::CaseInsensitive))
        return QStringLiteral("数据文件“%1”正被其他程序占用，请关闭后再试。\n%2").arg(file, error);
    return QStringLiteral("无法打开数据文件“%1”。\n%2").arg(file, error);
}

// Whether this user may write `path`; when not, why, for the user.
bool mayWrite(const QString& path, QString* why)
{
#ifdef Q_OS_UNIX
    if (::access(QFile::encodeName(path).constData(), W_OK) == 0)
        return true;
    *why = errno == EROFS ? QStringLiteral("它所在的磁盘只能读取") : QStringLiteral("当前用户没有写入权限");
    return false;
#else
    if (QFileInfo(path).isWritable())
        return true;
    *why = QStringLiteral("当前用户没有写入权限");
    return false;
#endif
}

// Whether the SQLite file keeps a write-ahead log (its header says so; read without opening it).
bool usesWriteAheadLog(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.at(18) == 2 && header.at(19) == 2;
}

// Why this user cannot save in the data file, or empty when they can. SQLite writes the
// file itself and files beside it in its folder: the write-ahead log's -wal and -shm, or
// the older journal's -journal (and the program turns that journal into the log at start).
// A file SQLite cannot write is otherwise opened for reading without a word, and every
// save fails later.
QString whyReadOnly(const QString& file)
{
    const QString advice = QStringLiteral("\n请让管理员给当前用户写入的权限，或把数据文件复制到可以写入的文件夹，"
                                          "再用 --data 指定那个文件夹。");
    QString why;
    if (!mayWrite(file, &why))
        return QStringLiteral("数据文件“%1”是只读的（%2），程序不能在其中保存任何数据。").arg(file, why) + advice;
    const QString folder = QFileInfo(file).absolutePath();
    if (mayWrite(folder, &why))
        return {};
    if (usesWriteAheadLog(file)) {
        // The log's files, when already there and writable, are all SQLite needs.
        QString unused;
        if (mayWrite(file + QStringLiteral("-wal"), &unused) && mayWrite(file + QStringLiteral("-shm"), &unused))
            return {};
        return QStringLiteral("数据文件夹“%1”不能写入（%2）：数据文件使用预写日志，需要在它旁边建立并写入“%3-wal”和“%3-shm”，"
                              "程序不能保存任何数据。")
                   .arg(folder, why, QFileInfo(file).fileName())
               + advice;
    }
    return QStringLiteral("数据文件夹“%1”不能写入（%2）：保存数据时需要在数据文件旁边建立“%3-journal”，程序不能保存任何数据。")
               .arg(folder, why, QFileInfo(file).fileName())
           + advice;
}

// The advisory-lock space of the connection marks on a server.
constexpr int MarkLockSpace = 0x6f73;

// The tokens of this process's connections that have a mark and are still open.
QMutex liveTokensMutex;
QSet<QString> liveTokens;

// When a process started as the system counts it (Linux: field 22 of /proc/PID/stat),
// or empty where it does not say: a process number used again is then not taken for
// the process that made a mark.
QString processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The command name in brackets may hold spaces; the fields after it, from the third on, do not.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
}

const QString& ownStart()
{
    static const QString start = processStart(QCoreApplication::applicationPid());
    return start;
}

// Whether the process on this computer that made a mark is still running.
bool processRuns(qint64 pid, const QString& start)
{
#ifdef Q_OS_UNIX
    if (QFileInfo::exists(QStringLiteral("/proc/self/stat"))) {
        const QString now = processStart(pid);
        return !now.isEmpty() && (start.isEmpty() || now == start);
    }
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    Q_UNUSED(start);
    return true; // the system cannot tell: held until its workstation lets it go
#endif
}

} // namespace

Database::Database(const ConnectionSettings& settings, OpenMode mode, const QString& connectionName)
    : m_settings(settings),
      m_name(connectionName.isEmpty() ? nextConnectionName() : connectionName),
      m_sql(SqlDialect::forEngine(settings.dialect))
{
    if (m_settings.dialect == Dialect::SQLite) {
        const QString file = m_settings.sqliteFile;
        QFileInfo info(file);
        if (file.isEmpty())
            throw DbError(QStringLiteral("没有指定数据文件。"));
        if (!info.exists()) {
            if (mode == OpenMode::MustExist)
                throw DbError(QStringLiteral("找不到数据文件“%1”。").arg(file));
            if (!QDir().mkpath(info.absolutePath()))
                throw DbError(QStringLiteral("无法创建数据文件夹“%1”。").arg(info.absolutePath()));
            if (QString why; !mayWrite(info.absolutePath(), &why))
                throw DbError(
                    QStringLiteral("无法在文件夹“%1”中建立数据文件（%2）。").arg(info.absolutePath(), why));
        } else if (info.isDir()) {
            throw DbError(QStringLiteral("“%1”是一个文件夹，不是数据文件。").arg(file));
        } else if (info.size() == 0) {
            // An empty file is most likely a copy that went wrong; only a missing file is made new.
            throw DbError(QStringLiteral("数据文件“%1”是空文件（0 字节），可能是没有复制成功的副本，程序不会使用它。\n"
                                         "请从备份恢复数据文件；如确实要建立新的数据文件，请先删除或移走这个文件。")
                              .arg(file));
        } else if (const QString readOnly = whyReadOnly(file); !readOnly.isEmpty()) {
            throw DbError(readOnly);
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            const QString error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(sqliteMessageFor(file, error));
        }
        // The first read of the file tells a foreign or locked file apart. Nothing is
        // written here: a file that is then refused is left exactly as it was.
        QSqlQuery q(db);
        // A page cache of up to 32 MiB (SQLite's own is 2 MiB): the summaries and
        // searches read notes in another order than they lie, and the file is large.
        if (!q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) || !q.exec(QStringLiteral("PRAGMA cache_size=-32768"))
            || !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString error = q.lastError().text();
            q = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(sqliteMessageFor(file, error));
        }
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(m_settings.host);
        db.setPort(m_settings.port);
        db.setDatabaseName(m_settings.databaseName);
        db.setUserName(m_settings.user);
        if (!m_settings.password.isEmpty())
            db.setPassword(m_settings.password);
        if (!m_settings.options.isEmpty())
            db.setConnectOptions(m_settings.options);
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!db.open()) {
            const QString error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_name);
            throw DbError(QStringLiteral("无法连接数据库“%1”。\n%2").arg(m_settings.describe(), error));
        }
        run(QStringLiteral("SET client_min_messages TO warning"));
        // Named after the program and the computer, so a restore that waits for other
        // workstations can say which ones are still connected.
        if (QCoreApplication::instance()) {
            scalar(QStringLiteral("SELECT set_config('application_name', :name, false)"),
                   {{QStringLiteral("name"),
                     QStringLiteral("%1@%2").arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                                                 QSysInfo::machineHostName())
                         .left(60)}});
        }
        // A statement kept prepared (table()) is planned again for its values each time,
        // as one prepared afresh is: a search for a rare text and one for a common
        // text need different plans.
        // Servers before PostgreSQL 12 lack the setting: there every read is prepared afresh.
        try {
            run(QStringLiteral("SET plan_cache_mode = force_custom_plan"));
            m_keepStatements = true;
        } catch (const DbError&) {
            m_keepStatements = false;
        }
    }
}

Database::~Database()
{
    if (isSQLite() && !m_liveMark.isEmpty()) {
        QMutexLocker lock(&liveTokensMutex);
        liveTokens.remove(m_liveMark.section(QLatin1Char('/'), 4));
    }
    m_kept.clear(); // before the connection they were prepared on
    m_refused.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_depth > 0)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::connection() const
{
    // Looked up by name at each use; Qt hands out no valid connection here to a thread other than
    // the one that opened it.
    return QSqlDatabase::database(m_name, false);
}

void Database::fail(const QSqlQuery& query, const QString& sql) const
{
    const QSqlError error = query.lastError();
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    if (!isSQLite() && m_depth > 0) {
        // A copy shares the statement; the last one let go deallocates it.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        m_refused.append(query);
        QT_WARNING_POP
    }
    throw DbError(text, sql, error.nativeErrorCode());
}

void Database::run(const QString& sql) const
{
    QSqlQuery q(connection());
    if (!q.exec(sql))
        fail(q, sql);
}

QVariant Database::toStorage(const QVariant& value) const
{
    if (m_settings.dialect != Dialect::SQLite || value.isNull())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        // Year first with leading zeros, so text order is time order: 2024-03-05 09:07:02.
        // Milliseconds are dropped.
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value;
    }
}

void Database::bindAll(QSqlQuery& query, const QVariantMap& params) const
{
    // Callers name parameters without the colon: the key "p" fills ":p" in the statement.
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), toStorage(it.value()));
}

QSqlQuery Database::prepare(const QString& sql) const
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q, sql);
    return q;
}

void Database::exec(QSqlQuery& query, const QVariantMap& params) const
{
    bindAll(query, params);
    if (!query.exec())
        fail(query, query.lastQuery());
}

sqlite3* Database::sqliteHandle() const
{
    if (!isSQLite())
        return nullptr;
    // The driver wraps its pointer in a QVariant; the type name is checked before the raw data is
    // read as that pointer. The handle belongs to the driver and ends with the connection.
    const QVariant v = connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.data());
}

QSqlQuery Database::query(const QString& sql, const QVariantMap& params) const
{
    if (params.isEmpty()) {
        // Without parameters the text runs as it stands; PostgreSQL cannot
        // PREPARE utility statements (CREATE, DROP, SET ...).
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.exec(sql))
            fail(q, sql);
        return q;
    }
    QSqlQuery q = prepare(sql);
    exec(q, params);
    return q;
}

int Database::execute(const QString& sql, const QVariantMap& params) const
{
    QSqlQuery q = query(sql, params);
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString& sql, const QVariantMap& params) const
{
    QSqlQuery q = query(sql, params);
    // No row gives an invalid QVariant, which isNull() reports like a NULL column; toLongLong()
    // makes 0 of either.
    if (q.next())
        return q.value(0);
    return {};
}

QList<QVariantMap> Database::rows(const QString& sql, const QVariantMap& params) const
{
    QSqlQuery q = query(sql, params);
    QList<QVariantMap> result;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        QVariantMap row;
        // Rows are keyed by column name, so of two columns with one name the later value wins;
        // such a select needs aliases.
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i), rec.value(i));
        result.append(row);
    }
    return result;
}

QStringList Database::texts(const QString& sql, const QVariantMap& params) const
{
    QSqlQuery q = query(sql, params);
    QStringList result;
    while (q.next())
        result.append(q.value(0).toString());
    return result;
}

namespace {
constexpr int keptStatements = 32;
}

QSqlQuery& Database::kept(const QString& sql, bool* fresh) const
{
    *fresh = false;
    // The list runs from least to most recently used. With A, B, C kept, asking for A leaves B, C,
    // A.
    for (qsizetype i = m_kept.size() - 1; i >= 0; --i) {
        if (m_kept.at(i).first == sql) {
            if (i != m_kept.size() - 1)
                m_kept.move(i, m_kept.size() - 1);
            return m_kept.last().second;
        }
    }
    *fresh = true;
    // Prepared before the oldest is dropped: a statement that fails to prepare throws and costs no
    // kept one.
    QSqlQuery q = prepare(sql);
    if (m_kept.size() >= keptStatements)
        m_kept.removeFirst();
    m_kept.append({sql, q});
    // The reference holds until m_kept changes again, and table() counts on its statement being
    // the last entry.
    return m_kept.last().second;
}

QList<QVariantList> Database::table(const QString& sql, const QVariantMap& params, QStringList* columns) const
{
    // SQLite prepares a statement in microseconds, and Qt's SQLite driver cannot run a
    // kept statement again once a table it reads has changed: there every read is
    // prepared afresh.
    if (!m_keepStatements) {
        QSqlQuery q = query(sql, params);
        return readAll(q, sql, columns);
    }
    bool fresh = false;
    QSqlQuery& q = kept(sql, &fresh);
    bindAll(q, params);
    if (!q.exec()) {
        // q refers into m_kept and dies with removeLast(), so a copy carries the error on.
        const QSqlQuery failed = q;
        m_kept.removeLast(); // prepared afresh next time
        // A server refuses a kept statement whose columns a table change has altered
        // ("cached plan must not change result type"); prepared again, it reads the
        // table as it is now. Inside a transaction the failure has ended it already.
        if (!fresh && m_depth == 0 && failed.lastError().nativeErrorCode() == QLatin1String("0A000"))
            return table(sql, params, columns);
        // The retry above happens at most once, since the statement is then newly prepared and
        // fresh is true.
        fail(failed, sql);
    }
    try {
        return readAll(q, sql, columns);
    } catch (const DbError&) {
        m_kept.removeLast();
        throw;
    }
}

QList<QVariantList> Database::readAll(QSqlQuery& q, const QString& sql, QStringList* columns) const
{
    // Taken before the first row, so the column names are filled in even when no row follows.
    const QSqlRecord record = q.record();
    const int count = record.count();
    if (columns) {
        columns->clear();
        for (int i = 0; i < count; ++i)
            *columns << record.fieldName(i);
    }
    QList<QVariantList> result;
    while (q.next()) {
        QVariantList r;
        r.reserve(count);
        for (int i = 0; i < count; ++i)
            r.append(q.value(i));
        result.append(r);
    }
    // next() returns false at the end and on failure alike; without this test an interrupted read
    // would pass for a short list.
    const bool broken = q.lastError().isValid();
    const QSqlQuery read = q;
    // Done with the result: the server's rows are freed, the statement stays prepared.
    q.finish();
    if (broken)
        fail(read, sql);
    return result;
}

qint64 Database::insert(const QString& table, const QVariantMap& values, const QString& keyColumn) const
{
    QStringList columns;
    QStringList holders;
    QVariantMap params;
    int i = 0;
    // Values are bound under numbered names: a=1, b=2 with key rid gives "INSERT INTO t (a,b)
    // VALUES (:v0,:v1) RETURNING rid". Table and column names go into the text as they stand, so
    // they must be fixed names from code.
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        columns << it.key();
        holders << QStringLiteral(":v%1").arg(i);
        params.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(table, columns.join(QLatin1Char(',')), holders.join(QLatin1Char(',')));
    sql += QStringLiteral(" RETURNING ") + keyColumn;
    QSqlQuery q = query(sql, params);
    if (!q.next())
        throw DbError(QStringLiteral("插入记录后未能取得编号。"), sql);
    return q.value(0).toLongLong();
}

QString Database::likeIgnoringCase(const QString& column, const QString& param) const
{
    return m_sql->likeIgnoringCase(column, param);
}

QString Database::containsPattern(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

QString Database::ftsPhrase(const QString& text)
{
    // Inner quotes are doubled, so the text stays one phrase: 5" pipe becomes "5"" pipe".
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Database::boolLiteral(bool value) const
{
    return m_sql->boolLiteral(value);
}

QString Database::monthOf(const QString& dateExpression) const
{
    return m_sql->monthOf(dateExpression);
}

QString Database::yearOf(const QString& dateExpression) const
{
    return m_sql->yearOf(dateExpression);
}

QString Database::limit(int rows)
{
    return QStringLiteral(" LIMIT %1").arg(rows);
}

bool Database::tableExists(const QString& name) const
{
    const QStringList all = connection().tables(QSql::AllTables);
    for (const QString& t : all) {
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList Database::columns(const QString& table) const
{
    // A table that does not exist gives an empty list, not an error.
    const QSqlRecord rec = connection().record(table);
    QStringList result;
    for (int i = 0; i < rec.count(); ++i)
        result << rec.fieldName(i);
    return result;
}

void Database::beginTransaction()
{
    // IMMEDIATE takes SQLite's write lock at once, so waiting for another writer happens here and
    // not at the first write, after reads have been made.
    if (m_depth == 0)
        run(m_settings.dialect == Dialect::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    else
        run(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    // Raised only after the statement worked, so a failed begin leaves the level as it was.
    ++m_depth;
}

void Database::commitTransaction()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("没有进行中的事务。"));
    if (m_depth == 1)
        run(QStringLiteral("COMMIT"));
    else
        run(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth - 1));
    --m_depth;
    if (m_depth == 0)
        m_refused.clear(); // a server ends a refused transaction at COMMIT as at ROLLBACK
}

void Database::rollbackTransaction()
{
    if (m_depth <= 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        run(QStringLiteral("ROLLBACK"));
    } else {
        run(QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(m_depth));
        run(QStringLiteral("RELEASE SAVEPOINT sp%1").arg(m_depth));
    }
    // The transaction takes statements again: what it refused can be deallocated now.
    m_refused.clear();
}

QString Database::liveMark() const
{
    if (!m_liveMark.isEmpty())
        return m_liveMark;
    if (isSQLite()) {
        // The computer, the process (with when it started) and this connection.
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_liveMark = QStringList{QStringLiteral("sqlite"), QSysInfo::machineHostName(),
                                 QString::number(QCoreApplication::applicationPid()), ownStart(), token}
                         .join(QLatin1Char('/'));
        QMutexLocker lock(&liveTokensMutex);
        liveTokens.insert(token);
        return m_liveMark;
    }
    // A session lock no other session holds; the server lets it go when the session ends.
    for (;;) {
        const int key = int(QRandomGenerator::global()->bounded(1, std::numeric_limits<int>::max()));
        if (scalar(QStringLiteral("SELECT pg_try_advisory_lock(:s, :k)"),
                   {{QStringLiteral("s"), MarkLockSpace}, {QStringLiteral("k"), key}})
                .toBool()) {
            m_liveMark = QStringLiteral("server/%1").arg(key);
            return m_liveMark;
        }
    }
}

bool Database::isLive(const QString& mark) const
{
    if (!m_liveMark.isEmpty() && mark == m_liveMark)
        return true;
    const QStringList parts = mark.split(QLatin1Char('/'));
    if (isSQLite()) {
        // A mark of another kind came with data from elsewhere: no one here holds it.
        if (parts.size() != 5 || parts.at(0) != QLatin1String("sqlite"))
            return false;
        if (parts.at(1) != QSysInfo::machineHostName())
            return true; // another computer's process: this one cannot tell
        const qint64 pid = parts.at(2).toLongLong();
        if (pid == QCoreApplication::applicationPid()) {
            QMutexLocker lock(&liveTokensMutex);
            return parts.at(3) == ownStart() && liveTokens.contains(parts.at(4));
        }
        return processRuns(pid, parts.at(3));
    }
    if (parts.size() != 2 || parts.at(0) != QLatin1String("server"))
        return false;
    const QVariantMap key{{QStringLiteral("s"), MarkLockSpace}, {QStringLiteral("k"), parts.at(1).toInt()}};
    // Free to take means the session that held it has ended; it is let go again at once.
    if (!scalar(QStringLiteral("SELECT pg_try_advisory_lock(:s, :k)"), key).toBool())
        return true;
    scalar(QStringLiteral("SELECT pg_advisory_unlock(:s, :k)"), key);
    return false;
}

void Database::useWriteAheadLog()
{
    // Readers and a writer then no longer block each other. The mode is recorded in the file
    // itself, a write that the constructor avoids.
    if (m_settings.dialect == Dialect::SQLite)
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
}

// SQLite refuses VACUUM INTO inside a transaction and onto a file that already has content, so
// call this with none open and a new target.
void Database::copySQLiteTo(const QString& targetFile) const
{
    if (m_settings.dialect != Dialect::SQLite)
        throw DbError(QStringLiteral("只有单机数据文件可以这样复制。"));
    // VACUUM INTO writes a consistent, compact copy while others keep working.
    execute(QStringLiteral("VACUUM INTO :target"), {{QStringLiteral("target"), targetFile}});
}

} // namespace ostrel
