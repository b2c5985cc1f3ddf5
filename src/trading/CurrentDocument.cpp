/*
 * Keeps one document in memory as a header, a line model and change flags, and moves it to and
 * from storage through m_docs. Whether it is new rests on the header's number alone, which is
 * filled by load() and emptied by startNew(). Edits gather in memory until save(), which reads the
 * document back on success. post() and copy() go through writePending() first, so they act on what
 * was typed. Database failures in these writes come back as refused results through guarded().
 */
#include "trading/CurrentDocument.h"

#include "data/DbError.h"
#include "domain/DocumentKind.h"
#include "widgets/DateBox.h"

#include <algorithm>

namespace ostrel {

CurrentDocument::CurrentDocument(Database& db, const Session& session, const DocumentKind& kind,
                                 const QStringList& lineFields, QObject* parent)
    : QObject(parent), m_session(session), m_docs(db, session, kind), m_lines(kind, lineFields)
{
    startNew();
}

void CurrentDocument::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // An untouched new document still carries the previous clock's date, so it is started again.
    // One with edits is left as it is.
    if (isNew() && !isChanged())
        startNew();
}

QString CurrentDocument::shownNumber()
{
    return isNew() ? m_docs.nextNumber(today()) : m_header.number;
}

bool CurrentDocument::isDone() const
{
    return kind().isDone(m_header.state);
}

bool CurrentDocument::hasLines() const
{
    const QList<DocumentLine> lines = m_lines.lines();
    return std::any_of(lines.cbegin(), lines.cend(), [](const DocumentLine& l) { return !l.isEmpty(); });
}

void CurrentDocument::setParty(const QString& party)
{
    // An equal value is no edit, so a field that is merely filled again with the loaded value does
    // not mark the document changed.
    if (m_header.party == party)
        return;
    m_header.party = party;
    m_headerChanged = true;
}

void CurrentDocument::setWarehouse(const QString& warehouse)
{
    if (m_header.warehouse == warehouse)
        return;
    m_header.warehouse = warehouse;
    m_headerChanged = true;
}

void CurrentDocument::setOperatorName(const QString& name)
{
    if (m_header.operatorName == name)
        return;
    m_header.operatorName = name;
    m_headerChanged = true;
}

void CurrentDocument::setDateText(const QString& text)
{
    const QString typed = text.trimmed();
    const QDate date = DateBox::parse(typed);
    const QString problem = typed.isEmpty()  ? emptyDateText()
                            : date.isValid() ? QString()
                                             : DateBox::unreadableText(typed);
    // Both are compared because an emptied and an unreadable text can each leave an invalid date
    // while the reason differs.
    if (problem == m_dateProblem && date == m_header.date)
        return;
    m_header.date = date;
    m_dateProblem = problem;
    m_dateTyped = true;
    m_headerChanged = true;
}

void CurrentDocument::setDate(const QDate& date)
{
    setDateText(date.isValid() ? date.toString(Qt::ISODate) : QString());
}

void CurrentDocument::startNew()
{
    m_header = DocumentHeader{};
    m_loadedDone = false;
    m_header.date = today();
    m_header.operatorName = m_session.storedName;
    m_dateProblem.clear();
    m_dateTyped = false;
    m_lines.clear();
    m_headerChanged = false;
    // Emitted last, so that receivers read a document whose fields and flags are all reset.
    emit loaded();
}

bool CurrentDocument::load(const QString& number)
{
    const std::optional<DocumentHeader> h = m_docs.header(number);
    if (!h)
        return false;
    m_header = *h;
    m_loadedDone = kind().isDone(h->state);
    m_dateProblem.clear();
    m_dateTyped = true;
    m_lines.setLines(m_docs.lines(number));
    m_headerChanged = false;
    emit loaded();
    return true;
}

// The write is passed as a function so that it runs inside the try. Only DbError becomes a result;
// other exceptions pass through.
DocumentResult CurrentDocument::guarded(const std::function<DocumentResult()>& write)
{
    try {
        return write();
    } catch (const DbError& e) {
        // The transaction has been rolled back: nothing of this write is stored.
        return {false, m_header.number, saveFailedText() + QLatin1Char('\n') + e.message()};
    }
}

