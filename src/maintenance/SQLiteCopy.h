#pragma once
#include <QString>
#include <functional>

namespace ostrel {

class Database;

// Pages copied so far and pages in all, reported after every step of a copy.
using CopyProgress = std::function<void(int done, int total)>;

// Whole-database copies of SQLite files through SQLite's online backup, so a
// file in use is never copied byte by byte while it may be half-written.
class SQLiteCopy {
public:
    struct Inspection {
        QString problem; // empty when the file is a sound data file of this program
        int version = 0; // its schema version
    };

    // Opens the file read-only and checks it: a database, intact, with our tables and
    // a schema version this program can read.
    static Inspection inspect(const QString& file);

    // Writes the open database as `target`: copied beside it under a temporary name,
    // checked, and only then renamed over it. An earlier file at `target` stays as it
    // was unless the new copy is sound. Empty on success, otherwise why not.
    static QString writeCopy(const Database& db, const QString& target, const CopyProgress& progress = {});

    // Replaces the whole content of `dataFile` with that of `sourceFile` in one write
    // transaction of a connection of its own: either every page arrives or none does.
    static QString replaceContents(const QString& dataFile, const QString& sourceFile,
                                   const CopyProgress& progress = {});

    // Copies the closed or open data file `sourceFile` to the new file `target` (replaced if
    // present), never touching the source. Empty on success, otherwise why not.
    static QString copyFile(const QString& sourceFile, const QString& target);

    // The last step of every copy: `partial` is checked (sound, of schema `version`) and only
    // then renamed over `target`; a copy that fails the check is removed and `target` stays.
    static QString putInPlace(const QString& partial, const QString& target, int version);
    // The file and the journal or log files SQLite may keep beside it.
    static void removeFileSet(const QString& file);
};

} // namespace ostrel
