/*
 * Shows the product list with its search boxes, the prices, remark and picture of the current
 * product, and hands a double-clicked product to the window that opened it. Data lives in m_list;
 * the grids show its models, and a model reset or a move in the grid leads to
 * currentProductChanged(), which brings the lower tabs into line. Before the list is read again,
 * writePendingBeforeReload() saves open edits and can stop the reload. m_filling marks changes
 * made by code, so that the edit handlers do not take them for input. Picking depends on m_mode,
 * and for deliveries on the customer set beforehand.
 */
#include "masterdata/ProductWindow.h"
#include "widgets/LabelSource.h"

#include "data/DataLocation.h"
#include "data/DbError.h"
#include "domain/ProductCodes.h"
#include "masterdata/PriceChooserWindow.h"
#include "masterdata/spreadsheet/SpreadsheetImport.h"
#include "widgets/DataGrid.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QComboBox* dropDown(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(130);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return c;
}
// Stands alone when prices were refused; for products the database's reason follows on a second
// line.
const QString kSaveFailed = QStringLiteral("数据保存不成功！");
} // namespace

// Builds the whole window but reads no products; the first list is loaded by showEvent(). The
// price and remark tabs come from their own build methods, which must run before the connections
// below can lead to currentProductChanged(), as that touches their widgets.
ProductWindow::ProductWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_db(db), m_dataFolder(dataFolder), m_list(db)
{
    setObjectName(QStringLiteral("TSpForm"));
    setWindowTitle(QStringLiteral("产品资料----导入Excel资料格式请参考标准导入格式或者请看帮助"));

    // The label stays hidden and only carries the text of the pick mode, kept up to date by
    // setPickMode().
    m_modeLabel = new QLabel(this);
    m_modeLabel->setObjectName(QStringLiteral("cz"));
    m_modeLabel->hide();

    // --- search and drill-down
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("locedit"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(200);
    m_search->setPlaceholderText(QStringLiteral("编号、名称、类别、规格、拼音码…"));
    m_category = dropDown(this, "lb1");
    m_subcategory = dropDown(this, "lb2");
    m_name = dropDown(this, "mc");
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("智能查找产品："), this));
    find->addWidget(m_search);
    find->addSpacing(16);
    find->addWidget(new QLabel(QStringLiteral("类别一："), this));
    find->addWidget(m_category);
    find->addWidget(new QLabel(QStringLiteral("类别二："), this));
    find->addWidget(m_subcategory);
    find->addWidget(new QLabel(QStringLiteral("名称："), this));
    find->addWidget(m_name);
    find->addStretch();

    // --- buttons
    auto* add = namedButton(this, "BitBtn1", QStringLiteral("&A增加"));
    auto* edit = namedButton(this, "BitBtn2", QStringLiteral("&E修改"));
    auto* save = namedButton(this, "BitBtn3", QStringLiteral("&S保存"));
    auto* remove = namedButton(this, "BitBtn4", QStringLiteral("&D删除"));
    auto* removeAll = namedButton(this, "BitBtn11", QStringLiteral("&Q全部删除"));
    auto* import = namedButton(this, "BitBtn6", QStringLiteral("&I导入商品"));
    auto* excel = namedButton(this, "BitBtn7", QStringLiteral("&O导出Excel"));
    auto* wps = namedButton(this, "BitBtn12", QStringLiteral("导出&WPS"));
    wps->setToolTip(GridExport::wpsHint());
    auto* barcode = namedButton(this, "BitBtn10", QStringLiteral("&B打印条码"));
    auto* codes = namedButton(this, "scsrm", QStringLiteral("&G生成拼音码/五笔码"));
    codes->setToolTip(QStringLiteral("为还没有拼音码或五笔码的商品按名称生成；已有的编码不会改变。"));
    m_chooseProducts = namedButton(this, "szsp", QStringLiteral("选择客户产品&P"));
    m_chooseProducts->hide();
    auto* close = namedButton(this, "BitBtn5", QStringLiteral("&X关闭"));
    auto* buttons = new QHBoxLayout;
    // The order of this list is the order on screen. The choose button is included although
    // hidden, so that it appears in its place once setChooseProductsButtonVisible() shows it.
    for (QPushButton* b :
         {add, edit, save, remove, removeAll, import, excel, wps, barcode, codes, m_chooseProducts, close})
        buttons->addWidget(b);
    buttons->addStretch();

    // --- the product list
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("spgrid"));
    m_grid->setModel(m_list.model());
    m_grid->setHint(QStringLiteral("从送货清单表格打开，才可以用鼠标双击选择商品！"));
    // The grid starts locked. addProduct() and editProducts() unlock it; saving, closing and a
    // fresh showing lock it again.
    m_grid->setReadOnly(true);
    m_grid->setColumns({
        {.field = QStringLiteral("选择"), .visible = false, .kind = GridColumn::Kind::Tick},
        {.field = QStringLiteral("商品编号"), .width = 110},
        {.field = QStringLiteral("名称"), .width = 190},
        {.field = QStringLiteral("规格型号"), .width = 110},
        {.field = QStringLiteral("单位"), .width = 48},
        {.field = QStringLiteral("类别"), .title = QStringLiteral("类别一")},
        {.field = QStringLiteral("类别2"), .title = QStringLiteral("类别二")},
        {.field = QStringLiteral("折扣"), .title = QStringLiteral("折扣(%)")},
    });
    m_grid->setTitleHeight(40); // titles take two lines
    // Runs after setColumns() so that the width and alignment also apply to 折扣, which is given
    // only a title above.
    for (const QString& f : ProductList::numberFields()) {
        m_grid->setColumnWidth(f, 66);
        m_grid->setColumnAlignment(f, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_grid->setAppendMode(DataGrid::AppendMode::InsertRows);
    m_grid->setSortMode(DataGrid::SortMode::None);
    // The list is read a page at a time, so a footer sum would count only the pages read.
    m_grid->setFooterVisible(false);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    buildPriceTabs(tabs);
    buildRemarkTab(tabs);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_grid);
    split->addWidget(tabs);
    // The starting heights are 460 to 200; height gained later is shared three to one in favour of
    // the product list.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({460, 200});

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    auto* hint = new QLabel(QStringLiteral("在客户产品价格表格上鼠标右键选择商品"), status);
    status->addWidget(hint, 1);
    m_progress = new QProgressBar(status);
    m_progress->setObjectName(QStringLiteral("pgb"));
    m_progress->setMaximumWidth(320);
    m_progress->hide();
    status->addPermanentWidget(m_progress);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(find);
    layout->addLayout(buttons);
    layout->addWidget(split, 1);
    layout->addWidget(status);
    resize(1280, 760);

    // textChanged also fires when code sets the text, which is why search() checks m_filling. The
    // boxes below use textActivated, which Qt sends only for a choice made by the user, so filling
    // them does not start a filter.
    connect(m_search, &QLineEdit::textChanged, this, &ProductWindow::search);
    connect(m_category, &QComboBox::textActivated, this, &ProductWindow::categoryChosen);
    connect(m_subcategory, &QComboBox::textActivated, this, &ProductWindow::subcategoryChosen);
    connect(m_name, &QComboBox::textActivated, this, &ProductWindow::nameChosen);
    connect(add, &QPushButton::clicked, this, &ProductWindow::addProduct);
    connect(edit, &QPushButton::clicked, this, &ProductWindow::editProducts);
    connect(save, &QPushButton::clicked, this, &ProductWindow::saveProducts);
    connect(remove, &QPushButton::clicked, this, &ProductWindow::deleteProduct);
    connect(removeAll, &QPushButton::clicked, this, &ProductWindow::deleteAllProducts);
    connect(import, &QPushButton::clicked, this, &ProductWindow::importProducts);
    connect(excel, &QPushButton::clicked, this, &ProductWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &ProductWindow::exportToWps);
    connect(barcode, &QPushButton::clicked, this, &ProductWindow::printBarcodes);
    connect(codes, &QPushButton::clicked, this, &ProductWindow::fillInputCodes);
    connect(m_chooseProducts, &QPushButton::clicked, this, &ProductWindow::chooseProductsRequested);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Fires for sideways moves too. The product is then the same, and showPricesOf() returns early
    // for a code it already shows.
    connect(m_grid, &DataGrid::currentCellChanged, this, [this](int row, int) { currentProductChanged(row); });
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    // After a load the grid may stand on the same row number with a different product behind it.
    // The reset therefore selects the first row explicitly, or -1 for an empty list, which clears
    // the lower tabs.
    connect(m_list.model(), &QAbstractItemModel::modelReset, this,
            [this] { currentProductChanged(m_list.model()->rowCount() > 0 ? 0 : -1); });
    // The first category column carries the name given to 类别.
    LabelSource::askFor(this);
}

