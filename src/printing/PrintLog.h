#pragma once
#include "core/Session.h"
#include "report/ReportOutput.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace ostrel {

class Database;

// Every print of a delivery note that a printer accepted (or that was written as a PDF
// file), kept in print_log: when, on which workstation, by whom, how, on which layout,
// to which printer or file, how many pages, and whether the note had been printed
// before — so "who printed this twice" has an answer. A print that failed leaves no row.
class PrintLog {
public:
    enum class Way {
        Direct,  // 送货单直接打印 on the entry page
        Preview, // 送货单预览打印: from the format window's preview
        Record,  // 送货单记录打印 on the records page
        Batch,   // 批量打印
    };
    struct Print {
        QString number; // 送货单号
        Way way = Way::Direct;
        QString layout;           // the format name
        report::OutputResult job; // printer or files, pages
    };
    struct Row {
        QDateTime time;
        QString workstation;
        QString user;
        QString way;
        QString layout;
        QString printer; // printer name, or the PDF file(s)
        int pages = 0;
        bool reprint = false;
    };

    PrintLog(Database& db, const Session& session) : m_db(db), m_session(session) {}

    // Whether the note with this number was printed before: a print of it is logged, or it
    // is saved in a status past 未打印 (printed before the log was kept, or marked so).
    bool printedBefore(const QString& number) const;
    // The same rule for a note whose log and status (shd.状态; null when none) were read already.
    static bool printedBefore(bool logged, const QVariant& status);
    // Of these numbers (a batch's chunk), the ones with a print logged, in one read.
    QSet<QString> logged(const QStringList& numbers) const;
    // Logs an accepted print. Runs inside the caller's transaction when there is one.
    void record(const Print& print, bool reprint) const;
    // The prints of one note, the first first.
    QList<Row> of(const QString& number) const;

    static QString wayText(Way way);
    // This computer's name, as the log names the workstation.
    static QString workstation();
    // The field of the note's header (xhbdbst) a layout shows the reprint mark with, and
    // what it holds on a reprint (empty on a first print).
    static QString markField() { return QStringLiteral("补打标记"); }
    static QString markText() { return QStringLiteral("补打"); }

private:
    Database& m_db;
    Session m_session;
};

} // namespace ostrel
