/*
 * Holds one note in memory, its header as a field map with an untouched copy beside it and its
 * lines in a RecordBatch, and writes the differences back. Changes of quantity, price or discount
 * recompute the line amount, which in turn updates what is owed. write() is the common path of
 * save() and saveLines(): inside one transaction it checks the stored status, settles the number,
 * writes the lines, then the shd row, and reloads after the commit. A refusal comes back as text
 * in the Outcome, while database errors are thrown, apart from a clash over a new number.
 */
#include "records/NoteEditor.h"

#include "core/ChineseAmount.h"
#include "core/LineMath.h"
#include "core/Money.h"
#include "core/NoteNumber.h"
#include "core/NoteStatus.h"
#include "data/Database.h"
#include "data/RecordBatch.h"
#include "data/Transaction.h"
#include "domain/NoteNumbering.h"

#include <QSqlQuery>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Blank text counts as empty, a zero does not. lineAmount depends on this: an empty discount means
// full price, a discount of 0 means an amount of 0.
bool isEmpty(const QVariant& v)
{
    return v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Empty numbers count as 0.
double number(const QVariant& v)
{
    return isEmpty(v) ? 0.0 : v.toDouble();
}

// The null check keeps an emptied number apart from a 0, so clearing a cell that held 0 counts as
// a change and is written.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a.isNull() == b.isNull() && a == b;
}

// What a typed cell holds when it is written: numbers as numbers, an emptied cell as null.
QVariant stored(const QString& field, const QVariant& v)
{
    // For these fields the text "12.5" becomes the number 12.5 and blank text becomes a null
    // number. Text that is no number passes unchanged and is not turned into 0.
    static const QStringList numeric{u("数量"), u("售价"),     u("折扣"), u("散数"), u("散数单价"),
                                     u("税率"), u("含税单价"), u("税额"), u("金额"), u("单位数量")};
    if (!numeric.contains(field))
        return v;
    if (isEmpty(v))
        return QVariant(QMetaType::fromType<double>());
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QVariant(d) : v;
}
} // namespace

// These are column names of shdsp and go into the SQL built by writeLines, so each must match the
// table exactly.
QStringList NoteEditor::allLineFields()
{
    QStringList r;
    for (const char* f : {"采购单号", "商品编号", "名称", "产地", "类别", "规格型号", "单位", "数量", "售价", "散数",
                          "散数单价", "折扣", "税率", "含税单价", "税额", "金额", "备注", "单位数量", "散数单位"})
        r << u(f);
    return r;
}

QString NoteEditor::numberTakenText(const QString& number)
{
    return u("送货单号 %1 已被另一张送货单使用，不能改为这个单号!").arg(number);
}

NoteEditor::NoteEditor(Database& db, const QStringList& lineFields, QObject* parent)
    : QObject(parent), m_db(db), m_lines(new RecordBatch(db, u("shdsp"), u("spid"), lineFields, this))
{
    connect(m_lines, &QAbstractItemModel::dataChanged, this, &NoteEditor::lineDataChanged);
}

// The one place where the editor's state is replaced; clear() and reload() come through here, and
// edits not yet saved are dropped. Key 0 stands for no note and skips the query. A missing note
// empties everything, so isLoaded() and the models agree, and the condition 1 = 0 leaves the line
// model in place without rows.
bool NoteEditor::load(qint64 noteKey)
{
    m_removedKeys.clear();
    const auto rows =
        noteKey == 0 ? QList<QVariantMap>{} : m_db.rows(u("SELECT * FROM shd WHERE rid = :k"), {{u("k"), noteKey}});
    if (rows.isEmpty()) {
        m_key = 0;
        m_header.clear();
        m_original.clear();
        m_loadedNumber.clear();
        m_lines->load(u("WHERE 1 = 0"));
        emit loaded();
        return false;
    }
    m_key = noteKey;
    m_header = rows.first();
    // The baseline for headerChanged() and for the choice of columns in write(); it must change
    // only together with a load.
    m_original = m_header;
    m_loadedNumber = m_header.value(u("送货单号")).toString();
    m_lines->load(u("WHERE 送货单号 = :n ORDER BY spid"), {{u("n"), m_loadedNumber}});
    emit loaded();
    return true;
}

