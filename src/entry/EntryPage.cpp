/*
 * Runs the delivery-note entry page: it shows a customer's working lines, takes in products and
 * turns the lines into a saved or printed note. m_psid ties the page together: 0 means no
 * customer, which disables the grid, the quick box and the pick buttons and stops the saving and
 * picking actions. Products arrive through the quick box, the pick windows or typing, and end up
 * in WorkingLines, whose signals refresh the totals and the price history. Saving and printing go
 * through readyToSave, hand a draft to NotePrintFlow, and end in afterSave on success or a reload
 * of the lines otherwise.
 */
#include "entry/EntryPage.h"

#include "core/ChineseAmount.h"
#include "core/Money.h"
#include "data/Database.h"
#include "domain/CompanySettings.h"
#include "domain/NoteNumbering.h"
#include "entry/NoteHeaderPanel.h"
#include "entry/NoteSaver.h"
#include "entry/OrderPickWindow.h"
#include "entry/PriceHistoryPanel.h"
#include "entry/ProductPickWindow.h"
#include "entry/QuickEntry.h"
#include "entry/WorkingLines.h"
#include "masterdata/BasicLists.h"
#include "printing/FormatWindow.h"
#include "printing/NotePrinter.h"
#include "printing/PrinterSettings.h"
#include "report/Report.h"
#include "report/ReportOutput.h"
#include "report/ui/ReportPreview.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompter.h"

#include <QAction>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

// The order of building matters. The lines and the header panel come first, because buildGrid sets
// m_lines as its model and buildQuickStrip places two of the header's boxes. The signals are
// connected once every widget they touch exists.
EntryPage::EntryPage(Database& db, QWidget* parent) : QWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("entryPage"));
    m_lines = new WorkingLines(db, this);
    m_header = new NoteHeaderPanel(db, this);

    buildGrid();
    m_priceHistory = new PriceHistoryPanel(db, this);

    m_capitals = new QLineEdit(this);
    m_capitals->setObjectName(QStringLiteral("jedx"));
    QFont big = m_capitals->font();
    big.setPointSizeF(big.pointSizeF() * 1.15);
    big.setBold(true);
    m_capitals->setFont(big);
    m_capitals->setStyleSheet(QStringLiteral("color: #b3261e;"));
    auto* saveLater = new QPushButton(QStringLiteral("以后打印&N"), this);
    saveLater->setObjectName(QStringLiteral("BitBtn19"));
    // In a dialog, an auto-default button can be pressed by the Enter key. Enter is used for entry
    // on this page, so it is turned off for the buttons here.
    saveLater->setAutoDefault(false);
    // The capitals have a row of their own: a total in the millions reads
    // "人民币玖佰玖拾玖万…圆玖角玖分", which the buttons beside it would cut.
    m_capitals->setMinimumWidth(
        QFontMetrics(big).horizontalAdvance(QStringLiteral("人民币负玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分")) + 16);
    auto* capitalsRow = new QHBoxLayout;
    capitalsRow->addWidget(new QLabel(QStringLiteral("金额(大写)："), this));
    capitalsRow->addWidget(m_capitals, 1);
    auto* clearNote = new QLabel(QStringLiteral("(送货产品清单可设置自动清除)"), this);
    clearNote->setStyleSheet(QStringLiteral("color: #6b7f99;"));
    capitalsRow->addWidget(clearNote);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(saveLater);
    auto* print = new QPushButton(QStringLiteral("送货单直接打印&Y"), this);
    print->setObjectName(QStringLiteral("BitBtn10"));
    print->setToolTip(QStringLiteral("按 系统设置 默认送货单格式 直接打印 送货单"));
    print->setAutoDefault(false);
    bottom->addWidget(print);
    auto* previewPrintButton = new QPushButton(QStringLiteral("送货单预览打印&V"), this);
    previewPrintButton->setObjectName(QStringLiteral("BitBtn18"));
    previewPrintButton->setToolTip(QStringLiteral("选择报表格式预览打印，关闭后保存送货单"));
    previewPrintButton->setAutoDefault(false);
    bottom->addWidget(previewPrintButton);
    auto* preview = new QPushButton(QStringLiteral("预览&P"), this);
    preview->setObjectName(QStringLiteral("BitBtn36"));
    preview->setAutoDefault(false);
    bottom->addWidget(preview);
    auto* printNote = new QLabel(QStringLiteral("(打印后自动保存送货单记录)"), this);
    printNote->setStyleSheet(QStringLiteral("color: #6b7f99;"));
    bottom->addWidget(printNote);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_header);
    layout->addWidget(buildQuickStrip());
    auto* linesRow = new QHBoxLayout;
    linesRow->addWidget(m_grid, 1);
    linesRow->addWidget(m_priceHistory);
    layout->addLayout(linesRow, 1);
    layout->addLayout(capitalsRow);
    layout->addLayout(bottom);

    connect(saveLater, &QPushButton::clicked, this, &EntryPage::saveForLater);
    connect(preview, &QPushButton::clicked, this, &EntryPage::previewNote);
    connect(previewPrintButton, &QPushButton::clicked, this, &EntryPage::previewPrint);
    connect(print, &QPushButton::clicked, this, &EntryPage::printDirect);
    connect(m_lines, &WorkingLines::totalsChanged, this, &EntryPage::updateTotals);
    connect(m_lines, &WorkingLines::editRefused, this,
            [](const QString& reason) { Prompter::current().refuse(reason); });
    // A changed received amount leaves the total as it is but alters what is owed, so the totals
    // are shown again from the current sum.
    connect(m_header, &NoteHeaderPanel::receivedChanged, this, [this] { updateTotals(m_lines->total()); });
    connect(m_header, &NoteHeaderPanel::passedLastBox, this, &EntryPage::focusLines);
    // m_finder is tested when the request comes, not here, so it may be set after the page is
    // built, or not at all.
    connect(m_header, &NoteHeaderPanel::findCustomerRequested, this, [this](const QPoint& mouse) {
        if (m_finder)
            m_finder(mouse);
    });
    // The prices follow the current line, and the line's product once it is entered or picked.
    connect(m_grid, &DataGrid::currentCellChanged, this, [this] { showPriceHistory(); });
    connect(m_lines, &QAbstractItemModel::modelReset, this, [this] { showPriceHistory(); });
    connect(m_lines, &QAbstractItemModel::dataChanged, this, [this] { showPriceHistory(); });
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, [this] { showPriceHistory(); });
    // The page starts without a customer. This comes last because setCustomer reaches the grid,
    // the quick box, the pick buttons and the price panel.
    updateTotals(0);
    setCustomer(0, QString());
}

