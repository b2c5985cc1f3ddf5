/*
 * Fills a printed statement from rows that were fetched beforehand. The layout is loaded first,
 * because the later steps set texts and visibility on its objects, and a failed load ends the work
 * there. Hidden prices are then blanked, the rows are bound as the layout's data set, and the
 * company, period and party texts follow.
 */
#include "reports/statements/StatementPrint.h"

#include "domain/CompanySettings.h"
#include "report/Report.h"

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

bool StatementPrint::load(report::Report& report, const StatementFilters& filters, const StatementRows& rows,
                          QString* error) const
{
    const StatementKind& kind = m_statement.kind();
    if (!m_layouts.load(report, kind.layoutName, error))
        return false;

    // Blanking works on this copy, so the caller's rows, which the window takes from its grid
    // model, keep their prices.
    QList<QVariantList> values = rows.rows;
    if (m_pricesHidden) {
        const QStringList secret{kind.priceField, u("金额")};
        for (const QString& field : secret) {
            const int column = int(rows.fields.indexOf(field));
            for (QVariantList& row : values)
                row[column] = QVariant();
            // Totals and the like would print 0.00: every object reading the field goes.
            const QString reference = u("%1.\"%2\"").arg(kind.sourceName, field).toLower();
            // For the purchase kind and its price the reference reads jhbdst."进价". Both sides are
            // lowered, so the case used in the layout does not matter, and an object with the
            // reference inside a longer expression is hidden too.
            for (const report::Band& band : report.layout().bands)
                for (const report::LayoutObject& object : band.objects)
                    if (object.text.toLower().contains(reference))
                        report.setVisible(object.name, false);
        }
    }
    report.bindSource(report::DataSource(kind.sourceName, rows.fields, values));

    const QVariantMap company = CompanySettings::record(m_db);
    auto field = [&](const char* name) { return company.value(u(name)).toString(); };
    report.setText(u("gsmc"), field("中文名称"));
    // Only what the company record holds: no bare captions.
    QStringList particulars;
    for (const auto& [caption, name] : {std::pair{"地址:", "公司地址"}, {"电话:", "公司电话"}, {"传真:", "公司传真"}})
        if (!field(name).isEmpty())
            particulars << u(caption) + field(name);
    report.setText(u("dzdh"), particulars.join(u("  ")));
    // One filled date box alone leaves the period text empty.
    const bool range = !filters.dateFrom.isEmpty() && !filters.dateTo.isEmpty();
    report.setText(u("yf"), range ? u("From: ") + filters.dateFrom + u(" To: ") + filters.dateTo : QString());
    if (filters.party.isEmpty()) {
        for (const char* name : {"kfmc", "dh", "cz"})
            report.setText(u(name), QString());
    } else {
        report.setText(u("kfmc"), filters.party);
        const StatementContact contact = m_statement.contactOf(filters.party);
        if (!contact.phone.isNull())
            report.setText(u("dh"), contact.phone.toString());
        if (!contact.fax.isNull())
            report.setText(u("cz"), contact.fax.toString());
    }
    return true;
}

} // namespace ostrel
