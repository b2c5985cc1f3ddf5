#pragma once

namespace ostrel {

class Database;

// Writes that belong together: commit() makes them stick; leaving the scope
// without it (an early return, an exception) rolls everything back.
// Nested guards become savepoints.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& m_db;
    bool m_open = true;
};

} // namespace ostrel
