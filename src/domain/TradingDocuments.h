#pragma once
#include "core/Session.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace ostrel {

class Database;
struct DocumentKind;

// A document's header as the windows edit it.
struct DocumentHeader {
    QString number;       // 单据编号; empty for a document not saved yet (the save numbers it)
    QDate date;           // 日期; a new document without one is dated today
    QString party;        // 供应商 (purchases) or 客户名称 (returns, orders)
    QString warehouse;    // 仓库名称
    QString operatorName; // 工号; a new document without one takes the signed-in user's name
    QString state;        // 状态, read only: posting and approval change it
};

// One line: its stored ID (0 for a line not stored yet) and its fields by name.
// A save writes the kind's lineFields found in values and ignores the rest
// (送货数量 and 剩余数量 of an order line are the delivery side's).
struct DocumentLine {
    qint64 id = 0;
    QVariantMap values;
    // Nothing typed in it (every value null or blank): such a line is not stored.
    bool isEmpty() const;
};

// What came of an action: done, the document's number, and the text for the
// user (the success message, or why nothing was changed).
struct DocumentResult {
    bool done = false;
    QString number;
    QString message;
};

// Whether the user may delete a document, and the question to ask first.
struct DeleteCheck {
    QString refusal;  // not empty: deleting is refused with this text
    QString question; // the confirmation to ask otherwise
    bool allowed() const { return refusal.isEmpty(); }
};

// The logic the purchase, return and customer-order windows share: saving a
// header with all its lines, copying, deleting by right, and posting (or
// approving) with its stock effect. Every action is one transaction that
// re-reads the document's state with its row locked, so what another
// workstation did meanwhile is seen before anything is written.
class TradingDocuments {
public:
    TradingDocuments(Database& db, const Session& session, const DocumentKind& kind)
        : m_db(db), m_session(session), m_kind(kind)
    {
    }

    const DocumentKind& kind() const { return m_kind; }

    // The number a new document would get now, claiming nothing.
    QString nextNumber(const QDate& today);
    std::optional<DocumentHeader> header(const QString& number) const;
    QList<DocumentLine> lines(const QString& number) const;
    // Whether the document is posted (approved); a missing one is not.
    bool isDone(const QString& number) const;

    // Writes the header and every line together: a new document (empty number)
    // is numbered and stored, an open one is changed (lines left out of `lines`
    // are deleted; empty lines are not stored, product codes are stored trimmed).
    // A posted or approved document is refused. Purchases add the
    // products sp lacks when the company record says so (是否追加进货商品).
    DocumentResult save(const DocumentHeader& header, const QList<DocumentLine>& lines,
                        const QDate& today = QDate::currentDate());
    // A new open document under a new number with the source's party,
    // warehouse and lines, dated today by the signed-in user.
    DocumentResult copy(const QString& number, const QDate& today = QDate::currentDate());

    DeleteCheck checkDelete(const QString& number) const;
    // Deletes the header and its lines (checking again). A posted purchase or
    // return deleted by 管理 leaves its stock effect in place.
    DocumentResult remove(const QString& number);

    // Posts a purchase or return (状态 "已更新", 数量 of every line into stock)
    // or approves an order ("已审核"), once; a document without stored lines is refused.
    DocumentResult post(const QString& number);
    // "反审核": an approved order open again; 管理 only.
    DocumentResult undo(const QString& number);

    static QString missingText() { return QStringLiteral("此单据已不存在，可能已被其他用户删除。"); }
    static QString noLinesText(const DocumentKind& kind);
    static QString stockStaysText() { return QStringLiteral("此单已更新库存，删除单据后库存数量不会改变。"); }

private:
    // The state of the document, its row locked for the transaction; nullopt when there is none.
    std::optional<QString> lockedState(const QString& number) const;
    void writeLines(const QString& number, const QList<DocumentLine>& lines);
    void insertLine(const QString& number, const QVariantMap& values);
    void addUnknownProducts(const QString& number);

    Database& m_db;
    Session m_session;
    const DocumentKind& m_kind;
};

} // namespace ostrel
