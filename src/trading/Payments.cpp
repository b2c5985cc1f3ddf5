/*
 * Reads, checks and writes the receipts in table sk. show() builds one condition with its
 * parameters, and both the paged list and the total use it, so they cover the same receipts.
 * Writing takes two steps: the caller has problem() pass the typed text, then add() or change()
 * converts that text again and stores it.
 */
#include "trading/Payments.h"

#include "data/Database.h"
#include "widgets/DateBox.h"

#include <QLocale>
#include <cmath>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Reads a decimal point whatever the workstation's regional settings. Text such as nan can be read
// as a number, and would slip past the zero and limit comparisons in problem(), hence the
// isfinite() test.
std::optional<double> amountOf(const QString& text)
{
    bool ok = false;
    const double x = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    return x;
}
} // namespace

Payments::Payments(Database& db, QObject* parent) : QObject(parent), m_db(db), m_rows(db, fields())
{
    m_rows.setDateFields({u("日期")});
}

QStringList Payments::fields()
{
    return {u("rid"), u("日期"), u("客户名称"), u("收款金额")};
}

void Payments::show(const QString& customerText)
{
    // Filter, condition and parameters are all set before open(), so that a listedTotal() called
    // on the list's reset already sums the new selection.
    m_filter = customerText;
    m_params.clear();
    m_where.clear();
    if (!customerText.isEmpty()) {
        m_where = u(" WHERE ") + m_db.likeIgnoringCase(u("客户名称"), u("kh"));
        m_params.insert(u("kh"), Database::containsPattern(customerText));
    }
    // Several receipts may share a date; rid as second key gives them a fixed order, which reading
    // page by page needs.
    m_rows.open(u("SELECT rid, 日期, 客户名称, 收款金额 FROM sk") + m_where,
                Keyset{{u("日期"), true}, {u("rid"), true}}, m_params);
}

double Payments::listedTotal() const
{
    // SUM over no rows is NULL; COALESCE turns it into 0.
    return m_db.scalar(u("SELECT COALESCE(SUM(收款金额), 0) FROM sk") + m_where, m_params).toDouble();
}

// PaymentWindow uses 0 for a new receipt or none, so it relies on no stored rid being 0.
qint64 Payments::key(int row) const
{
    return m_rows.value(row, u("rid")).toLongLong();
}

QStringList Payments::customerNames() const
{
    return m_db.texts(u("SELECT 客户名称 FROM cust WHERE 客户名称 IS NOT NULL ORDER BY 客户名称"));
}

bool Payments::customerExists(const QString& name) const
{
    return m_db.scalar(u("SELECT COUNT(*) FROM cust WHERE 客户名称 = :mc"), {{u("mc"), name}}).toInt() > 0;
}

CustomerAccount Payments::account(const QString& name) const
{
    return CustomerAccounts::of(m_db, name);
}

// Reports the first problem only, in the panel's order: date, customer, amount.
std::optional<ReceiptProblem> Payments::problem(const ReceiptEntry& entry) const
{
    using Part = ReceiptProblem::Part;
    if (entry.date.trimmed().isEmpty())
        return ReceiptProblem{Part::Date, u("请输入收款日期！")};
    if (!DateBox::parse(entry.date).isValid())
        return ReceiptProblem{Part::Date, DateBox::unreadableText(entry.date.trimmed())};
    if (!customerExists(entry.customer))
        return ReceiptProblem{Part::Customer, unknownCustomerText()};
    if (entry.amount.trimmed().isEmpty())
        return ReceiptProblem{Part::Amount, u("请输入收款金额！")};
    const std::optional<double> amount = amountOf(entry.amount);
    if (!amount)
        return ReceiptProblem{Part::Amount, u("收款金额“%1”不是数字，请重新输入！").arg(entry.amount.trimmed())};
    if (*amount == 0)
        return ReceiptProblem{Part::Amount, zeroAmountText()};
    // Tested on the absolute value, so -1000000000000 is refused like 1000000000000, while
    // 999999999999.99 passes.
    if (std::abs(*amount) >= AmountLimit)
        return ReceiptProblem{Part::Amount, tooLargeText(entry.amount.trimmed())};
    return std::nullopt;
}

std::optional<QString> Payments::doubt(const ReceiptEntry& entry) const
{
    const std::optional<double> amount = amountOf(entry.amount);
    if (amount && *amount < 0)
        return negativeQuestion(entry.amount.trimmed());
    return std::nullopt;
}

// Dereferences the amount untested, so the entry must have passed problem(). The customer name is
// stored exactly as typed, just as it was checked.
QVariantMap Payments::values(const ReceiptEntry& entry) const
{
    return {{u("日期"), DateBox::parse(entry.date)},
            {u("客户名称"), entry.customer},
            {u("收款金额"), *amountOf(entry.amount)}};
}

qint64 Payments::add(const ReceiptEntry& entry)
{
    return m_db.insert(u("sk"), values(entry), u("rid"));
}

// False when no row was updated, which PaymentWindow takes as deleted elsewhere.
bool Payments::change(qint64 key, const ReceiptEntry& entry)
{
    const QVariantMap v = values(entry);
    return m_db.execute(u("UPDATE sk SET 日期 = :d, 客户名称 = :c, 收款金额 = :a WHERE rid = :k"),
                        {{u("d"), v.value(u("日期"))},
                         {u("c"), v.value(u("客户名称"))},
                         {u("a"), v.value(u("收款金额"))},
                         {u("k"), key}})
           > 0;
}

bool Payments::remove(qint64 key)
{
    return m_db.execute(u("DELETE FROM sk WHERE rid = :k"), {{u("k"), key}}) > 0;
}

} // namespace ostrel
