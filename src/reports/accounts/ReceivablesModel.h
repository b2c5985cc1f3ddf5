#pragma once
#include "trading/CustomerAccounts.h"

#include <QAbstractTableModel>

namespace ostrel {

class BackgroundQuery;
class Database;

// The receivables list: per customer the delivered total (zje), the payments
// received (zsk1), the returns (thk) and what is still owed (qk), read by the
// one reading of the customer accounts the payments window uses too.
class ReceivablesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReceivablesModel(Database& db, QObject* parent = nullptr);

    static QStringList fields(); // 客户名称, zje, zsk1, thk, qk

    // The customers whose name matches the box text as typed (LIKE; empty: all).
    void run(const QString& customer);
    // Runs are read on a connection beside the window: run() then leaves the list
    // empty and reading, and the rows come later (a model reset).
    void setReadBeside(bool on) { m_readBeside = on; }
    bool isReading() const;
    // What is being read beside, read here instead: for a caller that needs the rows now.
    void settle();
    QStringList customerNames() const;
    const QList<CustomerAccount>& accounts() const { return m_accounts; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void readingChanged(bool reading);

private:
    void setAccounts(const QList<CustomerAccount>& accounts);

    Database& m_db;
    QList<CustomerAccount> m_accounts;
    bool m_readBeside = false;
    BackgroundQuery* m_reader = nullptr;
    QString m_customer; // of the run being read beside
};

} // namespace ostrel
