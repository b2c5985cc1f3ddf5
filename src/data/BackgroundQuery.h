#pragma once
#include "data/ConnectionSettings.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace ostrel {

class Database;

// A read that may scan many rows (sums over a long list), run on a connection of its
// own on a thread of its own, so the window never waits on it. A new run() cancels
// the one still running (SQLite interrupts it, a server is asked to cancel it), and
// only the latest run's result is ever delivered. The connection never writes: it is
// opened read-only.
class BackgroundQuery : public QObject {
    Q_OBJECT
public:
    // `db` is the window's own connection: the worker connects to the same data, and a
    // server is asked through `db` to cancel the worker's statement.
    explicit BackgroundQuery(Database& db, QObject* parent = nullptr);
    ~BackgroundQuery() override;

    // Runs a fixed statement from a logic class with named parameters.
    void run(const QString& sql, const QVariantMap& params = {});
    // Runs a read of a logic class that takes several statements, on the worker's
    // connection: it gets that connection and fills in the column names of its rows.
    // It runs on the worker's thread, so it holds copies, never references to the window.
    using Read = std::function<QList<QVariantList>(const Database& db, QStringList* columns)>;
    void runRead(Read read);
    // Drops the running statement (if any); nothing is delivered for it.
    void cancel();
    bool isBusy() const { return m_busy; }
    // The column names of the rows last delivered.
    const QStringList& columns() const { return m_columns; }

signals:
    // Every row of the latest run, each as its column values.
    void finished(const QList<QVariantList>& rows);
    void failed(const QString& message);
    // A run started, or its result was handed over (after finished or failed), or it was dropped.
    void busyChanged(bool busy);

private:
    class Worker;
    void delivered(int ticket, const QList<QVariantList>& rows, const QStringList& columns, const QString& error);
    void interruptRunning();
    void setBusy(bool busy);

    Database& m_db;
    QThread* m_thread;
    Worker* m_worker;
    std::shared_ptr<std::atomic<int>> m_latest;
    bool m_busy = false;
    QStringList m_columns;
};

} // namespace ostrel
