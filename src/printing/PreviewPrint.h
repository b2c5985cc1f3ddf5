#pragma once
#include <QString>
#include <optional>

namespace ostrel {

class Database;

// What the preview print ("送货单预览打印&V") moves when the note is saved: the goods
// of each line with a quantity leave the stock, and the customer-order lines the
// note delivers on record the delivered and remaining quantities. Runs inside the
// saving transaction, so the moves and the saved note stick together or not at all.
class PreviewPrint {
public:
    explicit PreviewPrint(Database& db) : m_db(db) {}

    // The customer's working lines with 数量 > 0 or 散数 > 0.
    void moveGoods(const QString& customerName);

    // The stock a line takes: 数量 + round2(散数 ÷ 单位数量), each part only when
    // present; 散数 without 单位数量 adds nothing.
    static double stockQuantity(std::optional<double> quantity, std::optional<double> loose,
                                std::optional<double> unitQuantity);

private:
    Database& m_db;
};

} // namespace ostrel
