#pragma once
#include "core/Session.h"
#include "printing/BatchPrint.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace ostrel {

class BatchList;
class DataGrid;
class Database;

// "批量处理": tick saved notes (or every note matching a text) and apply one
// status, delete, or print all of them at once.
class BatchWindow : public QDialog {
    Q_OBJECT
public:
    BatchWindow(Database& db, QWidget* parent = nullptr);

    void setSession(const Session& session) { m_session = session; }
    BatchList* list() const { return m_list; }
    // Where "批量打印" sends each note; by default this workstation's printer.
    void setPrinter(BatchPrint::Printer printer) { m_printer = std::move(printer); }

public slots:
    void toggleAll();   // "全选" / "反选"
    void applyChosen(); // "确定&P"
    bool printTicked(); // "批量打印"; false when nothing was sent to the printer

signals:
    void notesChanged(); // the record list reloads

protected:
    void showEvent(QShowEvent* event) override;

private:
    Database& m_db;
    Session m_session;
    BatchPrint::Printer m_printer;
    BatchList* m_list;
    DataGrid* m_grid;
    QLineEdit* m_search;
    QPushButton* m_all;
    QButtonGroup* m_actions;
    QStatusBar* m_status;
};

} // namespace ostrel
