/*
 * Builds the main window and joins the customer tree, the four tab pages, the status bar and the
 * tray icon with the windows opened through the navigator. Toolbar buttons, flow chart spots and
 * report tiles describe what they open as a GatedAction, which openGated checks against the
 * session before the navigator shows the window. Factories and preparations registered in the
 * constructor read m_session, m_options and m_entry when they run, so later sign-ins and settings
 * changes reach them. Signing in starts from the first show event and ends in startSession, which
 * fills the pages. Closing makes the day's backup, except when the program restarts because data
 * was restored.
 */
#include "app/MainWindow.h"
#include "records/RecordsPage.h"

#include "app/AppLook.h"
#include "app/FlowChartPage.h"
#include "app/InterfaceLabelTargets.h"
#include "app/LoginWindow.h"
#include "app/NotesWindow.h"
#include "app/RightsGate.h"
#include "app/SettingsWindow.h"
#include "app/SignIn.h"
#include "app/StatisticsPage.h"
#include "app/UserWindow.h"
#include "core/Calendar.h"
#include "data/Database.h"
#include "domain/DocumentKind.h"
#include "entry/EntryPage.h"
#include "maintenance/BackupChooser.h"
#include "maintenance/ChineseReasons.h"
#include "maintenance/DataBackup.h"
#include "maintenance/InterfaceLabelsWindow.h"
#include "masterdata/CustomerListWindow.h"
#include "masterdata/CustomerTreePanel.h"
#include "masterdata/ProductWindow.h"
#include "masterdata/SupplierWindow.h"
#include "printing/FormatWindow.h"
#include "printing/LabelWindow.h"
#include "printing/ProgramLayouts.h"
#include "records/RecordList.h"
#include "reports/accounts/ProfitWindow.h"
#include "reports/accounts/ReceivablesWindow.h"
#include "reports/accounts/StockAlarmWindow.h"
#include "reports/accounts/StockCardWindow.h"
#include "reports/statements/StatementWindow.h"
#include "reports/summary/SummaryWindow.h"
#include "trading/DocumentWindow.h"
#include "trading/PaymentWindow.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Refusal for the flow chart spots and the statistics tiles. The product window has its own text
// below when it is opened from the menu, the toolbar or the entry page, while the flow chart spot
// for products refuses with this one.
const QString NoRight = QStringLiteral("您没有权限使用此功能！");
const QString NoProductsRight = QStringLiteral("管理权限才能打开产品资料！");
// The user guide: HTML beside the program, or in the shared-data folder of an installed one.
const QString HelpDocument = QStringLiteral("guide/index.html");

// Placeholder for a tab whose real page is not set yet. buildPages puts one into each of the three
// sheets after the flow chart, and setPageContent throws it away when the real page arrives.
QWidget* pendingPage(const QString& what, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* note = new QLabel(QStringLiteral("“%1”的功能模块尚未安装。").arg(what), page);
    note->setObjectName(QStringLiteral("pendingNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(QStringLiteral("color: #8a9bb0; font-size: 16px;"));
    layout->addWidget(note);
    return page;
}

} // namespace

// The order of the build calls matters. buildPages must come before the three pages that replace
// its placeholders, and buildEntryPage before buildRecordsPage, which connects to m_entry. The
// windows are registered earlier than the entry page exists, so their factories may touch m_entry
// only when a window is really made, not at registration.
MainWindow::MainWindow(Database& db, const DataLocation& location, QWidget* parent)
    : QMainWindow(parent), m_db(db), m_location(location), m_navigator(this)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(MainWindowTitle);
    setWindowIcon(AppLook::programIcon());
    m_options = CompanySettings::load(m_db);

    buildMenu();
    buildToolBar();
    buildCustomerPanel();
    buildPages();
    buildStatusBar();
    buildTray();
    registerOwnWindows();
    registerSettingsWindow();
    registerSummaryWindows();
    buildEntryPage();
    buildRecordsPage();
    buildStatisticsPage();

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->addWidget(m_customerPanel);
    m_splitter->addWidget(m_pages);
    // The customer panel keeps its width when the window is resized and the pages take up the
    // difference. The sizes below only set the starting proportion.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({230, 1000});
    setCentralWidget(m_splitter);

    // Only prepared here. startSession starts it, so the startup notes are counted from the
    // sign-in and not from the construction of the window.
    m_notesTimer = new QTimer(this);
    m_notesTimer->setObjectName(QStringLiteral("Timer1"));
    m_notesTimer->setInterval(1000);
    connect(m_notesTimer, &QTimer::timeout, this, &MainWindow::tickNotesTimer);
    resize(1200, 760);

    // Another workstation restored the server's data: what every window holds is gone.
    DataBackup::watchForRestores(m_db, this, [this](const QString& who) {
        // Once this program is on its way to restarting, a further restore notice has nothing to
        // add, and acting on it would show a second message and start a second restart.
        if (m_restarting)
            return;
        Prompter::current().message(QStringLiteral("信息"),
                                    QStringLiteral("服务器上的数据已经由工作站“%1”恢复成备份中的数据。\n"
                                                   "程序将重新启动，读入恢复后的数据。")
                                        .arg(who),
                                    Prompter::Icon::Information);
        restartAfterRestore();
    });
}

MainWindow::~MainWindow()
{
    // m_tray is only made when the desktop has a system tray, hence the test. Hiding takes the
    // icon away before the child objects are destroyed, also when the window goes without passing
    // through closeEvent.
    if (m_tray)
        m_tray->hide();
}

void MainWindow::buildMenu()
{
    QMenu* data = menuBar()->addMenu(QStringLiteral("基本资料(&Z)"));
    data->setObjectName(QStringLiteral("dataMenu"));
    QAction* products = data->addAction(QStringLiteral("商品资料"));
    products->setObjectName(QStringLiteral("productsMenuItem"));
    connect(products, &QAction::triggered, this, [this] {
        openGated({Gate::ManageOrFinance, NoProductsRight, WindowId::Products, Navigator::Mode::Modal});
    });
    QAction* purchases = data->addAction(QStringLiteral("进货入库"));
    purchases->setObjectName(QStringLiteral("purchasesMenuItem"));
    connect(purchases, &QAction::triggered, this, [this] {
        openGated({Gate::None, {}, WindowId::Purchases, Navigator::Mode::Modal});
    });
}

