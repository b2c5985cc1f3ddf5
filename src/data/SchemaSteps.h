#pragma once

// Forward steps of the schema that live in files of their own.

namespace ostrel {

class Database;

namespace SchemaSteps {
// Indexes that answer the contains-searches of the saved-notes list.
void addRecordSearchIndex(Database& db);
// The fixed-name layouts (pre-printed forms, stock-in, returns, statement, order) a data file starts with.
void seedFixedLayouts(Database& db);
} // namespace SchemaSteps

} // namespace ostrel