void ProductWindow::buildPriceTabs(QTabWidget* tabs)
{
    // Customer prices of the current product.
    m_customerGrid = new DataGrid(tabs);
    m_customerGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_customerGrid->setModel(m_list.customerPrices());
    m_customerGrid->setColumns({
        {.field = QStringLiteral("商品编号"), .visible = false},
        {.field = QStringLiteral("客户编号"), .kind = GridColumn::Kind::Ellipsis},
        {.field = QStringLiteral("客户名称"), .width = 220},
        {.field = QStringLiteral("客户价格"), .title = QStringLiteral("客户单价")},
        {.field = QStringLiteral("备注"), .width = 240},
    });
    m_customerGrid->setFooterVisible(false);
    m_customerGrid->setSortMode(DataGrid::SortMode::None);
    m_customerGrid->setAppendMode(DataGrid::AppendMode::InsertRows);
    // With this policy the view shows no menu of its own and sends customContextMenuRequested
    // instead, which opens the menu built below.
    m_customerGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* customerMenu = new QMenu(this);
    customerMenu->setObjectName(QStringLiteral("PopupMenu1"));
    customerMenu->addAction(QStringLiteral("选择客户&S"), this, &ProductWindow::openCustomerChooser);
    customerMenu->addAction(QStringLiteral("增加&A"), this, [this] {
        // A price row needs a product code. It comes from the insert defaults that showPricesOf()
        // set, so with no current code no row is added.
        if (m_list.pricesProductCode().isEmpty())
            return;
        const int row = m_list.customerPrices()->appendRow();
        m_customerGrid->setCurrentCell(row, m_customerGrid->columnOf(QStringLiteral("客户名称")));
        m_customerGrid->setFocus();
    });
    customerMenu->addAction(QStringLiteral("修改&E"), this, [this] { m_customerGrid->setFocus(); });
    customerMenu->addAction(QStringLiteral("删除&D"), this, &ProductWindow::deleteCustomerPrice);
    customerMenu->addAction(QStringLiteral("全部删除&L"), this, &ProductWindow::deleteAllCustomerPrices);
    connect(m_customerGrid->view(), &QWidget::customContextMenuRequested, this, [this, customerMenu](const QPoint& at) {
        // The position arrives in the viewport's coordinates, below the header, so it is the
        // viewport that must translate it; using the view would shift the menu.
        customerMenu->popup(m_customerGrid->view()->viewport()->mapToGlobal(at));
    });
    connect(m_customerGrid, &DataGrid::cellDoubleClicked, this, &ProductWindow::openCustomerChooser);
    connect(m_customerGrid, &DataGrid::ellipsisClicked, this, &ProductWindow::openCustomerChooser);
    // Leaving a column writes what was typed.
    connect(m_customerGrid, &DataGrid::currentCellChanged, this, [this](int, int column) {
        // Moving from the price to the remark column writes; moving down within one column does
        // not. After a change of product the stored column is -1, so the first move writes as
        // well, which costs nothing when no edit is pending.
        if (column != m_customerPriceColumn)
            writeCustomerPrices();
        m_customerPriceColumn = column;
    });
    tabs->addTab(m_customerGrid, QStringLiteral("客户产品价格"));

    // Supplier prices of the current product.
    m_supplierGrid = new DataGrid(tabs);
    m_supplierGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_supplierGrid->setModel(m_list.supplierPrices());
    m_supplierGrid->setColumns({
        {.field = QStringLiteral("商品编号"), .visible = false},
        {.field = QStringLiteral("供应商编号"), .kind = GridColumn::Kind::Ellipsis},
        {.field = QStringLiteral("供应商名称"), .width = 220},
        {.field = QStringLiteral("供应商价格"), .title = QStringLiteral("供应商单价")},
        {.field = QStringLiteral("备注"), .width = 240},
    });
    m_supplierGrid->setFooterVisible(false);
    m_supplierGrid->setSortMode(DataGrid::SortMode::None);
    // This tab has the same shape as the customer tab, but its rows come from the chooser alone:
    // no append mode is set and the menu offers just that one action.
    m_supplierGrid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* supplierMenu = new QMenu(this);
    supplierMenu->setObjectName(QStringLiteral("PopupMenu2"));
    supplierMenu->addAction(QStringLiteral("选择供应商&S"), this, &ProductWindow::openSupplierChooser);
    // These items have no function on supplier prices; they are shown greyed.
    for (const QString& caption :
         {QStringLiteral("增加&A"), QStringLiteral("修改&E"), QStringLiteral("删除&D"), QStringLiteral("全部删除&L")})
        supplierMenu->addAction(caption)->setEnabled(false);
    connect(m_supplierGrid->view(), &QWidget::customContextMenuRequested, this, [this, supplierMenu](const QPoint& at) {
        supplierMenu->popup(m_supplierGrid->view()->viewport()->mapToGlobal(at));
    });
    connect(m_supplierGrid, &DataGrid::cellDoubleClicked, this, &ProductWindow::openSupplierChooser);
    connect(m_supplierGrid, &DataGrid::ellipsisClicked, this, &ProductWindow::openSupplierChooser);
    // Same rule as for customer prices, with a column memory of its own, so moves in one grid do
    // not trigger writes for the other.
    connect(m_supplierGrid, &DataGrid::currentCellChanged, this, [this](int, int column) {
        if (column != m_supplierPriceColumn)
            writeSupplierPrices();
        m_supplierPriceColumn = column;
    });
    tabs->addTab(m_supplierGrid, QStringLiteral("供应商产品价格"));
}