void MainWindow::buildToolBar()
{
    auto* bar = new QToolBar(QStringLiteral("工具栏"), this);
    bar->setObjectName(QStringLiteral("mainToolBar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(30, 30));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, bar);

    // One toolbar button. The name becomes its object name, the glyph and colour are drawn into
    // its badge icon, and the action says what a click opens, under which right and in which mode.
    struct Spec {
        const char* name;
        QString caption;
        QString glyph;
        QColor colour;
        GatedAction action;
    };
    using M = Navigator::Mode;
    const QColor blue(0x2f, 0x6f, 0xb8), green(0x3f, 0x8f, 0x4a), orange(0xd0, 0x70, 0x20), purple(0x7a, 0x4f, 0xb0),
        grey(0x66, 0x77, 0x88);
    const QList<Spec> specs = {
        {"BitBtn30",
         QStringLiteral("客户订单&A"),
         QStringLiteral("订"),
         blue,
         {Gate::None, {}, WindowId::CustomerOrders, M::Modal}},
        {"BitBtn28",
         QStringLiteral("进货管理&B"),
         QStringLiteral("进"),
         green,
         {Gate::None, {}, WindowId::Purchases, M::Modal}},
        {"BitBtn35",
         QStringLiteral("送货退货&C"),
         QStringLiteral("退"),
         green,
         {Gate::None, {}, WindowId::Returns, M::Modal}},
        {"BitBtn17",
         QStringLiteral("收款管理&D"),
         QStringLiteral("收"),
         orange,
         {Gate::None, {}, WindowId::Payments, M::Modal}},
        {"BitBtn23",
         QStringLiteral("产品资料&E"),
         QStringLiteral("产"),
         blue,
         {Gate::ManageOrFinance, NoProductsRight, WindowId::Products, M::Modal}},
        {"BitBtn24",
         QStringLiteral("用户管理&F"),
         QStringLiteral("用"),
         purple,
         {Gate::Manage, QStringLiteral("管理权限用户才能打开用户管理!"), WindowId::Users, M::Modeless}},
        {"BitBtn22",
         QStringLiteral("客户资料&G"),
         QStringLiteral("客"),
         blue,
         {Gate::Manage, QStringLiteral("管理权限用户才能打开客户资料!"), WindowId::CustomerList, M::Modeless}},
        {"BitBtn29",
         QStringLiteral("供应商&H"),
         QStringLiteral("供"),
         blue,
         {Gate::None, {}, WindowId::Suppliers, M::Modal}},
        {"BitBtn21",
         QStringLiteral("系统设置&I"),
         QStringLiteral("设"),
         purple,
         {Gate::Manage, QStringLiteral("管理权限用户才能打开系统设置!"), WindowId::SystemSettings, M::Modal}},
        {"BitBtn9",
         QStringLiteral("界面设置&J"),
         QStringLiteral("界"),
         purple,
         {Gate::Manage, QStringLiteral("管理权限才能打开界面设置!"), WindowId::InterfaceLabels, M::Modal}},
        {"BitBtn27",
         QStringLiteral("报表设置&K"),
         QStringLiteral("表"),
         orange,
         {Gate::None, {}, WindowId::ReportFormats, M::Modal}},
        {"BitBtn25",
         QStringLiteral("备份恢复&L"),
         QStringLiteral("备"),
         grey,
         {Gate::None, {}, WindowId::BackupRestore, M::Modal}},
    };
    for (const Spec& spec : specs) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(spec.name));
        b->setText(spec.caption);
        b->setIcon(AppLook::badge(spec.glyph, spec.colour));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFocusPolicy(Qt::TabFocus);
        // A copy for the lambda below: specs is local to this method and gone long before a button
        // is clicked, so a captured reference to the entry would dangle.
        const GatedAction action = spec.action;
        // The format window is not opened through the navigator, so this entry's WindowId serves
        // only as the mark that sends the click to openReportFormats. Its gate and mode are not
        // consulted.
        if (action.window == WindowId::ReportFormats)
            connect(b, &QToolButton::clicked, this, [this] { openReportFormats(); });
        else
            connect(b, &QToolButton::clicked, this, [this, action] { openGated(action); });
        bar->addWidget(b);
    }
    bar->addSeparator();

    m_helpMenu = new QMenu(this);
    m_helpMenu->setObjectName(QStringLiteral("PopupMenu3"));
    m_helpMenu->addAction(QStringLiteral("帮助"), this, &MainWindow::showHelpDocument)
        ->setObjectName(QStringLiteral("help"));
    m_helpMenu->addAction(QStringLiteral("计算器"), this, &MainWindow::startCalculator)
        ->setObjectName(QStringLiteral("calculator"));
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(QStringLiteral("关于"), this, &MainWindow::showAbout)->setObjectName(QStringLiteral("about"));

    auto* help = new QToolButton(bar);
    help->setObjectName(QStringLiteral("BitBtn26"));
    help->setText(QStringLiteral("帮助&W"));
    help->setIcon(AppLook::badge(QStringLiteral("?"), grey));
    help->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The menu opens at the mouse pointer, not at the button's edge. popup returns at once, and
    // the chosen action then calls its slot.
    connect(help, &QToolButton::clicked, this, [this] { m_helpMenu->popup(QCursor::pos()); });
    bar->addWidget(help);

    auto* quit = new QToolButton(bar);
    quit->setObjectName(QStringLiteral("BitBtn3"));
    quit->setText(QStringLiteral("退出&X"));
    quit->setIcon(AppLook::badge(QStringLiteral("出"), QColor(0xb0, 0x3a, 0x2e)));
    quit->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Quitting goes through close, so closeEvent runs and the day's backup is made just as with
    // the window's own close button.
    connect(quit, &QToolButton::clicked, this, &QWidget::close);
    bar->addWidget(quit);
}

// The panel's selection is passed on as the main window's own customerSelected signal. The entry
// and records pages connect to that signal later, so neither has to know the panel for it. The
// click handler uses m_pages, which is made only after this method, but it runs no earlier than
// the first click.
void MainWindow::buildCustomerPanel()
{
    m_customerPanel = new CustomerTreePanel(m_db, this);
    m_customerPanel->setImportFolder(m_location.folder());
    connect(m_customerPanel, &CustomerTreePanel::customerSelected, this, &MainWindow::customerSelected);
    connect(m_customerPanel, &CustomerTreePanel::customerClicked, this, [this] {
        // A click on a customer from the flow chart goes straight to the note.
        if (m_pages->currentIndex() == FlowPage)
            m_pages->setCurrentIndex(NotePage);
    });
}

