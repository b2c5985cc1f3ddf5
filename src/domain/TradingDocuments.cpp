/*
 * Saves, copies, deletes, posts and reopens trading documents whose tables, columns and texts come
 * from a DocumentKind, so one body of code serves purchases, returns and orders. An action that
 * changes an existing document opens a Transaction, reads the state through lockedState, returns
 * refused() when a rule stands against it, and commits as its last step. save writes the header
 * first, then writeLines matches the stored lines to the given ones, with insertLine adding the
 * new ones. post marks the header done and hands the stored lines to StockMoves inside the same
 * transaction. header, lines, isDone and checkDelete read without a lock, so the actions check the
 * state again for themselves.
 */
#include "domain/TradingDocuments.h"

#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/CompanySettings.h"
#include "domain/DocumentKind.h"
#include "domain/DocumentNumbering.h"
#include "domain/NoteFields.h"
#include "domain/ProductCodes.h"
#include "domain/StockMoves.h"

#include <QSet>

namespace ostrel {

namespace {
const QString Number = QStringLiteral("单据编号");
const QString Date = QStringLiteral("日期");
const QString Warehouse = QStringLiteral("仓库名称");
const QString Operator = QStringLiteral("工号");
const QString State = QStringLiteral("状态");
const QString Amount = QStringLiteral("金额");

// A null or unreadable value becomes an invalid QDate. dateValue turns that back into a null, so
// an undated document that is read and saved again stays undated.
QDate dateOf(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate();
    // SQLite keeps dates as text: "2024-05-01" or "2024-05-01 00:00:00".
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

QVariant dateValue(const QDate& date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

// The number is left empty on a refusal, so a caller must look at done before it uses the number.
DocumentResult refused(const QString& text)
{
    return {false, {}, text};
}

// A product code is looked up trimmed, so it is stored trimmed.
QVariantMap trimmedCode(QVariantMap values)
{
    // The map is a copy, so trimming through the iterator leaves the caller's values alone. A null
    // code or one held as a number is passed on with its type unchanged.
    const auto code = values.find(NoteField::ProductCode);
    if (code != values.end() && code->typeId() == QMetaType::QString)
        *code = code->toString().trimmed();
    return values;
}
} // namespace

// Zero counts as content: a line with just 数量 = 0 reads as "0" and is stored, while one holding
// only nulls and blanks is empty. A line with no values at all is empty too.
bool DocumentLine::isEmpty() const
{
    for (const QVariant& v : values)
        if (!v.isNull() && !v.toString().trimmed().isEmpty())
            return false;
    return true;
}

QString TradingDocuments::noLinesText(const DocumentKind& kind)
{
    return kind.id == DocumentKind::Id::Order ? QStringLiteral("订单没有产品，不能审核！")
                                              : QStringLiteral("单据没有商品，不能更新库存！");
}

// save claims its number afresh instead of taking this one, so the number in the save's result is
// the one that counts.
QString TradingDocuments::nextNumber(const QDate& today)
{
    return DocumentNumbering(m_db, m_kind).peek(today);
}

std::optional<DocumentHeader> TradingDocuments::header(const QString& number) const
{
    // Table and column names cannot be bound as SQL parameters, so they are put in from m_kind,
    // while the document number is bound as :n.
    const auto rows =
        m_db.rows(QStringLiteral("SELECT 单据编号, 日期, %1, 仓库名称, 工号, 状态 FROM %2 WHERE 单据编号 = :n")
                      .arg(m_kind.partyField, m_kind.headerTable),
                  {{QStringLiteral("n"), number}});
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantMap& r = rows.first();
    DocumentHeader h;
    h.number = r.value(Number).toString();
    h.date = dateOf(r.value(Date));
    h.party = r.value(m_kind.partyField).toString();
    h.warehouse = r.value(Warehouse).toString();
    h.operatorName = r.value(Operator).toString();
    h.state = r.value(State).toString();
    return h;
}

// Splits each stored row into the line's ID and its other fields. The document number is taken out
// because insertLine supplies it itself. Ordering by ID keeps the lines in the same order at every
// read.
QList<DocumentLine> TradingDocuments::lines(const QString& number) const
{
    QList<DocumentLine> result;
    for (QVariantMap row :
         m_db.rows(QStringLiteral("SELECT * FROM %1 WHERE 单据编号 = :n ORDER BY ID").arg(m_kind.lineTable),
                   {{QStringLiteral("n"), number}})) {
        DocumentLine line;
        // PostgreSQL folds the unquoted ID to lower case.
        for (auto it = row.begin(); it != row.end();) {
            if (it.key().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
                line.id = it.value().toLongLong();
                // erase returns the following entry, so the iterator must not be advanced again in
                // this branch.
                it = row.erase(it);
            } else if (it.key() == Number) {
                it = row.erase(it);
            } else {
                ++it;
            }
        }
        line.values = row;
        result.append(line);
    }
    return result;
}

bool TradingDocuments::isDone(const QString& number) const
{
    const std::optional<DocumentHeader> h = header(number);
    return h && m_kind.isDone(h->state);
}

std::optional<QString> TradingDocuments::lockedState(const QString& number) const
{
    // The lock lasts as long as the transaction, so callers open theirs before they come here.
    const auto rows = m_db.rows(QStringLiteral("SELECT 状态 FROM %1 WHERE 单据编号 = :n").arg(m_kind.headerTable)
                                    + m_db.sql().forUpdate(),
                                {{QStringLiteral("n"), number}});
    if (rows.isEmpty())
        return std::nullopt;
    // A NULL 状态 gives an empty string, which is not the same as nullopt: the first is a document
    // without a state, the second is no document.
    return rows.first().value(State).toString();
}

// The number decides the path: empty or blank means a new document, anything else must name a
// stored one that is not done. header.state is not written on either path.
DocumentResult TradingDocuments::save(const DocumentHeader& header, const QList<DocumentLine>& lines,
                                      const QDate& today)
{
    Transaction tx(m_db);
    QString number = header.number.trimmed();
    // The insert uses the whole map. The update takes just the date from it, where an invalid date
    // has already become null.
    QVariantMap values{{Date, dateValue(header.date)},
                       {m_kind.partyField, header.party},
                       {Warehouse, header.warehouse},
                       {Operator, header.operatorName}};
    if (number.isEmpty()) {
        // The number is claimed inside the transaction that stores the header, so claim and header
        // are committed together.
        number = DocumentNumbering(m_db, m_kind).claim(today);
        if (!header.date.isValid())
            values.insert(Date, today);
        // The defaults for date and operator belong to new documents. Changing a stored document
        // with either left blank stores it blank.
        if (header.operatorName.isEmpty())
            values.insert(Operator, m_session.storedName);
        values.insert(Number, number);
        m_db.insert(m_kind.headerTable, values, QStringLiteral("rid"));
    } else {
        // The state is read under the lock and before the first write, so a document posted
        // meanwhile on another workstation is refused instead of overwritten.
        const std::optional<QString> state = lockedState(number);
        if (!state)
            return refused(missingText());
        if (m_kind.isDone(*state))
            return refused(m_kind.lockedText);
        m_db.execute(
            QStringLiteral("UPDATE %1 SET 日期 = :d, %2 = :party, 仓库名称 = :ck, 工号 = :gh WHERE 单据编号 = :n")
                .arg(m_kind.headerTable, m_kind.partyField),
            {{QStringLiteral("d"), values.value(Date)},
             {QStringLiteral("party"), header.party},
             {QStringLiteral("ck"), header.warehouse},
             {QStringLiteral("gh"), header.operatorName},
             {QStringLiteral("n"), number}});
    }
    writeLines(number, lines);
    // This reads the lines back from the table, so it has to follow writeLines.
    if (m_kind.addsUnknownProducts && CompanySettings::load(m_db).addNewPurchaseProducts)
        addUnknownProducts(number);
    tx.commit();
    return {true, number, m_kind.savedText};
}

// Builds the column list, the placeholders and the parameters in step. With 商品编号 and 数量 as the
// fields present, in that order, the statement reads (单据编号, 商品编号, 数量) VALUES (:n, :v0, :v1).
// Fields missing from the values are left out of the statement, so the table's own defaults apply
// to them.
void TradingDocuments::insertLine(const QString& number, const QVariantMap& given)
{
    const QVariantMap values = trimmedCode(given);
    QStringList columns{Number};
    QStringList holders{QStringLiteral(":n")};
    QVariantMap params{{QStringLiteral("n"), number}};
    int i = 0;
    for (const QString& field : m_kind.lineFields) {
        if (!values.contains(field))
            continue;
        columns << field;
        holders << QStringLiteral(":v%1").arg(i);
        params.insert(QStringLiteral("v%1").arg(i), values.value(field));
        ++i;
    }
    m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(m_kind.lineTable, columns.join(QStringLiteral(", ")), holders.join(QStringLiteral(", "))),
                 params);
}

void TradingDocuments::writeLines(const QString& number, const QList<DocumentLine>& lines)
{
    const QVariantMap doc{{QStringLiteral("n"), number}};
    QSet<qint64> stored;
    for (const QString& id :
         m_db.texts(QStringLiteral("SELECT ID FROM %1 WHERE 单据编号 = :n").arg(m_kind.lineTable), doc))
        stored.insert(id.toLongLong());

    QSet<qint64> kept;
    for (DocumentLine line : lines) {
        if (line.isEmpty())
            continue; // an emptied stored line goes with the ones left out
        line.values = trimmedCode(line.values);
        // Testing against the IDs stored for this document also keeps a line ID that belongs to
        // another document from being updated here; such a line is inserted instead.
        if (line.id == 0 || !stored.contains(line.id)) {
            // New, or gone meanwhile: the line as the user sees it is written afresh.
            insertLine(number, line.values);
            continue;
        }
        // Marked as kept before the fields are looked at, so a line with nothing to update is
        // still not deleted below.
        kept.insert(line.id);
        QStringList sets;
        QVariantMap params{{QStringLiteral("id"), line.id}};
        int i = 0;
        for (const QString& field : m_kind.lineFields) {
            // A field missing from the values keeps what is stored; to clear a field, the values
            // must hold it as null or blank.
            if (!line.values.contains(field))
                continue;
            sets << QStringLiteral("%1 = :v%2").arg(field).arg(i);
            params.insert(QStringLiteral("v%1").arg(i), line.values.value(field));
            ++i;
        }
        if (!sets.isEmpty())
            m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE ID = :id")
                             .arg(m_kind.lineTable, sets.join(QStringLiteral(", "))),
                         params);
    }
    for (qint64 id : std::as_const(stored)) {
        if (!kept.contains(id))
            m_db.execute(QStringLiteral("DELETE FROM %1 WHERE ID = :id").arg(m_kind.lineTable),
                         {{QStringLiteral("id"), id}});
    }
}

// Works from the stored lines, one at a time, and looks in sp again for each. When two lines carry
// the same new code, the second finds the product the first has just added, so it is added once.
void TradingDocuments::addUnknownProducts(const QString& number)
{
    const auto lines = m_db.rows(QStringLiteral("SELECT 商品编号, 名称, 规格型号, 单位, %1, 类别, 产地, 备注 FROM %2 "
                                                "WHERE 单据编号 = :n ORDER BY ID")
                                     .arg(m_kind.priceField, m_kind.lineTable),
                                 {{QStringLiteral("n"), number}});
    for (QVariantMap line : lines) {
        const QString code = line.value(NoteField::ProductCode).toString().trimmed();
        if (code.isEmpty())
            continue; // a line without a code names no product
        if (m_db.scalar(QStringLiteral("SELECT count(*) FROM sp WHERE 商品编号 = :c"), {{QStringLiteral("c"), code}})
                .toInt()
            > 0)
            continue;
        // Stored trimmed, as it is looked up: a code with a stray blank would be added again at every save.
        line.insert(NoteField::ProductCode, code);
        ProductCodes::complete(line);
        m_db.insert(QStringLiteral("sp"), line, QStringLiteral("编号"));
    }
}

// The source is read without a lock because nothing is written to it, and its state does not
// matter: a done document can be copied too. The source's state is not carried over.
DocumentResult TradingDocuments::copy(const QString& source, const QDate& today)
{
    Transaction tx(m_db);
    const std::optional<DocumentHeader> from = header(source);
    if (!from)
        return refused(missingText());
    const QString number = DocumentNumbering(m_db, m_kind).claim(today);
    m_db.insert(m_kind.headerTable,
                {{Number, number},
                 {Date, today},
                 {Operator, m_session.storedName},
                 {Warehouse, from->warehouse},
                 {m_kind.partyField, from->party}},
                QStringLiteral("rid"));
    // The amount is either among the copied columns or worked out anew from quantity, price and
    // discount by the kind's rule. If the rule gives no amount, the field stays out of the insert.
    const bool amountCopied = m_kind.copiedLineFields.contains(Amount);
    for (const QVariantMap& line :
         m_db.rows(QStringLiteral("SELECT %1 FROM %2 WHERE 单据编号 = :n ORDER BY ID")
                       .arg(m_kind.copiedLineFields.join(QStringLiteral(", ")), m_kind.lineTable),
                   {{QStringLiteral("n"), source}})) {
        QVariantMap values = line;
        if (!amountCopied) {
            const std::optional<double> amount = documentLineAmount(
                m_kind.amountRule, storedNumber(line.value(NoteField::Quantity)),
                storedNumber(line.value(m_kind.priceField)), storedNumber(line.value(QStringLiteral("折扣"))));
            if (amount)
                values.insert(Amount, *amount);
        }
        insertLine(number, values);
    }
    tx.commit();
    return {true, number, m_kind.copiedText};
}

// The checks run in order: a missing document, then the user's right, then the question. Refusal
// and question are not both filled. remove makes the same checks under the lock, since the
// document may change while the user answers.
DeleteCheck TradingDocuments::checkDelete(const QString& number) const
{
    DeleteCheck check;
    const std::optional<DocumentHeader> h = header(number);
    if (!h) {
        check.refusal = missingText();
        return check;
    }
    const bool done = m_kind.isDone(h->state);
    if (done && !m_session.isManager()) {
        check.refusal = m_kind.deleteRefusedText;
        return check;
    }
    check.question = m_kind.deleteQuestionText;
    if (done && m_kind.movesStock)
        check.question += QLatin1Char('\n') + stockStaysText();
    return check;
}

DocumentResult TradingDocuments::remove(const QString& number)
{
    Transaction tx(m_db);
    const std::optional<QString> state = lockedState(number);
    if (!state)
        return refused(missingText());
    if (m_kind.isDone(*state) && !m_session.isManager())
        return refused(m_kind.deleteRefusedText);
    const QVariantMap doc{{QStringLiteral("n"), number}};
    // Lines go before the header, so at no step do lines stand without their document.
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE 单据编号 = :n").arg(m_kind.lineTable), doc);
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE 单据编号 = :n").arg(m_kind.headerTable), doc);
    tx.commit();
    return {true, number, {}};
}

// The lock makes posting happen once: a second workstation waits for the row, then finds the done
// state and is refused before any stock moves.
DocumentResult TradingDocuments::post(const QString& number)
{
    Transaction tx(m_db);
    const std::optional<QString> state = lockedState(number);
    if (!state)
        return refused(missingText());
    if (m_kind.isDone(*state))
        return refused(m_kind.doneAgainText);
    const QVariantMap doc{{QStringLiteral("n"), number}};
    // Counts the lines in the table, not those on a screen, so edits must be saved before posting.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE 单据编号 = :n").arg(m_kind.lineTable), doc).toInt()
        == 0)
        return refused(noLinesText(m_kind));
    m_db.execute(QStringLiteral("UPDATE %1 SET 状态 = :s WHERE 单据编号 = :n").arg(m_kind.headerTable),
                 {{QStringLiteral("s"), m_kind.doneState}, {QStringLiteral("n"), number}});
    if (m_kind.movesStock) {
        // Lines with loose pieces (returns) move by the one stock rule, as the note they came from did.
        const bool purchase = m_kind.lineTable == QStringLiteral("purd");
        // A kind without loose pieces has no such columns to select, so it reads just the code and
        // the quantity.
        const QString columns =
            m_kind.lineFields.contains(NoteField::Loose) ? StockLine::columns() : QStringLiteral("商品编号, 数量");
        QList<StockLine> lines;
        QList<std::optional<double>> prices; // what a purchase paid, for the cost of the stock
        for (const QVariantMap& row :
             m_db.rows(QStringLiteral("SELECT %1%3 FROM %2 WHERE 单据编号 = :n ORDER BY ID")
                           .arg(columns, m_kind.lineTable, purchase ? QStringLiteral(", 进价") : QString()),
                       doc)) {
            lines.append(StockLine::fromRow(row));
            // One price is appended for each line, null or not, so that prices and lines match by
            // position.
            if (purchase)
                prices.append(storedNumber(row.value(QStringLiteral("进价"))));
        }
        if (purchase)
            StockMoves(m_db, m_session).inForPurchase(number, lines, prices);
        else
            StockMoves(m_db, m_session).inForReturn(number, lines);
    }
    tx.commit();
    return {true, number, m_kind.doneText};
}

DocumentResult TradingDocuments::undo(const QString& number)
{
    // Both refusals need no database read and come before the transaction. For a kind that cannot
    // be undone the message is empty, so the caller has no text to show.
    if (!m_kind.canUndo)
        return refused({});
    if (!m_session.isManager())
        return refused(m_kind.undoRefusedText);
    Transaction tx(m_db);
    if (!lockedState(number))
        return refused(missingText());
    // NULL stands for an open document. Only the state changes here; no stock is moved.
    m_db.execute(QStringLiteral("UPDATE %1 SET 状态 = NULL WHERE 单据编号 = :n").arg(m_kind.headerTable),
                 {{QStringLiteral("n"), number}});
    tx.commit();
    return {true, number, {}};
}

} // namespace ostrel
