#pragma once
#include "core/Session.h"
#include "printing/LayoutFill.h"

#include <QString>
#include <QVariantMap>

namespace ostrel::report {
class Report;
}

namespace ostrel {

class Database;

// The note being entered, as the entry page shows it.
struct CurrentNote {
    qint64 psid = 0;      // the customer's row (cust), which carries the note's header
    QString customerName; // the customer whose working lines make the note
    PrintSource source;   // number, date text, capitals, total as on the page
};

// Loads a stored delivery-note layout and fills it for one print source:
// - the note being entered: the header source xhbdbst is the customer's row,
//   the line source sdbst the customer's working lines;
// - a saved note: xhbdbst is its shd row, sdbst its shdsp lines in spid order.
class NotePrinter {
public:
    enum class Lines {
        WithQuantity, // what is printed and saved: 数量 or 散数 not zero (LineHasQuantitySql)
        All,          // the plain preview shows every working line
    };

    NotePrinter(Database& db, const Session& session) : m_db(db), m_session(session) {}

    QVariantMap company() const;
    bool customerHidesPrices(qint64 psid) const;
    int linesWithQuantity(const QString& customerName) const;

    // Loads the company's default format into the report (cleared first) and fills it.
    // Returns why not, for the user, when the format has no usable layout; the report is
    // then left empty.
    // `formatName`, when given, receives the default format's name.
    QString loadDefault(report::Report& report, const CurrentNote& note, FillPurpose purpose, Lines lines,
                        QString* formatName = nullptr) const;
    // The same for a named format (names compare exactly, letter case included).
    QString load(report::Report& report, const QString& formatName, const CurrentNote& note, FillPurpose purpose,
                 Lines lines) const;
    // A saved note (shd.rid) on a named format. Prices are hidden when the note's
    // customer asked for it (format window only).
    QString loadSaved(report::Report& report, const QString& formatName, qint64 noteKey, FillPurpose purpose) const;

    static QString noLayoutText(const QString& formatName)
    {
        return QStringLiteral("报表格式“%1”没有保存的报表，请先在报表格式中设置。").arg(formatName);
    }
    static QString noDefaultText() { return QStringLiteral("请先设置默认送货单打印格式。"); }
    // xhbdbst and sdbst with a saved note's fields and no rows, for the designer to offer the
    // fields when no note is chosen: the note's own, the reprint mark and the balance.
    static void bindNoteFields(const Database& db, report::Report& report);
    static QString noSavedNoteText() { return QStringLiteral("请先选择一张送货单。"); }
    // 上次欠款 and 累计欠款 on the header row: the balance around the note when the company
    // prints it, empty otherwise.
    static void addBalanceFields(QVariantMap& header, bool print, double owedNow, double total, bool counted);
    // The same for a saved note (its shd row): the figures it was first counted out with, so a
    // reprint shows what the first print showed (Receivables::ofSavedNote).
    static void addSavedBalanceFields(const Database& db, QVariantMap& note, bool print);

private:
    // Everything a fill may read about the note being printed.
    struct Note {
        bool saved = false;
        PrintSource source;
        QVariantMap header; // the cust row (current note) or the shd row (saved note)
        QString customerName;
        QString savedNumber; // saved note: 送货单号
        bool hidePrices = false;
    };
    QString loadLayout(report::Report& report, const QString& formatName) const;
    // The fields the program adds to the note's header row for the layouts: the reprint mark,
    // and what the customer owed before the note and with it (`counted`: the note is in that figure).
    void addPrintFields(QVariantMap& header, const QString& number, const QString& customer, double total,
                        bool saved) const;
    // The one place where the format family decides how a loaded layout is filled.
    QString fill(report::Report& report, const QString& formatName, const Note& note, FillPurpose purpose) const;
    // The lines a fixed-row form walks: the working lines with a quantity in entry
    // order, or the saved note's lines.
    QList<QVariantMap> rowLines(const Note& note) const;

    Database& m_db;
    Session m_session;
};

} // namespace ostrel