// Makes the four sheets in tab order: flow chart, delivery note, records, statistics. The Page
// values are used directly as tab indexes in setPageContent and setCurrentIndex, so inserting or
// moving a tab here means changing them to match.
void MainWindow::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pgc"));
    auto* flow = new FlowChartPage(m_pages);
    auto* flowPage = new QWidget(m_pages);
    flowPage->setObjectName(QStringLiteral("TabSheet1"));
    auto* fl = new QVBoxLayout(flowPage);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(flow);
    m_pages->addTab(flowPage, QStringLiteral("软件流程图"));

    const QList<std::pair<const char*, QString>> others = {{"TabSheet6", QStringLiteral("打印送货单")},
                                                           {"TabSheet7", QStringLiteral("送货单记录")},
                                                           {"TabSheet8", QStringLiteral("统计报表")}};
    for (const auto& [name, caption] : others) {
        auto* page = new QWidget(m_pages);
        page->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(pendingPage(caption, page));
        m_pages->addTab(page, caption);
    }

    // One clickable place of the flow chart, addressed by row and column as FlowChartPage::spot
    // takes them, with what a click does. Spots that lead to a tab use switchPageFromFlowChart,
    // the others openGated.
    struct Spot {
        int row, column;
        std::function<void()> act;
    };
    using M = Navigator::Mode;
    const QList<Spot> spots = {
        {0, 0,
         [this] {
             openGated({Gate::ManageOrFinance, NoRight, WindowId::Products, M::Modal});
         }},
        {0, 1, [this] { switchPageFromFlowChart(NotePage); }},
        {0, 2,
         [this] {
             openGated({Gate::None, {}, WindowId::CustomerOrders, M::Modal});
         }},
        {1, 0,
         [this] {
             openGated({Gate::None, {}, WindowId::Returns, M::Modal});
         }},
        {1, 1, [this] { switchPageFromFlowChart(RecordsPage); }},
        {1, 2,
         [this] {
             openGated({Gate::ManageOrFinance, NoRight, WindowId::Statement, M::Modal});
         }},
        {2, 0, [this] { switchPageFromFlowChart(StatisticsPage); }},
        {2, 1,
         [this] {
             openGated({Gate::ManageOrFinance, NoRight, WindowId::Payments, M::Modal});
         }},
        {2, 2,
         [this] {
             openGated({Gate::ManageOrFinance, NoRight, WindowId::Receivables, M::Modeless});
         }},
    };
    for (const Spot& s : spots)
        connect(flow->spot(s.row, s.column), &QAbstractButton::clicked, this, s.act);
}

// Swaps whatever a sheet holds for the given page. The sheet and its layout stay, so the tab keeps
// its index, caption and object name. The content is reparented to the sheet, which then owns it.
void MainWindow::setPageContent(Page page, QWidget* content)
{
    QWidget* sheet = m_pages->widget(page);
    QLayout* layout = sheet->layout();
    // takeAt hands over the layout item but not its widget, so both are disposed of: the item at
    // once, the widget when control returns to the event loop. Until then it would still be a
    // visible child of the sheet, which is why it is hidden first. The loop ends when takeAt
    // returns null, so an empty layout is fine.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    content->setParent(sheet);
    layout->addWidget(content);
}

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    m_userPane = new QLabel(bar);
    m_userPane->setObjectName(QStringLiteral("userPane"));
    bar->addWidget(m_userPane, 1);
    m_clockPane = new QLabel(bar);
    m_clockPane->setObjectName(QStringLiteral("clockPane"));
    m_clockPane->setMinimumWidth(150);
    m_clockPane->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(m_clockPane);
    m_weekdayPane = new QLabel(bar);
    m_weekdayPane->setObjectName(QStringLiteral("wk"));
    m_weekdayPane->setMinimumWidth(60);
    m_weekdayPane->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(m_weekdayPane);

    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("clock"));
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MainWindow::tickClock);
    // Fills the clock pane at once, since the timer's first timeout comes a full second later. The
    // weekday pane stays empty until startSession, because tickClock stops short of it while
    // nobody is signed in.
    tickClock();
    m_clock->start();
}

void MainWindow::buildTray()
{
    // Without a system tray m_tray stays unset, and the code that hides the icon tests for that.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(AppLook::programIcon(), this);
    m_tray->setObjectName(QStringLiteral("RzTrayIcon1"));
    m_tray->setToolTip(TrayHint);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click brings the window back; other kinds of activation are ignored. A
        // minimized window returns maximized, while one that is merely hidden or covered is shown
        // and raised with the size it had.
        if (reason == QSystemTrayIcon::Trigger) {
            if (isMinimized())
                showMaximized();
            show();
            raise();
            activateWindow();
        }
    });
    m_tray->show();
}

// Registers one trading window for a document kind. The first function makes the window, the
// second prepares it for a showing. The look is copied into the factory, but kind is held by
// reference, so the object passed in must outlive the registration.
void MainWindow::registerDocumentWindow(WindowId id, const DocumentKind& kind, const DocumentWindowLook& look)
{
    m_navigator.registerWindow(
        id,
        [this, &kind, look](QWidget* parent) {
            auto* w = new DocumentWindow(m_db, m_session, kind, look, parent);
            // Gives a new window the clock in force now. Windows that already exist when the clock
            // changes get theirs from setClock.
            w->setClock(m_today);
            // A product picked in the product window fills the document's current line.
            connect(w, &DocumentWindow::productPickRequested, this,
                    [this, w](ProductPickMode mode, const QString& typed) {
                        // Opens the product window straight through the navigator, with no gate,
                        // so a user without the right to manage products can still pick one for a
                        // document. The receiver hands the picked line back to the document window
                        // that asked, held in w.
                        m_navigator.open(WindowId::Products, Navigator::Mode::Modal, [w, mode, typed](QWidget* p) {
                            auto* products = static_cast<ProductWindow*>(p);
                            products->setPickMode(mode);
                            products->setStartSearch(typed);
                            products->setLineReceiver([w](const QVariantMap& line) { w->takeProduct(line); });
                        });
                    });
            return w;
        },
        [this](QWidget* w) {
            auto* window = static_cast<DocumentWindow*>(w);
            // 不显示单价 hides purchase prices only.
            window->setPricesHidden(window->kind().id == DocumentKind::Id::Purchase && m_options.hidePurchasePrices
                                    && !m_session.isManager());
            // The flag is added to the present state, so other state bits of the window are kept.
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
        });
}

