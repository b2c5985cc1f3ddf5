#pragma once
#include "trading/DocumentWindowLook.h"

#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace ostrel {

class CurrentDocument;
class DataGrid;
class DateBox;

// The entry page of a trading document window: the status, the quick entry,
// the header panel and the line grid of the current document. What is typed
// goes straight into the CurrentDocument; what it loads is shown here. The
// page asks for nothing itself: the window answers its signals.
class DocumentEntryPage : public QWidget {
    Q_OBJECT
public:
    DocumentEntryPage(CurrentDocument& doc, const DocumentWindowLook& look, QWidget* parent = nullptr);

    DataGrid* grid() const { return m_grid; }
    QLineEdit* stateBox() const { return m_stateBox; }
    QWidget* headerPanel() const { return m_headerPanel; }
    QLineEdit* partyEdit() const { return m_partyEdit; }
    QComboBox* partyCombo() const { return m_partyCombo; }
    QProgressBar* importBar() const { return m_importBar; }
    QAction* pickItem() const { return m_pickItem; }
    QString party() const;

    // The drop-down lists; each shows its field's value (nothing while the field is empty).
    void setChoices(const QStringList& warehouses, const QStringList& parties);
    // While not editing (an order before 增加, 复制 or 修改) header and lines are disabled.
    void setEditing(bool editing);
    bool isEditing() const { return m_editing; }
    void setTickAllCaption(bool ticked);
    bool tickAllTicks() const; // the button reads "全选"
    void focusNumber();
    // The current line, or -1; moves the cursor to a row (a field's column, or the first).
    int currentRow() const;
    void setCurrentLine(int row, const QString& field = {});

    // The document was loaded or its state read again.
    void showDocument();
    void showState();

signals:
    void productEntered(const QString& text); // the quick entry
    void importRequested();
    void addLineRequested();
    void deleteLineRequested();
    void tickAllRequested();

private:
    void buildTop(QHBoxLayout* top);
    void buildHeader();
    void buildGrid();
    void showChoice(QComboBox* combo, const QString& value);

    CurrentDocument& m_doc;
    DocumentWindowLook m_look;
    bool m_showing = false;
    bool m_editing = true;

    QLineEdit* m_stateBox = nullptr;
    QLineEdit* m_quick = nullptr;
    QWidget* m_headerPanel = nullptr;
    QLineEdit* m_numberBox = nullptr;
    QComboBox* m_warehouseCombo = nullptr;
    QLineEdit* m_warehouseEdit = nullptr;
    QLineEdit* m_operatorEdit = nullptr;
    QDateEdit* m_datePicker = nullptr;
    DateBox* m_dateEdit = nullptr;
    QComboBox* m_partyCombo = nullptr;
    QLineEdit* m_partyEdit = nullptr;
    QPushButton* m_tickAll = nullptr;
    QProgressBar* m_importBar = nullptr;
    DataGrid* m_grid = nullptr;
    QMenu* m_lineMenu = nullptr;
    QAction* m_pickItem = nullptr;
};

} // namespace ostrel
