#pragma once
#include <QHash>
#include <QList>
#include <QString>

namespace ostrel {

class Database;

// Which columns the customer statement shows: the one row of tjdylm, eighteen
// yes/no fields, each governing one column of the summary grid. The setting is
// held here between reading and writing: the column window edits it, the
// statement grid and its exports follow it, and "确定" writes it.
class StatementColumns {
public:
    struct Column {
        QString setting;   // the field of tjdylm
        QString gridField; // the grid column it governs
        QString caption;   // the check box caption
    };
    // In the order of the grid's columns.
    static const QList<Column>& columns();

    explicit StatementColumns(Database& db);

    // Reads the row; without one every column is shown.
    void load();
    // Writes the setting into the row (making it when the table has none).
    void save();

    bool isShown(const QString& setting) const;
    void setShown(const QString& setting, bool shown);
    // Whether the grid column of this field is shown on the statement; fields no
    // setting governs (产地, the line order) never are.
    bool isGridFieldShown(const QString& gridField) const;

private:
    Database& m_db;
    QHash<QString, bool> m_shown;
};

} // namespace ostrel