void MainWindow::registerOwnWindows()
{
    registerDocumentWindow(WindowId::Purchases, DocumentKind::purchase(), DocumentWindowLook::purchase());
    registerDocumentWindow(WindowId::Returns, DocumentKind::returns(), DocumentWindowLook::returns());
    registerDocumentWindow(WindowId::CustomerOrders, DocumentKind::order(), DocumentWindowLook::order());
    m_navigator.registerWindow(WindowId::Payments, [this](QWidget* parent) {
        return new PaymentWindow(m_db, m_location.folder(), parent);
    });
    m_navigator.registerWindow(WindowId::Receivables, [this](QWidget* parent) {
        return new ReceivablesWindow(m_db, m_location.folder(), parent);
    });
    m_navigator.registerWindow(WindowId::Profit,
                               [this](QWidget* parent) { return new ProfitWindow(m_db, m_location.folder(), parent); });
    m_navigator.registerWindow(WindowId::StockAlarm, [this](QWidget* parent) {
        return new StockAlarmWindow(m_db, m_location.folder(), parent);
    });
    m_navigator.registerWindow(WindowId::StockCard, [this](QWidget* parent) {
        auto* card = new StockCardWindow(m_db, m_location.folder(), parent);
        // A purchase or return move opens its document in its trading window.
        connect(card, &StockCardWindow::documentRequested, this, [this](const QString& kind, const QString& number) {
            // Turns the document name in a stock move into the trading window that can show it. A
            // name other than these two gives nullopt and the request is dropped. The cast below
            // relies on both ids being registered by registerDocumentWindow, so a further id added
            // here must also be a DocumentWindow.
            const std::optional<WindowId> id = kind == QStringLiteral("进货单")   ? std::optional(WindowId::Purchases)
                                               : kind == QStringLiteral("退货单") ? std::optional(WindowId::Returns)
                                                                                   : std::nullopt;
            if (id)
                openGated({Gate::None, {}, *id, Navigator::Mode::Modal},
                          [number](QWidget* w) { static_cast<DocumentWindow*>(w)->openDocument(number); });
        });
        return card;
    });
    m_navigator.registerWindow(WindowId::Users,
                               [this](QWidget* parent) { return new UserWindow(m_db, m_session, parent); });
    m_navigator.registerWindow(
        WindowId::CustomerList,
        [this](QWidget* parent) {
            auto* list = new CustomerListWindow(m_db, m_location.folder(), parent);
            // Customers may have been changed in the list, so the tree is read again when it
            // closes.
            connect(list, &CustomerListWindow::closed, this, &MainWindow::rebuildCustomerTree);
            return list;
        },
        [](QWidget* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    m_navigator.registerWindow(WindowId::CustomerFinder, [this](QWidget* parent) {
        auto* finder = new CustomerFinder(m_db, parent);
        // The choice goes to the tree panel and not to the pages, so the tree moves to the
        // customer that was found.
        connect(finder, &CustomerFinder::customerChosen, m_customerPanel, &CustomerTreePanel::selectLastContaining);
        return finder;
    });
    m_navigator.registerWindow(
        WindowId::Products,
        [this](QWidget* parent) {
            auto* products = new ProductWindow(m_db, m_location.folder(), parent);
            // One label window, so the typed count stays between showings.
            auto* labels = new LabelWindow(LabelSheet(ProgramLayouts::forProgram(m_location.folder())), products);
            products->setBarcodeOpener([labels](const QVariantMap& product) {
                labels->setProduct(product);
                labels->exec();
            });
            return products;
        },
        [this](QWidget* w) {
            // The plain product list; pickers change these in their own preparation.
            auto* products = static_cast<ProductWindow*>(w);
            // These defaults undo what a previous opener left behind. The entry page's picker, for
            // instance, sets Delivery mode and hides the unit column, and without this reset the
            // plain product list would come up the same way afterwards. They must be applied
            // before an opener's own preparation, or they would overwrite it.
            products->setPickMode(ProductPickMode::Browse);
            products->setUnitColumnVisible(true);
            products->setTickColumnVisible(false);
            products->setChooseProductsButtonVisible(false);
            products->setPurchasePricesHidden(m_options.hidePurchasePrices && !m_session.isManager());
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
        });
    m_navigator.registerWindow(
        WindowId::Suppliers, [this](QWidget* parent) { return new SupplierWindow(m_db, m_location.folder(), parent); },
        [](QWidget* w) { w->setWindowState(w->windowState() | Qt::WindowMaximized); });
    m_navigator.registerWindow(WindowId::BackupRestore, [this](QWidget* parent) {
        auto* chooser = new BackupChooser(m_db, m_session, m_location.folder(), parent);
        // Queued, so that the restart begins from the event loop after the chooser's emitting code
        // has returned. A direct call would close the main window from inside the chooser's own
        // restore.
        connect(chooser, &BackupChooser::restored, this, &MainWindow::restartAfterRestore, Qt::QueuedConnection);
        return chooser;
    });
    m_navigator.registerWindow(WindowId::InterfaceLabels, [this](QWidget* parent) {
        auto* window = new InterfaceLabelsWindow(m_db, parent);
        connect(window, &InterfaceLabelsWindow::saved, this, [this](const InterfaceLabels& labels) {
            // Keeps the saved labels as the current set and puts them on the existing pages and
            // windows right away, with no new sign-in needed.
            m_labels = labels;
            applyInterfaceLabels();
        });
        return window;
    });
    m_navigator.registerWindow(WindowId::About,
                               [this](QWidget* parent) { return new AboutWindow(m_options.companyName, parent); });
    m_navigator.registerWindow(WindowId::StartupNotes, [this](QWidget* parent) {
        auto* notes = new NotesWindow(parent);
        connect(notes, &NotesWindow::confirmed, this, [this](bool doNotShowAgain) {
            // The choice is stored for the user and also kept in the running session, because
            // tickNotesTimer looks at the session and does not read the database again.
            SignIn(m_db).setHideStartupNotes(m_session.userKey, doNotShowAgain);
            m_session.hideStartupNotes = doNotShowAgain;
        });
        return notes;
    });
    // The purchase and returns statements: one window each, over one logic told its kind.
    const std::tuple<WindowId, const StatementKind*, StatementWindowLook> statements[] = {
        {WindowId::PurchaseStatement, &StatementKind::purchase(), StatementWindowLook::purchase()},
        {WindowId::ReturnsStatement, &StatementKind::returns(), StatementWindowLook::returns()}};
    for (const auto& [id, kind, look] : statements)
        m_navigator.registerWindow(
            id,
            [this, kind, look](QWidget* parent) {
                return new StatementWindow(m_db, *kind, look, ProgramLayouts::forProgram(m_location.folder()),
                                           m_location.exportsFolder(), parent);
            },
            [this, kind](QWidget* w) {
                // 不显示单价 hides purchase prices only.
                static_cast<StatementWindow*>(w)->setPricesHidden(
                    kind->id == StatementKind::Id::Purchase && m_options.hidePurchasePrices && !m_session.isManager());
                // Sixteen columns: the whole screen.
                w->setWindowState(w->windowState() | Qt::WindowMaximized);
            });
}

// Wires the settings window to the parts that must follow a change. The factory hands m_entry to
// connect directly, so the window must not be made before buildEntryPage has run, though
// registering it earlier is fine.
void MainWindow::registerSettingsWindow()
{
    m_navigator.registerWindow(WindowId::SystemSettings, [this](QWidget* parent) {
        auto* settings = new SettingsWindow(m_db, parent);
        settings->setBackupRoot(m_location.backupRoot());
        connect(settings, &SettingsWindow::recordWritten, this, &MainWindow::applyWrittenSettings);
        connect(settings, &SettingsWindow::numberingSwitched, this,
                [this](bool typedNumbers) { m_entry->switchNumbering(typedNumbers); });
        connect(settings, &SettingsWindow::entryPageWanted, this, [this] { m_pages->setCurrentIndex(NotePage); });
        connect(settings, &SettingsWindow::counterCorrected, this, &MainWindow::showNextNumberOnEntryPage);
        connect(settings, &SettingsWindow::businessDataReset, this, [this] {
            showNextNumberOnEntryPage();
            rebuildCustomerTree();
            // The qualified name is needed: inside MainWindow the bare RecordsPage is the tab's
            // Page value, not the class. The records page is looked up among the children because
            // no member holds it, and a null result skips the reread.
            if (auto* records = findChild<ostrel::RecordsPage*>()) {
                records->reload();
                records->fillChoiceLists();
            }
        });
        connect(settings, &SettingsWindow::choiceListsSaved, m_entry, &EntryPage::fillChoiceLists);
        return settings;
    });
}

// Reads the settings back from the database, so m_options holds what was really stored. The entry
// page is told directly, the records page through the signal. Price hiding needs no call here,
// since the windows concerned ask m_options in their preparation.
void MainWindow::applyWrittenSettings()
{
    m_options = CompanySettings::load(m_db);
    m_entry->setCustomerDetailsVisible(m_options.showCustomerDetails);
    emit customerDetailsVisible(m_options.showCustomerDetails);
}

void MainWindow::showNextNumberOnEntryPage()
{
    m_pages->setCurrentIndex(NotePage);
    // Asks the database and not m_options, so the answer does not depend on whether
    // applyWrittenSettings has already run. With typed numbers only the tab changes, and the
    // number field is left to the user.
    if (!CompanySettings::load(m_db).typedNumbers)
        m_entry->showNextNumber();
}

void MainWindow::registerSummaryWindows()
{
    // One summary window; the statement is that window on its statement kind.
    m_navigator.registerWindow(
        WindowId::Summary, [this](QWidget* parent) { return new SummaryWindow(m_db, m_location.folder(), parent); });
    m_navigator.registerWindow(
        WindowId::Statement, [this](QWidget*) { return m_navigator.instance(WindowId::Summary); },
        [](QWidget* w) {
            auto* summary = static_cast<SummaryWindow*>(w);
            summary->setKind(SummaryKind::Statement);
            summary->runSummaryQuery();
        });
}

void MainWindow::buildStatisticsPage()
{
    // Qualified for the same reason as the records page: the bare name is the tab value, used as
    // such in the next line.
    auto* page = new ostrel::StatisticsPage(this);
    setPageContent(StatisticsPage, page);
    using M = Navigator::Mode;
    struct Report {
        const char* tile;
        GatedAction action;
        // Empty means the action's window needs no kind from here. That also covers
        // customerStatement: it shows the summary window too, but the Statement id has its own
        // preparation that sets the kind.
        std::optional<SummaryKind> kind; // the summary window on this kind
    };
    // Shared by the eight tiles that differ only in the kind they show. A click on summaryPlate,
    // for example, passes this gate, opens the Summary window, sets SummaryKind::Plate and runs
    // the query.
    const GatedAction summary{Gate::ManageOrFinance, NoRight, WindowId::Summary, M::Modal};
    const QList<Report> reports = {
        {"summaryCustomerMonth", summary, SummaryKind::CustomerMonth},
        {"customerStatement", {Gate::ManageOrFinance, NoRight, WindowId::Statement, M::Modal}, std::nullopt},
        {"summaryCustomer", summary, SummaryKind::Customer},
        {"summaryPlateMonth", summary, SummaryKind::PlateMonth},
        {"summaryPlate", summary, SummaryKind::Plate},
        {"summarySalesperson", summary, SummaryKind::Salesperson},
        {"summarySalespersonMonth", summary, SummaryKind::SalespersonMonth},
        {"summaryMonth", summary, SummaryKind::Month},
        {"summaryProduct", summary, SummaryKind::Product},
        {"profit", {Gate::ManageOrFinance, NoRight, WindowId::Profit, M::Modeless}, std::nullopt},
        {"receivables", {Gate::ManageOrFinance, NoRight, WindowId::Receivables, M::Modeless}, std::nullopt},
        {"stockAlarm", {Gate::None, {}, WindowId::StockAlarm, M::Modeless}, std::nullopt},
        {"stockCard", {Gate::ManageOrFinance, NoRight, WindowId::StockCard, M::Modeless}, std::nullopt},
        {"purchaseStatement", {Gate::None, {}, WindowId::PurchaseStatement, M::Modal}, std::nullopt},
        {"returnsStatement", {Gate::None, {}, WindowId::ReturnsStatement, M::Modal}, std::nullopt},
    };
    for (const Report& r : reports) {
        const GatedAction action = r.action;
        const std::optional<SummaryKind> kind = r.kind;
        connect(page->tile(QString::fromLatin1(r.tile)), &QAbstractButton::clicked, this, [this, action, kind] {
            if (!kind) {
                openGated(action);
                return;
            }
            // The window keeps its filter texts; it opens on this kind's result.
            openGated(action, [kind](QWidget* w) {
                auto* summary = static_cast<SummaryWindow*>(w);
                summary->setKind(*kind);
                summary->runSummaryQuery();
            });
        });
    }
}

// Connects the records page to the tree, the entry page and the settings. It needs m_customerPanel
// and m_entry, so both must be built before it.
void MainWindow::buildRecordsPage()
{
    auto* records = new ostrel::RecordsPage(m_db, this);
    setPageContent(RecordsPage, records);
    // Handed over as a function and not as a value: nobody is signed in when the page is built,
    // and the function returns whatever session is current when the page asks.
    records->setSessionSource([this] { return m_session; });
    records->openFirstList();
    records->fillChoiceLists();
    // The records page finds a customer's notes by name, so the id in the signal is dropped.
    // Naming records as the context ends the connection together with the page.
    connect(this, &MainWindow::customerSelected, records,
            [records](qint64, const QString& name) { records->showCustomer(name); });
    connect(m_customerPanel, &CustomerTreePanel::customerSearched, records, &ostrel::RecordsPage::showCustomerLike);
    connect(m_entry, &EntryPage::noteSaved, records, &ostrel::RecordsPage::reload);
    connect(this, &MainWindow::customerDetailsVisible, records, &ostrel::RecordsPage::setCustomerDetailsVisible);
    connect(records, &ostrel::RecordsPage::noteCopied, this, [this] {
        // The entry page proposes its next number again, then the records page comes back.
        m_pages->setCurrentIndex(NotePage);
        m_entry->showNextNumber();
        m_pages->setCurrentIndex(RecordsPage);
    });
}

// Builds the delivery note page and gives it its ways out: picking a product, browsing products
// and finding a customer are functions set from here, so the page does not deal with the navigator
// itself.
void MainWindow::buildEntryPage()
{
    m_entry = new EntryPage(m_db, this);
    setPageContent(NotePage, m_entry);
    connect(this, &MainWindow::customerSelected, m_entry, &EntryPage::setCustomer);
    // Both slots run each time the window becomes active while someone is signed in. Direct
    // connections are called in the order they were made, so the date picker is reset before the
    // page catches up with the day.
    connect(this, &MainWindow::activated, m_entry, &EntryPage::resetDatePicker);
    connect(this, &MainWindow::activated, m_entry, &EntryPage::catchUpWithToday);
    connect(m_entry, &EntryPage::noteSaved, this, [this] { m_pages->setCurrentIndex(NotePage); });
    m_entry->setProductPicker([this](const QString& typed) {
        // Picking for a note passes no gate, unlike the browsing below. This preparation replaces
        // the plain list's defaults: Delivery mode, the note's customer, and no unit column. The
        // customer is read from the entry page at this moment, so the window works for the
        // customer now on the note.
        m_navigator.open(WindowId::Products, Navigator::Mode::Modal, [this, typed](QWidget* w) {
            auto* products = static_cast<ProductWindow*>(w);
            products->setStartSearch(typed);
            products->setPickMode(ProductPickMode::Delivery);
            products->setDeliveryCustomer(m_entry->customerPsid(), m_entry->customerName());
            products->setUnitColumnVisible(false);
            products->setLineReceiver([this](const QVariantMap& line) { m_entry->receivePickedLine(line); });
        });
    });
    m_entry->setProductBrowser([this] {
        // Browsing and editing (mode "xg"): the same window, and the same gate, as "产品资料&E".
        openGated({Gate::ManageOrFinance, NoProductsRight, WindowId::Products, Navigator::Mode::Modal},
                  [](QWidget* w) { static_cast<ProductWindow*>(w)->setPickMode(ProductPickMode::Edit); });
    });
    m_entry->setCustomerFinder([this](const QPoint& mouse) {
        // The finder is fetched and placed before it is opened, so it appears at the mouse and
        // does not jump there. If the instance is no CustomerFinder, placing is skipped and the
        // window is still opened.
        if (auto* finder = qobject_cast<CustomerFinder*>(m_navigator.instance(WindowId::CustomerFinder)))
            finder->placeAt(mouse);
        m_navigator.open(WindowId::CustomerFinder, Navigator::Mode::Modal);
    });
}

// The common way to a window that may need a right. On a refusal nothing is opened or prepared.
// Gate::None is used for windows without a required right, and extraPrepare carries what this one
// opening needs, such as a document number or a summary kind.
void MainWindow::openGated(const GatedAction& action, const Navigator::Prepare& extraPrepare)
{
    if (!passGate(m_session, action.gate, action.refusal))
        return;
    m_navigator.open(action.window, action.mode, extraPrepare);
}

void MainWindow::openReportFormats()
{
    // The format window the entry page prints through, here managing the stored
    // layouts for the note selected on the records page. Modal for the user, but
    // not blocking: nothing follows its closing except the records page rereading.
    auto* records = findChild<ostrel::RecordsPage*>();
    FormatWindow* formats = FormatWindow::instance(m_db, this);
    // The mark sits on the window itself, so the closed signal is connected once per window
    // object. Without it each further click on the button would add a connection, and closing
    // would reread the records page that many times.
    if (!formats->property("wiredToRecords").toBool()) {
        formats->setProperty("wiredToRecords", true);
        connect(formats, &FormatWindow::closed, this, [this] {
            if (auto* r = findChild<ostrel::RecordsPage*>())
                r->reload();
        });
    }
    formats->setSession(m_session);
    formats->prepareForManaging();
    // Takes the note in the current row of the records grid, so the user's selection there decides
    // which note the layouts are shown with. If there is no records page, 0 is passed.
    formats->setSavedNote(records ? records->records()->key(records->recordGrid()->currentRow()) : 0);
    formats->refresh();
    // Application modality blocks the other windows for the user, yet show returns immediately,
    // unlike exec. That is why the reread after closing hangs on the closed signal and not on code
    // after this call.
    formats->setWindowModality(Qt::ApplicationModal);
    formats->show();
    formats->raise();
    formats->activateWindow();
}

void MainWindow::switchPageFromFlowChart(Page page)
{
    // The flow chart's page links work only while the flow chart is showing.
    if (m_pages->currentIndex() == FlowPage)
        m_pages->setCurrentIndex(page);
}

void MainWindow::rebuildCustomerTree()
{
    m_customerPanel->reload();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShow) {
        // A window gets a show event again whenever it comes back from being hidden, so the flag
        // keeps the sign-in to the first one. If startSession has already been called by then, no
        // sign-in is asked for.
        m_firstShow = false;
        if (!m_signedIn)
            QTimer::singleShot(0, this, &MainWindow::runSignIn);
    }
}

void MainWindow::runSignIn()
{
    LoginWindow login(m_db, this);
    if (login.exec() != QDialog::Accepted) {
        // Giving up the sign-in ends the program. m_signedIn is still false here, so closeEvent
        // makes no backup.
        close();
        return;
    }
    startSession(login.session());
}

// Puts a signed-in user to work. The session and options are stored first, because gates, window
// preparations and the records page read them. The entry page gets its session, date and choice
// lists before its numbering is prepared. sessionStarted goes out last, so a listener finds the
// pages filled and the flow chart in front.
void MainWindow::startSession(const Session& session)
{
    m_session = session;
    m_signedIn = true;
    m_options = CompanySettings::load(m_db);
    // A user with no right recorded is shown as having none, so the pane does not end in an empty
    // label.
    m_userPane->setText(QStringLiteral("操作员：%1   权限：%2")
                            .arg(session.enteredName, session.right.isEmpty() ? QStringLiteral("无") : session.right));
    // tickClock compares against this day to notice midnight, so it is set together with the
    // weekday text and the day folder below.
    m_shownDay = m_today.today();
    m_weekdayPane->setText(weekdayName(m_shownDay));
    m_notesTicks = 0;
    m_notesTimer->start();

    rebuildCustomerTree();
    m_customerPanel->tree()->setFocus();

    m_entry->setSession(session);
    m_entry->setDeliveryDate(m_shownDay);
    m_entry->fillChoiceLists();
    m_entry->prepareNumbering(m_options.typedNumbers);
    m_labels = InterfaceLabels::load(m_db);
    applyInterfaceLabels();

    m_dayFolder = DataBackup::ensureDayFolder(m_location.folder(), m_shownDay);
    AppLook::apply(m_options.standardLook);
    m_entry->setCustomerDetailsVisible(m_options.showCustomerDetails);
    emit customerDetailsVisible(m_options.showCustomerDetails);
    m_pages->setCurrentIndex(FlowPage);
    emit sessionStarted();
}

// Sets the labels on each place found among the window's children. findChildren searches at any
// depth, so a sheet and a page within it that share a name are both returned. For the inner one
// the walk upwards meets the outer one and it is skipped; for the outer one the walk ends at null
// and it is labelled, once.
void MainWindow::applyInterfaceLabels()
{
    for (const QString& place : InterfaceLabelTargets::places()) {
        for (QWidget* w : findChildren<QWidget*>(place)) {
            // A page inside a sheet of the same name is reached through the sheet.
            const QWidget* up = w->parentWidget();
            while (up && up->objectName() != place)
                up = up->parentWidget();
            if (!up)
                applyLabelsTo(w);
        }
    }
}

void MainWindow::applyLabelsTo(QWidget* window)
{
    // Targets that cannot be found are only logged. The others on the same window still get their
    // labels, and the user is not interrupted.
    const QStringList missing = InterfaceLabelTargets::apply(m_labels, window);
    if (!missing.isEmpty())
        qWarning("interface labels: %s has no %s", qPrintable(window->objectName()),
                 qPrintable(missing.join(QStringLiteral(", "))));
}

// Replaces the source of today's date for the main window and the parts already made that depend
// on it. From the move onwards only m_today may be used, as the parameter has been emptied. The
// closing tick handles a changed day at once instead of up to a second later.
void MainWindow::setClock(Clock clock)
{
    m_today = std::move(clock);
    m_entry->setClock(m_today);
    for (auto* records : findChildren<ostrel::RecordsPage*>())
        records->setClock(m_today);
    for (auto* documents : findChildren<DocumentWindow*>())
        documents->setClock(m_today);
    tickClock();
}

void MainWindow::tickClock()
{
    // The pane shows the system's time. The day compared below comes from m_today, so a clock set
    // through setClock moves the weekday, the day folder and the note's date, but not this text.
    m_clockPane->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const QDate today = m_today.today();
    // Before the sign-in there is no shown day to compare with, and startSession does this work
    // itself. Afterwards the test is false only once per change: if the shown day is 31 March and
    // the tick finds 1 April, the lines below run, m_shownDay becomes 1 April, and the next tick
    // returns here again.
    if (!m_signedIn || today == m_shownDay)
        return;
    // Midnight passed while the program runs.
    m_shownDay = today;
    m_weekdayPane->setText(weekdayName(today));
    m_dayFolder = DataBackup::ensureDayFolder(m_location.folder(), today);
    m_entry->catchUpWithToday();
}

void MainWindow::tickNotesTimer()
{
    // Counts 0 to 4 over four ticks and lets the fifth through. At one tick a second the notes
    // come about five seconds after the sign-in, when the main window has settled.
    if (m_notesTicks < 4) {
        ++m_notesTicks;
        return;
    }
    // The fifth tick: once per run.
    m_notesTimer->stop();
    if (m_session.hideStartupNotes)
        return;
    auto* notes = qobject_cast<NotesWindow*>(m_navigator.instance(WindowId::StartupNotes));
    notes->setDoNotShowAgain(m_session.hideStartupNotes);
    // open shows the notes as a modal dialog but returns at once, so this timer slot is not held
    // up until the user confirms. The answer arrives through the confirmed signal.
    notes->open();
}

// Looks in the working directory, then beside the program, then in the shared-data folder, and the
// first file that exists wins. For a program in /usr/bin the last place is
// /usr/share/ostrel/guide/index.html. If none exists, the path beside the program is returned, so
// the caller must test it and can name it in its message.
QString MainWindow::helpDocumentPath()
{
    const QDir program(QCoreApplication::applicationDirPath());
    const QString beside = program.absoluteFilePath(HelpDocument);
    for (const QString& path : {QDir::current().absoluteFilePath(HelpDocument), beside,
                                program.absoluteFilePath(QStringLiteral("../share/ostrel/") + HelpDocument)})
        if (QFileInfo::exists(path))
            return QDir::cleanPath(path);
    return beside;
}

void MainWindow::showHelpDocument()
{
    const QString path = helpDocumentPath();
    const QString shown = QDir::toNativeSeparators(path);
    // Two different failures get two texts: the guide is not there, or it is there but the desktop
    // could not open it. The second test runs only when the file exists.
    if (!QFileInfo::exists(path))
        Prompter::current().message(QStringLiteral("信息"), noHelpText(shown), Prompter::Icon::Information);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Prompter::current().message(QStringLiteral("信息"), noHelpViewerText(shown), Prompter::Icon::Information);
}

// Tries the known calculators in this order and returns the full path of the first one found on
// the search path. An empty string means that none is installed.
QString MainWindow::calculatorProgram()
{
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return program;
    }
    return {};
}

