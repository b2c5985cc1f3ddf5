#include "app/UserList.h"

#include "app/PasswordHash.h"
#include "data/Database.h"
#include "data/Transaction.h"

#include <QSet>

namespace ostrel {

UserList::UserList(Database& db, const Session& session) : m_db(db), m_session(session) {}

QStringList UserList::rightChoices()
{
    return {Right::Manage, Right::Finance, Right::Operate, QString()};
}

void UserList::load()
{
    m_rows.clear();
    m_removed.clear();
    const QString columns = QStringLiteral("SELECT rid, 用户, 职务, 权限, 密码 FROM usertable ");
    const QList<QVariantMap> rows =
        managing() ? m_db.rows(columns + QStringLiteral("order by 用户, 权限"))
                   : m_db.rows(columns + QStringLiteral("where 用户 = :Uname order by 用户, 权限"),
                               {{QStringLiteral("Uname"), m_session.enteredName}});
    for (const QVariantMap& r : rows) {
        Row row;
        row.key = r.value(QStringLiteral("rid")).toLongLong();
        row.name = r.value(QStringLiteral("用户")).toString();
        row.job = r.value(QStringLiteral("职务")).toString();
        row.right = r.value(QStringLiteral("权限")).toString();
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

int UserList::append()
{
    if (!managing())
        return -1;
    Row row;
    row.changed = true;
    m_rows.append(row);
    return count() - 1;
}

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
    if (!managing() || i < 0 || i >= count() || !rightChoices().contains(right))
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
    m_rows[i].newPassword = password;
    m_rows[i].changed = true;
    return true;
}

bool UserList::remove(int i)
{
    if (!managing() || i < 0 || i >= count())
        return false;
    if (m_rows[i].key != 0)
        m_removed.append(m_rows[i].key);
    m_rows.removeAt(i);
    return true;
}

QString UserList::save()
{
    QSet<QString> names;
    for (const Row& r : std::as_const(m_rows)) {
        const QString key = r.name.trimmed().toUpper();
        if (key.isEmpty())
            return QStringLiteral("用户名不能为空!");
        if (names.contains(key))
            return QStringLiteral("用户“%1”已经存在!").arg(r.name.trimmed());
        names.insert(key);
    }
    if (!managing()) {
        // A user editing their own row must not take another user's name.
        for (const Row& r : std::as_const(m_rows)) {
            const int clash = m_db.scalar(QStringLiteral("SELECT count(*) FROM usertable WHERE upper(trim(用户)) = "
                                                         "upper(trim(:n)) AND rid <> :rid"),
                                          {{QStringLiteral("n"), r.name}, {QStringLiteral("rid"), r.key}})
                                  .toInt();
            if (clash > 0)
                return QStringLiteral("用户“%1”已经存在!").arg(r.name.trimmed());
        }
    }

    Transaction tx(m_db);
    for (qint64 key : std::as_const(m_removed))
        m_db.execute(QStringLiteral("DELETE FROM usertable WHERE rid = :rid"), {{QStringLiteral("rid"), key}});
    for (Row& r : m_rows) {
        if (!r.changed)
            continue;
        QVariantMap values{{QStringLiteral("用户"), r.name.trimmed()}};
        if (managing()) {
            values.insert(QStringLiteral("职务"), r.job);
            values.insert(QStringLiteral("权限"), r.right);
        }
        if (r.newPassword) {
            const QString pw = r.newPassword->trimmed();
            values.insert(QStringLiteral("密码"), pw.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                                               : QVariant(PasswordHash::hash(pw)));
        }
        if (r.key == 0) {
            r.key = m_db.insert(QStringLiteral("usertable"), values, QStringLiteral("rid"));
        } else {
            QStringList sets;
            QVariantMap params{{QStringLiteral("rid"), r.key}};
            int n = 0;
            for (auto it = values.cbegin(); it != values.cend(); ++it, ++n) {
                sets << QStringLiteral("%1 = :v%2").arg(it.key()).arg(n);
                params.insert(QStringLiteral("v%1").arg(n), it.value());
            }
            m_db.execute(QStringLiteral("UPDATE usertable SET %1 WHERE rid = :rid").arg(sets.join(QStringLiteral(", "))),
                         params);
        }
    }
    tx.commit();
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
