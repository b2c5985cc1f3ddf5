/*
 * Fills a stored report layout with one delivery note, either the one being entered or a saved
 * one. Both paths load the layout, bind the header row as xhbdbst and the goods lines as sdbst,
 * then meet in fill, which hands the note to LayoutFill. The header row gets its reprint mark and
 * balance fields before it is bound or copied, so the report and the fill see the same values.
 * Loaders return an empty string on success and otherwise a text for the user.
 */
#include "printing/NotePrinter.h"

#include "core/ChineseAmount.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "domain/CompanySettings.h"
#include "domain/NoteFields.h"
#include "domain/Receivables.h"
#include "printing/LayoutStore.h"
#include "printing/PrintLog.h"
#include "report/Report.h"

namespace ostrel {

namespace {
// Starts with AND because it is appended to a WHERE clause that already has a condition.
const QString WithQuantity = QStringLiteral(" AND ") + LineHasQuantitySql;
}

QVariantMap NotePrinter::company() const
{
    return CompanySettings::record(m_db);
}

// A true flag in this column means the prices are hidden; load and loadSaved read it the same way.
// An unknown psid should give a null scalar, which converts to false.
bool NotePrinter::customerHidesPrices(qint64 psid) const
{
    return m_db.scalar(QStringLiteral("SELECT 是否打印单价 FROM cust WHERE psid = :p"), {{QStringLiteral("p"), psid}})
        .toBool();
}

int NotePrinter::linesWithQuantity(const QString& customerName) const
{
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM cust_sp WHERE %1 AND 客户名称 = :kmc").arg(LineHasQuantitySql),
                {{QStringLiteral("kmc"), customerName}})
        .toInt();
}

QString NotePrinter::loadDefault(report::Report& report, const CurrentNote& note, FillPurpose purpose, Lines lines,
                                 QString* formatName) const
{
    const QString name = LayoutStore(m_db).defaultFormat();
    // Handed out before the empty check, so the caller's string is overwritten even when no
    // default format is set.
    if (formatName)
        *formatName = name;
    if (name.isEmpty())
        return noDefaultText();
    return load(report, name, note, purpose, lines);
}

QString NotePrinter::loadLayout(report::Report& report, const QString& formatName) const
{
    report.clear();
    const std::optional<QByteArray> bytes = LayoutStore(m_db).load(formatName);
    // A format that does not exist and one stored with no content give the user the same message.
    if (!bytes || bytes->isEmpty())
        return noLayoutText(formatName);
    if (!report.loadFromData(*bytes, formatName))
        return report.errorString();
    report.registerFunction(QStringLiteral("LTU"), layoutCapitals);
    return {};
}

QString NotePrinter::load(report::Report& report, const QString& formatName, const CurrentNote& note,
                          FillPurpose purpose, Lines lines) const
{
    // The layout comes first because loadLayout clears the report; sources are bound only once it
    // has loaded.
    if (const QString why = loadLayout(report, formatName); !why.isEmpty())
        return why;

    Note n;
    n.source = note.source;
    n.customerName = note.customerName;
    QList<QVariantMap> header =
        m_db.rows(QStringLiteral("SELECT * FROM cust WHERE psid = :p"), {{QStringLiteral("p"), note.psid}});
    // Must run before the row is copied into n.header and bound below. A missing total counts as
    // 0, and false marks the note as not saved.
    for (QVariantMap& row : header)
        addPrintFields(row, note.source.number, note.customerName, note.source.total.value_or(0), false);
    // With no customer row the note keeps an empty header, so hidePrices is false and xhbdbst is
    // bound without rows.
    if (!header.isEmpty())
        n.header = header.first();
    n.hidePrices = n.header.value(QStringLiteral("是否打印单价")).toBool();
    report.bindSource(report::DataSource::fromRows(QStringLiteral("xhbdbst"), header));
    // The choice affects sdbst only; rowLines always filters by quantity. For a customer with 5
    // working lines, 3 of them with a quantity, Lines::All binds 5 rows here while fill still
    // passes 3.
    const QString filter = lines == Lines::WithQuantity ? WithQuantity : QString();
    QSqlQuery rows = m_db.query(QStringLiteral("SELECT * FROM cust_sp WHERE 客户名称 = :kmc") + filter
                                    + QStringLiteral(" ORDER BY id"),
                                {{QStringLiteral("kmc"), note.customerName}});
    report.bindSource(report::DataSource::fromQuery(QStringLiteral("sdbst"), rows));
    return fill(report, formatName, n, purpose);
}

