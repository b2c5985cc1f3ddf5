#pragma once
#include <QFrame>

class QLabel;
class QTableWidget;

namespace ostrel {

class Database;

// Beside the lines being entered: what the customer was charged for the current
// line's product on their last notes.
class PriceHistoryPanel : public QFrame {
    Q_OBJECT
public:
    explicit PriceHistoryPanel(Database& db, QWidget* parent = nullptr);

    // Shows the prices of this product for this customer; read again only when either
    // changed or `reread` asks (a note was saved).
    void showFor(const QString& customerName, const QString& productCode, const QString& productName,
                 bool reread = false);
    void setPriceDecimals(int decimals) { m_priceDecimals = decimals; }
    int shownRows() const;

private:
    Database& m_db;
    QLabel* m_title = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_empty = nullptr;
    QString m_customer;
    QString m_product;
    int m_priceDecimals = 2;
};

} // namespace ostrel
