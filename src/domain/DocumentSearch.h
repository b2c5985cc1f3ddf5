#pragma once
#include "data/Keyset.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;
struct DocumentKind;

// The browse list of a kind of trading document: the "智能查询" text matched
// anywhere in 日期, 单据编号, the party, 仓库名称, 工号 or 状态, in 单据编号
// order. The result is a statement, not rows: the list reads it a page at a
// time (RecordBatch with a page size, or page()), so a long history opens at once.
struct DocumentStatement {
    QString table;      // the header table
    QString where;      // "WHERE …" or empty: fixed text with named parameters
    Keyset order;       // the sort field, then rid
    QVariantMap params; // every typed text bound here
};

namespace DocumentSearch {
// The header fields of the browse grid, in order (orders show 审核 too).
QStringList fields(const DocumentKind& kind);
// An empty text lists every document. onlyOpenQuantities (orders: "只显示有剩余数量的订单")
// keeps the documents with a line still to deliver. sortField (one of fields(),
// else 单据编号) orders the list, in `order`.
DocumentStatement statement(const Database& db, const DocumentKind& kind, const QString& text,
                            bool onlyOpenQuantities = false, const QString& sortField = {},
                            Qt::SortOrder order = Qt::AscendingOrder);
// One page of the list: `rows` headers after the row `after` (as a page gives it;
// empty: from the start), each with key "rid" and fields().
QList<QVariantMap> page(const Database& db, const DocumentKind& kind, const DocumentStatement& statement,
                        const QVariantMap& after, int rows);
} // namespace DocumentSearch

} // namespace ostrel
