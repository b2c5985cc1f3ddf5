#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ostrel {

class Database;

// The stock card of one product ("库存明细账") over a period, read from the stock ledger
// (stock_moves): the stock and its value when the period opens, every move in it with its
// document and the running balance, and the stock and value when it closes. Values are at
// the moves' unit costs (out at the average cost, in at what was paid), so the balance's
// value is what the stock cost.
class StockCard {
public:
    struct Move {
        QDateTime time;
        QString kind;   // 送货单, 作废, 进货单, 退货单, 期初, 调整…
        QString number; // the document's number (none for 期初 and 调整)
        double quantity = 0; // + in, − out
        std::optional<double> unitCost;
        double value = 0;   // quantity × unit cost (0 without a cost)
        double balance = 0; // the stock after this move, by the card
        double balanceValue = 0;
        QString workstation;
        QString user;
    };

    StockCard(const Database& db, const QString& productCode, const QDate& from, const QDate& to);

    const QString& productCode() const { return m_code; }
    double openingQuantity() const { return m_openingQuantity; }
    double openingValue() const { return m_openingValue; }
    const QList<Move>& moves() const { return m_moves; }
    double quantityIn() const { return m_in; }
    double quantityOut() const { return m_out; } // as a positive quantity
    double closingQuantity() const;
    double closingValue() const;

private:
    QString m_code;
    double m_openingQuantity = 0;
    double m_openingValue = 0;
    double m_in = 0;
    double m_out = 0;
    QList<Move> m_moves;
};

} // namespace ostrel