// Without a customer or a current line, the panel is given empty texts instead of being skipped,
// so it does not go on showing the prices of the line before. reread is passed on for the case
// where customer and product are the same but the stored prices have changed.
void EntryPage::showPriceHistory(bool reread)
{
    const int row = m_grid->currentRow();
    // The current row can be -1, or lie past the end after lines were removed, so it is checked
    // before the model is asked for values.
    const bool onLine = m_psid != 0 && row >= 0 && row < m_lines->rowCount();
    const QString code = onLine ? m_lines->value(row, QStringLiteral("商品编号")).toString() : QString();
    const QString name = onLine ? m_lines->value(row, QStringLiteral("名称")).toString() : QString();
    m_priceHistory->showFor(m_psid ? customerName() : QString(), code, name, reread);
}

// Enter in the quick box does not enter the product itself. It moves the focus to m_temp, the box
// loses focus, eventFilter sees that and calls quickEnter, which puts the focus back once the
// product is entered. A barcode scanner that ends its code with Enter takes the same path.
QWidget* EntryPage::buildQuickStrip()
{
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 2, 0, 2);
    auto* quickLabel = new QLabel(QStringLiteral("快捷"), strip);
    QFont f = quickLabel->font();
    f.setBold(true);
    quickLabel->setFont(f);
    m_quick = new QLineEdit(strip);
    m_quick->setObjectName(QStringLiteral("sp"));
    m_quick->setPlaceholderText(QStringLiteral("产品编号、条码、名称或拼音码，按回车"));
    m_quick->setMinimumWidth(300);
    m_quick->installEventFilter(this);
    m_temp = new QLineEdit(strip);
    m_temp->setObjectName(QStringLiteral("tempedit"));
    // Zero width instead of hidden, because a hidden widget cannot take the focus and the step
    // from Enter to quickEnter depends on it.
    m_temp->setFixedWidth(0);
    m_temp->setFrame(false);
    connect(m_quick, &QLineEdit::returnPressed, this, [this] { m_temp->setFocus(); });

    auto note = [strip](const QString& text) {
        auto* l = new QLabel(text, strip);
        l->setStyleSheet(QStringLiteral("color: #6b7f99;"));
        return l;
    };
    row->addWidget(quickLabel);
    row->addWidget(new QLabel(QStringLiteral("输入"), strip));
    row->addWidget(m_quick);
    row->addWidget(m_temp);
    row->addWidget(note(QStringLiteral("(支持条码枪扫描)")));
    row->addWidget(note(QStringLiteral("(鼠标右键增加送货产品)")));
    row->addSpacing(12);
    m_pickProductsButton = new QPushButton(QStringLiteral("选择产品资料&S"), strip);
    m_pickProductsButton->setObjectName(QStringLiteral("xzcpButton"));
    m_pickOrdersButton = new QPushButton(QStringLiteral("选择订单产品&O"), strip);
    m_pickOrdersButton->setObjectName(QStringLiteral("xzddButton"));
    for (QPushButton* b : {m_pickProductsButton, m_pickOrdersButton}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    m_productsButton = new QPushButton(QStringLiteral("&M商品"), strip);
    m_productsButton->setObjectName(QStringLiteral("spzlButton"));
    m_productsButton->setAutoDefault(false);
    // Stays hidden until setProductBrowser supplies something for it to open.
    m_productsButton->hide();
    row->addWidget(m_productsButton);
    connect(m_pickProductsButton, &QPushButton::clicked, this, &EntryPage::pickProducts);
    connect(m_pickOrdersButton, &QPushButton::clicked, this, &EntryPage::pickOrderLines);
    connect(m_productsButton, &QPushButton::clicked, this, [this] {
        if (m_productBrowser)
            m_productBrowser();
    });
    row->addStretch();
    // These boxes belong to the header panel, which goes on reading them; they are just laid out
    // in this strip.
    row->addWidget(m_header->receivedBox());
    row->addWidget(m_header->owedBox());
    return strip;
}

