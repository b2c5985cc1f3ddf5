#include "data/SchemaSteps.h"

#include "data/Database.h"

namespace ostrel::SchemaSteps {

void seedFixedLayouts(Database& db)
{
    Q_UNUSED(db);
}

} // namespace ostrel::SchemaSteps
