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

    // Why the entry cannot be written; nullopt when it can.
    std::optional<ReceiptProblem> problem(const ReceiptEntry& entry) const;
    // Throw DbError; the entry must have no problem().
    qint64 add(const ReceiptEntry& entry);
    void change(qint64 key, const ReceiptEntry& entry);
    void remove(qint64 key);

    static QString unknownCustomerText() { return QStringLiteral("客户名称不存在,请重新输入！"); }

private:
    QVariantMap values(const ReceiptEntry& entry) const;

    Database& m_db;
    PagedRows m_rows;
    QString m_filter;
    QString m_where;
    QVariantMap m_params;
};

} // namespace ostrel
