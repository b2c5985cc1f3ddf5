#pragma once
#include <QString>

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
    bool markPrinted(qint64 noteKey);

private:
    Database& m_db;
};

} // namespace ostrel
