/*
 * Edits the cust table as one flat list: a RecordBatch holds the loaded rows and the changes to
 * them until save() checks the names and writes them. loadAll() and search() fill that same batch,
 * so validate() compares the rows loaded last with each other and asks the table about the rest.
 * remove() does not wait for save() but deletes at once, and importRequest() only describes an
 * import that is run elsewhere.
 */
#include "masterdata/CustomerList.h"

#include "data/Database.h"
#include "data/Transaction.h"
#include "masterdata/CustomerBook.h"
#include "masterdata/spreadsheet/SpreadsheetImport.h"

#include <QHash>

namespace ostrel {

namespace {
const QString kNameRequired = QStringLiteral("客户名称不能为空！");
}

CustomerList::CustomerList(Database& db, QObject* parent)
    : QObject(parent), m_db(db), m_rows(db, QStringLiteral("cust"), QStringLiteral("psid"), fields(), this)
{
    // A name changed here moves the customer's working lines with it, as a rename in the tree does.
    m_rows.setUpdateHook([](Database& d, const RecordBatch& rows, int row) {
        const QVariant name = rows.value(row, QStringLiteral("客户名称"));
        const QVariant old = rows.originalValue(row, QStringLiteral("客户名称"));
        if (name != old)
            CustomerBook::renameWorkingLines(d, rows.key(row).toLongLong(), old, name);
    });
    // Customers added in this flat list start at the top level of the customer tree, as imported
    // ones do.
    m_rows.setInsertDefaults({{QStringLiteral("FatherId"), 0}});
}

QStringList CustomerList::fields()
{
    return {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("联系人"),
            QStringLiteral("联系电话"), QStringLiteral("手机"),     QStringLiteral("传真"),
            QStringLiteral("QQ"),       QStringLiteral("MSN"),      QStringLiteral("EMAIL"),
            QStringLiteral("送货地址"), QStringLiteral("备注")};
}

void CustomerList::loadAll()
{
    m_rows.load(QStringLiteral("ORDER BY 客户编号"));
}

void CustomerList::search(const QString& text)
{
    QStringList any;
    // All eight tests read the same parameter t, so the one pattern bound below serves them all.
    for (const char* f : {"客户编号", "客户名称", "送货地址", "联系电话", "手机", "QQ", "MSN", "EMAIL"})
        any << m_db.likeIgnoringCase(QString::fromUtf8(f), QStringLiteral("t"));
    m_rows.load(QStringLiteral("WHERE (") + any.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY 客户编号"),
                {{QStringLiteral("t"), Database::containsPattern(text)}});
}

QString CustomerList::validate() const
{
    // Names of the rows being written, against each other and against the table.
    QHash<QString, int> seen;
    // Unchanged rows take part too, since a new name may clash with one of them. If row 0 holds
    // "Abc" untouched and new row 1 holds "ABC ", both fold to "abc" and the save is refused as
    // already existing; with both touched the name is reported as repeated. Two untouched rows
    // sharing a name pass, so they do not block edits elsewhere.
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        const QString name = m_rows.value(r, QStringLiteral("客户名称")).toString().trimmed();
        const bool touched = m_rows.isNew(r) || m_rows.isChanged(r);
        if (name.isEmpty()) {
            if (touched)
                return kNameRequired;
            continue;
        }
        const QString folded = name.toLower();
        if (seen.contains(folded)) {
            const int other = seen[folded];
            const bool otherTouched = m_rows.isNew(other) || m_rows.isChanged(other);
            if (touched && otherTouched)
                return QStringLiteral("客户名称“%1”重复，请修改后再保存。").arg(name);
            if (touched || otherTouched)
                return QStringLiteral("客户名称“%1”已经存在，请使用其他名称。").arg(name);
        }
        seen.insert(folded, r);
        if (!touched || name == m_rows.originalValue(r, QStringLiteral("客户名称")).toString().trimmed())
            continue;
        const QVariant key = m_rows.key(r);
        // The batch may hold only the matches of a search, so the table is asked as well. A new
        // row has no psid yet, and psid <> NULL is true for no row, so 0 is passed instead;
        // otherwise the count would be 0 and a clash would go unseen.
        const int others = m_db.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = :n AND psid <> :p"),
                                       {{QStringLiteral("n"), name}, {QStringLiteral("p"), key.isNull() ? 0 : key}})
                               .toInt();
        if (others > 0)
            return QStringLiteral("客户名称“%1”已经存在，请使用其他名称。").arg(name);
    }
    return {};
}

QString CustomerList::save()
{
    m_rows.commitTyping();
    if (!m_rows.hasPendingChanges())
        return {};
    const QString problem = validate();
    if (!problem.isEmpty())
        return problem;
    // validate() compared trimmed names, so the trimmed form is what gets stored; a stray space
    // would make a different key for the tables that refer to customers by name.
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        if (m_rows.isNew(r) || m_rows.isChanged(r))
            m_rows.setValue(r, QStringLiteral("客户名称"),
                            m_rows.value(r, QStringLiteral("客户名称")).toString().trimmed());
    }
    m_rows.save();
    return {};
}

void CustomerList::remove(int row)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    // Prices and customer are deleted in one transaction, so neither goes without the other. The
    // prices are found by the name last read from the table, because a name typed since is not yet
    // in khdj.
    Transaction tx(m_db);
    if (!m_rows.isNew(row))
        m_db.execute(QStringLiteral("DELETE FROM khdj WHERE 客户名称 = :n"),
                     {{QStringLiteral("n"), m_rows.originalValue(row, QStringLiteral("客户名称"))}});
    m_rows.removeRowNow(row);
    tx.commit();
}

ImportRequest CustomerList::importRequest(const QString& folder)
{
    ImportRequest r;
    r.table = QStringLiteral("cust");
    for (const char* f :
         {"客户编号", "客户名称", "送货地址", "联系人", "联系电话", "手机", "传真", "QQ", "EMAIL", "备注"}) {
        ImportColumn c{QString::fromUtf8(f)};
        // A customer is known by its name everywhere; the list refuses one without it too.
        if (c.field == QStringLiteral("客户名称"))
            c.emptyRefusal = kNameRequired;
        r.columns.append(c);
    }
    r.fixedValues = {{QStringLiteral("FatherId"), 0}};
    r.keyField = QStringLiteral("客户名称");
    r.successMessage = QStringLiteral("导入客户操作成功！");
    r.folder = folder;
    return r;
}

} // namespace ostrel
