#include "data/DataFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ostrel {

namespace {

// flock() locks belong to an open file: one descriptor per file and process, so that
// a restore in the program upgrades the program's own shared lock instead of being
// refused by it.
struct Entry {
    int fd = -1;
    int shared = 0;
    bool alone = false;
};

QMutex& mutex()
{
    static QMutex m;
    return m;
}

QHash<QString, Entry>& entries()
{
    static QHash<QString, Entry> all;
    return all;
}

QString keyOf(const QString& dataFile)
{
    const QFileInfo info(dataFile);
    return QDir::cleanPath(info.absoluteDir().canonicalPath() + QLatin1Char('/') + info.fileName());
}

bool lockAs(int fd, int operation)
{
    int rc;
    do {
        rc = ::flock(fd, operation | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

QString inUseText(const QString& dataFile)
{
    return QStringLiteral("数据文件“%1”正由另一个程序使用（送货单程序或 ostrel-admin 还开着它）。"
                          "请先在使用这些数据的每台电脑上关闭程序，再恢复。")
        .arg(QDir::toNativeSeparators(dataFile));
}

} // namespace

class DataFileLock::Hold {
public:
    Hold(QString key, bool alone) : m_key(std::move(key)), m_alone(alone) {}
    ~Hold()
    {
        QMutexLocker locker(&mutex());
        auto it = entries().find(m_key);
        if (it == entries().end())
            return;
        Entry& e = *it;
        if (m_alone) {
            e.alone = false;
            // Back to what this process held before.
            if (e.shared > 0)
                lockAs(e.fd, LOCK_SH);
        } else {
            --e.shared;
        }
        if (e.shared <= 0 && !e.alone) {
            ::close(e.fd); // lets go of the lock
            entries().erase(it);
        }
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    QString m_key;
    bool m_alone;
};

QString DataFileLock::lockFile(const QString& dataFile)
{
    return dataFile + QStringLiteral(".lock");
}

namespace {
// The entry of this file, its lock file opened; null with the reason when it cannot be.
Entry* open(const QString& dataFile, QString* problem)
{
    const QString key = keyOf(dataFile);
    auto it = entries().find(key);
    if (it != entries().end())
        return &*it;
    const QString path = DataFileLock::lockFile(dataFile);
    int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) // a lock file made by someone else, kept read-only
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        *problem = QStringLiteral("无法建立锁文件“%1”：%2")
                       .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(why)));
        errno = why; // for the caller, which tells a read-only folder apart
        return nullptr;
    }
    return &*entries().insert(key, Entry{fd, 0, false});
}

void dropIfUnused(const QString& dataFile)
{
    auto it = entries().find(keyOf(dataFile));
    if (it != entries().end() && it->shared <= 0 && !it->alone) {
        ::close(it->fd);
        entries().erase(it);
    }
}
} // namespace

std::shared_ptr<DataFileLock::Hold> DataFileLock::share(const QString& dataFile, QString* problem)
{
    QMutexLocker locker(&mutex());
    Entry* e = open(dataFile, problem);
    if (!e) {
        // A folder no one here may write to holds no lock file, and no restore can replace
        // the file from here either: the data is opened without one.
        if (errno == EACCES || errno == EROFS) {
            problem->clear();
            return std::make_shared<Hold>(QString(), false);
        }
        return nullptr;
    }
    if (e->shared == 0 && !e->alone && !lockAs(e->fd, LOCK_SH)) {
        dropIfUnused(dataFile);
        *problem =
            QStringLiteral("数据文件“%1”正在恢复，请等恢复完成后再打开。").arg(QDir::toNativeSeparators(dataFile));
        return nullptr;
    }
    ++e->shared;
    return std::make_shared<Hold>(keyOf(dataFile), false);
}

std::shared_ptr<DataFileLock::Hold> DataFileLock::exclusive(const QString& dataFile, QString* problem)
{
    QMutexLocker locker(&mutex());
    Entry* e = open(dataFile, problem);
    if (!e)
        return nullptr;
    if (e->alone) {
        *problem = QStringLiteral("数据文件“%1”正在恢复。").arg(QDir::toNativeSeparators(dataFile));
        return nullptr;
    }
    if (!lockAs(e->fd, LOCK_EX)) {
        // A refused upgrade may have let go of the shared lock: take it again.
        if (e->shared > 0)
            lockAs(e->fd, LOCK_SH);
        dropIfUnused(dataFile);
        *problem = inUseText(dataFile);
        return nullptr;
    }
    e->alone = true;
    return std::make_shared<Hold>(keyOf(dataFile), true);
}

} // namespace ostrel
