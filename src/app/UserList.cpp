/*
 * Edits the rows of usertable in memory and writes them back in one transaction. load() fills
 * m_rows, the setters mark rows as changed, remove() notes keys to delete in m_removed, and save()
 * checks the names, writes, and clears the marks. A managing session gets the whole table, any
 * other only what is stored under its own name. Removing a row, changing a right and saving share
 * one guard: signInManagers() counts before and after, and a drop to zero is refused.
 */
#include "app/UserList.h"

#include "app/PasswordHash.h"
#include "data/Database.h"
#include "data/Transaction.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace ostrel {

namespace {
// How the sign-in tells names apart: letter case and surrounding spaces do not count.
QString signInKey(const QString& name)
{
    return name.trimmed().toUpper();
}
} // namespace

// Only the first row of a name counts, so the rows must arrive in sign-in order. If "Anna" without
// the management right comes before "anna " with it, the result is 0, because the second row is
// skipped.
int UserList::signInManagers(const QList<std::pair<QString, QString>>& rows)
{
    QSet<QString> seen;
    int managers = 0;
    for (const auto& [name, right] : rows) {
        const QString key = signInKey(name);
        if (key.isEmpty() || seen.contains(key))
            continue; // no sign-in reaches this row
        seen.insert(key);
        if (gatePasses(Gate::Manage, right))
            ++managers;
    }
    return managers;
}

// Shows the list as it would be after an edit, without touching m_rows: skip leaves one row out,
// and changed gives one row the right in rightOf. An index of -1 matches no row.
QList<std::pair<QString, QString>> UserList::asSignIn(int skip, int changed, const QString& rightOf) const
{
    // Oldest first, as the sign-in picks among rows of one name; rows not yet written come last.
    QList<int> order;
    for (int i = 0; i < count(); ++i) {
        if (i != skip)
            order << i;
    }
    // Key 0 marks an unsaved row and sorts as the largest value, so the keys 7, 0, 3 come out as
    // 3, 7, 0. The stable sort keeps several new rows in list order.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const qint64 ka = m_rows[a].key == 0 ? std::numeric_limits<qint64>::max() : m_rows[a].key;
        const qint64 kb = m_rows[b].key == 0 ? std::numeric_limits<qint64>::max() : m_rows[b].key;
        return ka < kb;
    });
    QList<std::pair<QString, QString>> rows;
    for (int i : std::as_const(order))
        rows.append({m_rows[i].name, i == changed ? rightOf : m_rows[i].right});
    return rows;
}

QString UserList::removeRefusal(int i) const
{
    if (i < 0 || i >= count())
        return {};
    const int before = signInManagers(asSignIn());
    const int after = signInManagers(asSignIn(i));
    // A list that had no manager to begin with raises no objection, otherwise nothing could be
    // removed from it.
    return before > 0 && after == 0 ? lastManagerDeleteText() : QString();
}

// An empty text means no objection. An index out of range gives one too, so setRight() tests the
// index itself.
QString UserList::rightRefusal(int i, const QString& right) const
{
    if (i < 0 || i >= count())
        return {};
    const int before = signInManagers(asSignIn());
    const int after = signInManagers(asSignIn(-1, i, right));
    return before > 0 && after == 0 ? lastManagerRightText() : QString();
}

// Reads the table instead of m_rows. The second call in save() runs inside the same transaction
// and so counts the rows as already edited. Ordering by rid gives the oldest-first order that
// signInManagers() relies on.
int UserList::managersInDatabase(bool lock) const
{
    // On PostgreSQL the rows stay locked until the save ends, so two workstations
    // cannot each take away one of the last two managers.
    const QString sql = QStringLiteral("SELECT rid, 用户, 权限 FROM usertable ORDER BY rid")
                        + (lock && !m_db.isSQLite() ? QStringLiteral(" FOR UPDATE") : QString());
    QList<std::pair<QString, QString>> rows;
    for (const QVariantMap& r : m_db.rows(sql))
        rows.append({r.value(QStringLiteral("用户")).toString(), r.value(QStringLiteral("权限")).toString()});
    return signInManagers(rows);
}

UserList::UserList(Database& db, const Session& session) : m_db(db), m_session(session)
{
}

// The empty string is a valid choice, and setRight() refuses whatever is not listed here.
QStringList UserList::rightChoices()
{
    return {Right::Manage, Right::Finance, Right::Operate, QString()};
}

void UserList::load()
{
    // Reading again discards all unsaved edits and noted removals.
    m_rows.clear();
    m_removed.clear();
    const QString columns = QStringLiteral("SELECT rid, 用户, 职务, 权限, 密码 FROM usertable ");
    const QList<QVariantMap> rows = managing()
                                        ? m_db.rows(columns + QStringLiteral("order by 用户, 权限"))
                                        : m_db.rows(columns + QStringLiteral("where 用户 = :Uname order by 用户, 权限"),
                                                    {{QStringLiteral("Uname"), m_session.enteredName}});
    for (const QVariantMap& r : rows) {
        Row row;
        row.key = r.value(QStringLiteral("rid")).toLongLong();
        row.name = r.value(QStringLiteral("用户")).toString();
        row.job = r.value(QStringLiteral("职务")).toString();
        row.right = r.value(QStringLiteral("权限")).toString();
        // The row keeps only whether a password exists, not the stored value. Null and blanks
        // count as none.
        row.hasPassword = !r.value(QStringLiteral("密码")).isNull()
                          && !r.value(QStringLiteral("密码")).toString().trimmed().isEmpty();
        m_rows.append(row);
    }
}

bool UserList::hasPendingChanges() const
{
    if (!m_removed.isEmpty())
        return true;
    for (const Row& r : m_rows) {
        if (r.changed)
            return true;
    }
    return false;
}