// Sets up the columns by field name, the footers and the context menu. m_lines has to exist
// already, as it becomes the grid's model here.
void EntryPage::buildGrid()
{
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("hgrid"));
    m_grid->setModel(m_lines);
    m_grid->setHint(QStringLiteral("可保留送货清单，下次输入数量即可，有数量才会打印送货单。"));
    using Footer = GridColumn::FooterKind;
    using Number = GridColumn::Number;
    m_grid->setColumns({
        {.field = QStringLiteral("商品编号"), .title = QStringLiteral("产品编号/条码"), .width = 120},
        {.field = QStringLiteral("名称"), .title = QStringLiteral("品 名"), .width = 180},
        {.field = QStringLiteral("规格型号"), .footer = Footer::Text, .footerText = QStringLiteral("合计：")},
        {.field = QStringLiteral("数量"),
         .title = QStringLiteral("送货数量"),
         .number = Number::AsTyped,
         .footer = Footer::Sum},
        {.field = QStringLiteral("售价"), .title = QStringLiteral("单价"), .number = Number::Price},
        {.field = QStringLiteral("折扣"), .title = QStringLiteral("折扣(%)"), .number = Number::AsTyped},
        {.field = QStringLiteral("税率"), .title = QStringLiteral("税率(%)"), .number = Number::AsTyped},
        {.field = QStringLiteral("金额"), .number = Number::Amount, .footer = Footer::Sum, .footerGroupDigits = true},
        {.field = QStringLiteral("备注"), .width = 140},
        {.field = QStringLiteral("条码"), .visible = false},
        {.field = QStringLiteral("单位数量"), .visible = false},
        {.field = QStringLiteral("散数单位"), .visible = false},
    });
    m_grid->setAlternateRowColor(QColor(0xf1, 0xf7, 0xff));
    m_grid->setAppendMode(DataGrid::AppendMode::InsertRows);
    // The rows stay in the order of the model. Other methods pass the grid's current row to
    // m_lines unconverted.
    m_grid->setSortMode(DataGrid::SortMode::None);

    auto* menu = new QMenu(m_grid);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    menu->addAction(QStringLiteral("选择产品"), this, &EntryPage::browseProducts);
    menu->addSeparator();
    menu->addAction(QStringLiteral("增加"), this, &EntryPage::addLine);
    menu->addAction(QStringLiteral("修改"), this, [this] {
        const QModelIndex i = m_grid->currentIndex();
        // edit() needs an index of the view's own model, so the view is asked for its index again.
        if (i.isValid())
            m_grid->view()->edit(m_grid->view()->currentIndex());
    });
    menu->addAction(QStringLiteral("删除"), this, &EntryPage::deleteLine);
    menu->addSeparator();
    menu->addAction(QStringLiteral("全部删除"), this, &EntryPage::deleteAllLines);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as a table view, Qt gives this position in viewport coordinates, so
    // the viewport does the mapping. Mapping through the view itself would shift the menu by the
    // size of the headers.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(m_grid->view()->viewport()->mapToGlobal(p)); });
    connect(m_grid, &DataGrid::cellDoubleClicked, this, &EntryPage::browseProducts);
}

