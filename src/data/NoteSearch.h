#pragma once
#include <QString>
#include <QStringList>

namespace ostrel {

class Database;

// The note fields the records page's smart query searches, in the order of its box.
const QStringList& smartSearchFields();

// Those fields of shd joined into one lower-case text, the expression a server keeps a
// trigram index on: one index look-up and one recheck per note answer "any of them
// contains", where twelve indexes would be read and twelve patterns matched. Empty where
// the engine answers from its own full-text table instead. The index is made on this
// expression as it stands: a change to it needs a schema step that makes the index again.
QString noteSearchText(const Database& db);

} // namespace ostrel
