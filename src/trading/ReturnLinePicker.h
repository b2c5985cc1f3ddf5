#pragma once
#include "data/ConnectionTicks.h"
#include "widgets/TickListModel.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace ostrel {

class Database;
class RecordBatch;

// The returns window's picker ("选择退货产品"): the customer's delivery notes
// (shd), newest number first, and the lines (shdsp) of one of them with ticks
// of this workstation. The ticked lines of a note become return lines.
//
// This model is the lines of the note shown; notes() is the list of notes.
// Both are read a page at a time. The delivery lines' own 选择 column is
// left alone: ticks live in a table of this connection.
class ReturnLinePicker : public TickListModel {
    Q_OBJECT
public:
    explicit ReturnLinePicker(Database& db, QObject* parent = nullptr);
    ~ReturnLinePicker() override;

    // The columns of the lines, the tick (选择) first, and of the notes.
    static QStringList fields();
    static QStringList noteFields();

    // The delivery notes of this customer (客户名称 equal), the search text
    // cleared and no line ticked; no note shown yet.
    void start(const QString& customer);
    QString customer() const { return m_customer; }
    // The customer's notes whose number or customer name contains the
    // trimmed text; an empty text lists them all.
    void searchNotes(const QString& text);
    RecordBatch* notes() const { return m_notes.get(); }
    QString noteAt(int row) const; // 送货单号 of a row of notes()

    // Lists the lines of this note (empty: none), in line order.
    void showNote(const QString& number);
    QString note() const { return m_note; }
    void reload() { restart(); } // the lines again, ticks as stored

    void setTicked(int row, bool ticked) override;

    // "&T确定": one return line per ticked line of the note, in line order,
    // with 商品编号, 名称, 规格型号, 单位, 售价, 数量, the loose pieces (散数,
    // 散数单价, 单位数量), 折扣, 金额, 备注 as delivered and the note's 送货单号.
    // Every tick is then cleared.
    QList<QVariantMap> tickedLines(const QString& note);

    static QString addedText() { return QStringLiteral("退货商品已加入"); }
    static QString noCustomerText() { return QStringLiteral("客户名称不能为空！"); }

private:
    QList<Row> readPageAfter(const QList<Row>& loaded) const override;

    Database& m_db;
    ConnectionTicks m_ticks;
    std::unique_ptr<RecordBatch> m_notes;
    QString m_customer;
    QString m_note;
};

} // namespace ostrel
