#pragma once
#include "data/RecordBatch.h"

#include <QObject>

namespace ostrel {

class Database;
struct ImportRequest;

// The flat customer list: every customer's particulars, edited in memory and
// written by save(). Names are the key of notes, prices and orders, so an
// empty or repeated name is refused, and a renamed customer's working lines
// follow it.
class CustomerList : public QObject {
    Q_OBJECT
public:
    explicit CustomerList(Database& db, QObject* parent = nullptr);

    static QStringList fields();
    RecordBatch* model() { return &m_rows; }

    void loadAll();
    // Contains-matches of the text (as typed) on code, name, address,
    // telephone, mobile, QQ, MSN and e-mail.
    void search(const QString& text);

    // Empty when the pending changes may be written; otherwise why not.
    QString validate() const;
    // Validates and writes; returns the reason when nothing was written.
    QString save();
    // Deletes the customer of this row and its prices at once.
    void remove(int row);

    // What the customer import reads and where it writes.
    static ImportRequest importRequest(const QString& folder);

private:
    Database& m_db;
    RecordBatch m_rows;
};

} // namespace ostrel