void MainWindow::startCalculator()
{
    const QString program = calculatorProgram();
    if (program.isEmpty()) {
        Prompter::current().message(QStringLiteral("信息"), noCalculatorText(), Prompter::Icon::Information);
        return;
    }
    // Started detached, so the calculator is independent of this program and stays open after it
    // is closed.
    if (!QProcess::startDetached(program, {}))
        Prompter::current().refuse(QStringLiteral("计算器程序“%1”不能启动。").arg(QDir::toNativeSeparators(program)));
}

void MainWindow::showAbout()
{
    m_navigator.open(WindowId::About, Navigator::Mode::Modal);
}

bool MainWindow::event(QEvent* event)
{
    // The pages use this signal to catch up with the date, which makes sense only once a session
    // exists. It goes out before the base class handles the activation, and the event is still
    // passed on.
    if (event->type() == QEvent::WindowActivate && m_signedIn)
        emit activated();
    return QMainWindow::event(event);
}

// Sets what restartAfterRestore calls in place of launching the executable again. The function
// returns whether the start succeeded, and false leads to the message asking the user to restart
// by hand. An empty function brings back the default.
void MainWindow::setRestarter(std::function<bool()> restart)
{
    m_restart = std::move(restart);
}

void MainWindow::restartAfterRestore()
{
    // Every window holds data read before the restore: start the program afresh.
    m_restarting = true;
    close();
    // The new program is started after this window has closed. close returns here, so the rest of
    // the method still runs. The default start passes on the same arguments; mid(1) drops the
    // first entry, which is the program's own name, so a list of name, a, b becomes a, b.
    const bool started = m_restart ? m_restart()
                                   : QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                                             QCoreApplication::arguments().mid(1));
    if (!started)
        Prompter::current().refuse(QStringLiteral("数据已经恢复，但程序没有能自动重新启动（“%1”）。\n"
                                                  "请重新启动本程序，读入恢复后的数据。")
                                       .arg(QDir::toNativeSeparators(QCoreApplication::applicationFilePath())));
}

