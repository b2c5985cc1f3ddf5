#pragma once
#include <QString>
#include <QVariantMap>
#include <optional>

namespace ostrel {

// Field names of the note tables (shd, shdsp) and the working lines (cust_sp),
// named once so a misspelt field does not compile.
namespace NoteField {
inline const QString Number = QStringLiteral("送货单号");
inline const QString Customer = QStringLiteral("客户名称");
inline const QString Status = QStringLiteral("状态");
inline const QString DateText = QStringLiteral("日期");
inline const QString Total = QStringLiteral("总金额");
inline const QString ProductCode = QStringLiteral("商品编号");
inline const QString Quantity = QStringLiteral("数量");
inline const QString Loose = QStringLiteral("散数");
inline const QString PiecesPerUnit = QStringLiteral("单位数量");
inline const QString Amount = QStringLiteral("金额");
inline const QString OrderNumber = QStringLiteral("单据编号"); // on a working line drawn from a customer order
inline const QString Stock = QStringLiteral("库存");           // sp
} // namespace NoteField

// The condition that makes a working or saved line part of its note: it has a
// quantity or loose pieces, negative ones (goods taken back) included; the SQL
// form of lineHasQuantity(). Column names unqualified.
inline const QString LineHasQuantitySql = QStringLiteral("(数量 <> 0 OR 散数 <> 0)");

// A stored number as the rules read it: an empty field (null, or blank text) is no number.
std::optional<double> storedNumber(const QVariant& value);

// One line as far as stock is concerned, read from shdsp or cust_sp.
struct StockLine {
    QString productCode;
    std::optional<double> quantity;
    std::optional<double> loose;
    std::optional<double> piecesPerUnit;
    QString orderNumber; // working lines only

    // The columns fromRow() reads, for a SELECT list.
    static QString columns() { return QStringLiteral("商品编号, 数量, 散数, 单位数量"); }
    static StockLine fromRow(const QVariantMap& row);
    // How much the line moves (lineStockQuantity); nullopt when it moves nothing.
    std::optional<double> stockQuantity() const;
};

} // namespace ostrel
