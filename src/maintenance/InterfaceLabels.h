#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace ostrel {

class Database;

// The names a business gives to the customer-area fields and the line-grid
// columns of its delivery notes: the one row of setlm. Twelve texts rename
// customer fields; for each of seventeen line columns a yes/no field says
// whether it is shown and a text field (the column's name + "s") renames it.
// An empty text means the built-in name stays.
class InterfaceLabels {
public:
    // The twelve customer-area fields, in the window's order.
    static const QStringList& customerFields();
    // The seventeen line columns, in the order of the line grids (positions 0–16).
    static const QStringList& lineFields();
    // The text field of setlm holding a line column's new title.
    static QString titleField(const QString& lineField) { return lineField + QLatin1Char('s'); }

    // Nothing renamed, every column shown.
    InterfaceLabels();

    // The first row of setlm; without one, nothing renamed and every column shown.
    static InterfaceLabels load(Database& db);
    // Writes into the first row of setlm, adding it when the table is empty.
    void save(Database& db) const;

    QString name(const QString& customerField) const { return m_names.value(customerField); }
    void setName(const QString& customerField, const QString& text);
    bool isShown(const QString& lineField) const { return m_shown.value(lineField, true); }
    void setShown(const QString& lineField, bool shown);
    QString title(const QString& lineField) const { return m_titles.value(lineField); }
    void setTitle(const QString& lineField, const QString& text);

    // The text a place shows: the new name when one is set, otherwise its built-in text.
    // A name of blanks only counts as none, so no label or title is ever left blank.
    static QString shownText(const QString& newName, const QString& builtIn);

    // The same names and choices (an unset name equals an empty one).
    bool operator==(const InterfaceLabels& other) const;

private:
    QHash<QString, QString> m_names;
    QHash<QString, bool> m_shown;
    QHash<QString, QString> m_titles;
};

} // namespace ostrel
