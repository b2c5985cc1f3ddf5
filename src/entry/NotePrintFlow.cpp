#include "entry/NotePrintFlow.h"

#include "core/NoteStatus.h"
#include "data/Database.h"
#include "domain/StockMoves.h"
#include "report/Report.h"

namespace ostrel {

NotePrintFlow::Outcome NotePrintFlow::claimFor(const NoteDraft& draft, NoteNumbering::Claim& claim)
{
    Outcome o;
    if (draft.shownNumber.trimmed().isEmpty()) {
        o.refusal = NoteSaver::noNumberText();
        return o;
    }
    if (!NoteSaver(m_db, m_session).hasLinesWithQuantity(draft.customerName)) {
        o.refusal = NoteSaver::noQuantityText();
        return o;
    }
    claim = NoteNumbering(m_db).claim(draft.shownNumber, draft.shownPrefix);
    o.refusal = claim.refusal;
    return o;
}

NotePrintFlow::Outcome NotePrintFlow::saveClaimed(const NoteDraft& draft, const NoteNumbering::Claim& claim,
                                                  const std::function<void(Database&)>& stock)
{
    NoteDraft claimed = draft;
    claimed.claimed = claim;
    return NoteSaver(m_db, m_session).save(claimed, NoteStatus::Printed, [&stock](Database& db, const QString&) {
        stock(db);
    });
}

NotePrintFlow::Outcome NotePrintFlow::printDirect(const NoteDraft& draft, CurrentNote note, const Printer& printer)
{
    NoteNumbering::Claim claim;
    if (Outcome refused = claimFor(draft, claim); !refused.refusal.isEmpty())
        return refused;
    NoteNumbering numbering(m_db);
    note.source.number = claim.number;
    note.source.barcodeValue = claim.number;
    report::Report report;
    const QString layoutProblem =
        NotePrinter(m_db, m_session)
            .loadDefault(report, note, FillPurpose::DirectPrint, NotePrinter::Lines::WithQuantity);
    if (!layoutProblem.isEmpty()) {
        numbering.giveBack(claim);
        return {{}, layoutProblem};
    }
    const QString failed = printer(report.prepare(), QStringLiteral("送货单") + claim.number);
    if (!failed.isEmpty()) {
        numbering.giveBack(claim);
        return {{}, failed};
    }
    // The paper carries the number now: it is kept even if the save is refused.
    const QString customer = draft.customerName;
    return saveClaimed(draft, claim, [customer](Database& db) { StockMoves(db).outForDirectPrint(customer); });
}

NotePrintFlow::Outcome NotePrintFlow::previewPrint(const NoteDraft& draft, CurrentNote note, const FormatWindow& window)
{
    NoteNumbering::Claim claim;
    if (Outcome refused = claimFor(draft, claim); !refused.refusal.isEmpty())
        return refused;
    note.source.number = claim.number;
    note.source.barcodeValue = claim.number;
    window(note);
    const QString customer = draft.customerName;
    const Outcome o =
        saveClaimed(draft, claim, [customer](Database& db) { StockMoves(db).outForPreviewPrint(customer); });
    if (!o.saved())
        NoteNumbering(m_db).giveBack(claim);
    return o;
}

NotePrintFlow::Outcome NotePrintFlow::saveForLater(const NoteDraft& draft)
{
    return NoteSaver(m_db, m_session).save(draft, NoteStatus::Unprinted);
}

} // namespace ostrel
