#include "data/SchemaSteps.h"

#include "data/Database.h"

namespace ostrel::SchemaSteps {

void addRecordSearchIndex(Database& db)
{
    Q_UNUSED(db);
}

} // namespace ostrel::SchemaSteps