void ProductWindow::buildRemarkTab(QTabWidget* tabs)
{
    auto* page = new QWidget(tabs);
    m_remark = new QPlainTextEdit(page);
    m_remark->setObjectName(QStringLiteral("DBMemo1"));
    m_picture = new QLabel(page);
    m_picture->setObjectName(QStringLiteral("sptp"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setMinimumSize(220, 150);
    m_picture->setFrameShape(QFrame::StyledPanel);
    // The rule is bound to the object name sptp, so renaming the label would lose its background
    // and text colour.
    m_picture->setStyleSheet(QStringLiteral("QLabel#sptp { background: #ffffff; color: #8a97a8; }"));
    auto* choose = namedButton(page, "BitBtn8", QStringLiteral("商品图片"));
    auto* drop = namedButton(page, "BitBtn9", QStringLiteral("删除图片"));
    auto* pictureButtons = new QVBoxLayout;
    pictureButtons->addWidget(choose);
    pictureButtons->addWidget(drop);
    pictureButtons->addStretch();
    auto* grid = new QHBoxLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("商品\n说明："), page), 0, Qt::AlignTop);
    grid->addWidget(m_remark, 2);
    grid->addWidget(m_picture, 1);
    grid->addLayout(pictureButtons);
    tabs->addTab(page, QStringLiteral("产品备注及图片"));

    // Typing goes into the product row at each change, through remarkEdited(), and reaches the
    // database with the next save of the products.
    connect(m_remark, &QPlainTextEdit::textChanged, this, &ProductWindow::remarkEdited);
    connect(choose, &QPushButton::clicked, this, &ProductWindow::choosePicture);
    connect(drop, &QPushButton::clicked, this, &ProductWindow::deletePicture);
}

