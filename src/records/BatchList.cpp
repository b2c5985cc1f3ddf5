/*
 * Keeps a table of saved notes that is read one page at a time, with the ticks held in a temporary
 * database table that each page query joins. Searching, sorting and reloading end in load(), which
 * empties the rows and fetches the first page again. A batch action goes from plan() for the
 * counts to questionText(), then apply(), then resultText(). Because the ticks live in the table
 * and not in the loaded rows, they survive a new search or sort and can cover notes that were
 * never scrolled into view.
 */
#include "records/BatchList.h"

#include "core/NoteStatus.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "records/NoteStatusChange.h"

namespace ostrel {

namespace {
// Put into the statements with arg(), because a table name cannot be a bound parameter.
const QString Ticks = QStringLiteral("note_ticks");
} // namespace

BatchList::BatchList(Database& db, QObject* parent) : QAbstractTableModel(parent), m_db(db)
{
}

// The order fixes the column numbers: data() and sortBy() turn a column into a field name by
// position, column 0 must stay the tick, and BatchWindow reads the status from column 1 for the
// row colour.
QStringList BatchList::fields()
{
    return {QStringLiteral("选择"),     QStringLiteral("状态"),     QStringLiteral("日期"),
            QStringLiteral("送货单号"), QStringLiteral("客户名称"), QStringLiteral("收款方式"),
            QStringLiteral("发货方式"), QStringLiteral("备注")};
}

QStringList BatchList::actionNames()
{
    // A name's position must equal its Action value, so NoteStatus::all() has to follow the order
    // of the enum. With the seven statuses at 0 to 6, 删除 lands on 7 and 批量打印 on 8.
    QStringList names = NoteStatus::all();
    names << QStringLiteral("删除") << QStringLiteral("批量打印");
    return names;
}

void BatchList::ensureTicks() const
{
    // IF NOT EXISTS lets callers run this before each use. fetchMore() and tickedKeys() query the
    // table without creating it, so search() or another caller of this method has to come first on
    // a connection.
    m_db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (rid INTEGER PRIMARY KEY)").arg(Ticks));
}

void BatchList::search(const QString& text)
{
    ensureTicks();
    const QString t = text.trimmed();
    m_params.clear();
    m_where.clear();
    // Blank text leaves the condition and its parameters empty, which lists every note.
    if (!t.isEmpty()) {
        QStringList any;
        // The conditions share one parameter, t, so the pattern is bound once however many fields
        // are compared. The shd. prefix keeps the fields apart from the joined tick table.
        for (const char* f : {"状态", "日期", "客户名称", "送货单号", "收款方式", "发货方式"})
            any << m_db.likeIgnoringCase(QStringLiteral("shd.") + QString::fromUtf8(f), QStringLiteral("t"));
        m_where = QStringLiteral(" WHERE ") + any.join(QStringLiteral(" OR "));
        m_params.insert(QStringLiteral("t"), Database::containsPattern(t));
    }
    load();
}

void BatchList::reload()
{
    load();
}

void BatchList::sortBy(int column, Qt::SortOrder order)
{
    if (column <= 0 || column >= fields().size())
        return; // the tick column does not sort
    // The rid settles ties between equal values. Column 2 with Qt::DescendingOrder, for example,
    // gives 日期 flagged as descending, followed by rid.
    m_order = {{fields().at(column), order == Qt::DescendingOrder}, {QStringLiteral("rid")}};
    load();
}

void BatchList::load()
{
    beginResetModel();
    m_rows.clear();
    // Set again here because fetchMore() returns at once while it is false. The fetch follows
    // endResetModel() because it announces its rows as an insertion, which must not happen inside
    // a reset.
    m_more = true;
    endResetModel();
    fetchMore({});
}

bool BatchList::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_more;
}

// Reads the page that follows the last loaded row, found by that row's sort key and not by a row
// offset. With no rows loaded the key is empty and the first page is read.
void BatchList::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_more)
        return;
    // A working copy, so the search's own parameters stay the same from page to page.
    QVariantMap p = m_params;
    const QString statement =
        QStringLiteral("SELECT shd.rid, CASE WHEN t.rid IS NULL THEN 0 ELSE 1 END AS 选择, shd.状态, shd.日期, "
                       "shd.送货单号, shd.客户名称, shd.收款方式, shd.发货方式, shd.备注 FROM shd "
                       "LEFT JOIN %1 t ON t.rid = shd.rid%2")
            .arg(Ticks, m_where);
    const QVariantList last = m_rows.isEmpty() ? QVariantList() : m_order.keyOf(m_rows.last());
    const QList<QVariantMap> rows = m_db.rows(m_order.page(statement, last, m_db, p, m_pageSize), p);
    // A full page means there may be more. With exactly 200 notes and a page size of 200, a second
    // read returns nothing and ends the paging.
    m_more = rows.size() == m_pageSize;
    if (rows.isEmpty())
        return;
    // The last index is inclusive: 50 new rows after 200 loaded ones are announced as 200 to 249.
    // An empty page has returned by now, as it has no valid range.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size()) - 1);
    m_rows += rows;
    endInsertRows();
}

