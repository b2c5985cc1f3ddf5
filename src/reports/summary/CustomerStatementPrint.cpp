/*
 * Fills the stored customer statement layout: the layout is read from the database and parsed, the
 * rows are bound as its data source, and the heading texts are set last, as they replace texts the
 * layout brings. The heading draws on the company record, the filter boxes and the customer's
 * record in cust.
 */
#include "reports/summary/CustomerStatementPrint.h"

#include "core/ChineseAmount.h"
#include "data/Database.h"
#include "domain/CompanySettings.h"
#include "printing/LayoutStore.h"
#include "report/Report.h"

#include <QSqlQuery>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

bool CustomerStatementPrint::hasLayout() const
{
    const std::optional<QByteArray> bytes = LayoutStore(m_db).load(layoutName());
    return bytes && !bytes->isEmpty();
}

bool CustomerStatementPrint::load(report::Report& report, const QList<QVariantMap>& rows, const SummaryFilters& f,
                          QString* error) const
{
    const std::optional<QByteArray> bytes = LayoutStore(m_db).load(layoutName());
    if (!bytes || bytes->isEmpty())
        return false;
    // Cleared only once a layout is known to exist, so without one the caller's report stays
    // untouched. That case also leaves `error` unset, which tells it apart from an unreadable
    // layout.
    report.clear();
    if (!report.loadFromData(*bytes, layoutName())) {
        if (error)
            *error = report.errorString();
        return false;
    }
    report.registerFunction(u("LTU"), layoutCapitals);
    report.bindSource(report::DataSource::fromRows(sourceName(), rows, SummaryQuery::fields()));

    const QVariantMap company = CompanySettings::record(m_db);
    // A field the company record lacks comes out as an empty string.
    auto field = [&company](const char* name) { return company.value(u(name)).toString(); };
    report.setText(u("gsmc"), field("中文名称"));
    report.setText(u("dzdh"), u("地址:") + field("公司地址") + u("  电话:") + field("公司电话") + u("  传真:")
                                  + field("公司传真"));
    // One date alone gives an empty text, as the range counts only with both. The dates are
    // printed as typed.
    report.setText(u("yf"), !f.dateFrom.isEmpty() && !f.dateTo.isEmpty()
                                ? u("From: ") + f.dateFrom + u(" To: ") + f.dateTo
                                : QString());
    // Without a customer the three texts are blanked, so the layout's own do not appear.
    if (f.customer.isEmpty()) {
        for (const char* name : {"kfmc", "dh", "cz"})
            report.setText(u(name), QString());
        return true;
    }
    report.setText(u("kfmc"), f.customer);
    // The customer as typed; a value the customer lacks leaves the layout's own text.
    QSqlQuery q =
        m_db.query(u("SELECT 联系电话, 传真 FROM cust WHERE 客户名称 = :kh ORDER BY psid") + Database::limit(1),
                   {{u("kh"), f.customer}});
    if (q.next()) {
        // Null and empty differ here: null keeps the layout's text, while a stored empty string
        // overwrites it with nothing.
        if (!q.value(0).isNull())
            report.setText(u("dh"), q.value(0).toString());
        if (!q.value(1).isNull())
            report.setText(u("cz"), q.value(1).toString());
    }
    return true;
}

} // namespace ostrel
