#pragma once
#include <QList>
#include <QString>

namespace ostrel {

class Database;

// The products the stock card window's product box may mean: the product of that code,
// else the products whose code or name contains the text (for picking by name).
struct StockCardProduct {
    QString code;
    QString name;
};

namespace StockCardProducts {
// At most `limit` matches, the exact code first.
QList<StockCardProduct> find(const Database& db, const QString& text, int limit = 30);
} // namespace StockCardProducts

} // namespace ostrel
