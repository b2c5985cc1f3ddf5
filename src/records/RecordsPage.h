#pragma once
#include "core/Clock.h"
#include "core/Session.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace ostrel {

class BatchWindow;
class PrintLogWindow;
class DataGrid;
class DateBox;
class Database;
class FilterBox;
class NoteEditWindow;
class NoteEditor;
class RecordBatch;
class RecordList;
class BackgroundQuery;

// The records page: saved notes above, the lines of the current note below,
// the query box on top and the product search between the grids. Every change
// of a box lists again at once.
class RecordsPage : public QWidget {
    Q_OBJECT
public:
    explicit RecordsPage(Database& db, QWidget* parent = nullptr);

    void setSession(const Session& session) { m_session = session; }
    // The signed-in user as it stands when an action runs (sign-in happens after the page is built).
    void setSessionSource(std::function<Session()> source) { m_sessionSource = std::move(source); }
    // The clock the date calendars, copies and the modify window ask for today (tests move it).
    void setClock(Clock clock);

    void openFirstList();    // the 200 newest notes
    void fillChoiceLists();  // the filter boxes' drop-downs
    void buildRecordQuery(); // from the query box
    void searchProducts();   // from the product search box
    void showCustomer(const QString& name);
    void showCustomerLike(const QString& name); // the tree's search: the name as a pattern
    void reload();                              // the current statement again, e.g. after a note was saved
    // The company option 是否显示客户: the record grid's 送货地址 and 联系电话 columns.
    void setCustomerDetailsVisible(bool visible);

    void markCurrent(const QString& status);
    void deleteCurrent();
    void copyCurrent();
    void printCurrent();     // "送货单记录打印&P": counts a 未打印 note out, then the format window
    void openBatchWindow();  // "批量打印及处理&Q"
    void openModifyWindow(); // "修改送货单&M" and a double click on a note
    void showPrintLog();     // the menu's "打印记录": every print of the current note
    void signBackScanned();  // "扫描签回": the number in the box is signed back, or why not
    int scanSignedCount() const { return m_scanSigned; }
    // Replaces the modal showing of the print log window (tests look at it instead).
    void setPrintLogShower(std::function<void(PrintLogWindow&)> shower) { m_printLogShower = std::move(shower); }

    // The line grid's menu: "修改" opens the lines of a 未打印 note for editing,
    // "删除" deletes the current line of one.
    void editLines();
    void deleteLine();
    // Leaving the line grid with edits not yet written asks whether to write them.
    void lineGridLeft();
    // The record grid took the focus: the lines are read-only again.
    void recordGridFocused();

    RecordList* records() const { return m_records; }
    DataGrid* recordGrid() const { return m_grid; }
    DataGrid* lineGrid() const { return m_lineGrid; }
    QMenu* statusMenu() const { return m_statusMenu; }
    QMenu* lineMenu() const { return m_lineMenu; }
    NoteEditor* lineEditor() const { return m_editor; }
    NoteEditWindow* modifyWindow(); // made on first use, then reused

    static QColor statusColor(const QString& status);

signals:
    void noteCopied(const QString& number); // the entry page proposes its next number again

private:
    bool openLinesForEditing(const QString& refusal);
    void buildQueryBox(QWidget* box);
    void configureRecordGrid();
    void configureLineGrid();
    void showLinesOfCurrent();
    void updateFooter();
    void showTotals(const QVariantList& row);
    // The filter boxes with a drop-down of the values in the notes, and their fields.
    QList<std::pair<FilterBox*, QString>> choiceBoxes() const;
    void writeBackTotals();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reloadKeeping(qint64 key);
    qint64 currentKey() const;
    Session session() const { return m_sessionSource ? m_sessionSource() : m_session; }

    Database& m_db;
    Session m_session;
    std::function<Session()> m_sessionSource;
    Clock m_clock;
    std::function<void(PrintLogWindow&)> m_printLogShower;
    QLineEdit* m_scanBox = nullptr;
    QLabel* m_scanResult = nullptr;
    QLabel* m_scanCount = nullptr;
    int m_scanSigned = 0; // notes signed back by scanning since the page opened
    RecordList* m_records;
    NoteEditor* m_editor;
    QTimer* m_footerTimer; // the sums over every listed note, once typing pauses
    BackgroundQuery* m_footerQuery; // reads those sums beside the window
    BackgroundQuery* m_choicesQuery; // reads the filter drop-downs beside the window
    RecordBatch* m_lines;
    DataGrid* m_grid;
    DataGrid* m_lineGrid;
    QLineEdit* m_smart;
    FilterBox* m_customer;
    DateBox* m_from;
    DateBox* m_to;
    FilterBox* m_plate;
    FilterBox* m_status;
    FilterBox* m_issuer;
    FilterBox* m_salesperson;
    FilterBox* m_payment;
    FilterBox* m_signedBy;
    QLineEdit* m_productSearch;
    QMenu* m_statusMenu;
    QMenu* m_lineMenu;
    QPushButton* m_copyButton;
    BatchWindow* m_batch = nullptr;
    NoteEditWindow* m_modify = nullptr;
    qint64 m_shownLinesOf = -1;
    qint64 m_keepKey = 0; // the note to come back to when the list is read again
    QLabel* m_searching = nullptr;
    bool m_writeBackQueued = false;
    bool m_asking = false;
};

} // namespace ostrel
