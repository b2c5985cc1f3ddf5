#pragma once
#include <QString>

namespace ostrel {

class Database;

// The completion run of the order window, done each time it is shown: every
// open order (empty 状态) whose goods are all delivered becomes "已完成".
// Approved orders ("已审核") are left as they are.
//
// An order counts as delivered when it orders something (a line with 数量
// above 0) and none of its lines has anything left (see OrderFilters). An
// order without lines, or whose lines have no quantity yet, stays open: it is
// still being entered. One statement, so an order approved on another
// workstation meanwhile is never overwritten.
//
// A completed order that has something left again (a note delivering on it
// was voided, which takes its delivery back) is open again, so the entry's
// order list and the completion agree.
class OrderCompletion {
public:
    explicit OrderCompletion(Database& db) : m_db(db) {}

    // Marks the delivered open orders and opens the completed ones with something
    // left; returns how many orders changed.
    int run();

    static QString completedStatus() { return QStringLiteral("已完成"); }

private:
    Database& m_db;
};

} // namespace ostrel
