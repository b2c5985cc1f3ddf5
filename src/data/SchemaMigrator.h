#pragma once

namespace ostrel {

class Database;

// Brings a data file up to the schema this program version expects.
// A new (empty) database gets every table, index, view and the rows the
// program needs to start; an older one gets the forward steps it lacks.
// A file that is not ours, or made by a newer version, is refused.
class SchemaMigrator {
public:
    static int latestVersion();
    static int currentVersion(const Database& db); // 0 for an empty database
    static void migrate(Database& db);
};

} // namespace ostrel