void NoteEditor::reload()
{
    load(m_key);
}

void NoteEditor::clear()
{
    load(0);
}

bool NoteEditor::isUnprinted() const
{
    return isLoaded() && status() == NoteStatus::Unprinted;
}

// Reads the status from shd at the moment of the call. The answer can be outdated a moment later,
// so the writing methods check again with storedUnprinted.
bool NoteEditor::isUnprintedNow() const
{
    return isLoaded()
           && m_db.scalar(u("SELECT 状态 FROM shd WHERE rid = :k"), {{u("k"), m_key}}).toString()
                  == NoteStatus::Unprinted;
}

// ---- header

void NoteEditor::setHeader(const QString& field, const QVariant& value)
{
    // Only the note's own fields: the names end up in the UPDATE statement.
    if (!isLoaded() || !m_header.contains(field) || sameValue(m_header.value(field), value))
        return;
    // The value goes in before the signal, since listeners read it back through header(). Equal
    // values returned above, which also ends the loop between a box and the editor.
    m_header.insert(field, value);
    emit headerChangedSignal(field);
}

// Compares values and keeps no flag, so typing a field back to its old value makes the note
// unchanged again.
bool NoteEditor::headerChanged() const
{
    for (auto it = m_header.cbegin(); it != m_header.cend(); ++it) {
        if (!sameValue(it.value(), m_original.value(it.key())))
            return true;
    }
    return false;
}

// The date is kept twice, as text in 日期 and as a date in 日期2, and both must be set together.
void NoteEditor::setDeliveryDate(const QDate& date)
{
    setHeader(u("日期"), deliveryDateText(date));
    setHeader(u("日期2"), date);
}

// The name is kept even when no customer has it; the other fields then stay as they are and the
// result is false. If several customers share the name, the one with the lowest psid is taken.
// Fields that are empty for that customer empty the note's fields too.
bool NoteEditor::chooseCustomer(const QString& name)
{
    setHeader(u("客户名称"), name);
    const auto rows =
        m_db.rows(u("SELECT 客户编号, 送货地址, 联系电话, 手机, 联系人 FROM cust WHERE 客户名称 = :skh ORDER BY psid")
                      + Database::limit(1),
                  {{u("skh"), name}});
    if (rows.isEmpty())
        return false;
    for (const char* f : {"客户编号", "送货地址", "联系电话", "手机", "联系人"})
        setHeader(u(f), rows.first().value(u(f)));
    return true;
}

// Blank text stores null and leaves the whole total owed. Text that is no number changes nothing
// and gives false, so the caller can name it to the user.
bool NoteEditor::setReceived(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        setHeader(u("已收金额"), QVariant(QMetaType::fromType<double>()));
    } else {
        bool ok = false;
        const double received = t.toDouble(&ok);
        if (!ok)
            return false;
        setHeader(u("已收金额"), received);
    }
    setHeader(u("欠款金额"), owed());
    return true;
}

// With lines of 100 in total and 30 received this gives 70; with 120 received it gives -20, as
// there is no lower limit.
double NoteEditor::owed() const
{
    return round2(amountSum() - number(m_header.value(u("已收金额"))));
}

// ---- lines

double NoteEditor::lineAmount(const QVariant& quantity, const QVariant& price, const QVariant& discount)
{
    // The discount is a percentage of the price to pay: 3 pieces at 10 with discount 90 give 27,
    // with an empty discount 30. Nothing is rounded here.
    const double a = number(price) * number(quantity);
    return isEmpty(discount) ? a : a * number(discount) / 100;
}

double NoteEditor::amountSum() const
{
    double s = 0;
    for (int r = 0; r < m_lines->rowCount(); ++r)
        s += number(m_lines->value(r, u("金额")));
    return s;
}

