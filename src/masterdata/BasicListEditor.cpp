#include "masterdata/BasicListEditor.h"

#include "data/Database.h"

namespace ostrel {

BasicListEditor::BasicListEditor(Database& db, QObject* parent)
    : QObject(parent),
      m_db(db),
      m_lists(db, QStringLiteral("zllb"), QStringLiteral("zid"), {QStringLiteral("资料类别")}, this),
      m_entries(db, QStringLiteral("zlmc"), QStringLiteral("rid"), {QStringLiteral("名称")}, this)
{
    // A blank choice would be offered in every drop-down of its list.
    m_entries.setRequiredField(QStringLiteral("名称"));
}

void BasicListEditor::load()
{
    m_lists.load(QStringLiteral("ORDER BY zid"));
    m_chosen = m_lists.rowCount() > 0 ? 0 : -1;
    loadEntries();
}

void BasicListEditor::loadEntries()
{
    const QVariant zid = m_chosen >= 0 ? m_lists.key(m_chosen) : QVariant();
    // Rows appended from here on carry this ZID, so the default has to be set again whenever the
    // choice or the list's key changes.
    m_entries.setInsertDefaults({{QStringLiteral("ZID"), zid}});
    // A list not yet written has no entries; the null key matches none.
    m_entries.load(QStringLiteral("WHERE ZID = :zid ORDER BY rid"), {{QStringLiteral("zid"), zid}});
}

void BasicListEditor::chooseList(int listRow)
{
    if (listRow == m_chosen)
        return;
    m_entries.commitTyping();
    if (m_entries.hasPendingChanges())
        saveEntries();
    m_chosen = listRow >= 0 && listRow < m_lists.rowCount() ? listRow : -1;
    loadEntries();
}

int BasicListEditor::addList()
{
    return m_lists.appendRow();
}

void BasicListEditor::removeList(int listRow)
{
    if (listRow < 0 || listRow >= m_lists.rowCount())
        return;
    m_entries.commitTyping();
    if (m_entries.hasPendingChanges())
        saveEntries();
    m_lists.removeRowLater(listRow);
    m_chosen = m_lists.rowCount() > 0 ? qMin(listRow, m_lists.rowCount() - 1) : -1;
    loadEntries();
}

int BasicListEditor::addEntry()
{
    if (m_chosen < 0)
        return -1;
    // The name being typed counts: a row waiting with it is not empty.
    m_entries.commitTyping();
    m_lists.commitTyping();
    const bool chosenWasNew = m_lists.isNew(m_chosen);
    saveLists();
    if (chosenWasNew)
        loadEntries(); // the list has its zid now; its entries take it
    // Enter on the new row's empty cell asks again: the row already waiting is the one.
    const int last = m_entries.rowCount() - 1;
    if (last >= 0 && m_entries.isNew(last)
        && m_entries.value(last, QStringLiteral("名称")).toString().trimmed().isEmpty())
        return last;
    return m_entries.appendRow();
}

void BasicListEditor::removeEntry(int entryRow)
{
    m_entries.removeRowLater(entryRow);
}

void BasicListEditor::saveEntries()
{
    m_entries.save();
}

void BasicListEditor::saveLists()
{
    m_lists.save();
}

} // namespace ostrel
