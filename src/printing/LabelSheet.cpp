#include "printing/LabelSheet.h"

#include "data/Schema.h"
#include "report/DataSource.h"
#include "report/Report.h"

#include <QRegularExpression>

namespace ostrel {

QStringList LabelSheet::cellObjects(int cell)
{
    const QString k = QString::number(cell);
    return {QStringLiteral("barcode") + k, QStringLiteral("sj") + k, QStringLiteral("je") + k, QStringLiteral("y") + k,
            QStringLiteral("mc") + k};
}

LabelSheet::Count LabelSheet::parseCount(const QString& text)
{
    Count c;
    // NFKC turns the full-width digits a Chinese input method types into ASCII ones.
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    if (t.isEmpty()) {
        c.message = countMissingMessage();
        return c;
    }
    static const QRegularExpression whole(QStringLiteral("^\\+?([0-9]+)$"));
    const QRegularExpressionMatch m = whole.match(t);
    if (!m.hasMatch()) {
        c.message = countInvalidMessage();
        return c;
    }
    // Any number of digits is fine: past 60 the whole sheet prints.
    QString digits = m.captured(1);
    digits.remove(QRegularExpression(QStringLiteral("^0+(?=.)")));
    c.ok = true;
    c.cells = digits.size() > 2 ? CellCount : std::min(digits.toInt(), CellCount);
    return c;
}

bool LabelSheet::load(report::Report& report, const QVariantMap& product, QString* error) const
{
    if (!m_layouts.load(report, ProgramLayouts::labelSheet(), error))
        return false;
    // Every product field in table order, so the designer lists them all even before a product
    // is chosen (its fields then print empty).
    QStringList fields;
    if (const TableDef* sp = Schema::table(QStringLiteral("sp")))
        for (const FieldDef& f : sp->fields)
            fields << f.name;
    report.bindSource(report::DataSource::fromRows(sourceName(), {product}, fields));
    return true;
}

bool LabelSheet::prepare(report::Report& report, const QVariantMap& product, int cells, QString* error) const
{
    if (!load(report, product, error))
        return false;
    hideCellsAfter(report, cells);
    return true;
}

void LabelSheet::hideCellsAfter(report::Report& report, int cells)
{
    for (int k = std::max(cells, 0) + 1; k <= CellCount; ++k)
        for (const QString& name : cellObjects(k))
            report.setVisible(name, false); // a layout without the object skips it
}

bool LabelSheet::save(const QByteArray& json, QString* error) const
{
    return m_layouts.save(ProgramLayouts::labelSheet(), json, error);
}

} // namespace ostrel