QString NotePrinter::loadSaved(report::Report& report, const QString& formatName, qint64 noteKey,
                               FillPurpose purpose) const
{
    QList<QVariantMap> header =
        m_db.rows(QStringLiteral("SELECT * FROM shd WHERE rid = :k"), {{QStringLiteral("k"), noteKey}});
    for (QVariantMap& row : header)
        addPrintFields(row, row.value(QStringLiteral("送货单号")).toString(),
                       row.value(QStringLiteral("客户名称")).toString(), row.value(QStringLiteral("总金额")).toDouble(),
                       true);
    // The note is looked up before the layout, so the report has to be cleared here: loadLayout
    // has not run yet.
    if (header.isEmpty()) {
        report.clear();
        return noSavedNoteText();
    }
    if (const QString why = loadLayout(report, formatName); !why.isEmpty())
        return why;

    Note n;
    n.saved = true;
    n.header = header.first();
    n.savedNumber = n.header.value(QStringLiteral("送货单号")).toString();
    n.customerName = n.header.value(QStringLiteral("客户名称")).toString();
    n.source = PrintSource::ofSavedNote(n.header);
    // The customer the note was made for decides whether its prices show.
    n.hidePrices = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM cust WHERE 客户名称 = :c AND 是否打印单价 = ")
                                   + m_db.boolLiteral(true),
                               {{QStringLiteral("c"), n.customerName}})
                       .toInt()
                   > 0;

    report.bindSource(report::DataSource::fromRows(QStringLiteral("xhbdbst"), header));
    QSqlQuery rows = m_db.query(QStringLiteral("SELECT * FROM shdsp WHERE 送货单号 = :n ORDER BY spid"),
                                {{QStringLiteral("n"), n.savedNumber}});
    report.bindSource(report::DataSource::fromQuery(QStringLiteral("sdbst"), rows));
    return fill(report, formatName, n, purpose);
}

void NotePrinter::addPrintFields(QVariantMap& header, const QString& number, const QString& customer, double total,
                                 bool saved) const
{
    // A note without a number is never a reprint, and the log is not asked.
    const bool reprint = !number.isEmpty() && PrintLog(m_db, m_session).printedBefore(number);
    header.insert(PrintLog::markField(), reprint ? PrintLog::markText() : QString());
    const bool print = CompanySettings::load(m_db).printBalance;
    // The saved branch takes its figures from the row itself and ignores customer and total. The
    // other branch looks up the debt only when the balance is printed; the 0 passed otherwise is
    // never used.
    if (saved)
        addSavedBalanceFields(m_db, header, print);
    else
        addBalanceFields(header, print, print ? Receivables::owedBy(m_db, customer) : 0, total, false);
}

void NotePrinter::bindNoteFields(const Database& db, report::Report& report)
{
    // The three added names must stay in step with those addPrintFields inserts, or the designer
    // would offer different fields from the ones a real note carries.
    const QStringList header = db.columns(QStringLiteral("shd"))
                               + QStringList{PrintLog::markField(), Receivables::BeforeField, Receivables::AfterField};
    report.bindSource(report::DataSource::fromRows(QStringLiteral("xhbdbst"), {}, header));
    report.bindSource(report::DataSource::fromRows(QStringLiteral("sdbst"), {}, db.columns(QStringLiteral("shdsp"))));
}

void NotePrinter::addSavedBalanceFields(const Database& db, QVariantMap& note, bool print)
{
    if (!print) {
        // The keys are inserted even when the balance is not printed, holding null values, so the
        // header row has the same fields either way.
        note.insert(Receivables::BeforeField, QVariant());
        note.insert(Receivables::AfterField, QVariant());
        return;
    }
    const Receivables::NoteBalance b = Receivables::ofSavedNote(db, note);
    note.insert(Receivables::BeforeField, b.before);
    note.insert(Receivables::AfterField, b.after);
}

void NotePrinter::addBalanceFields(QVariantMap& header, bool print, double owedNow, double total, bool counted)
{
    if (!print) {
        header.insert(Receivables::BeforeField, QVariant());
        header.insert(Receivables::AfterField, QVariant());
        return;
    }
    const Receivables::NoteBalance b = Receivables::aroundNote(owedNow, total, counted);
    header.insert(Receivables::BeforeField, b.before);
    header.insert(Receivables::AfterField, b.after);
}

// Keeps the same order as the sdbst queries, spid for a saved note and id for working lines, so
// both kinds of layout list the goods alike.
QList<QVariantMap> NotePrinter::rowLines(const Note& note) const
{
    if (note.saved)
        return m_db.rows(QStringLiteral("SELECT * FROM shdsp WHERE 送货单号 = :n ORDER BY spid"),
                         {{QStringLiteral("n"), note.savedNumber}});
    return m_db.rows(QStringLiteral("SELECT * FROM cust_sp WHERE 客户名称 = :kmc") + WithQuantity
                         + QStringLiteral(" ORDER BY id"),
                     {{QStringLiteral("kmc"), note.customerName}});
}

// Expects the layout loaded and both sources bound. It always returns an empty string, which load
// and loadSaved pass on as success.
QString NotePrinter::fill(report::Report& report, const QString& formatName, const Note& note,
                          FillPurpose purpose) const
{
    NoteToPrint n;
    n.kind = note.saved ? NoteKind::Saved : NoteKind::Current;
    n.source = note.source;
    n.header = note.header;
    n.salesman = note.header.value(QStringLiteral("业务员")).toString();
    // The general family reads its lines through sdbst (and hides the columns they leave
    // empty); the fixed forms walk them row by row.
    n.lines = rowLines(note);
    LayoutFill(report, company(), m_session).fill(formatName, n, purpose, note.hidePrices);
    return {};
}

} // namespace ostrel