// The lists are read from the database at the time of the call, so a unit or colour added later
// appears after the next call.
void EntryPage::fillChoiceLists()
{
    const BasicLists lists(m_db);
    m_header->fillChoiceLists();
    m_grid->setPickList(QStringLiteral("单位"), lists.units());
    m_grid->setPickList(QStringLiteral("产地"), lists.colours());
}

// An empty function takes the button away again.
void EntryPage::setProductBrowser(std::function<void()> browser)
{
    m_productBrowser = std::move(browser);
    m_productsButton->setVisible(bool(m_productBrowser));
}

QString EntryPage::customerName() const
{
    return m_header->customerName();
}

// Makes another customer current, or none with 0. m_psid is set first because showCustomer works
// from it, and showCustomer comes before the load because customerName() reads the name from the
// header panel. With 0 the lines are loaded for an empty name.
void EntryPage::setCustomer(qint64 psid, const QString& name)
{
    m_psid = psid;
    // Unit prices show with the decimals the printed note uses; read afresh, as settings may change.
    const int priceDecimals = CompanySettings::load(m_db).priceDecimals;
    m_grid->setPriceDecimals(priceDecimals);
    m_priceHistory->setPriceDecimals(priceDecimals);
    showCustomer();
    m_lines->load(psid ? customerName() : QString(), psid);
    // A pick list left open beside the page adds to the customer shown here.
    if (m_productPick)
        m_productPick->followCustomer(psid ? customerName() : QString());
    Q_UNUSED(name);
}

// Also called after a save, to show the customer's details afresh; the lines are not touched here.
void EntryPage::showCustomer()
{
    m_header->showCustomer(m_psid);
    const bool enabled = m_psid != 0;
    m_grid->setEnabled(enabled);
    m_quick->setEnabled(enabled);
    m_pickProductsButton->setEnabled(enabled);
    m_pickOrdersButton->setEnabled(enabled);
}

// The words and the owed amount are both made from the one rounded figure, so they cannot differ
// by a rounding step.
void EntryPage::updateTotals(double total)
{
    const double t = round4(total);
    m_capitals->setText(amountInWords(t));
    m_header->showOwed(t);
}

void EntryPage::prepareNumbering(bool typedNumbers)
{
    m_header->prepareNumbering(typedNumbers);
}

void EntryPage::showNextNumber()
{
    m_header->showNextNumber();
}

void EntryPage::switchNumbering(bool typedNumbers)
{
    m_header->switchNumbering(typedNumbers);
}

// The number lives in the header panel and the page keeps no copy, so this gives what the box
// holds at the moment, including a number the user has typed.
QString EntryPage::shownNumber() const
{
    return m_header->number();
}

void EntryPage::setDeliveryDate(const QDate& date)
{
    m_header->setDeliveryDate(date);
}

void EntryPage::resetDatePicker()
{
    m_header->resetDatePicker();
}

void EntryPage::setClock(Clock clock)
{
    m_header->setClock(std::move(clock));
}

