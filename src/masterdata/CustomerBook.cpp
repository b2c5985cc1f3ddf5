/*
 * Reads and changes the customer tree in cust, where FatherId holds the parent's psid and 0 stands
 * for the top level. Nothing is cached, so each call works on what the database holds at that
 * moment. Adding and renaming clean the name first and refuse one that is taken; renaming also
 * carries the new name to the working lines in cust_sp. Removal looks for sub-customers and
 * working lines before it deletes, and a move makes sure that the tree gets no loop.
 */
#include "masterdata/CustomerBook.h"

#include "data/Database.h"
#include "data/Transaction.h"

namespace ostrel {

namespace {
const QString TakenName = QStringLiteral("客户名称“%1”已经存在，请使用其他名称。");
}

QString CustomerBook::cleanName(const QString& typed)
{
    // Trimming comes first, so leading blanks do not use up the 255 characters. Input of blanks
    // alone becomes empty, which add and rename take as nothing to do.
    return typed.trimmed().left(255);
}

// The excepted customer may keep its own name, so renaming to the present name is not refused.
// With the default 0 the test covers every customer with another psid, as a new customer needs.
bool CustomerBook::nameTaken(const QString& name, qint64 exceptPsid) const
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE 客户名称 = :n AND psid <> :p"),
                       {{QStringLiteral("n"), name}, {QStringLiteral("p"), exceptPsid}})
               .toInt()
           > 0;
}

