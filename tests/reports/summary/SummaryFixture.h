#pragma once
#include "data/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>

// Five delivery notes over two Januaries: one void, one not yet printed, one
// without lines, one without a plate, two customers whose names begin with 张
// and one whose name has capital letters.
namespace summaryfixture {

struct Note {
    const char* number;
    QDate saved; // 日期2
    const char* customer;
    const char* plate; // nullptr: none
    const char* salesperson;
    const char* status;
};

struct Line {
    const char* number;
    int id;
    const char* name;
    const char* spec;
    double quantity;
    double price;
    double amount;
};

inline const Note Notes[] = {
    {"SH0001", QDate(2025, 1, 10), "张", "粤A1", "李", "已打印"},
    {"SH0002", QDate(2026, 1, 5), "张三", "粤A1", "王", "未打印"},
    {"SH0003", QDate(2026, 1, 20), "张", "粤B2", "李", "已作废"},
    {"SH0004", QDate(2026, 2, 3), "李四", "粤B2", "王", "已签回"},
    {"SH0005", QDate(2025, 12, 31), "ABC", nullptr, "王", "已收款"},
};

// SH0001's lines are stored in the reverse of their order on the note.
inline const Line Lines[] = {
    {"SH0001", 2, "梨", "2kg", 1, 4, 4},    {"SH0001", 1, "苹果", "1kg", 2, 5, 10},
    {"SH0002", 1, "苹果", "1kg", 3, 5, 15}, {"SH0003", 1, "苹果", "1kg", 100, 1, 100},
    {"SH0005", 1, "梨", "2kg", 5, 2, 10},
};

inline QString u(const char* text)
{
    return QString::fromUtf8(text);
}

inline void fill(ostrel::Database& db)
{
    for (const Note& n : Notes) {
        db.insert(u("shd"),
                  {{u("送货单号"), u(n.number)},
                   {u("日期"), n.saved.toString(u("yyyy年MM月dd日"))},
                   {u("日期2"), n.saved},
                   {u("客户名称"), u(n.customer)},
                   {u("送货车牌"), n.plate ? QVariant(u(n.plate)) : QVariant()},
                   {u("业务员"), u(n.salesperson)},
                   {u("状态"), u(n.status)}},
                  u("rid"));
    }
    for (const Line& l : Lines) {
        db.insert(u("shdsp"),
                  {{u("送货单号"), u(l.number)},
                   {u("id"), l.id},
                   {u("商品编号"), u(l.name) + u("-code")},
                   {u("名称"), u(l.name)},
                   {u("规格型号"), u(l.spec)},
                   {u("单位"), u("箱")},
                   {u("数量"), l.quantity},
                   {u("售价"), l.price},
                   {u("金额"), l.amount}},
                  u("spid"));
    }
}

} // namespace summaryfixture
