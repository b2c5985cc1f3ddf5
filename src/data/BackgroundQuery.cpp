#include "data/BackgroundQuery.h"

#include "data/Database.h"

#include <QThread>
#include <QTimer>

#include <sqlite3.h>

namespace ostrel {

// Lives on the worker thread with its connection, which is opened there on first use
// and closed there at the end (a connection belongs to the thread that made it).
class BackgroundQuery::Worker : public QObject {
public:
    explicit Worker(const ConnectionSettings& settings) : m_settings(settings) {}

    void execute(int ticket, const Read& read, const std::shared_ptr<std::atomic<int>>& latest, BackgroundQuery* owner)
    {
        if (ticket != *latest)
            return; // a later run came before this one started
        latestSeen = latest;
        QList<QVariantList> rows;
        QStringList names;
        QString error;
        for (int attempt = 0; attempt < 2; ++attempt) {
            rows.clear();
            names.clear();
            error.clear();
            try {
                open();
                current = ticket;
                running = true;
                if (ticket != *latest) { // superseded while connecting
                    running = false;
                    return;
                }
                rows = read(*m_db, &names);
                running = false;
                break;
            } catch (const DbError& e) {
                running = false;
                error = e.message();
                // A cancel meant for the run before may reach this one on a server: once more.
                if (ticket != *latest || e.nativeCode() != QLatin1String("57014"))
                    break;
            }
        }
        if (ticket != *latest)
            return;
        QMetaObject::invokeMethod(
            owner, [owner, ticket, rows, names, error] { owner->delivered(ticket, rows, names, error); },
            Qt::QueuedConnection);
    }

    void closeConnection() { m_db.reset(); }

    static int superseded(void* self)
    {
        auto* w = static_cast<Worker*>(self);
        return w->latestSeen && *w->latestSeen != w->current ? 1 : 0;
    }

    std::atomic<bool> running{false};
    std::atomic<int> current{0};                   // the ticket of the statement under way
    std::shared_ptr<std::atomic<int>> latestSeen; // the owner's latest ticket
    std::atomic<sqlite3*> handle{nullptr};
    std::atomic<qint64> serverPid{0};

private:
    void open()
    {
        if (m_db)
            return;
        m_db = std::make_unique<Database>(m_settings, Database::OpenMode::MustExist);
        if (m_db->isSQLite()) {
            m_db->execute(QStringLiteral("PRAGMA query_only = ON"));
            // A statement that a later run has replaced stops itself, even when the
            // interrupt came a moment before it started.
            sqlite3* h = m_db->sqliteHandle();
            handle = h;
            if (h)
                sqlite3_progress_handler(h, 10000, &Worker::superseded, this);
        } else {
            m_db->execute(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
            serverPid = m_db->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        }
    }

    ConnectionSettings m_settings;
    std::unique_ptr<Database> m_db;
};

BackgroundQuery::BackgroundQuery(Database& db, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_thread(new QThread),
      m_worker(new Worker(db.settings())),
      m_latest(std::make_shared<std::atomic<int>>(0))
{
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

BackgroundQuery::~BackgroundQuery()
{
    ++*m_latest;
    // The worker's connection is closed on its own thread, once its statement has stopped.
    for (int tries = 0; m_worker->running && tries < 100; ++tries) {
        interruptRunning();
        QThread::msleep(50);
    }
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->closeConnection(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

void BackgroundQuery::run(const QString& sql, const QVariantMap& params)
{
    runRead([sql, params](const Database& db, QStringList* columns) { return db.table(sql, params, columns); });
}

void BackgroundQuery::runRead(Read read)
{
    const int ticket = ++*m_latest;
    interruptRunning();
    setBusy(true);
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, ticket, read = std::move(read), latest = m_latest, owner = this] {
            w->execute(ticket, read, latest, owner);
        },
        Qt::QueuedConnection);
}

void BackgroundQuery::cancel()
{
    ++*m_latest;
    interruptRunning();
    setBusy(false);
}

void BackgroundQuery::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void BackgroundQuery::interruptRunning()
{
    if (!m_worker->running || m_worker->current == *m_latest)
        return;
    if (sqlite3* h = m_worker->handle) {
        sqlite3_interrupt(h); // safe from another thread; a no-op once the statement is done
    } else if (const qint64 pid = m_worker->serverPid; pid != 0) {
        m_db.scalar(QStringLiteral("SELECT pg_cancel_backend(:p)"), {{QStringLiteral("p"), pid}});
        // A cancel that reaches the server just before the statement starts is lost:
        // ask again while the replaced statement still runs.
        QTimer::singleShot(200, this, [this] { interruptRunning(); });
    }
}

void BackgroundQuery::delivered(int ticket, const QList<QVariantList>& rows, const QStringList& columns,
                                const QString& error)
{
    if (ticket != *m_latest)
        return;
    // No longer busy while the result is handed over, so whoever receives it sees it as final.
    m_busy = false;
    m_columns = columns;
    if (error.isEmpty())
        emit finished(rows);
    else
        emit failed(error);
    emit busyChanged(false);
}

} // namespace ostrel
