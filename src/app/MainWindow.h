#pragma once
#include "app/Navigator.h"
#include "core/Clock.h"
#include "core/Session.h"
#include "data/DataLocation.h"
#include "domain/CompanySettings.h"
#include "maintenance/InterfaceLabels.h"
#include "widgets/LabelSource.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;

namespace ostrel {

class CustomerTreePanel;
struct DocumentKind;
struct DocumentWindowLook;
class EntryPage;
class Database;

// The hub of the program: toolbar, customer tree, the four pages and the
// status bar. Pages 1–3 are filled by their subsystems through setPageContent().
class MainWindow : public QMainWindow, public LabelSource {
    Q_OBJECT
public:
    enum Page { FlowPage = 0, NotePage = 1, RecordsPage = 2, StatisticsPage = 3 };

    MainWindow(Database& db, const DataLocation& location, QWidget* parent = nullptr);
    ~MainWindow() override;

    Database& database() { return m_db; }
    Navigator& navigator() { return m_navigator; }
    const Session& session() const { return m_session; }
    bool signedIn() const { return m_signedIn; }
    const CompanySettings& options() const { return m_options; }
    QString dayBackupFolder() const { return m_dayFolder; }

    QTabWidget* pages() const { return m_pages; }
    void setPageContent(Page page, QWidget* content);
    CustomerTreePanel* customerPanel() const { return m_customerPanel; }
    EntryPage* entryPage() const { return m_entry; }

    // Everything the window does once the user is known (also used by tests,
    // which sign in without the login window).
    void startSession(const Session& session);
    // Re-reads the customers and selects the deepest first node.
    void rebuildCustomerTree();

    int notesTicks() const { return m_notesTicks; }

    // The clock every page and window asks for today (tests move it past midnight).
    void setClock(Clock clock);

    // After a restore the program closes and starts again; tests put their own step here,
    // which answers whether the program was started (if not, the user is told).
    void setRestarter(std::function<bool()> restart);
    void restartAfterRestore();
    // The interface labels in force (read at the start of the session, replaced by "确定 &T"
    // of the interface settings window).
    const InterfaceLabels& interfaceLabels() const { return m_labels; }
    // ApplyInterfaceLabels: carries the labels in force onto every page and window made so far;
    // windows made later ask for them themselves.
    void applyInterfaceLabels();
    void applyLabelsTo(QWidget* window) override;

    // The user guide "帮助" opens: in the current folder when it is there, else in the
    // program's folder, where it is expected.
    static QString helpDocumentPath();
    // The desktop's calculator found on the search path; empty when there is none.
    static QString calculatorProgram();
    static QString noHelpText(const QString& path)
    {
        return QStringLiteral("没有找到帮助文档。\n帮助文档应放在：\n%1").arg(path);
    }
    static QString noHelpViewerText(const QString& path)
    {
        return QStringLiteral("没有可以打开帮助文档的程序。\n帮助文档在：\n%1").arg(path);
    }
    static QString noCalculatorText()
    {
        return QStringLiteral("本机没有安装计算器程序（如 gnome-calculator、kcalc、galculator）。");
    }

public slots:
    void tickNotesTimer();   // Timer1
    // The status bar's clock: the time, and on a new day the weekday, the day backup
    // folder and the entry page's number and delivery date.
    void tickClock();
    void showHelpDocument(); // help menu "帮助"
    void startCalculator();  // help menu "计算器"
    void showAbout();        // help menu "关于"

signals:
    void activated();                  // each time the window becomes active
    void sessionStarted();             // after sign-in, once the window is ready
    void customerDetailsVisible(bool); // the company option 是否显示客户
    void customerSelected(qint64 psid, const QString& name);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct GatedAction {
        Gate gate = Gate::None;
        QString refusal;
        WindowId window{};
        Navigator::Mode mode = Navigator::Mode::Modal;
    };
    void buildMenu();
    void buildToolBar();
    void buildCustomerPanel();
    void buildPages();
    void buildStatusBar();
    void buildTray();
    void registerOwnWindows();
    void registerSettingsWindow();
    // The company record was written by the settings window: the options are read
    // again and the customer details shown or hidden at once.
    void applyWrittenSettings();
    // The next automatic number on the entry page (a typed one is left to the user).
    void showNextNumberOnEntryPage();
    void registerDocumentWindow(WindowId id, const DocumentKind& kind, const DocumentWindowLook& look);
    void buildEntryPage();
    void buildRecordsPage();
    void registerSummaryWindows();
    void buildStatisticsPage();
    void runSignIn();
    void openGated(const GatedAction& action, const Navigator::Prepare& extraPrepare = {});
    void openReportFormats(); // "报表设置&K"
    void switchPageFromFlowChart(Page page);

    Database& m_db;
    DataLocation m_location;
    Navigator m_navigator;
    Session m_session;
    bool m_signedIn = false;
    bool m_firstShow = true;
    CompanySettings m_options;
    InterfaceLabels m_labels;
    QString m_dayFolder;
    Clock m_today;
    QDate m_shownDay; // the day the weekday pane and the day folder are of
    bool m_restarting = false;
    std::function<bool()> m_restart;

    QTabWidget* m_pages = nullptr;
    QSplitter* m_splitter = nullptr;
    CustomerTreePanel* m_customerPanel = nullptr;
    EntryPage* m_entry = nullptr;
    QLabel* m_userPane = nullptr;
    QLabel* m_clockPane = nullptr;
    QLabel* m_weekdayPane = nullptr;
    QTimer* m_clock = nullptr;
    QTimer* m_notesTimer = nullptr;
    int m_notesTicks = 0;
    QMenu* m_helpMenu = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace ostrel