// --- opening -------------------------------------------------------------------

void ProductWindow::setPickMode(ProductPickMode mode)
{
    // The mode decides in pickRow() what a double click does; it changes neither the list nor the
    // editing buttons.
    m_mode = mode;
    m_modeLabel->setText(pickModeCode(mode));
}

void ProductWindow::setDeliveryCustomer(qint64 psid, const QString& name)
{
    // Used for Delivery picks only. An id of 0 or less, or an empty name, makes pickForDelivery()
    // refuse with a message.
    m_customerPsid = psid;
    m_customerName = name;
}

void ProductWindow::setUnitColumnVisible(bool visible)
{
    m_grid->setColumnVisible(QStringLiteral("单位"), visible);
}

void ProductWindow::setTickColumnVisible(bool visible)
{
    m_grid->setColumnVisible(QStringLiteral("选择"), visible);
}

void ProductWindow::setChooseProductsButtonVisible(bool visible)
{
    m_chooseProducts->setVisible(visible);
}

void ProductWindow::setColumnHidden(const QString& field, bool hidden)
{
    m_grid->setColumnVisible(field, !hidden);
}

void ProductWindow::setPurchasePricesHidden(bool hidden)
{
    // Hides the columns from view only. The model still holds 进价, so a purchase line picked from
    // this list carries the price all the same.
    m_grid->setColumnVisible(QStringLiteral("进价"), !hidden);
    m_supplierGrid->setColumnVisible(QStringLiteral("供应商价格"), !hidden);
}

void ProductWindow::showEvent(QShowEvent* event)
{
    // Every showing starts from the whole list by code, as a fresh window would,
    // or from what the caller asked to find.
    if (writePendingBeforeReload()) {
        // Inside the branch on purpose: if the products could not be written, the grid stays as it
        // was, with the refused edits still in it to be corrected.
        m_grid->setReadOnly(true);
        // Without the guard, setText() would run search() through textChanged, and the list would
        // be read once there and again below.
        m_filling = true;
        m_search->setText(m_startSearch.trimmed());
        m_filling = false;
        refillCategories();
        // An empty search is sent to loadAll() because the two differ in order: the whole list is
        // sorted by 商品编号, search results by 编号.
        if (m_search->text().isEmpty())
            m_list.loadAll();
        else
            m_list.search(m_search->text());
    }
    // The requested text counts for one showing, even if the reload was held back; the next
    // showing starts from the whole list again.
    m_startSearch.clear();
    QWidget::showEvent(event);
}

void ProductWindow::refillCategories()
{
    m_filling = true;
    m_category->clear();
    m_category->addItems(m_list.categories());
    // Adding items to an empty combo box makes Qt select the first one. Index -1 leaves the box
    // blank, in line with a list that is not filtered.
    m_category->setCurrentIndex(-1);
    // The lower boxes depend on the category chosen, so they stay empty until categoryChosen() and
    // subcategoryChosen() fill them.
    m_subcategory->clear();
    m_name->clear();
    m_filling = false;
}

