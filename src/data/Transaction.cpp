#include "data/Transaction.h"

#include "data/Database.h"

namespace ostrel {

Transaction::Transaction(Database& db) : m_db(db)
{
    m_db.beginTransaction();
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_db.rollbackTransaction();
    } catch (...) {
        // A failed rollback leaves nothing more we could do here; the
        // database discards the open transaction when the connection closes.
    }
}

void Transaction::commit()
{
    if (!m_open)
        return;
    m_db.commitTransaction();
    m_open = false;
}

} // namespace ostrel
