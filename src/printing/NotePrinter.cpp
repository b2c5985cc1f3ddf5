#include "printing/NotePrinter.h"

#include "core/ChineseAmount.h"
#include "data/Database.h"
#include "printing/LayoutStore.h"
#include "report/Report.h"

namespace ostrel {

QVariantMap NotePrinter::company() const
{
    const QList<QVariantMap> rows = m_db.rows(QStringLiteral("SELECT * FROM 销货单位 ORDER BY rid"));
    return rows.isEmpty() ? QVariantMap{} : rows.first();
}

bool NotePrinter::customerHidesPrices(qint64 psid) const
{
    return m_db.scalar(QStringLiteral("SELECT 是否打印单价 FROM cust WHERE psid = :p"), {{QStringLiteral("p"), psid}})
        .toBool();
}

int NotePrinter::linesWithQuantity(const QString& customerName) const
{
    return m_db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM cust_sp WHERE (数量 > 0 OR 散数 > 0) AND 客户名称 = :kmc"),
                {{QStringLiteral("kmc"), customerName}})
        .toInt();
}

QString NotePrinter::loadDefault(report::Report& report, const CurrentNote& note, FillPurpose purpose,
                                 Lines lines) const
{
    const QString name = LayoutStore(m_db).defaultFormat();
    if (name.isEmpty())
        return noDefaultText();
    return load(report, name, note, purpose, lines);
}

QString NotePrinter::load(report::Report& report, const QString& formatName, const CurrentNote& note,
                          FillPurpose purpose, Lines lines) const
{
    report.clear();
    // The fixed forms are filled row by row into their own objects; the general fill
    // would leave such a form blank, so refuse rather than print a wrong note.
    if (formatFamily(formatName) != FormatFamily::General)
        return fixedFormText(formatName);
    const std::optional<QByteArray> bytes = LayoutStore(m_db).load(formatName);
    if (!bytes || bytes->isEmpty())
        return noLayoutText(formatName);
    if (!report.loadFromData(*bytes, formatName))
        return report.errorString();

    report.registerFunction(QStringLiteral("LTU"), layoutCapitals);
    QSqlQuery header = m_db.query(QStringLiteral("SELECT * FROM cust WHERE psid = :p"), {{QStringLiteral("p"), note.psid}});
    report.bindSource(report::DataSource::fromQuery(QStringLiteral("xhbdbst"), header));
    const QString filter = lines == Lines::WithQuantity ? QStringLiteral(" AND (数量 > 0 OR 散数 > 0)") : QString();
    QSqlQuery rows = m_db.query(QStringLiteral("SELECT * FROM cust_sp WHERE 客户名称 = :kmc") + filter
                                    + QStringLiteral(" ORDER BY id"),
                                {{QStringLiteral("kmc"), note.customerName}});
    report.bindSource(report::DataSource::fromQuery(QStringLiteral("sdbst"), rows));

    LayoutFill fill(report, company(), m_session);
    fill.applyLogo();
    fill.fillGeneral(formatName, note.source, purpose, customerHidesPrices(note.psid));
    return {};
}

} // namespace ostrel