std::optional<QVariantMap> CustomerBook::customer(qint64 psid) const
{
    const auto rows = m_db.rows(QStringLiteral("SELECT * FROM cust WHERE psid = :p"), {{QStringLiteral("p"), psid}});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

CustomerBook::Outcome CustomerBook::add(Place place, std::optional<qint64> selected, const Fields& fields)
{
    Outcome out;
    const QString name = cleanName(fields.name);
    // An empty name ends silently: psid stays 0 and refusal empty, so done() is false and there is
    // no message to show.
    if (name.isEmpty())
        return out;
    if (nameTaken(name)) {
        out.refusal = TakenName.arg(name);
        return out;
    }
    qint64 father = 0;
    // For a selected customer 12 whose FatherId is 5, Child gives the new one father 12 and
    // Sibling gives it father 5. With nothing selected, or a sibling whose own father is null, the
    // father stays 0.
    if (selected) {
        if (place == Place::Child) {
            father = *selected;
        } else {
            father = m_db.scalar(QStringLiteral("SELECT FatherId FROM cust WHERE psid = :p"),
                                 {{QStringLiteral("p"), *selected}})
                         .toLongLong();
        }
    }
    out.fatherId = father;
    out.psid = m_db.insert(QStringLiteral("cust"),
                           {{QStringLiteral("FatherId"), father},
                            {QStringLiteral("客户名称"), name},
                            {QStringLiteral("客户编号"), fields.code},
                            {QStringLiteral("送货地址"), fields.address},
                            {QStringLiteral("联系人"), fields.contact},
                            {QStringLiteral("联系电话"), fields.phone},
                            {QStringLiteral("手机"), fields.mobile},
                            {QStringLiteral("备注"), fields.remark},
                            {QStringLiteral("是否打印单价"), fields.hidePrices}},
                           QStringLiteral("psid"));
    return out;
}

CustomerBook::Outcome CustomerBook::rename(qint64 psid, const QString& newName)
{
    Outcome out;
    const QString name = cleanName(newName);
    if (name.isEmpty())
        return out;
    if (nameTaken(name, psid)) {
        out.refusal = TakenName.arg(name);
        return out;
    }
    // The row is read before the update because its old name is needed to find the working lines.
    // An unknown psid ends silently, like an empty name.
    const auto row = customer(psid);
    if (!row)
        return out;
    // The name in cust and on the working lines changes in one transaction, since lines left with
    // the old name would no longer be found by the customer's name.
    Transaction tx(m_db);
    m_db.execute(QStringLiteral("UPDATE cust SET 客户名称 = :n WHERE psid = :p"),
                 {{QStringLiteral("n"), name}, {QStringLiteral("p"), psid}});
    renameWorkingLines(m_db, psid, row->value(QStringLiteral("客户名称")), name);
    tx.commit();
    // Set after the commit, so done() reports only a rename that was really written.
    out.psid = psid;
    return out;
}

// Opens no transaction of its own; the caller's transaction has to cover it together with the
// change in cust. It is static so that CustomerList can use it on the connection its update hook
// receives.
void CustomerBook::renameWorkingLines(Database& db, qint64 psid, const QVariant& oldName, const QVariant& newName)
{
    // Names are unique among customers, so the old name names this customer's lines only.
    if (oldName.isNull() || oldName.toString().isEmpty()) {
        // Without an old name only the psid may decide: matching an empty name would also give the
        // new name to lines that carry no customer name at all.
        db.execute(QStringLiteral("UPDATE cust_sp SET 客户名称 = :n WHERE psid = :p"),
                   {{QStringLiteral("n"), newName}, {QStringLiteral("p"), psid}});
        return;
    }
    db.execute(QStringLiteral("UPDATE cust_sp SET 客户名称 = :n WHERE psid = :p OR 客户名称 = :o"),
               {{QStringLiteral("n"), newName}, {QStringLiteral("p"), psid}, {QStringLiteral("o"), oldName}});
}

int CustomerBook::workingLineCount(qint64 psid, const QString& name) const
{
    // The same rule as in renameWorkingLines: an empty name must not count the lines of nobody in
    // particular.
    if (name.isEmpty())
        return m_db
            .scalar(QStringLiteral("SELECT count(*) FROM cust_sp WHERE psid = :p"), {{QStringLiteral("p"), psid}})
            .toInt();
    return m_db
        .scalar(QStringLiteral("SELECT count(*) FROM cust_sp WHERE psid = :p OR 客户名称 = :n"),
                {{QStringLiteral("p"), psid}, {QStringLiteral("n"), name}})
        .toInt();
}

CustomerBook::Removal CustomerBook::remove(qint64 psid)
{
    const QVariantMap p{{QStringLiteral("p"), psid}};
    const auto row = customer(psid);
    if (!row)
        return Removal::Missing;
    // Tested before the working lines, so a customer that has both is reported as HasChildren.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM cust WHERE FatherId = :p"), p).toInt() > 0)
        return Removal::HasChildren;
    if (workingLineCount(psid, row->value(QStringLiteral("客户名称")).toString()) > 0)
        return Removal::HasWorkingLines;
    // Prices are found by name, not psid, so the name comes from the row read above. Both
    // deletions share a transaction, so a customer cannot disappear and leave its prices behind.
    Transaction tx(m_db);
    m_db.execute(QStringLiteral("DELETE FROM khdj WHERE 客户名称 = :n"),
                 {{QStringLiteral("n"), row->value(QStringLiteral("客户名称"))}});
    m_db.execute(QStringLiteral("DELETE FROM cust WHERE psid = :p"), p);
    tx.commit();
    return Removal::Removed;
}

QString CustomerBook::refusalText(Removal r)
{
    switch (r) {
    case Removal::HasChildren:
        return QStringLiteral("该客户下有下级客户,不能删除该客户");
    case Removal::HasWorkingLines:
        return QStringLiteral("该客户下有商品资料,不能删除该客户");
    // Removed and Missing give no text.
    default:
        return {};
    }
}

bool CustomerBook::move(qint64 dragged, qint64 target)
{
    // Climb from the target to the top; meeting the dragged customer means a descendant.
    qint64 node = target;
    // With 3 below 2 and 2 below 1, moving 1 to 3 climbs 3, 2, 1 and is refused; a target equal to
    // the dragged customer is caught in the first round. Target 0 skips the loop and moves to the
    // top level. The guard ends the climb if the stored fathers already form a loop.
    for (int guard = 0; node != 0 && guard < 100000; ++guard) {
        if (node == dragged)
            return false;
        const QVariant father =
            m_db.scalar(QStringLiteral("SELECT FatherId FROM cust WHERE psid = :p"), {{QStringLiteral("p"), node}});
        // A father that no longer exists ends the climb just as the top level does.
        if (!father.isValid())
            break;
        node = father.toLongLong();
    }
    // False as well when no customer has the dragged psid, since then no row is updated.
    return m_db.execute(QStringLiteral("UPDATE cust SET FatherId = :t WHERE psid = :d"),
                        {{QStringLiteral("t"), target}, {QStringLiteral("d"), dragged}})
           == 1;
}

QString CustomerBook::searchName(const QString& text) const
{
    const QVariantMap p{{QStringLiteral("t"), Database::containsPattern(text.trimmed())}};
    const QString any = QStringLiteral("(%1 OR %2 OR %3 OR %4 OR %5)")
                            .arg(m_db.likeIgnoringCase(QStringLiteral("客户编号"), QStringLiteral("t")),
                                 m_db.likeIgnoringCase(QStringLiteral("客户名称"), QStringLiteral("t")),
                                 m_db.likeIgnoringCase(QStringLiteral("送货地址"), QStringLiteral("t")),
                                 m_db.likeIgnoringCase(QStringLiteral("联系电话"), QStringLiteral("t")),
                                 m_db.likeIgnoringCase(QStringLiteral("手机"), QStringLiteral("t")));
    // Ordering by psid makes the first match the one with the lowest psid. A match whose name is
    // null returns an empty text, the same as no match.
    return m_db
        .scalar(QStringLiteral("SELECT 客户名称 FROM cust WHERE ") + any + QStringLiteral(" ORDER BY psid")
                    + Database::limit(1),
                p)
        .toString();
}

QList<QVariantMap> CustomerBook::finderRows(const QString& text) const
{
    // The psid is not selected, so DISTINCT shows customers equal in all four columns as one row.
    const QString columns = QStringLiteral("SELECT DISTINCT 客户编号, 客户名称, 送货地址, 联系电话 FROM cust ");
    const QString order = QStringLiteral(" ORDER BY 客户编号, 客户名称");
    if (text.isEmpty())
        return m_db.rows(columns + order);
    // Unlike searchName, this neither trims the text nor looks at the mobile number.
    const QString any = QStringLiteral("WHERE (%1 OR %2 OR %3 OR %4)")
                            .arg(m_db.likeIgnoringCase(QStringLiteral("客户编号"), QStringLiteral("t")),
                                 m_db.likeIgnoringCase(QStringLiteral("客户名称"), QStringLiteral("t")),
                                 m_db.likeIgnoringCase(QStringLiteral("送货地址"), QStringLiteral("t")),
                                 m_db.likeIgnoringCase(QStringLiteral("联系电话"), QStringLiteral("t")));
    return m_db.rows(columns + any + order, {{QStringLiteral("t"), Database::containsPattern(text)}});
}

} // namespace ostrel