bool ProductWindow::writePendingBeforeReload()
{
    // Edits not yet saved are written before the list is read again, never dropped.
    m_list.commitTyping();
    if (!m_list.hasPendingChanges())
        return true;
    // False is returned only when the products were refused, since reloading would then lose them.
    // A refused price write is reported but does not stop the caller.
    const ProductList::SaveOutcome o = m_list.save();
    if (o.pricesFailed)
        Prompter::current().refuse(kSaveFailed);
    if (!o.productError.isEmpty()) {
        Prompter::current().refuse(kSaveFailed + QLatin1Char('\n') + o.productError);
        return false;
    }
    return true;
}

// --- search ----------------------------------------------------------------------

void ProductWindow::search(const QString& text)
{
    // The flag is tested first, so a change made by code neither writes pending edits nor reads
    // the list.
    if (m_filling || !writePendingBeforeReload())
        return;
    m_list.search(text);
}

void ProductWindow::categoryChosen()
{
    if (m_filling || !writePendingBeforeReload())
        return;
    const QString category = m_category->currentText();
    m_filling = true;
    m_subcategory->clear();
    m_subcategory->addItems(m_list.subcategories(category));
    m_subcategory->setCurrentIndex(-1);
    m_name->clear();
    // The flag has to be cleared before the list is loaded. The load resets the model, which runs
    // currentProductChanged(), and that sets and clears the same flag; it cannot be held across
    // the call.
    m_filling = false;
    // The list matches by containment, the boxes by equality. Choosing 饮料 also lists products
    // filed under 碳酸饮料, while the second box offers only subcategories of exactly 饮料.
    m_list.filterByCategory(category);
}

void ProductWindow::subcategoryChosen()
{
    if (m_filling || !writePendingBeforeReload())
        return;
    const QString category = m_category->currentText();
    const QString subcategory = m_subcategory->currentText();
    m_filling = true;
    m_name->clear();
    // Names are looked up for the exact pair of category and subcategory, so both texts are read
    // before the boxes change.
    m_name->addItems(m_list.names(category, subcategory));
    m_name->setCurrentIndex(-1);
    m_filling = false;
    m_list.filterByCategory(category, subcategory);
}

void ProductWindow::nameChosen()
{
    if (m_filling || !writePendingBeforeReload())
        return;
    // The last level: there is no further box to refill, so it only narrows the list by all three
    // texts.
    m_list.filterByCategory(m_category->currentText(), m_subcategory->currentText(), m_name->currentText());
}

// --- the current product -----------------------------------------------------------

void ProductWindow::currentProductChanged(int row)
{
    // The prices still belong to the previous product here. Writing them before showPricesOf()
    // lets a refusal be shown to the user, as that method gives no result.
    if (!m_list.writeCustomerPrices() || !m_list.writeSupplierPrices())
        Prompter::current().refuse(kSaveFailed);
    // Must be set before the remark and picture are shown, because showPicture() and
    // remarkEdited() take their row from it.
    m_currentRow = row;
    m_list.showPricesOf(row);
    // Columns remembered from the previous product's rows mean nothing for the new lists.
    m_customerPriceColumn = m_supplierPriceColumn = -1;
    // Filling the box fires textChanged. Unguarded, remarkEdited() would store the text back, and
    // a remark with other line ends than the editor uses would then count as changed just by being
    // looked at.
    m_filling = true;
    m_remark->setPlainText(row >= 0 ? m_list.remark(row) : QString());
    m_filling = false;
    showPicture();
    // The choosers do not block this window, so the product can change while one is open. Passing
    // the code on makes confirmed prices go to the product now current.
    if (m_customerChooser)
        m_customerChooser->setProductCode(m_list.pricesProductCode());
    if (m_supplierChooser)
        m_supplierChooser->setProductCode(m_list.pricesProductCode());
}

