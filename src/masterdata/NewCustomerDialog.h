#pragma once
#include "masterdata/CustomerBook.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ostrel {

// "新建客户": a new customer beside ("s") or below ("x") the selected one.
class NewCustomerDialog : public QDialog {
    Q_OBJECT
public:
    NewCustomerDialog(Database& db, QWidget* parent = nullptr);

    // Clears the seven boxes (the check box keeps its state) and sets the mode.
    void prepare(CustomerBook::Place place, std::optional<qint64> selected);
    qint64 addedPsid() const { return m_added; }

public slots:
    void confirm(); // "确定&T"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CustomerBook m_book;
    CustomerBook::Place m_place = CustomerBook::Place::Sibling;
    std::optional<qint64> m_selected;
    qint64 m_added = 0;
    QList<QLineEdit*> m_edits; // in Enter order
    QCheckBox* m_hidePrices;
    QLabel* m_mode;
};

} // namespace ostrel
