/*
 * Turns the worker's saves and posts into TradingDocuments calls for the one document kind given
 * at construction. Each call builds a fresh TradingDocuments and reduces its result to a number
 * and a refusal text; database exceptions pass through to the caller.
 */
#include "DocumentActions.h"

#include "domain/DocumentKind.h"
#include "domain/TradingDocuments.h"

namespace ostrel::reliability {

DocumentActions::Done DocumentActions::saveNew(const QString& party, const QList<LineEntry>& lines, const QDate& today)
{
    DocumentHeader header;
    header.party = party;
    header.warehouse = QStringLiteral("一号仓");
    QList<DocumentLine> documentLines;
    for (const LineEntry& entry : lines) {
        DocumentLine line;
        // A line's loose pieces are not passed on; only code and quantity are.
        line.values = {{QStringLiteral("商品编号"), entry.code}, {QStringLiteral("数量"), entry.quantity}};
        documentLines.append(line);
    }
    const DocumentResult r = TradingDocuments(m_db, m_session, m_kind).save(header, documentLines, today);
    // On refusal the number stays empty, which keeps the worker from posting it.
    return {r.done ? r.number : QString(), r.done ? QString() : r.message};
}

DocumentActions::Done DocumentActions::post(const QString& number)
{
    const DocumentResult r = TradingDocuments(m_db, m_session, m_kind).post(number);
    return {number, r.done ? QString() : r.message};
}

const DocumentKind* DocumentActions::kindNamed(const QString& name)
{
    if (name == QLatin1String("purchase"))
        return &DocumentKind::purchase();
    if (name == QLatin1String("return"))
        return &DocumentKind::returns();
    if (name == QLatin1String("order"))
        return &DocumentKind::order();
    return nullptr;
}

} // namespace ostrel::reliability
