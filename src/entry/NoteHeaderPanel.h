#pragma once
#include "core/Clock.h"
#include "entry/NoteHeaderStore.h"
#include "entry/NoteSaver.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace ostrel {

class Database;

// The header of the note being entered: the customer panel "客户资料" (kpan) and
// the note panel "送货单" (titlepan) with the number and the delivery date. The
// boxes show the customer's row and write a field back as soon as they are left.
// The received and owed boxes of that row sit in the page's quick-entry strip
// (the page places them) but walk in the same Enter chain.
class NoteHeaderPanel : public QWidget {
    Q_OBJECT
public:
    explicit NoteHeaderPanel(Database& db, QWidget* parent = nullptr);

    // The clock the number and the delivery date ask for today (tests move it).
    void setClock(Clock clock);
    // The page lives for the whole run: on another day than the one the number was
    // shown on, the next number for today; a delivery date that read the day it then
    // was follows the clock, another day the operator chose is kept.
    void catchUpWithToday();

    // The customer's row in the boxes (psid 0: none; the customer boxes empty and disabled).
    void showCustomer(qint64 psid);
    QString customerName() const;
    void setCustomerDetailsVisible(bool visible);
    // The drop-down lists of the header boxes, from the basic lists.
    void fillChoiceLists();

    // Automatic numbering shows the next number in a read-only box; typed
    // numbers leave the box empty and editable.
    void prepareNumbering(bool typedNumbers);
    void showNextNumber();
    // After a save: the next automatic number, or an empty box for a typed one.
    void renumber(bool typedNumbers);
    // The numbering mode changed while the program runs: a typed number keeps the
    // box's text and lets it be edited; automatic numbering shows the next number.
    void switchNumbering(bool typedNumbers);
    QString number() const;
    QString shownPrefix() const { return m_shownPrefix; } // the prefix the automatic number was shown with
    void focusNumber();

    void setDeliveryDate(const QDate& date); // the picker and the date text
    void resetDatePicker();                  // the picker to today; the text keeps its date
    QString dateText() const;

    // The note's number, date and header values as the boxes hold them.
    NoteDraft draft() const;
    // The owed box: the total less the amount received, when one is typed.
    void showOwed(double total);

    // Placed by the page in its quick-entry strip; hidden in the standard layout.
    QLineEdit* receivedBox() const { return m_received; }
    QLineEdit* owedBox() const { return m_owed; }

signals:
    void findCustomerRequested(const QPoint& mouse); // "…" beside the customer name
    void receivedChanged();                          // the owed amount wants the lines' total again
    void passedLastBox();                            // Enter past the last box: on to the lines

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCustomerPanel();
    QWidget* buildHeaderPanel();
    void buildAmountBoxes();
    void write(const QString& field, const QVariant& value);
    void enterChain(QWidget* from);

    Database& m_db;
    NoteHeaderStore m_store;
    qint64 m_psid = 0;
    QString m_shownPrefix;                      // the prefix of the automatic number shown
    Clock m_clock;
    QDate m_numberShownOn;                      // the day the automatic number was shown on
    QDate m_seenDay;                            // the day the clock gave when the panel last looked
    QHash<QString, QLineEdit*> m_customerBoxes; // cust field → box
    QHash<QString, QComboBox*> m_headerBoxes;   // cust field → box
    QCheckBox* m_hidePrices = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_number = nullptr;
    QDateEdit* m_datePicker = nullptr;
    QLineEdit* m_dateText = nullptr;
    QLineEdit* m_orderNumber = nullptr;
    QLineEdit* m_received = nullptr;
    QLineEdit* m_owed = nullptr;
    QWidget* m_customerPanel = nullptr;
    QList<QWidget*> m_chain;
};

} // namespace ostrel