void EntryPage::catchUpWithToday()
{
    m_header->catchUpWithToday();
}

void EntryPage::setCustomerDetailsVisible(bool visible)
{
    m_header->setCustomerDetailsVisible(visible);
}

// The first cell is chosen only when no cell is current, so coming back to the grid keeps the
// user's place.
void EntryPage::focusLines()
{
    m_grid->setFocus();
    if (m_lines->rowCount() > 0 && m_grid->currentRow() < 0)
        m_grid->setCurrentCell(0, 0);
}

// Any loss of focus enters the text, so Tab or a click elsewhere works like Enter. An empty box is
// passed over, which lets the user leave it freely. Returning false lets the box handle the event
// itself as well.
bool EntryPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_quick && event->type() == QEvent::FocusOut && !m_quick->text().isEmpty()) {
        quickEnter();
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// Three endings: without a customer, or with several matches, the text stays in the box; otherwise
// the product is entered and the box is cleared for the next one.
void EntryPage::quickEnter()
{
    const QString text = m_quick->text();
    if (text.isEmpty())
        return;
    if (m_psid == 0) {
        Prompter::current().refuse(QStringLiteral("请先在左边选择客户!"));
        return;
    }
    const QuickEntry::Result r = QuickEntry(m_db).enter(text, m_psid, customerName());
    if (r.outcome == QuickEntry::Outcome::SeveralMatch) {
        // The picker gets the typed text to choose from. Nothing has been added to the grid yet,
        // so there is nothing to reload.
        if (m_productPicker)
            m_productPicker(text);
        return;
    }
    m_quick->clear();
    // The line was written through the database, not through the model, so the model has to be
    // reloaded before rowOfLine can find it.
    m_lines->reload();
    const int row = m_lines->rowOfLine(r.lineId);
    if (row >= 0)
        m_grid->setCurrentCell(row, m_lines->fieldIndex(QStringLiteral("数量")));
    // The quantity cell of the new line is current, but the focus returns to the quick box, so the
    // next product can be scanned at once.
    m_quick->setFocus();
}

// For example, with the current line just added by addLine and still blank, the pick fills that
// line; with the current line holding code 1001, a new line is added for the pick. A line with
// just a name counts as having a product.
void EntryPage::receivePickedLine(const QVariantMap& values)
{
    if (m_psid == 0)
        return;
    // A pick adds a line: only a current line without a product (one just added) is
    // filled, never the line a scan has just counted.
    int row = m_grid->currentRow();
    const bool withoutProduct = row >= 0 && row < m_lines->rowCount()
                                && m_lines->value(row, QStringLiteral("商品编号")).toString().trimmed().isEmpty()
                                && m_lines->value(row, QStringLiteral("名称")).toString().trimmed().isEmpty();
    if (!withoutProduct)
        row = m_lines->addLine();
    m_lines->putPicked(row, values);
    m_grid->setCurrentCell(row, m_lines->fieldIndex(QStringLiteral("数量")));
}

// True means that the user has been told and the caller must stop.
bool EntryPage::refuseWithoutCustomer()
{
    if (m_psid != 0)
        return false;
    Prompter::current().refuse(QStringLiteral("请先在左边选择客户!"));
    return true;
}

// The window is made once and used again for both modal and modeless picking. The connection is
// made along with it, because connecting at each call would reload the lines several times for one
// added product. start() runs each time, since the customer may have changed.
ProductPickWindow* EntryPage::preparedProductPick()
{
    if (!m_productPick) {
        m_productPick = new ProductPickWindow(m_db, this);
        connect(m_productPick, &ProductPickWindow::linesAdded, m_lines, &WorkingLines::reload);
    }
    // A window left open beside the page is hidden first, so it can come back modal.
    m_productPick->hide();
    m_productPick->clearMode();
    m_productPick->start(customerName());
    return m_productPick;
}

void EntryPage::pickProducts()
{
    if (refuseWithoutCustomer())
        return;
    ProductPickWindow* w = preparedProductPick();
    w->setModal(true);
    w->exec();
}

// Returns at once and leaves the window open beside the page. The user can then choose another
// customer, which setCustomer passes on to the window.
void EntryPage::browseProducts()
{
    if (refuseWithoutCustomer())
        return;
    ProductPickWindow* w = preparedProductPick();
    w->setModal(false);
    w->show();
    w->raise();
    w->activateWindow();
}

void EntryPage::pickOrderLines()
{
    if (refuseWithoutCustomer())
        return;
    // This window lives just for the one pick: exec() holds the method until it is closed, and the
    // connection ends with it. Lines added while it is open already show in the grid behind it.
    OrderPickWindow w(m_db, m_session, this);
    connect(&w, &OrderPickWindow::linesAdded, m_lines, &WorkingLines::reload);
    w.start(customerName());
    w.exec();
}

void EntryPage::addLine()
{
    if (m_psid == 0)
        return;
    const int row = m_lines->addLine();
    m_grid->setCurrentCell(row, 0);
    m_grid->setFocus();
}

void EntryPage::deleteLine()
{
    const int row = m_grid->currentRow();
    // The menu can be opened with no current line, so the row is checked before the user is asked
    // anything.
    if (row < 0 || row >= m_lines->rowCount())
        return;
    if (!Prompter::current().question(QStringLiteral("提示信息"), QStringLiteral("您是否确定要删除这笔记录吗?")))
        return;
    m_lines->removeLine(row);
}

void EntryPage::deleteAllLines()
{
    if (m_psid == 0)
        return;
    if (!Prompter::current().confirm(QStringLiteral("您是否确定要删除这客户的所有送货清单记录吗?")))
        return;
    m_lines->removeAll();
}

// Gets the page ready and says whether a note can be made from it; on false the user has already
// been told why. The open cell is committed first, so its value reaches the lines and totals that
// the draft is built from. The date is brought up to today before the number is checked, so the
// check sees the number that will be used.
bool EntryPage::readyToSave()
{
    // The line being typed into is part of the note.
    m_grid->commitEdit();
    if (m_psid == 0) {
        Prompter::current().refuse(QStringLiteral("请先在左边选择客户!"));
        return false;
    }
    // The page may have been open since yesterday: the note is made today.
    catchUpWithToday();
    if (shownNumber().trimmed().isEmpty()) {
        Prompter::current().refuse(NoteSaver::noNumberText());
        m_header->focusNumber();
        return false;
    }
    return true;
}

// Adds to the header's draft the IDs of the lines that deliver something. A line with blank 数量 and
// 散数 of 3 is taken, one with -2 as well, and one where both are blank or 0 is left out, since
// blank text reads as 0. Call it after readyToSave, or a value still being typed is missed.
NoteDraft EntryPage::draftFromPage() const
{
    NoteDraft draft = m_header->draft();
    draft.amountInWords = m_capitals->text();
    QList<qint64> shown;
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        if (m_lines->value(row, QStringLiteral("数量")).toDouble() != 0
            || m_lines->value(row, QStringLiteral("散数")).toDouble() != 0)
            shown << m_lines->lineId(row);
    }
    draft.shownLines = shown;
    return draft;
}

