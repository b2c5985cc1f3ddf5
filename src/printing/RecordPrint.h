#pragma once
#include <QString>

#include "printing/PrintLog.h"

namespace ostrel {

class Database;

// Printing a saved note from the records page: the first print of a 未打印 note
// counts its goods out of stock and marks it 已打印.
class RecordPrint {
public:
    explicit RecordPrint(Database& db) : m_db(db) {}

    // In one transaction: when the note (shd.rid) is 未打印, its goods leave stock
    // (StockMoves::outForSavedNote) and the note becomes 已打印. Returns true when it did; a note in any other status
    // is left alone. Two workstations printing the same note count its goods out once.
    bool markPrinted(qint64 noteKey, const Session& session = {});
    // A print of the saved note (shd.rid) that a printer accepted: logged (under the note's
    // number when `print` names none), as a reprint unless this print is the one that counts
    // the note out (markPrinted), in the same transaction. Returns whether it counted the note out.
    bool accepted(qint64 noteKey, const PrintLog::Print& print, const Session& session);

private:
    Database& m_db;
};

} // namespace ostrel
