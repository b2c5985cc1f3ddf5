/*
 * Fills a print layout with one stored document: the layout is read by name, then the header and
 * lines by document number, and both are bound to the report as two named data sources. What is
 * printed is therefore what the database holds, so a caller must save typed changes first. A
 * missing document or an unreadable layout fails with a text, while a layout that is absent or
 * empty is reported as no layout, without an error.
 */
#include "trading/DocumentPrint.h"

#include "core/ChineseAmount.h"
#include "data/Database.h"
#include "domain/CompanySettings.h"
#include "domain/DocumentKind.h"
#include "domain/TradingDocuments.h"
#include "printing/LayoutStore.h"
#include "report/Report.h"

namespace ostrel {

// The stored layouts refer to their sources by these names: a header table purm gives purmdbt.
QString DocumentPrint::headerSource(const DocumentKind& kind)
{
    return kind.headerTable + QStringLiteral("dbt");
}

QString DocumentPrint::lineSource(const DocumentKind& kind)
{
    return kind.lineTable + QStringLiteral("dbt");
}

DocumentPrint::Result DocumentPrint::load(report::Report& report, const QString& layoutName,
                                          const QString& number) const
{
    const std::optional<QByteArray> bytes = LayoutStore(m_db).load(layoutName);
    // The default result means no layout. This comes before the document is looked up, so a
    // missing layout wins over a missing document.
    if (!bytes || bytes->isEmpty())
        return {};
    const std::optional<DocumentHeader> header = m_docs.header(number);
    if (!header)
        return {Outcome::Failed, TradingDocuments::missingText()};
    if (!report.loadFromData(*bytes, layoutName))
        return {Outcome::Failed, report.errorString()};
    const DocumentKind& kind = m_docs.kind();
    const QVariantMap head{{QStringLiteral("单据编号"), header->number},
                           {QStringLiteral("日期"), header->date},
                           {kind.partyField, header->party},
                           {QStringLiteral("仓库名称"), header->warehouse},
                           {QStringLiteral("工号"), header->operatorName},
                           {QStringLiteral("状态"), header->state}};
    QList<QVariantMap> lines;
    for (const DocumentLine& line : m_docs.lines(number))
        lines << line.values;
    // The layouts write the total in capitals through LTU and head the page with the company's name.
    report.registerFunction(QStringLiteral("LTU"), layoutCapitals);
    report.setText(QStringLiteral("gsmc"), CompanySettings::load(m_db).companyName);
    report.bindSource(report::DataSource::fromRow(headerSource(kind), head));
    report.bindSource(report::DataSource::fromRows(lineSource(kind), lines, kind.lineFields));
    return {Outcome::Loaded, {}};
}

} // namespace ostrel
