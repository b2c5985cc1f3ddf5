#pragma once
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <initializer_list>

class QSqlQuery;

namespace ostrel {

class Database;

// The order of a list read a page at a time, as key terms, and the rows that come
// after a given row in it ("keyset" paging): a page deep in a long list costs what
// the first one does, where LIMIT … OFFSET reads and drops every row before it.
//
// Each term names a result column of the statement being paged; the last terms must
// make the key unique (the row key as tie-break), or rows that tie across a page
// boundary would be lost or shown twice. An empty (NULL) value sorts where the
// engine puts it: SQLite below every value, PostgreSQL above (ascending).
class Keyset {
public:
    struct Term {
        QString column; // a result column of the statement (or, for after() alone, an expression)
        bool descending = false;
        bool emptyFirst = false; // empty values before every other on every engine (NULLS FIRST)
    };

    Keyset() = default;
    Keyset(std::initializer_list<Term> terms) : m_terms(terms) {}
    explicit Keyset(const QList<Term>& terms) : m_terms(terms) {}
    // "a DESC, b, c ASC": plain terms separated by commas.
    static Keyset parse(const QString& orderBy);

    bool isEmpty() const { return m_terms.isEmpty(); }
    const QList<Term>& terms() const { return m_terms; }
    Keyset& operator<<(const Term& term)
    {
        m_terms << term;
        return *this;
    }

    // The statement (no ORDER BY of its own) in this order: every row when `last` is
    // empty, else the rows after the row whose key `last` is. The statement is read
    // as a table of its own, which both engines fold back into one query, so the
    // condition can name its result columns. At most `limit` rows when it is above 0.
    QString page(const QString& statement, const QVariantList& last, const Database& db, QVariantMap& params,
                 int limit = 0) const;
    // " ORDER BY …" over the columns, each named `qualifier` + column.
    QString orderBy(const QString& qualifier = {}) const;
    // The condition "after `last`" over the columns, each named `qualifier` + column;
    // values are bound in `params`, never written into the text.
    QString after(const QVariantList& last, const Database& db, QVariantMap& params,
                  const QString& qualifier = {}) const;

    // The key of the query's current row, or of a row read as a map.
    QVariantList keyOf(const QSqlQuery& q) const;
    QVariantList keyOf(const QVariantMap& row) const;

private:
    // Whether rows whose first term is empty are left to another part of the statement.
    enum FirstValue { AnyFirst, FirstFilled };
    QString after(const QVariantList& last, const Database& db, QVariantMap& params, const QString& qualifier,
                  FirstValue first) const;
    // Whether term's empty values sort after its filled ones on this engine.
    bool emptyAtEnd(int term, const Database& db) const;

    QList<Term> m_terms;
};

} // namespace ostrel