// Makes the page ready for the next note of the same customer. The numbering option is read
// afresh, so a changed setting takes effect here. noteSaved is sent last, so listeners find the
// page already renewed.
void EntryPage::afterSave(const QString& number)
{
    m_header->renumber(CompanySettings::load(m_db).typedNumbers);
    showCustomer();
    m_lines->reload();
    showPriceHistory(true); // the note just saved is the latest price
    emit noteSaved(number);
}

void EntryPage::saveForLater()
{
    if (!readyToSave())
        return;
    const NotePrintFlow::Outcome r = NotePrintFlow(m_db, m_session).saveForLater(draftFromPage());
    if (!r.saved()) {
        Prompter::current().refuse(r.refusal);
        // The user checks the lines as they are stored before saving again.
        m_lines->reload();
        return;
    }
    // The page is renewed before the message appears, so the user does not see the saved note
    // behind it as if it were still open.
    afterSave(r.number);
    Prompter::current().succeed(QStringLiteral("送货单已经保存!"));
}

// The note is built without a number; the one it is saved under comes back in the outcome.
void EntryPage::printDirect()
{
    if (!readyToSave())
        return;
    // This workstation's printer with its offset, or its PDF folder.
    const auto printer = [this](const report::PreparedReport& pages, const QString& documentName) {
        // A printer function set on the page takes the place of the workstation's printer.
        if (!m_printer)
            return printOnWorkstationPrinter(pages, documentName);
        report::OutputResult job;
        // The function reports by text: an empty one means success. The page count is that of the
        // prepared report, even when the job fails.
        job.error = m_printer(pages);
        job.ok = job.error.isEmpty();
        job.pages = int(pages.pages.size());
        return job;
    };
    finish(NotePrintFlow(m_db, m_session)
               .printDirect(draftFromPage(), noteFromPage({}), printer,
                            [](const QString& question) { return Prompter::current().confirm(question); }));
}