DocumentResult CurrentDocument::save()
{
    commitTyping();
    if (!m_dateProblem.isEmpty())
        return {false, m_header.number, m_dateProblem};
    // The date is changed on a copy, so a refused save leaves the header as typed. Example: a new
    // document started on the 3rd, its date untouched, is stored under the 4th when saved on the
    // 4th.
    DocumentHeader h = m_header;
    // A new document the user did not date is made today, and numbered today.
    if (isNew() && !m_dateTyped)
        h.date = today();
    const DocumentResult r = guarded([&] { return m_docs.save(h, m_lines.lines(), today()); });
    if (r.done)
        load(r.number);
    return r;
}

DocumentResult CurrentDocument::writePending()
{
    commitTyping();
    if (!isChanged())
        return {true, m_header.number, {}};
    // An operator name or a date alone does not count as content. The result is done with an empty
    // number, so a caller that needs a stored document must still test isNew(), as copy() does.
    if (isNew() && !hasLines() && m_header.party.trimmed().isEmpty() && m_header.warehouse.trimmed().isEmpty())
        return {true, {}, {}}; // not worth a number
    return save();
}

// A document already done when loaded gives None, since nothing changed meanwhile. m_loadedDone is
// not updated here, so asking again still gives Done. Typed fields and change flags stay.
CurrentDocument::StoredChange CurrentDocument::storedChange()
{
    if (isNew())
        return StoredChange::None;
    const std::optional<DocumentHeader> stored = m_docs.header(m_header.number);
    StoredChange change = StoredChange::None;
    if (!stored)
        change = StoredChange::Deleted;
    else if (kind().isDone(stored->state) && !m_loadedDone)
        change = StoredChange::Done;
    const QString state = stored ? stored->state : QString();
    if (stored && state != m_header.state) {
        m_header.state = state;
        emit stateChanged();
    }
    return change;
}

void CurrentDocument::dropEdits()
{
    // load() runs only for a numbered document; its false means the stored one is gone.
    if (isNew() || !load(m_header.number))
        startNew();
}

QString CurrentDocument::storedChangeText(const DocumentKind& kind, StoredChange change, const QString& number)
{
    // Only Deleted is told apart; any other value gets the word for approving or posting, by kind.
    const QString what = change == StoredChange::Deleted          ? QStringLiteral("删除")
                         : kind.id == DocumentKind::Id::Order ? QStringLiteral("审核")
                                                              : QStringLiteral("过账");
    return QStringLiteral("单据已被其他工作站%1，本窗口的修改不能再保存。\n%2").arg(what, numberLine(number));
}

DocumentResult CurrentDocument::post()
{
    commitTyping();
    if (isDone())
        return {false, m_header.number, kind().doneAgainText};
    // Tested after commitTyping(), since the cell being typed may be the only content.
    if (!hasLines())
        return {false, m_header.number, TradingDocuments::noLinesText(kind())};
    const DocumentResult saved = writePending();
    if (!saved.done)
        return saved;
    // Read after writePending(), because a new document gets its number there.
    const QString number = m_header.number;
    const DocumentResult r = guarded([&] { return m_docs.post(number); });
    // Read again even after a refusal; the edits are already stored by then, so none are lost.
    load(number);
    return r;
}

DocumentResult CurrentDocument::undo()
{
    if (isNew())
        return {false, {}, {}};
    const QString number = m_header.number;
    const DocumentResult r = guarded([&] { return m_docs.undo(number); });
    load(number);
    return r;
}

DeleteCheck CurrentDocument::checkDelete() const
{
    DeleteCheck check = m_docs.checkDelete(m_header.number);
    // Only an allowed deletion asks a question, so only then is the number added.
    if (check.allowed())
        check.question += QLatin1Char('\n') + numberLine(m_header.number);
    return check;
}

DocumentResult CurrentDocument::remove()
{
    if (isNew()) {
        startNew(); // nothing stored: the typing goes, nothing is written
        return {true, {}, {}};
    }
    const QString number = m_header.number;
    const DocumentResult r = guarded([&] { return m_docs.remove(number); });
    // After a refusal the current document and its edits stay.
    if (r.done)
        startNew();
    return r;
}

DocumentResult CurrentDocument::copy()
{
    const DocumentResult saved = writePending();
    if (!saved.done)
        return saved;
    if (isNew())
        return {false, {}, {}}; // nothing to copy
    const QString source = m_header.number;
    const DocumentResult r = guarded([&] { return m_docs.copy(source, today()); });
    if (r.done)
        load(r.number);
    return r;
}

} // namespace ostrel
