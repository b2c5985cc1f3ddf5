#pragma once
#include "core/Session.h"
#include "data/Keyset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The batch window's list of saved notes with a tick each. Ticks are this
// workstation's own (a temporary table of the connection), so one
// workstation's "全选" or action never touches another's.
class BatchList : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit BatchList(Database& db, QObject* parent = nullptr);

    static QStringList fields(); // 选择, 状态, 日期, 送货单号, 客户名称, 收款方式, 发货方式, 备注

    // Every note, newest number first; or those whose status, date, customer,
    // number, payment or shipping method contains the (trimmed) text.
    void search(const QString& text);
    void reload();
    // Sorts by a column's field; Qt::DescendingOrder adds DESC.
    void sortBy(int column, Qt::SortOrder order);
    // Notes read at a time as the list scrolls (200).
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }

    void setTicked(int row, bool ticked);
    bool isTicked(int row) const;
    // "全选": ticks every note whose date, number, customer, status, signer, vehicle,
    // address, telephone, issuer, salesperson, clerk or remark contains the text.
    void tickAllMatching(const QString& text);
    void clearTicks();
    // Takes the ticks off these notes only (the ones a batch print got through).
    void untick(const QList<qint64>& keys);
    QList<qint64> tickedKeys() const;
    qint64 key(int row) const;

    enum class Action { None = -1, Unprinted, Printed, SignedBack, Paid, Posted, Void, SentOut, Delete, Print };
    static QStringList actionNames(); // the radio group's items, 批量打印 last

    // What an action would do to the ticked notes, counted before it is asked about.
    struct Plan {
        int ticked = 0;    // ticks of this workstation, including notes gone meanwhile
        int affected = 0;  // notes the action changes (deletes, marks, prints)
        int skipped = 0;   // notes it leaves alone: not 未打印 (删除), already in the status
        int unprinted = 0; // among the affected, notes still 未打印 (a print marks them 已打印)
    };
    Plan plan(Action action) const;

    struct Outcome {
        QString refusal; // the user may not do this; nothing changed
        int changed = 0;
        int skipped = 0; // for the reason the plan gives
        int gone = 0;    // ticked, but deleted by another workstation meanwhile
    };
    // Applies the action to the ticked notes with the user's rights; the ticks
    // are cleared afterwards in every case. Printing (Action::Print) is
    // BatchPrint's, through the window; here it does nothing.
    Outcome apply(Action action, const Session& session);
    // The refusal the user's rights give this action, or empty.
    static QString refusalFor(Action action, const Session& session);

    // The question before an action changes notes, naming how many; and what it did.
    static QString questionText(Action action, const Plan& plan);
    static QString resultText(Action action, const Outcome& outcome);
    static QString noTicksText() { return QStringLiteral("请先勾选要处理的送货单。"); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void ensureTicks() const;
    void load();
    Database& m_db;
    QString m_where;
    QVariantMap m_params;
    // The field sorted by, then the note's key, so the order is total and each
    // page starts after the last note read.
    Keyset m_order{{QStringLiteral("送货单号"), true}, {QStringLiteral("rid")}};
    int m_pageSize = 200;
    QList<QVariantMap> m_rows;
    bool m_more = false;
};

} // namespace ostrel