void ProductWindow::showPicture()
{
    const int row = m_currentRow;
    QPixmap pixmap;
    if (row >= 0)
        pixmap.loadFromData(m_list.picture(row));
    // One test covers three cases: no current row, no stored picture, and bytes that Qt cannot
    // decode. All of them show the placeholder text.
    if (pixmap.isNull()) {
        m_picture->setPixmap({});
        m_picture->setText(QStringLiteral("（无图片）"));
        return;
    }
    // The picture is fitted 8 pixels inside the label with its proportions kept. In a label of 220
    // by 150 the room is 212 by 142, so a square picture becomes 142 by 142. It is scaled when
    // shown, not when the label is resized.
    m_picture->setPixmap(pixmap.scaled(m_picture->size() - QSize(8, 8), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ProductWindow::remarkEdited()
{
    const int row = m_currentRow;
    // Ignores text set by code, and typing while no product is current, which would have no row to
    // go to.
    if (m_filling || row < 0)
        return;
    m_list.setRemark(row, m_remark->toPlainText());
}

void ProductWindow::choosePicture()
{
    const int row = m_currentRow;
    if (row < 0)
        return;
    const QString file = Prompter::current().openFile(QStringLiteral("商品图片"), m_dataFolder,
                                                      QStringLiteral("JPG;BMP;PNG (*.jpg *.jpeg *.bmp *.png)"));
    if (file.isEmpty())
        return;
    QFile f(file);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // A file that could not be opened leaves the bytes empty and gets the same message as one that
    // is no image. Decoding is only a check: the file's own bytes are stored, not a converted
    // picture.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        Prompter::current().refuse(QStringLiteral("无法读取图片文件“%1”。").arg(file));
        return;
    }
    m_list.setPicture(row, bytes);
    // The label is not bound to the model, so it has to be redrawn after each change of the
    // picture; deletePicture() does the same.
    showPicture();
}

void ProductWindow::deletePicture()
{
    const int row = m_currentRow;
    if (row < 0)
        return;
    m_list.clearPicture(row);
    showPicture();
}

// --- buttons -------------------------------------------------------------------------

void ProductWindow::addProduct()
{
    m_grid->setReadOnly(false);
    const int row = m_list.addProduct();
    // Moving to the new row makes it the current product. Its code is still empty, so the price
    // lists go empty too. The cursor lands on the code because writeProducts() refuses a row
    // without one.
    m_grid->setCurrentCell(row, m_grid->columnOf(QStringLiteral("商品编号")));
    m_grid->setFocus();
}

void ProductWindow::editProducts()
{
    m_grid->setReadOnly(false);
    // Keeps the row the user is on; the first row is chosen only when none is current. An empty
    // list is simply unlocked.
    if (m_grid->currentRow() < 0 && m_list.model()->rowCount() > 0)
        m_grid->setCurrentCell(0, m_grid->columnOf(QStringLiteral("商品编号")));
    m_grid->setFocus();
}

bool ProductWindow::saveProducts()
{
    m_grid->setReadOnly(true);
    const ProductList::SaveOutcome o = m_list.save();
    if (o.pricesFailed)
        Prompter::current().refuse(kSaveFailed);
    if (!o.productError.isEmpty()) {
        Prompter::current().refuse(kSaveFailed + QLatin1Char('\n') + o.productError);
        return false;
    }
    Prompter::current().succeed(QStringLiteral("资料已保存!"));
    // True only when customer prices and products were both written; refused products have already
    // returned false above.
    return !o.pricesFailed;
}

void ProductWindow::deleteProduct()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (!Prompter::current().confirm(QStringLiteral("您是否真的要删除这笔商品记录吗?")))
        return;
    // The row is only marked here and deleted by the next save, unlike deleteAllProducts(), which
    // acts at once.
    m_list.removeProduct(row);
}

void ProductWindow::deleteAllProducts()
{
    if (!Prompter::current().confirm(QStringLiteral("您是否真的要删除全部商品记录吗?")))
        return;
    m_list.removeAllProducts();
    // removeAllProducts() has already reloaded the list, but the category boxes still offer values
    // of deleted products.
    refillCategories();
}

void ProductWindow::importProducts()
{
    // The import ends in a full reload, so open edits are written first; if the products are
    // refused, no import starts.
    if (!writePendingBeforeReload())
        return;
    SpreadsheetImport import(m_db);
    connect(&import, &SpreadsheetImport::progressStarted, this, [this](int rows) {
        // A range of 0 to 0 would turn the bar into a busy indicator, so a sheet without rows gets
        // a maximum of 1.
        m_progress->setRange(0, qMax(1, rows));
        m_progress->setValue(0);
        m_progress->show();
    });
    connect(&import, &SpreadsheetImport::progressed, this, [this](int done) {
        m_progress->setValue(done);
        // Repaint the bar now and then on long sheets.
        if (done % 200 == 0)
            m_progress->repaint();
    });
    connect(&import, &SpreadsheetImport::progressFinished, this, [this] {
        m_progress->hide();
        m_progress->reset();
    });
    const ImportOutcome outcome = import.run(ProductList::importRequest(m_dataFolder));
    // Any outcome except a cancelled one settles the stock and reads the list again. Settling
    // comes after run() because it works from the stock already in the table.
    if (outcome.status != ImportOutcome::Status::Cancelled) {
        try {
            m_list.settleImportedStock();
        } catch (const DbError& e) {
            // The products are in; only the ledger's record of their stock is missing.
            Prompter::current().refuse(QStringLiteral("商品已导入，但库存明细没有记下导入的库存：") + e.message());
        }
        // Imported products may bring new categories. This also runs after a failed settlement, as
        // the catch block above does not return.
        refillCategories();
        m_list.loadAll();
    }
}

void ProductWindow::fillInputCodes()
{
    // The codes are written straight to the table and the list is then reloaded, so edits on
    // screen must be saved beforehand.
    if (!writePendingBeforeReload())
        return;
    // Shown at once: finding the products that lack codes reads every product.
    QProgressDialog progress(QStringLiteral("正在查找缺少编码的商品…"), QStringLiteral("取消&C"), 0, 0, this);
    progress.setObjectName(QStringLiteral("codesProgress"));
    progress.setWindowTitle(QStringLiteral("生成拼音码/五笔码"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // The dialog must not close or reset itself when the last step reaches the maximum; it is
    // closed below, before the result is shown.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    const bool wubi = InputCodes::installed().hasWubi();
    const QString what = wubi ? QStringLiteral("拼音码和五笔码") : QStringLiteral("拼音码");
    // The hints about absent dictionaries are collected here and attached to whichever closing
    // message applies.
    QString notInstalled =
        wubi ? QString() : QStringLiteral("\n\n没有安装五笔字库（Debian 软件包 ibus-table-wubi），五笔码不能生成。");
    if (!InputCodes::installed().hasPhrases())
        notInstalled += QStringLiteral("\n\n没有安装拼音词库（Debian 软件包 "
                                       "rime-data-pinyin-simp），多音字按单字读音生成（如“银行”可能成为 YX）。");
    int filled = 0;
    // Takes the total reported to the callback. It stays 0 when no product lacks a code, which is
    // how the last message below is chosen.
    int lacking = 0;
    bool stopped = false;
    try {
        filled = ProductCodes(m_db).fillMissing([&](int done, int total) {
            lacking = total;
            // The dialog starts with a maximum of 0, as a busy display, because the total is known
            // only once the search is done. From the first report on it shows real progress.
            progress.setMaximum(qMax(1, total));
            progress.setLabelText(QStringLiteral("正在生成%1（%2 / %3）…").arg(what).arg(done).arg(total));
            progress.setValue(done); // a modal progress dialog handles events here, so 取消 is seen
            stopped = progress.wasCanceled();
            // Returning false asks fillMissing() to stop; the codes filled up to then are still
            // counted in its result.
            return !stopped;
        });
    } catch (const DbError& e) {
        progress.close();
        // The steps written before stay; the list shows them.
        m_list.loadAll();
        Prompter::current().refuse(QStringLiteral("生成拼音码/五笔码没有完成：\n%1").arg(e.message()));
        return;
    }
    progress.close();
    // With nothing filled the list on screen is still right, so the user's search and position are
    // kept.
    if (filled > 0) {
        refillCategories();
        m_list.loadAll();
    }
    // Cancelling is checked first, since codes may have been filled by then. Stopping with 200
    // filled reports those 200 as done instead of claiming the whole run succeeded.
    if (stopped)
        Prompter::current().inform(QStringLiteral("已取消。已为 %1 个商品补上缺少的%2。").arg(filled).arg(what)
                                   + notInstalled);
    else if (filled > 0)
        Prompter::current().succeed(QStringLiteral("已为 %1 个商品补上缺少的%2。").arg(filled).arg(what)
                                    + notInstalled);
    else if (lacking == 0)
        Prompter::current().inform(QStringLiteral("所有商品都已有%1。").arg(what) + notInstalled);
}

void ProductWindow::exportGrid(bool wps)
{
    m_list.commitTyping(); // the sheet shows what the grid shows
    GridExport exporter(DataLocation(m_dataFolder).exportsFolder(), m_exportOpener);
    const ExportGrid grid = ExportGrid::fromView(*m_grid->view());
    if (!wps) {
        exporter.toExcel(grid, QStringLiteral("产品资料"));
        return;
    }
    // Only the WPS path reports success here, and only if a file was written; the result of
    // toExcel() is not looked at.
    if (exporter.toWps(grid, QStringLiteral("产品资料")).written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

void ProductWindow::exportToExcel()
{
    exportGrid(false);
}

void ProductWindow::exportToWps()
{
    exportGrid(true);
}

void ProductWindow::printBarcodes()
{
    m_list.commitTyping(); // the label shows the product as typed
    // The opener is set from outside and may be missing, in which case the user is told. With no
    // current product it receives an empty map.
    if (m_barcodeOpener)
        m_barcodeOpener(m_list.product(m_currentRow));
    else
        Prompter::current().inform(QStringLiteral("条码打印窗口尚未安装。"));
}

// --- prices ----------------------------------------------------------------------------

void ProductWindow::writeCustomerPrices()
{
    // The grid calls this on each change of column, so it says nothing on success and does nothing
    // when no edit is pending.
    if (!m_list.writeCustomerPrices())
        Prompter::current().refuse(kSaveFailed);
}

void ProductWindow::writeSupplierPrices()
{
    if (!m_list.writeSupplierPrices())
        Prompter::current().refuse(kSaveFailed);
}

void ProductWindow::deleteCustomerPrice()
{
    const int row = m_customerGrid->currentRow();
    if (row < 0)
        return;
    if (!Prompter::current().confirm(QStringLiteral("您是否真的要删除这笔客户单价吗?")))
        return;
    // Takes effect in the database at once, unlike the deletion of a product, which waits for the
    // save.
    m_list.removeCustomerPrice(row);
}

void ProductWindow::deleteAllCustomerPrices()
{
    // Without a product code there are no prices to delete, so the question is not asked either.
    if (m_list.pricesProductCode().isEmpty())
        return;
    if (!Prompter::current().confirm(QStringLiteral("您是否确定要删除该商品全部客户单价记录吗?")))
        return;
    m_list.removeAllCustomerPrices();
}

void ProductWindow::openCustomerChooser()
{
    // Prices added in the chooser cause a reload of this list, so edits made so far are written
    // before it opens.
    writeCustomerPrices();
    // The chooser is created at the first use and then kept, so the signal is connected once.
    // Having this window as its parent, it is deleted along with it.
    if (!m_customerChooser) {
        m_customerChooser = new PriceChooserWindow(m_db, ChooserList::Kind::Customers, this);
        connect(m_customerChooser, &PriceChooserWindow::pricesAdded, this,
                [this] { m_list.customerPrices()->reload(); });
    }
    // Set at every opening, because the kept window may still hold the code of an earlier product.
    m_customerChooser->setProductCode(m_list.pricesProductCode());
    m_customerChooser->show();
    m_customerChooser->raise();
    m_customerChooser->activateWindow();
}

void ProductWindow::openSupplierChooser()
{
    // Works like the customer chooser: pending prices first, one kept window, and a reload of the
    // supplier list when rows were added.
    writeSupplierPrices();
    if (!m_supplierChooser) {
        m_supplierChooser = new PriceChooserWindow(m_db, ChooserList::Kind::Suppliers, this);
        connect(m_supplierChooser, &PriceChooserWindow::pricesAdded, this,
                [this] { m_list.supplierPrices()->reload(); });
    }
    m_supplierChooser->setProductCode(m_list.pricesProductCode());
    m_supplierChooser->show();
    m_supplierChooser->raise();
    m_supplierChooser->activateWindow();
}

// --- picking ------------------------------------------------------------------------------

void ProductWindow::pickRow(int row)
{
    if (row < 0 || row >= m_list.model()->rowCount())
        return;
    // Read from the model, so hidden columns and edits not yet saved are part of the picked
    // product.
    const QVariantMap product = m_list.product(row);
    QVariantMap line;
    switch (m_mode) {
    case ProductPickMode::Delivery: {
        const auto pick = ProductPicking::pickForDelivery(m_db, m_customerPsid, m_customerName, product);
        // Covers both a missing customer and a duplicate the user declined; nothing is sent in
        // either case.
        if (pick.status != ProductPicking::DeliveryPick::Status::Picked)
            return; // the window stays open
        line = pick.line;
        break;
    }
    case ProductPickMode::Purchase:
        line = ProductPicking::purchaseLine(product);
        break;
    case ProductPickMode::Return:
        line = ProductPicking::returnLine(product);
        break;
    // These modes take no product, so a double click leaves the window open and sends nothing.
    case ProductPickMode::Browse:
    case ProductPickMode::Edit:
    case ProductPickMode::Order:
        return;
    }
    // The caller may take the line through the receiver, the signal or both; each gets the same
    // map. Closing comes last and saves pending edits, so if the products are refused the window
    // stays open although the line has already been handed over.
    if (m_receiver)
        m_receiver(line);
    emit linePicked(line);
    close();
}

void ProductWindow::closeEvent(QCloseEvent* event)
{
    m_grid->setReadOnly(true);
    // Unlike the save button, closing also writes the supplier prices.
    const ProductList::SaveOutcome o = m_list.saveOnClose();
    if (o.pricesFailed)
        Prompter::current().refuse(kSaveFailed);
    if (!o.productError.isEmpty()) {
        Prompter::current().refuse(kSaveFailed + QLatin1Char('\n') + o.productError);
        // Only refused products keep the window open, so their edits can be corrected. Refused
        // prices are reported, and the window closes all the same.
        event->ignore();
        return;
    }
    // The choosers are closed only once it is settled that this window closes; they would
    // otherwise go on adding prices for a product no longer on screen.
    if (m_customerChooser)
        m_customerChooser->close();
    if (m_supplierChooser)
        m_supplierChooser->close();
    event->accept();
}

} // namespace ostrel
