#pragma once
#include "core/Session.h"
#include "entry/NoteSaver.h"
#include "printing/NotePrinter.h"
#include "report/ReportOutput.h"

#include <functional>

namespace ostrel::report {
struct PreparedReport;
}

namespace ostrel {

class Database;

// How the note being entered is finished: printed directly, printed through the
// format window, or saved to print later. No widgets: the page hands in its draft,
// the note as the layouts see it, and how to print or show the format window.
//
// The number on paper is the number saved: it is claimed before anything prints,
// and given back when nothing came of it (no later number was claimed meanwhile).
// No save waits for a printer: pages are rendered and spooled outside any
// transaction; the note, its stock and its status commit once the printer accepted.
class NotePrintFlow {
public:
    // The number the note was saved under, or why nothing was saved.
    using Outcome = NoteSaver::Result;
    // Prints prepared pages without a dialog: where they went, or why not.
    using Printer =
        std::function<report::OutputResult(const report::PreparedReport& pages, const QString& documentName)>;
    // What the format window calls each time a printer accepted its pages (it logs the print).
    using Printed = std::function<void(const QString& formatName, const report::OutputResult& job)>;
    // Shows the format window for the note (modal); the user prints from it as often as they
    // like, and each accepted print is handed to `printed`.
    using FormatWindow = std::function<void(const CurrentNote& note, const Printed& printed)>;

    NotePrintFlow(Database& db, const Session& session) : m_db(db), m_session(session) {}

    // Asked before a note that takes several sheets of a fixed-row form is printed; true prints.
    using SheetsQuestion = std::function<bool(const QString& question)>;

    // "送货单直接打印&Y": the default layout printed, then the note saved as 已打印 with its goods out.
    // Answering No to `askSheets` prints and saves nothing (no refusal: the user chose so).
    Outcome printDirect(const NoteDraft& draft, CurrentNote note, const Printer& printer,
                        const SheetsQuestion& askSheets = {});
    // "送货单预览打印&V": the format window, then the note saved as 已打印 with its goods out and the
    // customer orders it delivers on updated — whatever happened in the window. Each print is
    // logged as it happens; once one was, the number stays taken even if the save is refused.
    Outcome previewPrint(const NoteDraft& draft, CurrentNote note, const FormatWindow& window);
    // "以后打印&N": saved as 未打印; nothing moves until it is first printed.
    Outcome saveForLater(const NoteDraft& draft);

    // The paper carries the number but the note could not be saved: said with the number, so
    // the user does not take the paper for a saved note nor the refusal for nothing printed.
    static QString printedNotSavedText(const QString& number, const QString& why)
    {
        return QStringLiteral("送货单“%1”已经打印，但没有保存：%2\n请收回打印出的这张送货单，核对后重新打印。")
            .arg(number, why);
    }

private:
    // Checks the note has lines and claims its number; a refusal when not.
    Outcome claimFor(const NoteDraft& draft, NoteNumbering::Claim& claim);
    // The save after a print (onPaper: something was printed): a refusal or a failure of the
    // data then says the paper is out.
    Outcome saveClaimed(const NoteDraft& draft, const NoteNumbering::Claim& claim,
                        const std::function<void(Database&, const QString& number)>& stock, bool onPaper = true);

    Database& m_db;
    Session m_session;
};

} // namespace ostrel
