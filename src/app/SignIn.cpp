/*
 * Checks a name and password against usertable and, on success, fills the session from the
 * matching row. Each failure returns early with its outcome and a message, leaving the session
 * unfilled.
 */
#include "app/SignIn.h"

#include "app/PasswordHash.h"
#include "data/Database.h"

namespace ostrel {

QStringList SignIn::userNames() const
{
    // Names stored in several rows are offered once, and rows without a name are left out.
    return m_db.texts(QStringLiteral("SELECT distinct 用户 FROM usertable WHERE 用户 IS NOT NULL order by 用户"));
}

SignIn::Result SignIn::attempt(const QString& name, const QString& password)
{
    Result r;
    if (name.isEmpty()) {
        r.outcome = Outcome::EmptyName;
        r.message = QStringLiteral("请先选择或者输入用户ID!");
        return r;
    }
    // Names match regardless of ASCII letter case and surrounding spaces;
    // with two rows of one name the first is the one compared.
    const auto rows = m_db.rows(QStringLiteral("SELECT rid, 用户, 密码, 职务, 权限, 提示 FROM usertable "
                                               "WHERE upper(trim(用户)) = upper(trim(:yh)) ORDER BY rid")
                                    + Database::limit(1),
                                {{QStringLiteral("yh"), name}});
    if (rows.isEmpty()) {
        r.outcome = Outcome::UnknownUser;
        r.message = QStringLiteral("用户或密码不正确,请重新输入!");
        return r;
    }
    const QVariantMap& row = rows.first();
    const QVariant stored = row.value(QStringLiteral("密码"));
    // NULL means that no password is set; then an empty entry alone is accepted. Any other stored
    // value, even an empty text, goes through matches().
    if (!stored.isNull()) {
        const QString storedText = stored.toString();
        if (!PasswordHash::matches(storedText, password)) {
            r.outcome = Outcome::WrongPassword;
            r.message = QStringLiteral("密码不正确,请重新输入!");
            return r;
        }
        // Imported plain text is replaced by its hash once it has proved right.
        if (!PasswordHash::isHash(storedText) && !storedText.trimmed().isEmpty()) {
            // hash() trims just as matches() does, so the same entry still fits afterwards. The
            // row is addressed by rid because several rows may share the name.
            m_db.execute(QStringLiteral("UPDATE usertable SET 密码 = :h WHERE rid = :rid"),
                         {{QStringLiteral("h"), PasswordHash::hash(storedText)},
                          {QStringLiteral("rid"), row.value(QStringLiteral("rid"))}});
        }
    } else if (!password.isEmpty()) {
        r.outcome = Outcome::PasswordNotExpected;
        r.message = QStringLiteral("用户或密码不正确,请重新输入!");
        return r;
    }
    r.outcome = Outcome::Success;
    r.session.userKey = row.value(QStringLiteral("rid")).toLongLong();
    r.session.storedName = row.value(QStringLiteral("用户")).toString();
    // Kept beside storedName because the two can differ in case and blanks: " ANN" typed finds the
    // row "ann".
    r.session.enteredName = name;
    r.session.job = row.value(QStringLiteral("职务")).toString();
    r.session.right = row.value(QStringLiteral("权限")).toString();
    r.session.hideStartupNotes = row.value(QStringLiteral("提示")).toBool();
    return r;
}

// Expects the rid that attempt() put into session.userKey; the next sign-in reads the flag back as
// hideStartupNotes.
void SignIn::setHideStartupNotes(qint64 userKey, bool hide)
{
    m_db.execute(QStringLiteral("UPDATE usertable SET 提示 = :t WHERE rid = :rid"),
                 {{QStringLiteral("t"), hide}, {QStringLiteral("rid"), userKey}});
}

} // namespace ostrel