// Returns the new index, or -1 without managing rights. The row has no name yet and save() refuses
// an empty one, so the caller has to follow up with setName().
int UserList::append()
{
    if (!managing())
        return -1;
    Row row;
    row.changed = true;
    m_rows.append(row);
    return count() - 1;
}

// Needs no managing rights, unlike the job and the right. Empty and duplicate names are accepted
// here and caught in save().
bool UserList::setName(int i, const QString& name)
{
    if (i < 0 || i >= count())
        return false;
    if (m_rows[i].name != name) {
        m_rows[i].name = name;
        m_rows[i].changed = true;
    }
    return true;
}

bool UserList::setJob(int i, const QString& job)
{
    if (!managing() || i < 0 || i >= count())
        return false;
    if (m_rows[i].job != job) {
        m_rows[i].job = job;
        m_rows[i].changed = true;
    }
    return true;
}

bool UserList::setRight(int i, const QString& right)
{
    // The refusal test sees the unsaved edits, so a manager who was added but not yet saved
    // already counts once the row has a name.
    if (!managing() || i < 0 || i >= count() || !rightChoices().contains(right) || !rightRefusal(i, right).isEmpty())
        return false;
    if (m_rows[i].right != right) {
        m_rows[i].right = right;
        m_rows[i].changed = true;
    }
    return true;
}

bool UserList::setPassword(int i, const QString& password)
{
    if (i < 0 || i >= count())
        return false;
    // newPassword is optional: set but blank removes the password on saving, unset leaves it
    // alone.
    m_rows[i].newPassword = password;
    m_rows[i].changed = true;
    return true;
}

bool UserList::remove(int i)
{
    if (!managing() || i < 0 || i >= count() || !removeRefusal(i).isEmpty())
        return false;
    // A row with key 0 was never written and just disappears; others need a DELETE in save(). Rows
    // behind i move down by one index.
    if (m_rows[i].key != 0)
        m_removed.append(m_rows[i].key);
    m_rows.removeAt(i);
    return true;
}

QString UserList::save()
{
    // The names are checked before the transaction starts, so these refusals write nothing.
    QSet<QString> names;
    for (const Row& r : std::as_const(m_rows)) {
        const QString key = signInKey(r.name);
        if (key.isEmpty())
            return QStringLiteral("用户名不能为空!");
        if (names.contains(key))
            return QStringLiteral("用户“%1”已经存在!").arg(r.name.trimmed());
        names.insert(key);
    }
    if (!managing()) {
        // A user editing their own row must not take another user's name.
        for (const Row& r : std::as_const(m_rows)) {
            // The list holds only the session's own entry here, so the check above cannot see
            // other users. Leaving out the own rid keeps an unchanged name from clashing with
            // itself.
            const int clash = m_db.scalar(QStringLiteral("SELECT count(*) FROM usertable WHERE upper(trim(用户)) = "
                                                         "upper(trim(:n)) AND rid <> :rid"),
                                          {{QStringLiteral("n"), r.name}, {QStringLiteral("rid"), r.key}})
                                  .toInt();
            if (clash > 0)
                return QStringLiteral("用户“%1”已经存在!").arg(r.name.trimmed());
        }
    }

    Transaction tx(m_db);
    // Another workstation may have changed the users since this list was read.
    const int managersBefore = managersInDatabase(true);
    for (qint64 key : std::as_const(m_removed))
        m_db.execute(QStringLiteral("DELETE FROM usertable WHERE rid = :rid"), {{QStringLiteral("rid"), key}});
    // New rows learn their keys only once the save has stuck.
    QHash<int, qint64> newKeys;
    for (int i = 0; i < count(); ++i) {
        const Row& r = m_rows[i];
        if (!r.changed)
            continue;
        QVariantMap values{{QStringLiteral("用户"), r.name.trimmed()}};
        // Without managing rights only the name and a newly set password are written, never the
        // job or the right.
        if (managing()) {
            values.insert(QStringLiteral("职务"), r.job);
            values.insert(QStringLiteral("权限"), r.right);
        }
        if (r.newPassword) {
            const QString pw = r.newPassword->trimmed();
            values.insert(QStringLiteral("密码"),
                          pw.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(PasswordHash::hash(pw)));
        }
        if (r.key == 0) {
            newKeys.insert(i, m_db.insert(QStringLiteral("usertable"), values, QStringLiteral("rid")));
        } else {
            QStringList sets;
            QVariantMap params{{QStringLiteral("rid"), r.key}};
            int n = 0;
            for (auto it = values.cbegin(); it != values.cend(); ++it, ++n) {
                // Column names come from the fixed keys above and values are bound as parameters.
                // The map is sorted by key, so a name with a password gives "密码 = :v0, 用户 = :v1".
                sets << QStringLiteral("%1 = :v%2").arg(it.key()).arg(n);
                params.insert(QStringLiteral("v%1").arg(n), it.value());
            }
            m_db.execute(
                QStringLiteral("UPDATE usertable SET %1 WHERE rid = :rid").arg(sets.join(QStringLiteral(", "))),
                params);
        }
    }
    // Returns without commit and before the list is updated, so the edits stay pending.
    if (managersBefore > 0 && managersInDatabase(false) == 0)
        return noManagerLeftText(); // rolled back
    tx.commit();
    // From here on the list follows the database. After an earlier exception new rows would still
    // have key 0 and the marks would stand, so save() can be called again.
    for (auto it = newKeys.cbegin(); it != newKeys.cend(); ++it)
        m_rows[it.key()].key = it.value();
    for (Row& r : m_rows) {
        if (r.newPassword)
            r.hasPassword = !r.newPassword->trimmed().isEmpty();
        r.newPassword.reset();
        r.changed = false;
    }
    m_removed.clear();
    return {};
}

} // namespace ostrel
