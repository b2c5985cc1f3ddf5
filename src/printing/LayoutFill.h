#pragma once
#include "core/Session.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace ostrel::report {
class Report;
}

namespace ostrel {

// Which kind of delivery-note layout a format name stands for. Seven names are
// fixed pre-printed forms; every other name is filled as the general family.
enum class FormatFamily { General, FormA, FormB, FormC };
FormatFamily formatFamily(const QString& formatName);

// What the named objects of a note layout say, for one print source (the note
// being entered, or a saved note).
struct PrintSource {
    QString number;              // shdno
    QString dateText;            // shrq; 2024年05月01日
    QString amountInWords;       // dxje
    std::optional<double> total; // the amount boxes m1…m8 and mxx
    // The number as the user sees it: current note — the number box as typed;
    // saved note — 送货单号. The barcode shdbc of the barcode format, and shdno on form B.
    QString barcodeValue;

    // What a saved note (its row of shd) prints as: its own number, date, capitals and total.
    static PrintSource ofSavedNote(const QVariantMap& note);
};

// The note being entered, or one already saved.
enum class NoteKind { Current, Saved };

// One note to print: what a note layout's named objects, and the rows of the fixed
// forms, are filled from.
struct NoteToPrint {
    NoteKind kind = NoteKind::Current;
    PrintSource source;
    // Current note: the customer's cust row (it carries what the entry page's boxes show:
    // 客户名称, 送货地址, 备注, 联系人, 联系电话, 订单号码). Saved note: its shd row.
    QVariantMap header;
    // The rows the layout's sdbst shows. Current note: the customer's cust_sp rows in entry
    // order (id); lines without 数量 and 散数 are skipped even when given. Saved note: the
    // note's shdsp rows in the order the store returns them.
    QList<QVariantMap> lines;
    // The entry page's salesman box (业务员), printed as ywy on form B for both sources.
    QString salesman;
};

// Who fills: direct print leaves the price objects and the date parts alone;
// the format window (and preview) hides prices for customers who asked for it
// and writes yy/mm/dd.
enum class FillPurpose { DirectPrint, Preview };

// Fills a loaded delivery-note layout. Objects the layout lacks are skipped.
class LayoutFill {
public:
    // company: the row of 销货单位.
    LayoutFill(report::Report& report, const QVariantMap& company, const Session& session)
        : m_report(report), m_company(company), m_session(session)
    {
    }

    // The general family (any format name that is not one of the fixed forms).
    void hideUnusedColumns(const QList<QVariantMap>& lines);
    void fillGeneral(const QString& formatName, const PrintSource& source, FillPurpose purpose,
                     bool customerHidesPrices);
    // 公司图标 into gsbz, shown and printed only when the company prints its logo.
    void applyLogo();

    // The pre-printed and fixed-row forms. Each writes its header objects and gives line i
    // to row i (objects named column prefix + i: d3, p3, je3) up to the form's row count;
    // the lines after them go on further sheets of the same form, row 1 on, with the totals
    // on the last sheet only, "续页" (xy) on every sheet after the first and the sheet number
    // (ym) on each. Forms B and C first empty all their row objects and mxx so rows without
    // a line print blank; form A keeps what the layout holds there.
    void fillFormA(const NoteToPrint& note);  // 6 rows, amount boxes, fixed marks
    void fillFormB(const NoteToPrint& note);  // 4 rows, dxje, ywy, kdry
    void fillFormC(const NoteToPrint& note);  // 6 rows, company block, amount boxes
    static int rowCount(FormatFamily family); // 6, 4, 6; 0 for the general family
    // Sheets a note of this many lines takes: one for the general family, which paginates itself.
    static int sheetCount(FormatFamily family, int lines);
    // What the user is asked before a note that takes several sheets of a fixed-row form is
    // printed; empty when it takes one.
    static QString sheetsQuestion(const QString& formatName, int sheets);

    // The whole fill of a loaded note layout as its format name asks for: the logo rule
    // (direct print: every format; the format window: the general family and form C),
    // then the family's objects.
    void fill(const QString& formatName, const NoteToPrint& note, FillPurpose purpose, bool customerHidesPrices);

    // The pieces, public so the fixed-form fills share them.
    static QString digitString(double amount);                              // 1234.5 → 123450
    static std::optional<QStringList> amountBoxes(double total);            // m1…m8, or none when too long
    static QString unitPriceFormat(const QVariant& decimals);               // "%2.3n", or empty to keep
    static QString phoneAndFax(const QVariant& phone, const QVariant& fax); // dhcz
    static QString quantityText(const QVariant& v);                         // 2 → 2, 2.5 → 2.5
    static QString twoDecimalText(const QVariant& v);                       // 2 → 2.00

private:
    QString company(const char* field) const;
    void setAmountBoxes(const std::optional<double>& total);
    void setRowAmounts(int sheet, const QString& row, const QVariantMap& line);
    void startSheets(FormatFamily family, int lines);
    void put(int sheet, const QString& name, const QString& text);
    // The totals belong on the last sheet: the sheets before it show none.
    void finishSheets(bool amountInWords);
    void setDateParts(const QString& dateText);
    void setCompanyBlock();
    void setTotalText(const NoteToPrint& note);
    void clearRows(const QStringList& columns, int rows);
    QList<QVariantMap> printedLines(const NoteToPrint& note) const;
    QString issuer() const;
    QString signedInName() const;

    report::Report& m_report;
    QVariantMap m_company;
    Session m_session;
    QList<QHash<QString, QString>> m_sheets; // the texts of each sheet of a fixed-row form
};

} // namespace ostrel