// Makes the closing backup when three things hold: someone signed in, the database is one that is
// backed up as a file, and the close is not part of a restart. The event is accepted on every
// path, so a failed backup is reported but does not keep the program open.
void MainWindow::closeEvent(QCloseEvent* event)
{
    // After a restore the day's copy keeps the data of the day; what the restore replaced
    // is kept beside the data file.
    if (m_signedIn && m_db.sql().backsUpAsFile() && !m_restarting) {
        // The day of the closing, not of the sign-in: the program may have run past midnight.
        const QString folder = DataBackup::ensureDayFolder(m_location.folder(), m_today.today());
        // A large file takes a while: the copy shows how far it is instead of a frozen window.
        QProgressDialog progress(QStringLiteral("正在备份数据…"), QString(), 0, 0, this);
        progress.setWindowTitle(QStringLiteral("自动备份"));
        progress.setWindowModality(Qt::WindowModal);
        // Shown before the copy starts: the first report of a large file may be seconds away.
        progress.setMinimumDuration(0);
        // By default the dialog resets and hides itself when the value reaches the maximum. Both
        // are switched off so that it stays until the copy has returned and close is called.
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.show();
        // Lets the dialog paint itself while this method keeps the thread busy. User input is held
        // back, so no click or key can reach the program in the middle of closing.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const QString problem =
            DataBackup(m_db)
                .backupAtClosing(folder,
                                 [&progress](int done, int total) {
                                     // WaitingForOthers is a mark in the place of a total, not a
                                     // number of steps. It changes the text and sets both figures
                                     // to 0, which turns the bar back into a busy one. An ordinary
                                     // report, say 30 of 120, goes through unchanged and fills a
                                     // quarter.
                                     if (total == SQLiteCopy::WaitingForOthers) {
                                         progress.setLabelText(SQLiteCopy::waitingText());
                                         total = done = 0;
                                     }
                                     progress.setMaximum(total);
                                     progress.setValue(done);
                                     QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                 })
                .problem;
        progress.close();
        // An empty text means the backup succeeded, and nothing is shown. Otherwise the reason is
        // put into Chinese for the user, and closing goes on once the message is dismissed.
        if (!problem.isEmpty())
            Prompter::current().message(QStringLiteral("信息"), QStringLiteral("自动备份没有完成：%1").arg(inChinese(problem)),
                                        Prompter::Icon::Warning);
    }
    // Takes the icon away with the window, so that none is left in the tray to click after
    // closing.
    if (m_tray)
        m_tray->hide();
    event->accept();
}

} // namespace ostrel
