/*
 * Performs an operator's steps on delivery notes without any window: showing a number, entering
 * lines, printing and changing status. enterLines() fills the customer's working lines and
 * remembers their ids in m_entered, which printDirect() later passes on as the lines shown, so it
 * has to run first on the same object. Refusals come back as text, with an empty string meaning
 * success.
 */
#include "NoteActions.h"

#include "core/ChineseAmount.h"
#include "core/NoteNumber.h"
#include "data/Database.h"
#include "domain/NoteNumbering.h"
#include "entry/NotePrintFlow.h"
#include "entry/QuickEntry.h"
#include "entry/WorkingLines.h"
#include "records/NoteStatusChange.h"

namespace ostrel::reliability {

QString NoteActions::showNextNumber(const QDate& today)
{
    return NoteNumbering(m_db).showNext(today);
}

// Stops at the first line that is refused and returns the reason; lines entered before it stay in
// the grid and in m_entered.
QString NoteActions::enterLines(qint64 customerKey, const QString& customerName, const QList<LineEntry>& lines)
{
    WorkingLines grid(m_db);
    grid.load(customerName, customerKey);
    grid.removeAll();
    m_entered.clear();
    QuickEntry entry(m_db);
    for (const LineEntry& line : lines) {
        const QuickEntry::Result r = entry.enter(line.code, customerKey, customerName);
        if (r.outcome != QuickEntry::Outcome::Added)
            return QStringLiteral("“%1” did not become a line of its own").arg(line.code);
        m_entered << r.lineId;
        // The line was added through QuickEntry, so the grid is reloaded before its row is looked
        // up by id.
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

NoteActions::Saved NoteActions::printDirect(const QString& customerName, const QString& shownNumber, const QDate& today,
                                            const std::function<void(const QString& number)>& paper)
{
    WorkingLines grid(m_db);
    grid.load(customerName, 0);
    NoteDraft draft;
    draft.customerName = customerName;
    draft.shownNumber = shownNumber;
    draft.dateText = deliveryDateText(today);
    draft.amountInWords = amountInWords(grid.total());
    draft.shownLines = m_entered;
    CurrentNote note;
    note.psid =
        m_db.scalar(QStringLiteral("SELECT psid FROM cust WHERE 客户名称 = :k"), {{QStringLiteral("k"), customerName}})
            .toLongLong();
    note.customerName = customerName;
    note.source.dateText = draft.dateText;
    note.source.amountInWords = draft.amountInWords;
    note.source.total = grid.total();
    // The default layout is filled and "printed" by a printer that accepts every page.
    // The flow names each print job "送货单" + the number on its pages.
    const auto printer = [&paper](const report::PreparedReport&, const QString& job) {
        // Cuts the three characters of the prefix off the job name, leaving the number: "送货单123"
        // gives "123". An empty paper callback is skipped.
        if (paper)
            paper(job.mid(QStringLiteral("送货单").size()));
        return report::OutputResult{};
    };
    const NotePrintFlow::Outcome r = NotePrintFlow(m_db, m_session).printDirect(draft, note, printer);
    return {r.number, r.refusal};
}

QString NoteActions::mark(qint64 noteKey, const QString& status)
{
    const NoteStatusChange::Outcome o = NoteStatusChange(m_db, m_session).mark(noteKey, status);
    if (o.done)
        return {};
    // A change that was not done always yields some text, so the caller cannot mistake it for
    // success.
    return o.refusal.isEmpty() ? QStringLiteral("nothing changed") : o.refusal;
}

} // namespace ostrel::reliability
