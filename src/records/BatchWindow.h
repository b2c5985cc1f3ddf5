#pragma once
#include "core/Session.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;

namespace ostrel {

class BatchList;
class DataGrid;
class Database;

// "批量处理": tick saved notes (or every note matching a text) and apply one
// status, or delete, to all of them at once.
class BatchWindow : public QDialog {
    Q_OBJECT
public:
    BatchWindow(Database& db, QWidget* parent = nullptr);

    void setSession(const Session& session) { m_session = session; }
    BatchList* list() const { return m_list; }

public slots:
    void toggleAll(); // "全选" / "反选"
    void applyChosen(); // "确定&P"

signals:
    void notesChanged(); // the record list reloads

protected:
    void showEvent(QShowEvent* event) override;

private:
    Session m_session;
    BatchList* m_list;
    DataGrid* m_grid;
    QLineEdit* m_search;
    QPushButton* m_all;
    QButtonGroup* m_actions;
};

} // namespace ostrel
