#pragma once
#include "core/Clock.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

namespace ostrel {

class DataGrid;
class Database;
class NoteEditor;
class ProductPickWindow;

// "送货单记录修改": header and lines of one saved note, changed only while the
// note is 未打印. "修改 &E" opens the header and the lines for editing,
// "保存 &S" writes everything in one transaction, "关闭 &X" drops what was not saved.
class NoteEditWindow : public QDialog {
    Q_OBJECT
public:
    explicit NoteEditWindow(Database& db, QWidget* parent = nullptr);

    // Reads the note (by its key in shd) and fills the window; false when it is gone.
    bool open(qint64 noteKey);
    // The clock the date picker opens on (today, read at each opening).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    NoteEditor* editor() const { return m_editor; }
    DataGrid* lineGrid() const { return m_grid; }
    QMenu* lineMenu() const { return m_lineMenu; }
    ProductPickWindow* pickWindow(); // made on first use

public slots:
    void startEditing(); // "修改 &E"
    void save();         // "保存 &S"
    void editLines();    // line menu "修改"
    void deleteLine();   // line menu "删除"
    void pickProducts(); // the ellipsis of 商品编号: the product pick list in mode "xg"

private:
    bool stillUnprinted(const QString& refusal);
    void buildHeader(QWidget* panel);
    void configureGrid();
    void fillChoices();
    void showHeader();
    void showField(const QString& field);
    void setEditing(bool on);
    QLineEdit* lineEdit(const char* name, const char* field);
    QComboBox* comboBox(const char* name, const char* field);

    Database& m_db;
    NoteEditor* m_editor;
    QWidget* m_panel;
    QDateEdit* m_date;
    Clock m_clock;
    QLineEdit* m_dateText;
    QLineEdit* m_date2;
    QComboBox* m_customer;
    QLineEdit* m_received;
    QLineEdit* m_owed;
    DataGrid* m_grid;
    QMenu* m_lineMenu;
    QHash<QString, QLineEdit*> m_edits;  // field → box
    QHash<QString, QComboBox*> m_combos; // field → drop-down
    ProductPickWindow* m_pick = nullptr;
    bool m_filling = false;
};

} // namespace ostrel