double NoteEditor::quantitySum() const
{
    double s = 0;
    for (int r = 0; r < m_lines->rowCount(); ++r)
        s += number(m_lines->value(r, u("数量")));
    return s;
}

// Keeps 金额 in step with the cells it is computed from. An amount typed directly stays until
// quantity, price or discount of that row changes again. m_computing shields the method from the
// change it makes itself.
void NoteEditor::lineDataChanged(const QModelIndex& from, const QModelIndex& to)
{
    if (m_computing)
        return;
    const QStringList& fields = m_lines->fields();
    const int amount = m_lines->fieldIndex(u("金额"));
    bool amountTouched = false;
    for (int row = from.row(); row <= to.row(); ++row) {
        bool recompute = false;
        for (int c = from.column(); c <= to.column(); ++c) {
            const QString f = fields.value(c);
            if (f == u("数量") || f == u("售价") || f == u("折扣"))
                recompute = true;
            if (c == amount)
                amountTouched = true;
        }
        // The editor can be built with a field list that lacks 金额; then there is no cell to fill.
        if (recompute && amount >= 0) {
            m_computing = true;
            m_lines->setValue(row, u("金额"),
                              lineAmount(m_lines->value(row, u("数量")), m_lines->value(row, u("售价")),
                                         m_lines->value(row, u("折扣"))));
            m_computing = false;
            amountTouched = true;
        }
    }
    if (amountTouched) {
        // What is owed follows the total as the lines change, not only when 已收金额 is typed.
        setHeader(u("欠款金额"), owed());
        emit amountChanged();
    }
}

// Adds a line per product and copies only fields known both to the model and to the product. 数量 is
// not copied, so it is left for the user, and an empty quantity counts as 0 in the amount. Nothing
// is written to the database before a save.
int NoteEditor::addProducts(const QList<QVariantMap>& products)
{
    if (!isLoaded())
        return 0;
    const QStringList fields = m_lines->fields();
    for (const QVariantMap& p : products) {
        const int row = m_lines->appendRow();
        for (const char* f : {"商品编号", "名称", "规格型号", "单位", "售价", "类别", "产地", "备注", "单位数量"}) {
            if (fields.contains(u(f)) && p.contains(u(f)))
                m_lines->setValue(row, u(f), p.value(u(f)));
        }
        const QVariant price = p.value(u("售价"));
        const QVariant pieces = p.value(u("单位数量"));
        // Empty values are passed as missing and not as 0, so that the calculation can tell them
        // apart; without a result the cell stays as it is.
        const auto loose =
            LineMath::loosePiecePrice(isEmpty(price) ? std::nullopt : std::optional<double>(price.toDouble()),
                                      isEmpty(pieces) ? std::nullopt : std::optional<double>(pieces.toDouble()));
        if (loose)
            m_lines->setValue(row, u("散数单价"), *loose);
    }
    return int(products.size());
}

void NoteEditor::removeLine(int row)
{
    if (row < 0 || row >= m_lines->rowCount())
        return;
    // The key has to be read before the row goes. A new row has none in the table, so there is
    // nothing to delete for it at the next save.
    if (!m_lines->isNew(row))
        m_removedKeys.append(m_lines->key(row));
    m_lines->removeRowLater(row);
}

bool NoteEditor::hasPendingChanges() const
{
    return headerChanged() || m_lines->hasPendingChanges() || !m_removedKeys.isEmpty();
}

// ---- writing

NoteEditor::Outcome NoteEditor::save()
{
    return write(true, true);
}

NoteEditor::Outcome NoteEditor::saveLines(bool withTotals)
{
    // Leaves header edits unwritten, and the reload after a successful write drops them.
    return write(false, withTotals);
}

