#pragma once
#include "data/RecordBatch.h"

#include <QObject>

namespace ostrel {

class Database;

// The basic choice lists as the settings window edits them: the lists (zllb)
// and the entries (zlmc) of the list chosen, each held for editing and written
// when saved. A removed list leaves its entries in zlmc, where nothing reads them.
class BasicListEditor : public QObject {
    Q_OBJECT
public:
    explicit BasicListEditor(Database& db, QObject* parent = nullptr);

    RecordBatch* lists() { return &m_lists; }     // 资料类别
    RecordBatch* entries() { return &m_entries; } // 名称 of the chosen list

    // Reads the lists and the entries of the first one; pending changes are dropped.
    void load();
    // Chooses the list whose entries are edited. Pending entries of the list chosen
    // before are written first, never dropped; throws DbError (the choice stays)
    // when that write is refused.
    void chooseList(int listRow);
    int chosenList() const { return m_chosen; }

    int addList(); // a new row of the lists, written by the next save
    void removeList(int listRow);
    // Writes the lists (a new list gets its zid), then appends an entry to the
    // chosen list and returns its row; -1 when no list is chosen. Throws DbError.
    int addEntry();
    void removeEntry(int entryRow); // written by the next save

    // Writes the pending entries in one transaction: all of them or, when the
    // database refuses one, none (they stay pending). Throws DbError.
    void saveEntries();
    void saveLists(); // throws DbError
    bool hasPendingChanges() const { return m_lists.hasPendingChanges() || m_entries.hasPendingChanges(); }

private:
    void loadEntries();
    Database& m_db;
    RecordBatch m_lists;
    RecordBatch m_entries;
    int m_chosen = -1;
};

} // namespace ostrel
