#pragma once
#include <QString>

#include <memory>

namespace ostrel {

// Who has an SQLite data file open. Every program working on the file holds a shared
// lock on "<file>.lock" beside it for as long as it runs; a restore takes that lock
// alone, so it never replaces a file another program is still writing into, and no
// program starts on a file while it is being replaced. The operating system lets go of
// a lock when its process ends, however it ends, so a crash leaves nothing stale.
// One process holds one lock per file however many connections it opens.
class DataFileLock {
public:
    class Hold;
    // Taken shared for the lifetime of the returned hold. Null, with the reason in
    // `problem`, when a restore has the file (or the lock file cannot be made).
    static std::shared_ptr<Hold> share(const QString& dataFile, QString* problem);
    // Taken alone for the lifetime of the returned hold: no other process uses the file.
    // This process's own shared hold (the program restoring its own data) is no obstacle.
    static std::shared_ptr<Hold> exclusive(const QString& dataFile, QString* problem);

    static QString lockFile(const QString& dataFile);
};

} // namespace ostrel
