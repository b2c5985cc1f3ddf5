#include "app/SystemSettings.h"

#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/CompanySettings.h"
#include "domain/NoteNumbering.h"
#include "printing/LayoutStore.h"

#include <QBuffer>
#include <QImageReader>

namespace ostrel {

namespace {

const QString Logo = QStringLiteral("公司图标");
const QString Decimals = QStringLiteral("小数位数");

bool isYesNo(const QString& field)
{
    static const QStringList yesNo = {
        QStringLiteral("是否打印标志"),     QStringLiteral("是否生成单号"), QStringLiteral("是否删除"),
        QStringLiteral("打印用户名"),       QStringLiteral("不显示单价"),   QStringLiteral("标准主题"),
        QStringLiteral("是否追加进货商品"), QStringLiteral("是否追加"),     QStringLiteral("是否显示客户")};
    return yesNo.contains(field);
}

// One form per kind of field, so a value read from either engine and the same
// value from a control compare equal (a yes/no field reads as 0/1 on SQLite, an
// empty text may be stored as null).
QVariant normalised(const QString& field, const QVariant& v)
{
    // For the logo and the decimals null stays a typed null, so "not set" differs from empty bytes
    // or 0. A null yes/no field becomes false.
    if (field == Logo)
        return v.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(v.toByteArray());
    if (field == Decimals)
        return v.isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(v.toInt());
    if (isYesNo(field))
        return v.toBool();
    return v.toString();
}

bool same(const QVariant& a, const QVariant& b)
{
    // The null test keeps an unset 小数位数 apart from a stored 0, whatever == makes of the content of
    // a null variant.
    return a.isNull() == b.isNull() && a == b;
}

// Larger pictures print no better on a note and make every print read more.
constexpr int LogoLongestSide = 1200;

} // namespace

void SystemSettings::load()
{
    const QVariantMap row = CompanySettings::record(m_db);
    m_stored.clear();
    for (const QString& field : CompanySettings::editableFields())
        m_stored.insert(field, normalised(field, row.value(field)));
    m_pending.clear();
}

QVariant SystemSettings::value(const QString& field) const
{
    return m_pending.contains(field) ? m_pending.value(field) : m_stored.value(field);
}

void SystemSettings::setValue(const QString& field, const QVariant& value)
{
    const QVariant v = normalised(field, value);
    // Returning to the stored value withdraws the edit: with 2 stored, entering 3 and then 2
    // leaves nothing pending.
    if (same(v, m_stored.value(field)))
        m_pending.remove(field);
    else
        m_pending.insert(field, v);
}

void SystemSettings::write()
{
    CompanySettings::writeFields(m_db, m_pending);
    // Reached only if writeFields did not throw, so a failure leaves both maps as they were.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        m_stored.insert(it.key(), it.value());
    m_pending.clear();
}

int SystemSettings::priceDecimals() const
{
    const QVariant v = value(Decimals);
    const int n = v.toInt();
    // Null, 0 and 9 all give 2, while 1 and 8 are still accepted.
    return !v.isNull() && n >= 1 && n <= 8 ? n : 2;
}

QStringList SystemSettings::layoutNames() const
{
    // In the order the format window lists them.
    return LayoutStore(m_db).names();
}

QImage SystemSettings::logo() const
{
    return QImage::fromData(value(Logo).toByteArray());
}

QString SystemSettings::setLogoFromFile(const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation recorded in a photo, so the pixels stored as PNG are already turned.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return unreadableLogoText(path);
    // Only ever shrinks: 3000 × 1500 becomes 1200 × 600, and a smaller picture keeps its size.
    if (image.width() > LogoLongestSide || image.height() > LogoLongestSide)
        image = image.scaled(LogoLongestSide, LogoLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return unreadableLogoText(path);
    // Comes last, so a file that cannot be read or encoded leaves the previous logo in place.
    setValue(Logo, png);
    return {};
}

void SystemSettings::clearLogo()
{
    setValue(Logo, QVariant());
}

// The length limit comes before the conversion, which therefore cannot overflow. Leading zeros are
// accepted, "00042" gives 42, while 99999 has a valid length but lies above HighestCounter.
std::optional<qint64> SystemSettings::counterFromText(const QString& text)
{
    const QString t = text.trimmed();
    // Digits only: a sign, a decimal point or spaces inside are no sequence.
    if (t.isEmpty() || t.size() > 5)
        return std::nullopt;
    for (const QChar c : t) {
        // A plain range test, because QChar::isDigit would also accept digits of other scripts,
        // such as full-width ones.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const qint64 n = t.toLongLong();
    if (n > HighestCounter)
        return std::nullopt;
    return n;
}

QString SystemSettings::correctCounter(const QString& highestText)
{
    const std::optional<qint64> highest = counterFromText(highestText);
    if (!highest)
        return counterRefusalText(highestText);
    NoteNumbering(m_db).setHighestUsed(*highest);
    return {};
}

QStringList SystemSettings::businessTables()
{
    return {QStringLiteral("gysdj"), QStringLiteral("khdj"), QStringLiteral("gys"),     QStringLiteral("sk"),
            QStringLiteral("sp"),    QStringLiteral("thd"),  QStringLiteral("thm"),     QStringLiteral("shdsp"),
            QStringLiteral("shd"),   QStringLiteral("khsp"), QStringLiteral("purd"),    QStringLiteral("purm"),
            QStringLiteral("ddd"),   QStringLiteral("ddm"),  QStringLiteral("cust_sp"), QStringLiteral("cust"),
            QStringLiteral("stock_moves")};
}

void SystemSettings::resetBusinessData()
{
    Transaction tx(m_db);
    for (const QString& table : businessTables())
        m_db.execute(QStringLiteral("DELETE FROM ") + table);
    // Has to follow the loop, which empties cust too and would delete the placeholder again.
    m_db.insert(QStringLiteral("cust"),
                {{QStringLiteral("FatherId"), 0}, {QStringLiteral("客户名称"), placeholderCustomer()}},
                QStringLiteral("psid"));
    m_db.execute(
        QStringLiteral("UPDATE djno SET 送货单号 = 1, 进仓单号 = 0, 订单单号 = 0, 采购单号 = 0, 退货单号 = 0"));
    tx.commit();
}

} // namespace ostrel
