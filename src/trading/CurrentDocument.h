#pragma once
#include "core/Clock.h"
#include "core/Session.h"
#include "domain/TradingDocuments.h"
#include "trading/DocumentLinesModel.h"

#include <QObject>
#include <functional>

namespace ostrel {

class Database;
struct DocumentKind;

// The trading document a window works on, without the window: its header and
// lines as edited, loaded from and written back to TradingDocuments. Both pages
// of the window show this one document (the highlighted row of the browse page
// is it), so every button acts on what the user sees.
//
// "Today" is asked of the clock whenever a document is made (a new one, a copy,
// a number claimed), never kept: the windows live for the whole run.
//
// A write that fails changes nothing here and says why; what another
// workstation did meanwhile (posted, approved or deleted the document) is read
// again by storedChange(), and dropEdits() gives up what was typed.
class CurrentDocument : public QObject {
    Q_OBJECT
public:
    enum class StoredChange { None, Done, Deleted };

    CurrentDocument(Database& db, const Session& session, const DocumentKind& kind, const QStringList& lineFields,
                    QObject* parent = nullptr);

    // The workstation's clock unless a test sets another.
    void setClock(Clock clock);
    QDate today() const { return m_clock.today(); }

    const DocumentKind& kind() const { return m_docs.kind(); }
    TradingDocuments& documents() { return m_docs; }

    QString number() const { return m_header.number; } // empty while the document is new
    bool isNew() const { return m_header.number.isEmpty(); }
    // The stored number, or for a new document the one it would get now (nothing claimed).
    QString shownNumber();
    const DocumentHeader& header() const { return m_header; }
    QString state() const { return m_header.state; }
    bool isDone() const;
    DocumentLinesModel* lines() { return &m_lines; }
    bool isChanged() const { return m_headerChanged || m_lines.isChanged(); }
    // The line cell being typed into is written to the lines first; every write
    // below does this itself.
    void commitTyping() { m_lines.commitTyping(); }
    // A line with something in it (an empty line is never stored).
    bool hasLines() const;

    // The header as typed. The date is taken as text so that an emptied or
    // unreadable date is refused at the save, naming the text.
    void setParty(const QString& party);
    void setWarehouse(const QString& warehouse);
    void setOperatorName(const QString& name);
    void setDateText(const QString& text);
    void setDate(const QDate& date);
    // Why the typed date cannot be stored; empty when it can.
    QString dateProblem() const { return m_dateProblem; }

    // A new document: dated today, by the signed-in user, nothing stored.
    void startNew();
    // The stored document; false (nothing changed) when there is none.
    bool load(const QString& number);

    // Writes the header and its non-empty lines; the document is then read back.
    DocumentResult save();
    // Writes the document when it has changes worth a number (done when nothing
    // needed writing: a new document nobody typed into is not stored).
    DocumentResult writePending();
    // After a refused write: what another workstation did since this document
    // was loaded (posted or approved it, deleted it). The state shown follows it.
    StoredChange storedChange();
    // Gives up the edits: the stored document again, or a new one when it is gone.
    void dropEdits();

    // Posts a purchase or return, approves an order; written first. A document
    // without lines is not posted.
    DocumentResult post();
    DocumentResult undo();
    // The check and question for deleting this document (its number in the question).
    DeleteCheck checkDelete() const;
    // Deletes the stored document; a new one is only dropped (nothing is written).
    DocumentResult remove();
    // A new open copy of this document (written first), loaded as the current one.
    DocumentResult copy();

    static QString emptyDateText() { return QStringLiteral("日期不能为空！"); }
    static QString saveFailedText() { return QStringLiteral("数据保存不成功！"); }
    // "单据已被其他工作站过账…" with the right word for what happened.
    static QString storedChangeText(const DocumentKind& kind, StoredChange change, const QString& number);
    static QString dropEditsQuestion() { return QStringLiteral("放弃本窗口未保存的修改吗？"); }
    static QString numberLine(const QString& number) { return QStringLiteral("单据编号：%1").arg(number); }

signals:
    // Another document, or the same one read again (header, state and lines replaced).
    void loaded();
    // 状态 changed without a reload (read again after a refused write).
    void stateChanged();

private:
    // Runs a write; a database failure becomes a refusal "数据保存不成功！" with the reason.
    DocumentResult guarded(const std::function<DocumentResult()>& write);

    Session m_session;
    TradingDocuments m_docs;
    Clock m_clock;
    DocumentHeader m_header;
    DocumentLinesModel m_lines;
    QString m_dateProblem;
    bool m_dateTyped = false; // a new document not dated by the user takes the day it is stored
    bool m_headerChanged = false;
    bool m_loadedDone = false; // posted (approved) already when loaded here
};

} // namespace ostrel
