#pragma once
#include "NoteActions.h"

#include <QDate>
#include <QList>
#include <QString>

namespace ostrel {
struct DocumentKind;
}

namespace ostrel::reliability {

// What one workstation does to purchases, returns and customer orders, through
// the document logic the trading windows call. As with NoteActions, every call
// the reliability worker makes into that logic is here.
class DocumentActions {
public:
    struct Done {
        QString number;  // the document acted on; empty when a new one was not saved
        QString refusal; // the text the operator would have been shown; empty when done
    };

    DocumentActions(Database& db, const Session& session, const DocumentKind& kind)
        : m_db(db), m_session(session), m_kind(kind)
    {
    }

    // "增加" then "保存": a new document for the party with the lines (code and 数量),
    // numbered as it is stored.
    Done saveNew(const QString& party, const QList<LineEntry>& lines, const QDate& today);
    // "更新库存" of a purchase or return, "审核" of an order.
    Done post(const QString& number);

    // The kind named on the worker's command line: purchase, return or order.
    static const DocumentKind* kindNamed(const QString& name);

private:
    Database& m_db;
    Session m_session;
    const DocumentKind& m_kind;
};

} // namespace ostrel::reliability
