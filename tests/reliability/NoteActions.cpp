#include "NoteActions.h"

#include "core/ChineseAmount.h"
#include "core/NoteNumber.h"
#include "data/Database.h"
#include "entry/NoteNumbering.h"
#include "entry/NoteSaver.h"
#include "entry/QuickEntry.h"
#include "entry/WorkingLines.h"
#include "records/NoteStatusChange.h"

#include <QDateTime>

namespace ostrel::reliability {

QString NoteActions::showNextNumber(const QDate& today)
{
    return NoteNumbering(m_db).showNext(today);
}

QString NoteActions::enterLines(qint64 customerKey, const QString& customerName, const QList<LineEntry>& lines)
{
    WorkingLines grid(m_db);
    grid.load(customerName, customerKey);
    grid.removeAll();
    QuickEntry entry(m_db);
    for (const LineEntry& line : lines) {
        const QuickEntry::Result r = entry.enter(line.code, customerKey, customerName);
        if (r.outcome != QuickEntry::Outcome::Added)
            return QStringLiteral("“%1” did not become a line of its own").arg(line.code);
        grid.reload();
        const int row = grid.rowOfLine(r.lineId);
        QString refused = grid.edit(row, QStringLiteral("数量"), line.quantity);
        if (refused.isEmpty() && line.loose)
            refused = grid.edit(row, QStringLiteral("散数"), *line.loose);
        if (!refused.isEmpty())
            return refused;
    }
    return {};
}

NoteActions::Saved NoteActions::printDirect(const QString& customerName, const QString& shownNumber, const QDate& today)
{
    WorkingLines grid(m_db);
    grid.load(customerName, 0);
    NoteDraft draft;
    draft.customerName = customerName;
    draft.shownNumber = shownNumber;
    draft.dateText = deliveryDateText(today);
    draft.amountInWords = amountInWords(grid.total());

    // The direct print button counts the goods out with this statement inside the
    // saving transaction. It lives in the entry window (EntryPage::printDirect),
    // between the number claim and the printing, with no routine of its own to
    // call; this is the same statement, to be replaced by that routine once the
    // print flow has one.
    const auto countOut = [&](Database& db, const QString&) {
        const QVariantMap who{{QStringLiteral("k"), customerName}};
        const QString lines = QStringLiteral("FROM cust_sp WHERE 客户名称 = :k AND (数量 > 0 OR 散数 > 0)");
        db.execute(QStringLiteral("UPDATE sp SET 库存 = COALESCE(库存, 0) - (SELECT COALESCE(SUM(cust_sp.数量), 0) %1 "
                                  "AND cust_sp.商品编号 = sp.商品编号) WHERE 商品编号 IN (SELECT 商品编号 %1)")
                       .arg(lines),
                   who);
    };
    const NoteSaver::Result r = NoteSaver(m_db, m_session)
                                    .save(draft, QStringLiteral("已打印"), countOut,
                                          QDateTime(today, QTime::currentTime()));
    return {r.number, r.refusal};
}

QString NoteActions::mark(qint64 noteKey, const QString& status)
{
    const NoteStatusChange::Outcome o = NoteStatusChange(m_db, m_session).mark(noteKey, status);
    if (o.done)
        return {};
    return o.refusal.isEmpty() ? QStringLiteral("nothing changed") : o.refusal;
}

} // namespace ostrel::reliability