NoteEditor::Outcome NoteEditor::write(bool header, bool totals)
{
    Outcome o;
    if (!isLoaded())
        return o;
    m_lines->commitTyping(); // the cell being typed into is part of what is written
    const QString wanted = m_header.value(u("送货单号")).toString().trimmed();
    // Without the header, the lines get the customer as loaded, so an unsaved change of the name
    // does not reach the table through them.
    const QString customer = (header ? m_header : m_original).value(u("客户名称")).toString();
    if (header && wanted.isEmpty()) {
        o.refusal = emptyNumberText();
        return o;
    }
    {
        // The status, the number and the writes belong to one transaction. Each refusal below
        // returns before the commit, so lines already written do not remain without their header.
        Transaction tx(m_db);
        if (!storedUnprinted()) {
            o.refusal = notUnprintedText();
            return o;
        }
        // Read again and not taken from the load, since another workstation may have changed the
        // number in the meantime.
        const QString storedNumber =
            m_db.scalar(u("SELECT 送货单号 FROM shd WHERE rid = :k"), {{u("k"), m_key}}).toString();
        // Only the modify window changes the number; the line writes keep the stored one.
        const QString number = header ? wanted : storedNumber;
        const bool renumbered = number != storedNumber;
        if (renumbered
            && m_db.scalar(u("SELECT count(*) FROM shd WHERE 送货单号 = :n AND rid <> :k"),
                           {{u("n"), number}, {u("k"), m_key}})
                       .toInt()
                   > 0) {
            o.refusal = numberTakenText(number);
            return o;
        }
        if (renumbered) {
            if (const std::optional<QString> where = NoteNumbering(m_db).printingElsewhere(number)) {
                o.refusal = NoteNumbering::heldNumberText(number, *where);
                return o;
            }
        }
        // Each line carries its own copy of the number and the customer's name, so a change of
        // either has to reach all lines, including those not edited.
        const bool customerChanged =
            header && !sameValue(m_header.value(u("客户名称")), m_original.value(u("客户名称")));
        writeLines(number, customer, renumbered || customerChanged);

        QStringList sets;
        QVariantMap params{{u("k"), m_key}};
        if (totals) {
            // 欠款金额 is written with the total it belongs to.
            if (header) {
                // Put into the header directly, without a signal, before the loop below looks for
                // changed fields; so it is written there like an edited field and appears once in
                // the statement.
                m_header.insert(u("欠款金额"), owed());
            } else {
                sets << u("欠款金额 = :qk");
                params.insert(u("qk"), owed());
            }
        }
        if (header) {
            // i counts skipped fields as well, so each placeholder is unique: a change in the
            // third field of the map is bound as :h2. The key rid is never written.
            int i = 0;
            for (auto it = m_header.cbegin(); it != m_header.cend(); ++it, ++i) {
                if (it.key().compare(u("rid"), Qt::CaseInsensitive) == 0
                    || sameValue(it.value(), m_original.value(it.key())))
                    continue;
                sets << u("%1 = :h%2").arg(it.key()).arg(i);
                // The number goes in as checked above, without outer blanks, even if the header
                // still holds them.
                params.insert(u("h%1").arg(i), it.key() == u("送货单号") ? QVariant(number) : it.value());
            }
        }
        if (totals) {
            // Rounded once on the total and not line by line, so small fractions of the lines add
            // up before they are cut.
            const double sum = amountSum();
            sets << u("总金额 = :zje") << u("大写金额 = :dx");
            params.insert(u("zje"), round2(sum));
            params.insert(u("dx"), amountInWords(sum));
        }
        // Without totals and without changed fields there is no column to set, and an UPDATE with
        // an empty list would be invalid SQL.
        if (!sets.isEmpty()) {
            try {
                m_db.execute(u("UPDATE shd SET %1 WHERE rid = :k").arg(sets.join(u(", "))), params);
            } catch (const DbError& e) {
                // Another workstation saved a note under the new number meanwhile.
                if (!renumbered || !m_db.sql().isUniqueViolation(e))
                    throw;
                o.refusal = numberTakenText(number);
                return o;
            }
        }
        tx.commit();
    }
    o.saved = true;
    // The lines again as stored (new keys, the moved number), the header with them.
    load(m_key);
    return o;
}

