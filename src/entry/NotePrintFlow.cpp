/*
 * Takes an entered note to a stored one, with or without paper. Both printing routes check the
 * draft and claim a number, set that number on the layout, print, and then save under the same
 * claim, so paper and stored note agree. The direct route gives the claim back when it stops
 * before a printer accepted the pages, while the preview route decides that after its save. Saving
 * for later claims nothing here and leaves the number to NoteSaver.
 */
#include "entry/NotePrintFlow.h"

#include "core/NoteStatus.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "domain/Receivables.h"
#include "domain/StockMoves.h"
#include "printing/PrintLog.h"
#include "report/Report.h"

namespace ostrel {

// The claim comes last, so a draft refused by the checks above it uses up no number. An outcome
// with an empty refusal means the claim may be used; its own number is still empty at this point.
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
    // Refused before anything is printed: the save would refuse it after the paper.
    if (!NoteSaver(m_db, m_session).linesAsShown(draft)) {
        o.refusal = NoteSaver::linesChangedText();
        return o;
    }
    claim = NoteNumbering(m_db).claim(draft.shownNumber, draft.shownPrefix);
    o.refusal = claim.refusal;
    return o;
}

// The claim is copied into the draft so that the save takes this number instead of claiming a
// second one. The stock callback runs inside the save's transaction: if it throws, the note goes
// too.
NotePrintFlow::Outcome NotePrintFlow::saveClaimed(const NoteDraft& draft, const NoteNumbering::Claim& claim,
                                                  const std::function<void(Database&, const QString&)>& stock,
                                                  bool onPaper)
{
    NoteDraft claimed = draft;
    claimed.claimed = claim;
    Outcome o;
    try {
        o = NoteSaver(m_db, m_session).save(claimed, NoteStatus::Printed, [&stock](Database& db, const QString& number) {
            stock(db, number);
            Receivables::fixNoteBalance(db, number); // as the paper showed it
        });
    } catch (const DbError& e) {
        // Without paper a database error travels on to the caller. With paper it becomes a
        // refusal, because the user must hear about the printed sheet.
        if (!onPaper)
            throw;
        o.refusal = e.message(); // rolled back: nothing of the note is stored
    }
    if (!o.saved() && onPaper)
        o.refusal = printedNotSavedText(claim.number, o.refusal);
    return o;
}

NotePrintFlow::Outcome NotePrintFlow::printDirect(const NoteDraft& draft, CurrentNote note, const Printer& printer,
                                                  const SheetsQuestion& askSheets)
{
    NoteNumbering::Claim claim;
    if (Outcome refused = claimFor(draft, claim); !refused.refusal.isEmpty())
        return refused;
    NoteNumbering numbering(m_db);
    // Set before the layout is loaded, since the report is filled from this copy of the note.
    note.source.number = claim.number;
    note.source.barcodeValue = claim.number;
    report::Report report;
    QString format;
    const QString layoutProblem =
        NotePrinter(m_db, m_session)
            .loadDefault(report, note, FillPurpose::DirectPrint, NotePrinter::Lines::WithQuantity, &format);
    if (!layoutProblem.isEmpty()) {
        numbering.giveBack(claim);
        return {{}, layoutProblem};
    }
    // Without an askSheets callback several sheets print unasked. A No returns neither number nor
    // refusal, which tells it apart from a failure.
    if (const QString sheets = LayoutFill::sheetsQuestion(format, report.sheetCount());
        !sheets.isEmpty() && askSheets && !askSheets(sheets)) {
        numbering.giveBack(claim);
        return {};
    }
    const report::OutputResult job = printer(report.prepare(), QStringLiteral("送货单") + claim.number);
    if (!job.ok) {
        numbering.giveBack(claim);
        return {{}, job.error};
    }
    // The paper carries the number now: it is kept even if the save is refused. The print
    // is logged with the note.
    const QString customer = draft.customerName;
    // Recorded through the save's own transaction, so the log entry and the note are stored
    // together or not at all.
    const PrintLog::Print print{claim.number, PrintLog::Way::Direct, format, job};
    const Session session = m_session;
    return saveClaimed(draft, claim, [customer, print, session](Database& db, const QString& number) {
        StockMoves(db, session).outForEnteredNote(customer, number);
        const PrintLog log(db, session);
        log.record(print, log.logged({print.number}).contains(print.number));
    });
}

NotePrintFlow::Outcome NotePrintFlow::previewPrint(const NoteDraft& draft, CurrentNote note, const FormatWindow& window)
{
    NoteNumbering::Claim claim;
    if (Outcome refused = claimFor(draft, claim); !refused.refusal.isEmpty())
        return refused;
    note.source.number = claim.number;
    note.source.barcodeValue = claim.number;
    bool printed = false;
    // Logged at once and outside the save, so the entry remains if the save is refused. The
    // captured references hold because the window is modal.
    window(note, [this, &claim, &printed](const QString& format, const report::OutputResult& job) {
        const PrintLog log(m_db, m_session);
        log.record({claim.number, PrintLog::Way::Preview, format, job}, log.printedBefore(claim.number));
        printed = true;
    });
    const QString customer = draft.customerName;
    const Session session = m_session;
    const Outcome o = saveClaimed(
        draft, claim,
        [customer, session](Database& db, const QString& number) {
            StockMoves(db, session).outForEnteredNote(customer, number);
        },
        printed);
    // A number on paper is never given to another note.
    if (!o.saved() && !printed)
        NoteNumbering(m_db).giveBack(claim);
    return o;
}

// No stock callback is passed, so no goods move here.
NotePrintFlow::Outcome NotePrintFlow::saveForLater(const NoteDraft& draft)
{
    return NoteSaver(m_db, m_session).save(draft, NoteStatus::Unprinted);
}

} // namespace ostrel
