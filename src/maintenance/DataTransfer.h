#pragma once
#include "maintenance/SQLiteCopy.h"

#include <QString>

namespace ostrel {

class Database;

// Row-by-row copies of the whole data model between two databases of the same
// schema version, whatever their engines: one backup format (an SQLite data file)
// serves a server database too, and moving a shop from its file to a server is a
// restore into an empty database.
class DataTransfer {
public:
    // Replaces every row of the data model's tables in `to` by the rows of `from`.
    // `from` is read in one snapshot (the caller's transaction when one is open on it); `to` is
    // written in one transaction, so on a failure before it commits it keeps what it had.
    // Progress counts rows. Empty on success, otherwise why not. `loaded` (when given) tells
    // whether the rows were committed: a server is tidied up afterwards (tidyUp), and a
    // problem of that step comes with `loaded` true, the data being replaced all the same.
    static QString copyAll(Database& from, Database& to, const CopyProgress& progress = {}, bool* loaded = nullptr);
    // A server's VACUUM ANALYZE after a load (nothing on an SQLite file): until then an
    // index-only read still visits the table. Empty when done, otherwise why not.
    static QString tidyUp(Database& to);
    // What a problem of tidyUp means, for the messages.
    static QString tidyUpProblemText(const QString& problem);

    // Writes `from` as a new SQLite data file at `target`: built beside it, checked, and
    // only then renamed into place, so an earlier file at `target` survives a failed copy.
    static QString writeSQLiteFile(Database& from, const QString& target, const CopyProgress& progress = {},
                                   SQLiteCopy::Check depth = SQLiteCopy::Check::Full,
                                   SQLiteCopy::Replace replace = SQLiteCopy::Replace::Always);

    // Replaces the rows of `to` by those of the SQLite data file `file`, which has passed
    // the full check (SQLiteCopy::inspect); its structure is checked again here in case it
    // changed since. The file is never changed: a file of an earlier version is brought up
    // to date on a temporary copy.
    static QString loadSQLiteFile(const QString& file, Database& to, const CopyProgress& progress = {},
                                  bool* loaded = nullptr);

    // A shop's move to a database server: the data file's content goes into `to`, which
    // must hold no business yet (no tables of ours, or only the rows a new database
    // starts with); its tables are made first. Empty on success, otherwise why not.
    static QString moveInto(const QString& file, Database& to, const CopyProgress& progress = {},
                            bool* loaded = nullptr);
    // Why `to` cannot take a shop's data (made by a newer program, or already holding
    // business); empty when it can. moveInto asks it too, after checking the file.
    static QString targetProblem(Database& to);
    // Why the database `db`, of this program's version, lacks a table or field the program
    // needs (as the schema describes them); empty when it has them all.
    static QString schemaProblem(const Database& db);
};

} // namespace ostrel