// A row outside the loaded ones gives 0, because value() falls back to an empty map.
qint64 BatchList::key(int row) const
{
    return m_rows.value(row).value(QStringLiteral("rid")).toLongLong();
}

bool BatchList::isTicked(int row) const
{
    return m_rows.value(row).value(QStringLiteral("选择")).toInt() != 0;
}

void BatchList::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_rows.size())
        return;
    ensureTicks();
    const QVariantMap k{{QStringLiteral("k"), key(row)}};
    // Deleting first lets a row that is already ticked be ticked again without breaking the
    // table's primary key.
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE rid = :k").arg(Ticks), k);
    if (ticked)
        m_db.execute(QStringLiteral("INSERT INTO %1 (rid) VALUES (:k)").arg(Ticks), k);
    // The loaded row is changed in place, so one tick does not throw away the pages read so far.
    m_rows[row].insert(QStringLiteral("选择"), ticked ? 1 : 0);
    emit dataChanged(index(row, 0), index(row, 0));
}

// Replaces the earlier ticks instead of adding to them. It looks through more fields than search()
// does, so a note matching by address alone gets a tick although the list for the same text does
// not show it.
void BatchList::tickAllMatching(const QString& text)
{
    ensureTicks();
    QStringList any;
    for (const char* f : {"日期", "送货单号", "客户名称", "状态", "签回人员", "送货车牌", "送货地址", "联系电话",
                          "开单人员", "业务员", "录入人员", "备注"})
        any << m_db.likeIgnoringCase(QString::fromUtf8(f), QStringLiteral("t"));
    // An empty box ticks every note; a field that is empty never matches a text.
    const QString where = text.isEmpty() ? QString() : QStringLiteral(" WHERE ") + any.join(QStringLiteral(" OR "));
    // Clearing and refilling are committed together, and the list is read again after that to show
    // the new ticks.
    Transaction tx(m_db);
    m_db.execute(QStringLiteral("DELETE FROM %1").arg(Ticks));
    m_db.execute(QStringLiteral("INSERT INTO %1 (rid) SELECT rid FROM shd%2").arg(Ticks, where),
                 text.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("t"), Database::containsPattern(text)}});
    tx.commit();
    load();
}

void BatchList::clearTicks()
{
    ensureTicks();
    m_db.execute(QStringLiteral("DELETE FROM %1").arg(Ticks));
    load();
}

void BatchList::untick(const QList<qint64>& keys)
{
    if (keys.isEmpty())
        return;
    ensureTicks();
    Transaction tx(m_db);
    // Prepared once and run for each key; a key without a tick deletes nothing.
    QSqlQuery drop = m_db.prepare(QStringLiteral("DELETE FROM %1 WHERE rid = :k").arg(Ticks));
    for (qint64 k : keys)
        m_db.exec(drop, {{QStringLiteral("k"), k}});
    tx.commit();
    load();
}

// Reads the tick table and not the loaded rows, so ticks on pages not yet fetched count too, as do
// ticks whose note has been deleted meanwhile.
QList<qint64> BatchList::tickedKeys() const
{
    QList<qint64> keys;
    for (const QVariantMap& r : m_db.rows(QStringLiteral("SELECT rid FROM %1 ORDER BY rid").arg(Ticks)))
        keys << r.value(QStringLiteral("rid")).toLongLong();
    return keys;
}

// Counts without changing a note. With 3 未打印, 1 已打印 and 1 deleted note ticked, Action::Printed
// gives ticked 5, affected 3, skipped 1 and unprinted 3; the deleted note drops out in the inner
// join.
BatchList::Plan BatchList::plan(Action action) const
{
    Plan p;
    if (action == Action::None)
        return p;
    ensureTicks();
    p.ticked = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Ticks)).toInt();
    // One count per status of the ticked notes, however many are ticked.
    const auto rows = m_db.rows(QStringLiteral("SELECT shd.状态 AS zt, count(*) AS n FROM %1 t "
                                               "INNER JOIN shd ON shd.rid = t.rid GROUP BY shd.状态")
                                    .arg(Ticks));
    // Stays empty for Delete and Print, whose values lie past the status list. Print then meets
    // neither test in the loop, so each note it finds counts as affected.
    const QString status = int(action) < NoteStatus::all().size() ? NoteStatus::all().at(int(action)) : QString();
    for (const QVariantMap& r : rows) {
        const QString zt = r.value(QStringLiteral("zt")).toString();
        const int n = r.value(QStringLiteral("n")).toInt();
        bool changes = true;
        if (action == Action::Delete)
            changes = zt == NoteStatus::Unprinted;
        else if (!status.isEmpty())
            changes = zt != status;
        (changes ? p.affected : p.skipped) += n;
        if (changes && zt == NoteStatus::Unprinted)
            p.unprinted += n;
    }
    return p;
}

