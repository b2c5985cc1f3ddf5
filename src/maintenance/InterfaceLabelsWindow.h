#pragma once
#include "maintenance/InterfaceLabels.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QLineEdit;

namespace ostrel {

class Database;

// "设置修改软件界面" (Tsetlm_Form): new names for the twelve customer-area
// fields and for the seventeen line columns, and which of those columns are
// shown. The row is read when the window is first shown and edited in place:
// "确定 &T" writes it and tells the program to carry it everywhere, "关闭 &X"
// closes without writing, the edits staying here until a later "确定 &T".
class InterfaceLabelsWindow : public QDialog {
    Q_OBJECT
public:
    explicit InterfaceLabelsWindow(Database& db, QWidget* parent = nullptr);

    // The edit of a customer field's new name, by its setlm field.
    QLineEdit* nameEdit(const QString& customerField) const { return m_names.value(customerField); }
    // The check box and the title edit of a line column, by its setlm field.
    QCheckBox* shownBox(const QString& lineField) const { return m_shown.value(lineField); }
    QLineEdit* titleEdit(const QString& lineField) const { return m_titles.value(lineField); }
    const InterfaceLabels& pending() const { return m_labels; }

    void save(); // Button1

signals:
    // The row is written; the program carries these labels onto its windows.
    void saved(const InterfaceLabels& labels);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPending();

    Database& m_db;
    InterfaceLabels m_labels;
    bool m_read = false;
    QHash<QString, QLineEdit*> m_names;
    QHash<QString, QCheckBox*> m_shown;
    QHash<QString, QLineEdit*> m_titles;
};

} // namespace ostrel