// Only useful inside an open transaction, as a row lock ends with it. A note deleted meanwhile
// yields no status and is refused like a printed one.
bool NoteEditor::storedUnprinted()
{
    // Read under the write lock: SQLite's write transaction already excludes
    // other writers; PostgreSQL locks the row until the commit.
    const QString lock = m_db.sql().forUpdate();
    return m_db.scalar(u("SELECT 状态 FROM shd WHERE rid = :k") + lock, {{u("k"), m_key}}).toString()
           == NoteStatus::Unprinted;
}

// Deletes one stored line at once, apart from the other pending edits, which stay unsaved. An
// invalid row or no loaded note returns an Outcome without a refusal, so the caller shows no
// message.
NoteEditor::Outcome NoteEditor::deleteLineNow(int row)
{
    Outcome o;
    if (!isLoaded() || row < 0 || row >= m_lines->rowCount())
        return o;
    Transaction tx(m_db);
    if (!storedUnprinted()) {
        o.refusal = notUnprintedText();
        return o;
    }
    m_lines->removeRowNow(row);
    tx.commit();
    o.saved = true;
    return o;
}

QStringList NoteEditor::customerNames(const Database& db)
{
    return db.texts(u("SELECT DISTINCT 客户名称 FROM cust WHERE 客户名称 IS NOT NULL ORDER BY 客户名称"));
}

// Runs inside the transaction of write(). Removed lines are deleted first, then each remaining row
// is inserted or updated. moveAll makes rows without an edit of their own take the new number and
// customer too.
void NoteEditor::writeLines(const QString& number, const QString& customer, bool moveAll)
{
    for (const QVariant& k : std::as_const(m_removedKeys))
        m_db.execute(u("DELETE FROM shdsp WHERE spid = :k"), {{u("k"), k}});

    const QStringList& fields = m_lines->fields();
    int nextId = 0;
    bool idRead = false;
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        if (m_lines->isNew(row)) {
            if (!idRead) {
                nextId = m_db.scalar(u("SELECT COALESCE(MAX(id), 0) FROM shdsp WHERE 送货单号 = :n"),
                                     {{u("n"), m_loadedNumber}})
                             .toInt();
                idRead = true;
            }
            QVariantMap values{{u("送货单号"), number}, {u("客户名称"), customer}, {u("id"), ++nextId}};
            for (const QString& f : fields) {
                const QVariant v = stored(f, m_lines->value(row, f));
                // Null values are left out of the insert, so those columns get the table's
                // default.
                if (!v.isNull())
                    values.insert(f, v);
            }
            m_db.insert(u("shdsp"), values, u("spid"));
            continue;
        }
        QStringList sets;
        QVariantMap params{{u("k"), m_lines->key(row)}};
        if (m_lines->isChanged(row)) {
            for (int c = 0; c < fields.size(); ++c) {
                const QVariant v = m_lines->value(row, fields[c]);
                // Only cells that differ from the loaded value are written, so columns changed
                // elsewhere in the same row are not overwritten. The column index names the
                // placeholder, which keeps the bound names free of field names.
                if (sameValue(v, m_lines->originalValue(row, fields[c])))
                    continue;
                sets << u("%1 = :v%2").arg(fields[c]).arg(c);
                params.insert(u("v%1").arg(c), stored(fields[c], v));
            }
        }
        if (moveAll) {
            // A new number or customer takes the note's lines with it.
            sets << u("送货单号 = :no") << u("客户名称 = :kh");
            params.insert(u("no"), number);
            params.insert(u("kh"), customer);
        }
        // A row with no changed cell and no move needs no statement.
        if (!sets.isEmpty())
            m_db.execute(u("UPDATE shdsp SET %1 WHERE spid = :k").arg(sets.join(u(", "))), params);
    }
}

} // namespace ostrel
