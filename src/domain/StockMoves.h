#pragma once
#include "domain/NoteFields.h"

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
class StockMoves {
public:
    explicit StockMoves(Database& db) : m_db(db) {}

    // The note being entered, printed directly or through the format window:
    // the customer's working lines with a quantity leave stock and deliver on their orders.
    void outForEnteredNote(const QString& customer);
    // A saved note counted out (its first print from the records page or the batch window).
    void outForSavedNote(const QString& number);
    // A saved note's goods back into stock, and its deliveries off its orders.
    void backForSavedNote(const QString& number);
    // A status change of a saved note: its goods move once when the change
    // crosses between a status with the goods out and one without.
    void forStatusChange(const QString& number, const QString& from, const QString& to);
    // A posted purchase or return: each line's stock quantity into stock (negative ones take out).
    void inForDocumentLines(const QList<StockLine>& lines) { move(lines, +1); }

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
    void move(const QList<StockLine>& lines, int sign);
    // The goods of a note out (sign −1) or back (+1), with their deliveries on orders.
    void moveNote(const QList<StockLine>& lines, int sign);
    // The order lines drawn on record what the lines deliver (sign +1) or give it back (−1).
    void recordOrderDeliveries(const QList<StockLine>& lines, int sign);

    Database& m_db;
};

} // namespace ostrel