QString BatchList::refusalFor(Action action, const Session& session)
{
    // These three have no status of their own, so there is no gate to look up, and Delete and
    // Print would index past the end of the status list below.
    if (action == Action::None || action == Action::Delete || action == Action::Print)
        return {};
    const QString status = NoteStatus::all().at(int(action));
    return session.passes(NoteStatus::gateFor(status)) ? QString() : NoteStatus::batchRefusal(status);
}

BatchList::Outcome BatchList::apply(Action action, const Session& session)
{
    ensureTicks();
    // Taken before anything else, since the ticks are cleared at the end and the count of keys is
    // needed for the notes that are gone.
    const QList<qint64> keys = tickedKeys();
    Outcome o;
    o.refusal = refusalFor(action, session);
    if (o.refusal.isEmpty() && !keys.isEmpty() && action != Action::None && action != Action::Print) {
        // Counted before the change, because the deleted notes would no longer be found by the
        // join afterwards.
        const Plan before = plan(action);
        if (action == Action::Delete) {
            o.changed = NoteStatusChange(m_db, session).removeUnprinted(keys);
            o.skipped = before.skipped;
        } else {
            const auto c = NoteStatusChange(m_db, session).markChanging(keys, NoteStatus::all().at(int(action)));
            o.changed = c.changed;
            o.skipped = c.unchanged;
        }
        // Ticks that were neither changed nor skipped: 10 ticks with 7 changed and 2 skipped leave
        // 1 gone. The floor of 0 covers a status that moves between the count and the deletion,
        // which could count one note twice.
        o.gone = qMax(0, int(keys.size()) - o.changed - o.skipped);
    }
    // Reached after a refusal as well, so a refused action also drops the ticks.
    m_db.execute(QStringLiteral("DELETE FROM %1").arg(Ticks));
    load();
    return o;
}

QString BatchList::questionText(Action action, const Plan& plan)
{
    QString text;
    if (action == Action::Delete) {
        text = QStringLiteral("确定要删除勾选的 %1 张未打印送货单吗？删除后不能恢复。").arg(plan.affected);
        if (plan.skipped > 0)
            text += QStringLiteral("\n另有 %1 张不是未打印状态，不会删除。").arg(plan.skipped);
    } else if (action == Action::Print) {
        text = QStringLiteral("确定要打印勾选的 %1 张送货单吗？").arg(plan.affected);
        if (plan.unprinted > 0)
            text += QStringLiteral("\n其中 %1 张未打印，打印后改为已打印。").arg(plan.unprinted);
    } else if (action != Action::None) {
        const QString status = NoteStatus::all().at(int(action));
        text = QStringLiteral("确定要将勾选的 %1 张送货单改为“%2”状态吗？").arg(plan.affected).arg(status);
        if (plan.skipped > 0)
            text += QStringLiteral("\n另有 %1 张已是%2状态，不会改动。").arg(plan.skipped).arg(status);
    }
    return text;
}

// Returns an empty text for None and Print, which the caller takes as nothing to report.
QString BatchList::resultText(Action action, const Outcome& outcome)
{
    QString text;
    if (action == Action::Delete) {
        text = QStringLiteral("已删除 %1 张送货单。").arg(outcome.changed);
        if (outcome.skipped > 0)
            text += QStringLiteral("\n%1 张不是未打印状态，未删除。").arg(outcome.skipped);
    } else if (action != Action::None && action != Action::Print) {
        const QString status = NoteStatus::all().at(int(action));
        text = QStringLiteral("已将 %1 张送货单改为%2状态。").arg(outcome.changed).arg(status);
        if (outcome.skipped > 0)
            text += QStringLiteral("\n%1 张已是%2状态，未改动。").arg(outcome.skipped).arg(status);
    }
    if (!text.isEmpty() && outcome.gone > 0)
        text += QStringLiteral("\n%1 张已被其他工作站删除。").arg(outcome.gone);
    return text;
}

int BatchList::rowCount(const QModelIndex& parent) const
{
    // A valid parent has no children, as a flat table model must answer.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BatchList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(fields().size());
}

QVariant BatchList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Column 0 yields the raw 0 or 1 from the query.
    return m_rows[index.row()].value(fields().at(index.column()));
}

bool BatchList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Refuses the other columns here too, so they cannot be written even by a caller that ignores
    // flags().
    if (!index.isValid() || index.column() != 0 || role != Qt::EditRole)
        return false;
    setTicked(index.row(), value.toBool() || value.toInt() != 0);
    return true;
}

Qt::ItemFlags BatchList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant BatchList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return fields().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace ostrel
