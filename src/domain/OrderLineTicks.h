#pragma once
#include "core/Session.h"

#include <QList>
#include <QString>

namespace ostrel {

class Database;

// Ticks on order lines ("全选"/"反选", "删除所选产品&Q"), for the order window
// and the delivery entry's order pick list alike. Ticks belong to this
// workstation's connection (a temporary table), so another workstation's
// "全选" or delete never touches them. The 选择 column of ddd is left alone.
class OrderLineTicks {
public:
    explicit OrderLineTicks(Database& db);

    bool isTicked(qint64 lineId) const;
    void setTicked(qint64 lineId, bool ticked);
    // "全选": every line of the order; "反选": none of them.
    void tickAll(const QString& orderNumber);
    void untickAll(const QString& orderNumber);
    // The order's ticked lines (ddd.ID) in line order.
    QList<qint64> ticked(const QString& orderNumber) const;
    // No line of any order ticked (after the ticked lines were drawn into a note).
    void clear();

    // An approved order's ticked lines may be deleted by a manager only.
    static bool mayDelete(const QString& orderStatus, const Session& session);
    // Deletes the order's ticked lines in one transaction and forgets their
    // ticks; nothing when the status read now forbids it (re-read, since
    // another workstation may have approved the order). Returns the lines deleted,
    // or -1 when refused.
    int deleteTicked(const QString& orderNumber, const Session& session);

    static QString refusalText() { return QStringLiteral("订单已审核，要管理员才可以删除！"); }
    static QString questionText() { return QStringLiteral("您确定要删除所选订单产品吗?"); }

private:
    Database& m_db;
};

} // namespace ostrel
