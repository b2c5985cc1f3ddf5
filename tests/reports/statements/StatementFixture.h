#pragma once
// Five documents of one kind (purchases or returns), the same for both:
//   n4  2024-04-30           华东五金      A1 螺丝 10 × 1.2 = 12
//   n5  2024-05-01           ABC商行       D4 铆钉  1 × 3   = 3
//   n1  2024-05-01           华东五金      A1 螺丝  2 × 1.25 = 2.5, B2 垫片 3 × 2 = 6  (posted)
//   n2  2024-05-31 15:30     华东五金公司  C3 螺母  4 × 0.5 = 2
//   n3  2024-06-01           南方建材      no lines
// Rows are named "<document>:<code>" ("1:A1"; "3:" for the document without lines).
#include "data/Database.h"
#include "reports/statements/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace ostrel::test {

inline QString u(const char* text)
{
    return QString::fromUtf8(text);
}

inline QString documentNumber(const StatementKind& kind, int n)
{
    return (kind.id == StatementKind::Id::Purchase ? u("JH") : u("TH"))
           + u("20240500%1").arg(n, 2, 10, QLatin1Char('0'));
}

inline void addDocuments(Database& db, const StatementKind& kind)
{
    struct Head {
        int n;
        QVariant date;
        const char* party;
        const char* state;
    };
    const Head heads[] = {
        {4, QDate(2024, 4, 30), "华东五金", ""},
        {5, QDate(2024, 5, 1), "ABC商行", ""},
        {1, QDate(2024, 5, 1), "华东五金", "已更新"},
        {2, QDateTime(QDate(2024, 5, 31), QTime(15, 30)), "华东五金公司", ""},
        {3, QDate(2024, 6, 1), "南方建材", ""},
    };
    for (const Head& h : heads)
        db.insert(kind.headerTable,
                  {{u("单据编号"), documentNumber(kind, h.n)},
                   {u("日期"), h.date},
                   {kind.partyField, u(h.party)},
                   {u("仓库名称"), u("总仓")},
                   {u("工号"), u("张三")},
                   {u("状态"), *h.state ? QVariant(u(h.state)) : QVariant()}},
                  u("rid"));
    struct Line {
        int n;
        const char* code;
        const char* name;
        double quantity, price, amount;
    };
    // Entered out of code order, so the order of entry shows.
    const Line lines[] = {
        {1, "A1", "螺丝", 2, 1.25, 2.5}, {1, "B2", "垫片", 3, 2, 6}, {2, "C3", "螺母", 4, 0.5, 2},
        {4, "A1", "螺丝", 10, 1.2, 12},  {5, "D4", "铆钉", 1, 3, 3},
    };
    for (const Line& l : lines)
        db.insert(kind.lineTable,
                  {{u("单据编号"), documentNumber(kind, l.n)},
                   {u("商品编号"), u(l.code)},
                   {u("名称"), u(l.name)},
                   {u("规格型号"), u("M6")},
                   {u("单位"), u("盒")},
                   {u("数量"), l.quantity},
                   {kind.priceField, l.price},
                   {u("金额"), l.amount},
                   {u("备注"), u("按时")}},
                  u("ID"));
}

// "<document>:<code>" of every row, the document as its fixture number.
inline QStringList rowNames(const StatementKind& kind, const StatementRows& rows)
{
    QStringList names;
    for (int r = 0; r < rows.rows.size(); ++r) {
        const QString number = rows.value(r, u("单据编号")).toString();
        int n = 0;
        for (int i = 1; i <= 5; ++i)
            if (number == documentNumber(kind, i))
                n = i;
        names << u("%1:%2").arg(n).arg(rows.value(r, u("商品编号")).toString());
    }
    return names;
}

inline const StatementKind& kindNamed(const QString& name)
{
    return name == u("purchase") ? StatementKind::purchase() : StatementKind::returns();
}

} // namespace ostrel::test
