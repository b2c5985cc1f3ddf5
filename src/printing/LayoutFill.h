#pragma once
#include "core/Session.h"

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
    QString number;                 // shdno
    QString dateText;               // shrq; 2024年05月01日
    QString amountInWords;          // dxje
    std::optional<double> total;    // the amount boxes m1…m8
    QString barcodeValue;           // shdbc of the barcode format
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
    void fillGeneral(const QString& formatName, const PrintSource& source, FillPurpose purpose,
                     bool customerHidesPrices);
    // 公司图标 into gsbz, shown and printed only when the company prints its logo.
    void applyLogo();

    // The pieces, public so the fixed-form fills share them.
    static QString digitString(double amount);                              // 1234.5 → 123450
    static std::optional<QStringList> amountBoxes(double total);            // m1…m8, or none when too long
    static QString unitPriceFormat(const QVariant& decimals);               // "%2.3n", or empty to keep
    static QString phoneAndFax(const QVariant& phone, const QVariant& fax); // dhcz

private:
    QString company(const char* field) const;
    void setAmountBoxes(const std::optional<double>& total);
    void setDateParts(const QString& dateText);

    report::Report& m_report;
    QVariantMap m_company;
    Session m_session;
};

} // namespace ostrel
