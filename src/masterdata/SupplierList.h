#pragma once
#include "data/RecordBatch.h"

#include <QObject>

namespace ostrel {

class Database;

// The suppliers (gys) as an editable list written by save(). Removing a
// supplier leaves the purchase documents and supplier prices that name it.
class SupplierList : public QObject {
    Q_OBJECT
public:
    explicit SupplierList(Database& db, QObject* parent = nullptr);

    static QStringList fields();
    RecordBatch* model() { return &m_rows; }

    void loadAll(); // by 编号
    // Contains-matches of the text as typed on code, name, address, telephone,
    // mobile, QQ, MSN and e-mail.
    void search(const QString& text);
    void remove(int row); // written by the next save
    void save();          // throws DbError; pending changes stay when refused

    // Supplier names for the purchase window's drop-down, by code.
    QStringList names() const;

private:
    Database& m_db;
    RecordBatch m_rows;
};

} // namespace ostrel
