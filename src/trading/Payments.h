#pragma once
#include "data/PagedRows.h"
#include "trading/CustomerAccounts.h"

#include <QDate>
#include <QObject>
#include <optional>

namespace ostrel {

class Database;

// A receipt as typed into the entry panel: every part as text, read here.
struct ReceiptEntry {
    QString date;
    QString customer;
    QString amount;
};

// Why a receipt cannot be written, and the part of the entry to correct.
struct ReceiptProblem {
    enum class Part { Date, Customer, Amount };
    Part part;
    QString text;
};

// The payments received (sk): the list of receipts, filtered by customer, and
// the writes of the entry panel. Every receipt is written by add() or change()
// only once it reads as a whole (a date, an existing customer, a number).
class Payments : public QObject {
    Q_OBJECT
public:
    explicit Payments(Database& db, QObject* parent = nullptr);

    // Columns of the list: rid, 日期, 客户名称, 收款金额.
    static QStringList fields();
    PagedRows* list() { return &m_rows; }

    // The receipts of every customer whose name contains the text (all for an
    // empty text), newest first.
    void show(const QString& customerText);
    void reload() { show(m_filter); }
    // The sum of 收款金额 over every listed receipt, not only those read so far.
    double listedTotal() const;

    qint64 key(int row) const;
    QStringList customerNames() const;
    bool customerExists(const QString& name) const;
    // The figure the window shows as 未收款 for the typed text.
    CustomerAccount account(const QString& name) const;

    // Why the entry cannot be written; nullopt when it can. A zero amount is no
    // receipt, and one of more than 12 integer digits is a typing slip.
    std::optional<ReceiptProblem> problem(const ReceiptEntry& entry) const;
    // The question to ask before an entry without problem() is written (a negative
    // amount: money paid back, or a slip?); nullopt when there is none.
    std::optional<QString> doubt(const ReceiptEntry& entry) const;
    // Throw DbError; the entry must have no problem().
    qint64 add(const ReceiptEntry& entry);
    // Whether the receipt was still there to change or remove (another workstation
    // may have deleted it meanwhile); nothing is written when it was not.
    bool change(qint64 key, const ReceiptEntry& entry);
    bool remove(qint64 key);

    // Amounts from here on (13 integer digits) are refused.
    static constexpr double AmountLimit = 1e12;

    static QString unknownCustomerText() { return QStringLiteral("客户名称不存在,请重新输入！"); }
    static QString zeroAmountText() { return QStringLiteral("收款金额不能为零，请重新输入！"); }
    static QString tooLargeText(const QString& typed)
    {
        return QStringLiteral("收款金额“%1”太大（最多12位整数），请重新输入！").arg(typed);
    }
    static QString negativeQuestion(const QString& typed)
    {
        return QStringLiteral("收款金额“%1”是负数，将冲减客户的收款。\n您确定要保存这笔收款记录吗?").arg(typed);
    }
    static QString goneText() { return QStringLiteral("这笔收款记录已被其他工作站删除。"); }
    static QString saveGoneAsNewQuestion()
    {
        return goneText() + QStringLiteral("\n是否把修改后的内容作为一笔新的收款记录保存?");
    }

private:
    QVariantMap values(const ReceiptEntry& entry) const;

    Database& m_db;
    PagedRows m_rows;
    QString m_filter;
    QString m_where;
    QVariantMap m_params;
};

} // namespace ostrel
