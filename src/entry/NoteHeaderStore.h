#pragma once
#include <QStringList>
#include <QVariantMap>

namespace ostrel {

class Database;

// The header values of the note being entered. They live in the customer's own
// cust row, so a half-entered note survives a restart and every workstation sees
// the same one. A box writes its field as soon as it is left.
class NoteHeaderStore {
public:
    explicit NoteHeaderStore(Database& db) : m_db(db) {}

    // The fields the entry page may change. 客户名称 is not among them: the
    // customer is chosen in the tree, and the working lines hang on that name.
    static QStringList editableFields();

    // 客户名称 and the editable fields of the customer's row; empty when psid is 0
    // or no customer has it.
    QVariantMap read(qint64 psid) const;

    // Writes one field of the customer's row; false when nothing was written
    // (psid 0, no such customer, or a field that is not editable).
    bool write(qint64 psid, const QString& field, const QVariant& value) const;

private:
    Database& m_db;
};

} // namespace ostrel
