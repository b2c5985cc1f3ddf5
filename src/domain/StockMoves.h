#pragma once
#include "core/Session.h"
#include "domain/NoteFields.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace ostrel {

class Database;

// Every change of sp.库存 made by a delivery note, in one place. Each line moves
// its stock quantity (数量 + 散数 ÷ 单位数量, see lineStockQuantity), the same on
// the way out and on the way back, so a note printed and then voided leaves the
// stock exactly where it was. Runs in the caller's transaction: the moves commit
// with the note or status they belong to.
//
// Deliveries on customer orders go with the goods: whenever a note's goods go
// out, whichever road counts them out (direct print, preview print, the first
// print from the records page or the batch window, a status change), the order
// lines (ddd) its lines were drawn from record the 数量 delivered (送货数量,
// 剩余数量); when they come back (voiding), the same is taken back.
//
// Every change is written to the stock ledger (stock_moves) in the same
// transaction, one row per product: when, how much (+ in, − out), the stock
// after it, the unit cost, the document (kind and number), workstation and user.
// So the ledger of a product always adds up to its 库存. The goods of a note
// leave at the product's average cost (平均进价), which the lines keep
// (shdsp.成本价); they come back, voided or returned, at the cost they left at.
class StockMoves {
public:
    // The kinds of document a ledger row names.
    static inline const QString DeliveryKind = QStringLiteral("送货单");
    static inline const QString VoidKind = QStringLiteral("作废");
    static inline const QString PurchaseKind = QStringLiteral("进货单");
    static inline const QString ReturnKind = QStringLiteral("退货单");
    static inline const QString OpeningKind = QStringLiteral("期初");
    static inline const QString TypedKind = QStringLiteral("调整");

    explicit StockMoves(Database& db, Session session = {}) : m_db(db), m_session(std::move(session)) {}

    // The note being entered, printed directly or through the format window:
    // the customer's working lines with a quantity leave stock and deliver on their orders.
    // With the number of the note just saved from them, its lines keep the cost they left at.
    void outForEnteredNote(const QString& customer, const QString& number = {});
    // A saved note counted out (its first print from the records page or the batch window).
    void outForSavedNote(const QString& number);
    // A saved note's goods back into stock, and its deliveries off its orders.
    void backForSavedNote(const QString& number, const QString& kind = VoidKind);
    // A status change of a saved note: its goods move once when the change
    // crosses between a status with the goods out and one without.
    void forStatusChange(const QString& number, const QString& from, const QString& to);
    // A posted purchase: each line's quantity into stock (negative ones take out) at the line's
    // price (prices[i] for lines[i]; none for a line without one). What comes in folds into the
    // product's average cost; a correction (a negative quantity) leaves the average as it is.
    void inForPurchase(const QString& number, const QList<StockLine>& lines,
                       const QList<std::optional<double>>& prices);
    // A posted return: each line back into stock at the cost it left at on the note it names
    // (the product's average cost where that is not known).
    void inForReturn(const QString& number, const QList<StockLine>& lines);

    // Stock typed in or imported with the products (written to sp as a value, not a move):
    // each of these products (every product when none are named) whose stock is not what its
    // ledger adds up to gets the difference as one 调整 row, so the ledger follows the stock.
    void settleTypedStock(const QStringList& codes = {});

    // A product whose 库存 is not what its ledger rows add up to.
    struct Difference {
        QString productCode;
        QString name;
        double stock = 0;  // 库存, empty as 0
        double ledger = 0; // the sum of its ledger rows
    };
    // Every product whose stock differs from its ledger, by code.
    static QList<Difference> differences(const Database& db);
    // The lines `ostrel-admin check` and the like report them in, one per product.
    static QStringList differenceTexts(const QList<Difference>& differences);

    // The stock quantities of lines summed per product, in the order products first appear.
    static QList<QPair<QString, double>> perProduct(const QList<StockLine>& lines);
    // How much each of one order's lines with a product takes of what a note
    // delivers on that product, given each line's (数量, 送货数量) in ID order:
    // each fills what it still lacks in turn and the last takes whatever is
    // left, so the lines together count the delivery exactly once. A negative
    // delivery (goods taken back) undoes the same way from the last line
    // backwards, each down to nothing delivered, the first taking the rest.
    static QList<double> deliveryShares(const QList<QPair<double, double>>& orderedAndDelivered, double due);

private:
    QList<StockLine> workingLines(const QString& customer) const;
    QList<StockLine> savedLines(const QString& number) const;
    // What the ledger rows of one move name, and the unit cost they carry: `costs` per product
    // for a purchase; the cost the goods left at where `lineCostSql` (rows of code and cost,
    // :doc the number) knows it; else the product's average cost (进价 before there is one).
    struct Entry {
        QString kind;
        QString number;
        QString lineCostSql;
        QHash<QString, double> costs;
        bool averages = false; // a purchase: the costs fold into sp.平均进价
    };
    void move(const QList<StockLine>& lines, int sign, const Entry& entry);
    // The goods of a note out (sign −1) or back (+1), with their deliveries on orders.
    void moveNote(const QList<StockLine>& lines, int sign, const Entry& entry);
    Entry noteEntry(const QString& number, int sign, const QString& kind) const;
    // The order lines drawn on record what the lines deliver (sign +1) or give it back (−1).
    void recordOrderDeliveries(const QList<StockLine>& lines, int sign);

    Database& m_db;
    Session m_session;
};

} // namespace ostrel