// Shared end of both printing ways. Lines are read again even when the user declined, so the grid
// shows them as they are stored.
void EntryPage::finish(const NotePrintFlow::Outcome& outcome)
{
    if (!outcome.saved()) {
        if (!outcome.refusal.isEmpty()) // empty: the user chose not to print
            Prompter::current().refuse(outcome.refusal);
        m_lines->reload();
        return;
    }
    afterSave(outcome.number);
}

// The amount in words is taken from its box as it stands, so a text typed over it goes into the
// note until the next change of the totals replaces it. The number also serves as the barcode.
CurrentNote EntryPage::noteFromPage(const QString& number) const
{
    CurrentNote note;
    note.psid = m_psid;
    note.customerName = customerName();
    note.source.number = number;
    note.source.barcodeValue = number;
    note.source.dateText = m_header->dateText();
    note.source.amountInWords = m_capitals->text();
    note.source.total = m_lines->total();
    return note;
}

QString EntryPage::numberToPrint(const QString& shown)
{
    // The number the note would be saved under, as the counter stands now; nothing is numbered by a plain preview.
    return NoteNumbering(m_db).peek(shown, m_header->shownPrefix()).number;
}

// The window comes from instance() and may have been used before, so session, note, previewer and
// print handler are all set again for each use.
FormatWindow* EntryPage::formatWindowFor(const CurrentNote& note, NotePrinter::Lines lines)
{
    FormatWindow* window = FormatWindow::instance(m_db, this);
    window->setSession(m_session);
    window->prepareForPrinting();
    window->setCurrentNote(note, lines);
    window->setPreviewer(m_previewer);
    // A plain preview's note is neither saved nor numbered: its prints are not logged.
    window->setOnPrinted({});
    return window;
}

void EntryPage::previewPrint()
{
    if (!readyToSave())
        return;
    const auto window = [this](const CurrentNote& note, const NotePrintFlow::Printed& printed) {
        FormatWindow* w = formatWindowFor(note, NotePrinter::Lines::WithQuantity);
        // Set after formatWindowFor, which clears the handler. A database error is shown here
        // because an exception must not pass out through Qt's event handling.
        w->setOnPrinted([printed](const QString& format, const report::OutputResult& job) {
            try {
                printed(format, job);
            } catch (const DbError& e) {
                Prompter::current().message(QStringLiteral("信息"), e.message(), Prompter::Icon::Critical);
            }
        });
        w->runModal();
        // runModal() has returned and this note's printing is over, so the handler is dropped; a
        // later print from the same window must not be reported for this note.
        w->setOnPrinted({});
    };
    finish(NotePrintFlow(m_db, m_session).previewPrint(draftFromPage(), noteFromPage({}), window));
}

// Does not use readyToSave, since nothing is to be saved: an empty number ends the preview quietly
// instead of with a message. The open cell is still committed and the date brought up to today, so
// the preview shows what the page holds.
void EntryPage::previewNote()
{
    m_grid->commitEdit();
    if (m_psid == 0) {
        Prompter::current().refuse(QStringLiteral("请先在左边选择客户!"));
        return;
    }
    catchUpWithToday();
    // An empty number box: nothing to show.
    if (shownNumber().trimmed().isEmpty())
        return;
    // Every working line, quantity or not; nothing is saved, counted out or numbered.
    formatWindowFor(noteFromPage(numberToPrint(shownNumber())), NotePrinter::Lines::All)->runModal();
    m_lines->reload();
}

} // namespace ostrel
