#pragma once
#include <QString>
#include <functional>
#include <memory>

namespace ostrel {

class Database;

// Work done so far and work in all (pages or rows), reported after every step of a
// copy. A total of 0 means working on with no measure (a file being checked);
// SQLiteCopy::WaitingForOthers, that the copy is held up by other workstations' writes.
using CopyProgress = std::function<void(int done, int total)>;

// Whole-database copies of SQLite files through SQLite's online backup, so a
// file in use is never copied byte by byte while it may be half-written.
class SQLiteCopy {
public:
    // The total a copy reports while it copies the rest in one step because other
    // workstations keep writing (the bar cannot move meanwhile).
    static constexpr int WaitingForOthers = -1;
    // What the windows and the command line say meanwhile.
    static QString waitingText();

    // True when both names lead to one file (the same device and file number, whatever
    // the path says: "..", links, another spelling). False when either is missing.
    static bool sameFile(const QString& a, const QString& b);

    struct Inspection {
        QString problem; // empty when the file is a sound data file of this program
        int version = 0; // its schema version
    };

    enum class Check {
        Full,      // every page, record and index entry (PRAGMA integrity_check)
        Structure, // every page and record, not that each index matches its table (quick_check)
    };

    enum class Replace {
        Always, // an earlier file at the target is replaced by the checked copy
        Never,  // an earlier file at the target is kept and the copy refused
    };

    // Opens the file read-only and checks it: a database, intact, with our tables and
    // a schema version this program can read.
    static Inspection inspect(const QString& file, Check depth = Check::Full, const CopyProgress& progress = {});

    // Writes the open database as `target`: copied beside it under a temporary name,
    // checked, and only then renamed over it. An earlier file at `target` stays as it
    // was unless the new copy is sound. Empty on success, otherwise why not.
    // The copy is checked in full unless told otherwise (a copy kept only to undo a restore
    // is a page-for-page image of the data in use: its structure is what can go wrong).
    static QString writeCopy(const Database& db, const QString& target, const CopyProgress& progress = {},
                             Check depth = Check::Full, Replace replace = Replace::Always);

    // Replaces the whole content of `dataFile` with that of `sourceFile` in one write
    // transaction of a connection of its own: either every page arrives or none does.
    static QString replaceContents(const QString& dataFile, const QString& sourceFile,
                                   const CopyProgress& progress = {});

    // Copies the closed or open data file `sourceFile` to the new file `target` (replaced if
    // present), never touching the source. Empty on success, otherwise why not.
    static QString copyFile(const QString& sourceFile, const QString& target);

    // The last step of every copy: `partial` is checked (sound, of schema `version`) and only
    // then renamed over `target`; a copy that fails the check is removed and `target` stays.
    static QString putInPlace(const QString& partial, const QString& target, int version, Check depth = Check::Full,
                              const CopyProgress& progress = {}, Replace replace = Replace::Always);
    // A new data file at `file`, migrated, opened for one large load that no one else sees
    // until it is complete (and then set to keep a journal again by the caller).
    static std::unique_ptr<Database> openForLoad(const QString& file);
    // The file and the journal or log files SQLite may keep beside it.
    static void removeFileSet(const QString& file);
};

} // namespace ostrel
