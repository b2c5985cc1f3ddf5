#pragma once
#include "core/Clock.h"
#include "core/Session.h"
#include "entry/NotePrintFlow.h"
#include "entry/NoteSaver.h"
#include "printing/NotePrinter.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace ostrel::report {
class Report;
struct PreparedReport;
} // namespace ostrel::report

namespace ostrel {

class DataGrid;
class Database;
class FormatWindow;
class NoteHeaderPanel;
class PriceHistoryPanel;
class ProductPickWindow;
class WorkingLines;

// "打印送货单": the delivery note being entered for the current customer — the
// header panel (kept in the customer's row), the working lines, the quick entry,
// the total in capitals, and the ways to print and save the note.
class EntryPage : public QWidget {
    Q_OBJECT
public:
    EntryPage(Database& db, QWidget* parent = nullptr);

    void setSession(const Session& session) { m_session = session; }
    // The customer chosen in the tree (or none: psid 0).
    void setCustomer(qint64 psid, const QString& name);
    qint64 customerPsid() const { return m_psid; }
    QString customerName() const;

    // Automatic numbering shows the next number in a read-only box; typed
    // numbers leave the box empty and editable.
    void prepareNumbering(bool typedNumbers);
    void showNextNumber();
    // The numbering mode changed while the program runs (the settings window): the
    // box becomes editable keeping its text, or read-only showing the next number.
    void switchNumbering(bool typedNumbers);
    QString shownNumber() const;
    void setDeliveryDate(const QDate& date); // the picker and the date text
    void resetDatePicker();                  // the picker to today; the text keeps its date
    // The clock the note's number and delivery date ask for today (tests move it).
    void setClock(Clock clock);
    // After midnight: the next number for the new day, and the delivery date where
    // it was today's rather than chosen (also done before every save and print).
    void catchUpWithToday();
    void setCustomerDetailsVisible(bool visible);
    // Fills the drop-down lists of the header boxes and the lines' unit and colour pick lists.
    void fillChoiceLists();

    WorkingLines* lines() const { return m_lines; }
    DataGrid* grid() const { return m_grid; }
    PriceHistoryPanel* priceHistory() const { return m_priceHistory; }
    // The product pick list window, once opened.
    ProductPickWindow* productPickWindow() const { return m_productPick; }

    // The product window in "xz" mode; the caller opens it and hands a picked
    // product's values to receivePickedLine().
    // Opens the product window for a typed text that several products match, filtered by it.
    void setProductPicker(std::function<void(const QString& typed)> picker) { m_productPicker = std::move(picker); }
    void receivePickedLine(const QVariantMap& values);

    // "&M商品": the product window for browsing and editing (mode "xg"); the
    // button shows once the caller provides the opener.
    void setProductBrowser(std::function<void()> browser);

    // The customer finder beside the customer name.
    void setCustomerFinder(std::function<void(const QPoint& mouse)> finder) { m_finder = std::move(finder); }

    // Shows a filled note layout from the format window; the report engine's preview window unless replaced.
    void setReportPreviewer(std::function<void(const report::Report&)> previewer)
    {
        m_previewer = std::move(previewer);
    }

    // Sends prepared pages to the printer; returns why not. The workstation's printer unless replaced.
    void setNotePrinter(std::function<QString(const report::PreparedReport&)> printer)
    {
        m_printer = std::move(printer);
    }

public slots:
    void quickEnter();     // the quick-entry box lost the focus with text in it
    void saveForLater();   // "以后打印&N"
    void printDirect();    // "送货单直接打印&Y": print on the default format, then save as 已打印
    void previewNote();    // "预览&P": the note with all its lines through the format window; nothing is saved
    void previewPrint();   // "送货单预览打印&V": print through the format window, then save as 已打印
    void addLine();        // popup "增加"
    void deleteLine();     // popup "删除"
    void deleteAllLines(); // popup "全部删除"
    void pickProducts();   // "选择产品资料&S": the product pick list, modal
    void browseProducts(); // popup "选择产品" and double click: the product pick list beside the page
    void pickOrderLines(); // "选择订单产品&O": the customer-order pick list, modal

signals:
    void noteSaved(const QString& number); // the record list reloads

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool readyToSave();
    NoteDraft draftFromPage() const;
    void afterSave(const QString& number);
    void finish(const NotePrintFlow::Outcome& outcome);
    CurrentNote noteFromPage(const QString& number) const;
    QString numberToPrint(const QString& shown);
    FormatWindow* formatWindowFor(const CurrentNote& note, NotePrinter::Lines lines);
    QWidget* buildQuickStrip();
    void buildGrid();
    void showCustomer();
    void updateTotals(double total);
    void showPriceHistory(bool reread = false);
    void focusLines();
    bool refuseWithoutCustomer();
    ProductPickWindow* preparedProductPick();

    Database& m_db;
    Session m_session;
    qint64 m_psid = 0;
    NoteHeaderPanel* m_header = nullptr;
    QLineEdit* m_quick = nullptr;
    QLineEdit* m_temp = nullptr;
    QLineEdit* m_capitals = nullptr;
    DataGrid* m_grid = nullptr;
    PriceHistoryPanel* m_priceHistory = nullptr;
    WorkingLines* m_lines = nullptr;
    QPushButton* m_pickProductsButton = nullptr;
    QPushButton* m_pickOrdersButton = nullptr;
    QPushButton* m_productsButton = nullptr;
    ProductPickWindow* m_productPick = nullptr;
    std::function<void(const QString&)> m_productPicker;
    std::function<void()> m_productBrowser;
    std::function<void(const QPoint&)> m_finder;
    std::function<void(const report::Report&)> m_previewer;
    std::function<QString(const report::PreparedReport&)> m_printer;
};

} // namespace ostrel
