#include "printing/LayoutFill.h"

#include "report/Report.h"

#include <QImage>
#include <QRegularExpression>

namespace ostrel {

FormatFamily formatFamily(const QString& name)
{
    if (name == QStringLiteral("Corvane格式(套打)"))
        return FormatFamily::FormA;
    if (name == QStringLiteral("Mirtel格式(套打)"))
        return FormatFamily::FormB;
    if (name == QStringLiteral("Tolvane送货格式") || name == QStringLiteral("Tolvane收据格式"))
        return FormatFamily::FormC;
    return FormatFamily::General;
}

namespace {
bool isQuenby(const QString& name)
{
    return name == QStringLiteral("Quenby格式") || name == QStringLiteral("Quenby格式(不打单价)");
}

QString twoDecimals(double v)
{
    return QString::number(v, 'f', 2);
}
} // namespace

QString LayoutFill::digitString(double amount)
{
    return twoDecimals(amount).remove(QLatin1Char('.')).left(9);
}

std::optional<QStringList> LayoutFill::amountBoxes(double total)
{
    // Pre-printed forms use 貳, not the 贰 of the capitals text.
    static const QStringList capitals = {QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("貳"),
                                         QStringLiteral("叁"), QStringLiteral("肆"), QStringLiteral("伍"),
                                         QStringLiteral("陆"), QStringLiteral("柒"), QStringLiteral("捌"),
                                         QStringLiteral("玖")};
    const QString digits = twoDecimals(total).remove(QLatin1Char('.'));
    // A negative total has no boxes to go in; more than eight digits do not fit.
    if (digits.size() > 8 || digits.startsWith(QLatin1Char('-')))
        return std::nullopt;
    QStringList boxes(8 - digits.size(), capitals.first());
    for (QChar d : digits)
        boxes << capitals.at(d.digitValue());
    return boxes;
}

QString LayoutFill::unitPriceFormat(const QVariant& decimals)
{
    bool ok = false;
    const int n = decimals.toString().trimmed().toInt(&ok);
    if (decimals.isNull() || !ok || n < 1 || n > 8)
        return {};
    return QStringLiteral("%2.%1n").arg(n);
}

QString LayoutFill::phoneAndFax(const QVariant& phone, const QVariant& fax)
{
    // An empty field counts as missing: "传真: " with nothing after it helps nobody.
    const QString p = phone.toString();
    const QString f = fax.toString();
    if (phone.isNull() || fax.isNull() || p.isEmpty() || f.isEmpty())
        return {};
    return QStringLiteral("电话: ") + p + QStringLiteral(" 传真: ") + f;
}

QString LayoutFill::company(const char* field) const
{
    return m_company.value(QString::fromUtf8(field)).toString();
}

void LayoutFill::applyLogo()
{
    if (!m_report.hasObject(QStringLiteral("gsbz")))
        return;
    const bool show = m_company.value(QStringLiteral("是否打印标志")).toBool();
    m_report.setVisible(QStringLiteral("gsbz"), show);
    m_report.setPrintable(QStringLiteral("gsbz"), show);
}

void LayoutFill::setAmountBoxes(const std::optional<double>& total)
{
    if (!total || !m_report.hasObject(QStringLiteral("m1")))
        return;
    const std::optional<QStringList> boxes = amountBoxes(*total);
    if (!boxes)
        return;
    for (int i = 0; i < 8; ++i)
        m_report.setText(QStringLiteral("m%1").arg(i + 1), boxes->at(i));
}

void LayoutFill::setDateParts(const QString& dateText)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})年(\\d{2})月(\\d{2})日"));
    const QRegularExpressionMatch m = form.match(dateText.trimmed());
    if (!m.hasMatch())
        return;
    m_report.setText(QStringLiteral("yy"), m.captured(1).right(2));
    m_report.setText(QStringLiteral("mm"), m.captured(2));
    m_report.setText(QStringLiteral("dd"), m.captured(3));
}

void LayoutFill::fillGeneral(const QString& formatName, const PrintSource& source, FillPurpose purpose,
                             bool customerHidesPrices)
{
    report::Report& r = m_report;
    const QString issuer = m_company.value(QStringLiteral("打印用户名")).toBool()
                               ? (m_session.enteredName.isEmpty() ? m_session.storedName : m_session.enteredName)
                               : company("开单人");
    r.setText(QStringLiteral("kdr"), issuer);
    r.setText(QStringLiteral("shr"), company("送货人"));
    r.setText(QStringLiteral("shdbz"), company("送货单备注"));
    const QString priceFormat = unitPriceFormat(m_company.value(QStringLiteral("小数位数")));
    if (!priceFormat.isEmpty())
        r.setDisplayFormat(QStringLiteral("memo22"), priceFormat);

    if (purpose == FillPurpose::Preview) {
        if (customerHidesPrices) {
            for (const char* name : {"memo22", "memo23", "memo29", "dxje"})
                r.setVisible(QString::fromLatin1(name), false);
        }
        if (r.hasObject(QStringLiteral("yy")))
            setDateParts(source.dateText);
    }

    r.setText(QStringLiteral("gsmc"), company("中文名称"));
    if (isQuenby(formatName))
        r.setText(QStringLiteral("ywmc"), company("英文名称"));
    r.setText(QStringLiteral("gsdz"), company("公司地址"));
    r.setText(QStringLiteral("dhcz"), phoneAndFax(m_company.value(QStringLiteral("公司电话")),
                                                  m_company.value(QStringLiteral("公司传真"))));
    const QByteArray logo = m_company.value(QStringLiteral("公司图标")).toByteArray();
    if (!logo.isEmpty())
        r.setPicture(QStringLiteral("gsbz"), QImage::fromData(logo));
    r.setText(QStringLiteral("wz"), company("公司网址"));
    r.setText(QStringLiteral("yx"), company("公司邮箱"));
    r.setText(QStringLiteral("sj"), company("手机"));
    r.setText(QStringLiteral("lxr"), company("联系人"));
    r.setText(QStringLiteral("qq"), company("qq"));

    r.setText(QStringLiteral("shrq"), source.dateText);
    r.setText(QStringLiteral("shdno"), source.number);
    r.setText(QStringLiteral("dxje"), source.amountInWords);
    if (formatName == QStringLiteral("Palvick格式"))
        r.setBarcodeValue(QStringLiteral("shdbc"), source.barcodeValue);
    setAmountBoxes(source.total);
}

} // namespace ostrel
