#include "data/Keyset.h"

#include "data/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace ostrel {

Keyset Keyset::parse(const QString& orderBy)
{
    Keyset k;
    for (const QString& part : orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        k << Term{words.first(),
                  words.size() > 1 && words.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0};
    }
    return k;
}

QString Keyset::page(const QString& statement, const QVariantList& last, const Database& db, QVariantMap& params,
                     int limit) const
{
    const QString from = QStringLiteral("SELECT * FROM (") + statement + QStringLiteral(") ");
    const QString rows = limit > 0 ? Database::limit(limit) : QString();
    if (last.isEmpty())
        return from + QStringLiteral("page") + orderBy(QStringLiteral("page.")) + rows;
    // On a server, empty values sort after every filled one (ascending). After a filled
    // first value come the later filled ones and then every empty one: read as two
    // parts of a page each, each part goes through an index in order and the server
    // sorts the two pages' rows, where one condition with "or empty" has it filter
    // every row before the page.
    if (limit > 0 && !db.isSQLite() && !m_terms.isEmpty() && !last.first().isNull() && emptyAtEnd(0, db)) {
        const QString filled = from + QStringLiteral("filled WHERE ")
                               + after(last, db, params, QStringLiteral("filled."), FirstFilled)
                               + orderBy(QStringLiteral("filled.")) + rows;
        const QString empty = from + QStringLiteral("empty WHERE empty.") + m_terms.first().column
                              + QStringLiteral(" IS NULL") + orderBy(QStringLiteral("empty.")) + rows;
        return QStringLiteral("SELECT * FROM (SELECT * FROM (%1) filled UNION ALL SELECT * FROM (%2) empty) page")
                   .arg(filled, empty)
               + orderBy(QStringLiteral("page.")) + rows;
    }
    return from + QStringLiteral("page WHERE ") + after(last, db, params, QStringLiteral("page."))
           + orderBy(QStringLiteral("page.")) + rows;
}

QString Keyset::orderBy(const QString& qualifier) const
{
    QStringList order;
    for (const Term& t : m_terms)
        order << qualifier + t.column + (t.descending ? QStringLiteral(" DESC") : QString())
                     + (t.emptyFirst ? QStringLiteral(" NULLS FIRST") : QString());
    return order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
}

QString Keyset::after(const QVariantList& last, const Database& db, QVariantMap& params, const QString& qualifier) const
{
    return after(last, db, params, qualifier, AnyFirst);
}

QString Keyset::after(const QVariantList& last, const Database& db, QVariantMap& params, const QString& qualifier,
                      FirstValue first) const
{
    const int n = int(std::min(m_terms.size(), last.size()));
    // Whether empty values of term i can come after a filled one here.
    const auto emptyAfter = [&](int i) { return emptyAtEnd(i, db) && !(i == 0 && first == FirstFilled); };

    // When every term runs the same way, the last key has no empty value and no empty
    // value sorts after a filled one, "after" is a single row comparison, which both
    // engines answer from an index on the leading terms. The chain of alternatives
    // below says the same, but a server reads it as a filter over every row before
    // the page instead of a place to start in the index.
    bool oneComparison = n > 0;
    for (int i = 0; i < n && oneComparison; ++i) {
        oneComparison =
            m_terms.at(i).descending == m_terms.first().descending && !emptyAfter(i) && !last.at(i).isNull();
    }
    if (oneComparison) {
        QStringList columns;
        QStringList values;
        for (int i = 0; i < n; ++i) {
            const QString param = QStringLiteral("after_k%1").arg(i);
            params.insert(param, last.at(i));
            columns << qualifier + m_terms.at(i).column;
            values << QLatin1Char(':') + param;
        }
        const QString op = m_terms.first().descending ? QStringLiteral(" < ") : QStringLiteral(" > ");
        if (n == 1)
            return columns.first() + op + values.first();
        return QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')') + op + QLatin1Char('(')
               + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }

    // Greater in the first term, or equal in it and greater in the next, and so on
    // ("greater" meaning later in the term's direction).
    QStringList alternatives;
    QStringList equalSoFar;
    for (int i = 0; i < n; ++i) {
        const Term& t = m_terms.at(i);
        const QString column = qualifier + t.column;
        const QString param = QStringLiteral("after_k%1").arg(i);
        const QVariant& v = last.at(i);
        const bool emptyAtEnd = emptyAfter(i);
        QString later;
        QString equal;
        if (v.isNull()) {
            // Nothing comes after an empty value that sorts last.
            later = emptyAtEnd ? QString() : column + QStringLiteral(" IS NOT NULL");
            equal = column + QStringLiteral(" IS NULL");
        } else {
            params.insert(param, v);
            later = QStringLiteral("%1 %2 :%3")
                        .arg(column, t.descending ? QStringLiteral("<") : QStringLiteral(">"), param);
            if (emptyAtEnd)
                later = QStringLiteral("(%1 OR %2 IS NULL)").arg(later, column);
            equal = QStringLiteral("%1 = :%2").arg(column, param);
        }
        if (!later.isEmpty())
            alternatives << QLatin1Char('(') + (equalSoFar + QStringList{later}).join(QStringLiteral(" AND "))
                                + QLatin1Char(')');
        equalSoFar << equal;
    }
    if (alternatives.isEmpty())
        return QStringLiteral("1 = 0");
    // A filled first value bounds the first term from one side (the row itself and
    // every later one), which lets an index on it start there.
    const Term& t0 = m_terms.first();
    if (!last.first().isNull() && !emptyAfter(0) && alternatives.size() > 1) {
        return QStringLiteral("%1 %2 :after_k0 AND (%3)")
            .arg(qualifier + t0.column, t0.descending ? QStringLiteral("<=") : QStringLiteral(">="),
                 alternatives.join(QStringLiteral(" OR ")));
    }
    return alternatives.join(QStringLiteral(" OR "));
}

bool Keyset::emptyAtEnd(int term, const Database& db) const
{
    // SQLite puts empty values below every other, PostgreSQL above.
    const Term& t = m_terms.at(term);
    return !t.emptyFirst && !db.isSQLite() != t.descending;
}

QVariantList Keyset::keyOf(const QSqlQuery& q) const
{
    const QSqlRecord record = q.record();
    QVariantList key;
    key.reserve(m_terms.size());
    for (const Term& t : m_terms)
        key << q.value(record.indexOf(t.column));
    return key;
}

QVariantList Keyset::keyOf(const QVariantMap& row) const
{
    QVariantList key;
    key.reserve(m_terms.size());
    for (const Term& t : m_terms) {
        auto it = row.constFind(t.column);
        if (it == row.cend()) {
            // PostgreSQL names an unquoted column in lower case.
            it = row.constFind(t.column.toLower());
        }
        key << (it == row.cend() ? QVariant() : it.value());
    }
    return key;
}

} // namespace ostrel
