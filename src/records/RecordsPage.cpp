/*
 * Builds the page of saved delivery notes and carries out what the user does on it. Each change of
 * a search text becomes a statement from RecordQuery that m_records opens; the list's reset then
 * picks a current note, whose lines m_editor loads into the lower grid, while a timer starts the
 * reading of the footer sums. Most actions on a note take its key first and end in reloadKeeping,
 * which leaves the key in m_keepKey until a finished read can put the grid back on that note. Line
 * edits wait in m_editor and are written either with the note's total after an amount changed, or
 * after a question when the user leaves the grid or the note.
 */
#include "records/RecordsPage.h"

#include "printing/FormatWindow.h"
#include "printing/PrintLogWindow.h"

#include "core/NoteStatus.h"
#include "data/BackgroundQuery.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/RecordBatch.h"
#include "domain/CompanySettings.h"
#include "masterdata/BasicLists.h"
#include "records/NoteCopier.h"
#include "records/NoteEditWindow.h"
#include "records/NoteEditor.h"
#include "records/NoteStatusChange.h"
#include "records/RecordList.h"
#include "records/RecordQuery.h"
#include "records/StatusLegend.h"
#include "widgets/BusyMark.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/FilterBox.h"
#include "widgets/Prompter.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "records/BatchWindow.h"
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// A widget counts as inside itself, which isAncestorOf alone would deny. A null on either side
// gives false, so a focus change from or to no widget needs no check of its own.
bool inside(const QWidget* w, const QWidget* ancestor)
{
    return w && ancestor && (w == ancestor || ancestor->isAncestorOf(w));
}

void showError(const DbError& e)
{
    Prompter::current().message(u("错误"), e.message(), Prompter::Icon::Critical);
}
} // namespace

QColor RecordsPage::statusColor(const QString& status)
{
    return StatusLegend::color(status);
}

// m_lines is the line model owned by m_editor, so the editor has to be initialised before it. The
// page is the parent of what is made here, so these objects go with it.
RecordsPage::RecordsPage(Database& db, QWidget* parent)
    : QWidget(parent),
      m_db(db),
      m_records(new RecordList(db, this)),
      m_editor(new NoteEditor(db, NoteEditor::allLineFields(), this)),
      m_lines(m_editor->lines())
{
    setObjectName(u("TabSheet7"));
    setWindowTitle(u("送货单记录"));
    // From here on open() and reopen() may return before the rows are there. That is why the
    // modelReset handler below asks isReading() before it gives up the remembered note.
    m_records->setReadBeside(true);
    // Each opened list starts the timer anew: five letters typed 100 ms apart open five lists but
    // read the sums once, 150 ms after the last.
    m_footerTimer = new QTimer(this);
    m_footerTimer->setSingleShot(true);
    m_footerTimer->setInterval(150);
    connect(m_footerTimer, &QTimer::timeout, this, &RecordsPage::updateFooter);
    m_choicesQuery = new BackgroundQuery(m_db, this);
    // The first value of a row is the box's place in choiceBoxes(), so the statement and this
    // handler must use the same order. choiceListsOf makes one list per box, empty where no row
    // came, so every at(k) is in range and a box without values loses its old choices.
    connect(m_choicesQuery, &BackgroundQuery::finished, this, [this](const QList<QVariantList>& rows) {
        const auto boxes = choiceBoxes();
        const QList<QStringList> lists = RecordQuery::choiceListsOf(rows, int(boxes.size()));
        for (int k = 0; k < boxes.size(); ++k)
            boxes.at(k).first->setChoices(lists.at(k));
    });
    m_footerQuery = new BackgroundQuery(m_db, this);
    // value(0) yields an empty row when nothing came back, and showTotals takes that like a
    // missing result.
    connect(m_footerQuery, &BackgroundQuery::finished, this,
            [this](const QList<QVariantList>& rows) { showTotals(rows.value(0)); });
    // A failed read of the sums shows no message; the empty row just replaces the waiting marks in
    // the footer.
    connect(m_footerQuery, &BackgroundQuery::failed, this, [this](const QString&) { showTotals({}); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    auto* box = new QGroupBox(u("送货单记录查询"), this);
    box->setObjectName(u("GroupBox1"));
    buildQueryBox(box);
    layout->addWidget(box);

    auto* legendRow = new QHBoxLayout;
    // A quiet mark while a search that reads every note is under way.
    m_searching = busyMark(this, "searching", u("正在查找…"));
    // Signed copies come back in a stack: each scanned number is signed back at once.
    auto* scanLabel = new QLabel(u("扫描签回(&N)："), this);
    m_scanBox = new QLineEdit(this);
    m_scanBox->setObjectName(u("scanSignBack"));
    m_scanBox->setPlaceholderText(u("扫描条码或输入单号"));
    m_scanBox->setToolTip(u("扫描签回的送货单条码，或输入送货单号按回车：已打印的送货单改为已签回"));
    // Room for a number of sixteen digits in the box's own font, plus 24 pixels for frame and
    // margins.
    m_scanBox->setFixedWidth(QFontMetrics(m_scanBox->font()).horizontalAdvance(u("2026123112345678")) + 24);
    scanLabel->setBuddy(m_scanBox);
    m_scanResult = new QLabel(this);
    m_scanResult->setObjectName(u("scanSignBackResult"));
    // A long answer takes the room there is and never widens the window; the tooltip has it whole.
    m_scanResult->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_scanCount = new QLabel(this);
    m_scanCount->setObjectName(u("scanSignBackCount"));
    connect(m_scanBox, &QLineEdit::returnPressed, this, &RecordsPage::signBackScanned);
    legendRow->addWidget(scanLabel);
    legendRow->addWidget(m_scanBox);
    legendRow->addWidget(m_scanResult, 1);
    legendRow->addWidget(m_scanCount);
    legendRow->addSpacing(12);
    legendRow->addWidget(m_searching);
    legendRow->addWidget(new StatusLegend(this));
    layout->addLayout(legendRow);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u("shdgrid"));
    m_grid->setModel(m_records);
    configureRecordGrid();
    layout->addWidget(m_grid, 3);

    auto* strip = new QHBoxLayout;
    auto* searchLabel = new QLabel(u("商品编号、品名、规格型号 智能查找："), this);
    m_productSearch = new QLineEdit(this);
    m_productSearch->setObjectName(u("sploc"));
    m_productSearch->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_productSearch);
    m_copyButton = new QPushButton(u("复制送货单&O"), this);
    m_copyButton->setObjectName(u("BitBtn12"));
    strip->addWidget(searchLabel);
    strip->addWidget(m_productSearch, 1);
    strip->addSpacing(24);
    auto* modify = new QPushButton(u("修改送货单&M"), this);
    modify->setObjectName(u("BitBtn13"));
    strip->addWidget(modify);
    strip->addWidget(m_copyButton);
    connect(modify, &QPushButton::clicked, this, &RecordsPage::openModifyWindow);
    auto* print = new QPushButton(u("送货单记录打印&P"), this);
    print->setObjectName(u("BitBtn7"));
    strip->addWidget(print);
    connect(print, &QPushButton::clicked, this, &RecordsPage::printCurrent);
    auto* batch = new QPushButton(u("批量打印及处理&Q"), this);
    batch->setObjectName(u("BitBtn6"));
    strip->addWidget(batch);
    // The captions keep some room on either side, and the search box gives way first.
    for (QPushButton* b : {modify, m_copyButton, print, batch}) {
        b->setMinimumWidth(b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() + 28);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setAutoDefault(false);
    }
    m_productSearch->setMinimumWidth(120);
    layout->addLayout(strip);
    connect(batch, &QPushButton::clicked, this, &RecordsPage::openBatchWindow);

    m_lineGrid = new DataGrid(this);
    m_lineGrid->setObjectName(u("cpgrid"));
    m_lineGrid->setModel(m_lines);
    configureLineGrid();
    layout->addWidget(m_lineGrid, 2);

    connect(m_productSearch, &QLineEdit::textChanged, this, &RecordsPage::searchProducts);
    connect(m_copyButton, &QPushButton::clicked, this, &RecordsPage::copyCurrent);
    connect(m_grid, &DataGrid::currentCellChanged, this, [this] { showLinesOfCurrent(); });
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this] { openModifyWindow(); });
    // The focus lands on the grid's inner view rather than on the grid, so the filter that locks
    // the lines again has to sit there.
    m_grid->view()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Leaving the line grid for another control of this window (a cell
        // editor opening inside the grid, a menu or a message box is not leaving it).
        if (inside(old, m_lineGrid) && now && !inside(now, m_lineGrid) && now->window() == window())
            QMetaObject::invokeMethod(this, &RecordsPage::lineGridLeft, Qt::QueuedConnection);
    });
    // Forgetting which note's lines are shown makes showLinesOfCurrent load them again even when
    // the same note stays current, since its stored lines may have changed.
    connect(m_records, &QAbstractItemModel::modelReset, this, [this] {
        m_shownLinesOf = -1;
        // A list read beside the window comes back on the note that was current.
        const int kept = m_keepKey != 0 && !m_records->isReading() ? m_records->rowOfKey(m_keepKey) : -1;
        // A reset while the read is still under way keeps the key for the later one. With key 57
        // remembered, the first reset finds isReading() true and leaves 57 in place; the reset
        // that brings the rows looks up its row and then clears the key, so a later search does
        // not jump back to it.
        if (!m_records->isReading())
            m_keepKey = 0;
        // The column the user was in is kept too. When the note is not in the list, the first row
        // is taken, but only if the grid has no current row of its own.
        if (kept >= 0)
            m_grid->setCurrentCell(kept, m_grid->currentColumn() >= 0 ? m_grid->currentColumn()
                                                                      : m_grid->columnOf(u("日期")));
        else if (m_records->rowCount() > 0 && m_grid->currentRow() < 0)
            m_grid->setCurrentCell(0, m_grid->columnOf(u("日期")));
        // Called directly as well, because an empty list or an unchanged current cell need not
        // raise currentCellChanged. If the signal did come, the second call returns early for the
        // same note.
        showLinesOfCurrent();
    });
    // The sums read every matching note; wait until typing pauses so the first
    // screen of a search never waits on them. They are read alongside the rows.
    connect(m_records, &RecordList::opened, m_footerTimer, qOverload<>(&QTimer::start));
    connect(m_records, &RecordList::readingChanged, m_searching, &QWidget::setVisible);
}

// Runs before m_grid exists, while the boxes are already connected to buildRecordQuery, which uses
// m_grid. So no box may be given a text in here.
void RecordsPage::buildQueryBox(QWidget* box)
{
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Every filter box reports each change of its text, typed or picked, to the same slot, which
    // reads all the boxes afresh.
    auto filter = [&](const char* name) {
        auto* f = new FilterBox(box);
        f->setObjectName(u(name));
        connect(f, &QLineEdit::textChanged, this, &RecordsPage::buildRecordQuery);
        return f;
    };
    m_smart = new QLineEdit(box);
    m_smart->setObjectName(u("locedit"));
    m_smart->setClearButtonEnabled(true);
    connect(m_smart, &QLineEdit::textChanged, this, &RecordsPage::buildRecordQuery);
    m_customer = filter("khedit");
    m_plate = filter("cpedit");
    m_status = filter("ztedit");
    m_issuer = filter("kdedit");
    m_salesperson = filter("ywedit");
    m_payment = filter("skedit");
    m_signedBy = filter("qhedit");
    m_customer->dropButton()->setObjectName(u("khlist"));
    m_plate->dropButton()->setObjectName(u("scp"));
    m_status->dropButton()->setObjectName(u("szt"));
    m_issuer->dropButton()->setObjectName(u("skd"));
    m_salesperson->dropButton()->setObjectName(u("syw"));
    m_payment->dropButton()->setObjectName(u("skloc"));
    m_signedBy->dropButton()->setObjectName(u("sqh"));

    m_from = new DateBox(box);
    m_from->setObjectName(u("rqedit"));
    m_from->calendarButton()->setObjectName(u("sfd"));
    // The calendars open on today − 30 and today as they are when opened: the page lives all day and night.
    m_from->setEmptyCalendarDaysFromToday(-30);
    m_to = new DateBox(box);
    m_to->setObjectName(u("TqEdit"));
    m_to->calendarButton()->setObjectName(u("std"));
    for (DateBox* d : {m_from, m_to})
        connect(d, &QLineEdit::textChanged, this, &RecordsPage::buildRecordQuery);
    // Return in the first date moves on to the second; the search itself needs no Return, as it
    // follows the text.
    connect(m_from, &QLineEdit::returnPressed, m_to, qOverload<>(&QWidget::setFocus));

    struct Cell {
        const char* caption;
        QWidget* edit;
        const char* name = nullptr; // the labels the interface labels rename
    };
    // The order here is the order on screen: the first five cells form the upper row, the last
    // five the lower one. The loop below counts to ten, so it has to change together with this
    // table.
    const Cell cells[] = {
        {"智能查询", m_smart},
        {"客户名称", m_customer},
        {"日期从", m_from},
        {"日期到", m_to},
        {"付款方式", m_payment, "sskfs"},
        {"车牌", m_plate, "cp"},
        {"状态", m_status},
        {"开单人", m_issuer},
        {"业务员", m_salesperson, "slywy"},
        {"签回人", m_signedBy},
    };
    for (int i = 0; i < 10; ++i) {
        auto* label = new QLabel(u(cells[i].caption), box);
        if (cells[i].name)
            label->setObjectName(u(cells[i].name));
        label->setBuddy(cells[i].edit);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Every cell takes two grid columns, one for the label and one for the box. For i = 7 that
        // is row 7 / 5 = 1 and column (7 % 5) * 2 = 4, so the label 开单人 stands in column 4 and its
        // box in column 5.
        const int row = i / 5, col = (i % 5) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(cells[i].edit, row, col + 1);
        grid->setColumnStretch(col + 1, 1);
    }
}

// The field names are what the title click hands to RecordQuery::sorted, which ignores a field
// outside its own list; a new sortable column has to be added there as well. A title may differ
// from its field: the column titled 开单人员 shows 录入人员, and 付款方式 shows 收款方式.
void RecordsPage::configureRecordGrid()
{
    const Qt::Alignment centre = Qt::AlignCenter;
    m_grid->setColumns({
        {.field = u("选择"), .visible = false, .sortable = false},
        {.field = u("日期"), .title = u("日期"), .width = 110, .alignment = centre},
        {.field = u("送货单号"), .title = u("送货单号"), .width = 110, .alignment = centre},
        {.field = u("客户名称"), .title = u("客户名称"), .width = 160, .alignment = centre},
        {.field = u("状态"),
         .title = u("状态"),
         .alignment = centre,
         .footer = GridColumn::FooterKind::Text,
         .footerText = u("合计：")},
        {.field = u("总金额"), .title = u("总金额"), .alignment = centre, .number = GridColumn::Number::Amount},
        {.field = u("已收金额"), .visible = false, .sortable = false, .number = GridColumn::Number::Amount},
        {.field = u("欠款金额"), .visible = false, .sortable = false, .number = GridColumn::Number::Amount},
        {.field = u("签回人员"), .title = u("签回人员"), .alignment = centre},
        {.field = u("签回时间"), .title = u("签回时间"), .width = 140, .alignment = centre},
        {.field = u("送货车牌"), .title = u("送货车牌"), .alignment = centre},
        {.field = u("送货地址"), .title = u("送货地址"), .width = 160, .alignment = centre},
        {.field = u("收款方式"), .title = u("付款方式"), .alignment = centre},
        {.field = u("发货方式"), .title = u("发货方式"), .alignment = centre},
        {.field = u("联系电话"), .title = u("联系电话"), .alignment = centre},
        {.field = u("开票方式"), .title = u("开票方式"), .alignment = centre},
        {.field = u("业务员"), .title = u("业务员"), .alignment = centre},
        {.field = u("录入人员"), .title = u("开单人员"), .alignment = centre},
        {.field = u("录入时间"), .title = u("开单时间"), .width = 140, .alignment = centre},
        {.field = u("客户编号"), .title = u("客户编号"), .alignment = centre},
        {.field = u("订单号码"), .title = u("订单号码"), .alignment = centre},
        {.field = u("备注"), .title = u("备注"), .alignment = centre},
    });
    m_grid->setReadOnly(true);
    m_grid->setRowHeight(20);
    m_grid->setHint(u("按 每栏标题 可以排序"));
    m_grid->setFooterVisible(true);
    // The grid only reports the click and the statement is ordered anew, so the sort covers every
    // matching note and not just the rows read so far.
    m_grid->setSortMode(DataGrid::SortMode::Signal);
    m_grid->setFirstSortOrder(Qt::DescendingOrder);
    m_grid->setRowColorFunction([this](int row) { return statusColor(m_records->value(row, u("状态")).toString()); });
    // The current note is taken before the list is replaced, since its row number means nothing
    // afterwards. sorted() changes only the ORDER BY: a click on 总金额 gives "shd.总金额 DESC" over the
    // same conditions and parameters. The marker is set after opening and the grid goes back to
    // the note where it is found.
    connect(m_grid, &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) {
        const qint64 key = currentKey();
        m_records->open(RecordQuery::sorted(m_records->statement(), m_grid->fieldName(column), order));
        m_grid->setSortMarker(column, order);
        const int row = m_records->rowOfKey(key);
        if (row >= 0)
            m_grid->setCurrentCell(row, m_grid->columnOf(u("送货单号")));
    });

    m_statusMenu = new QMenu(this);
    m_statusMenu->setObjectName(u("editztMENU"));
    const std::pair<const char*, QString> items[] = {
        {"MenuItem1", NoteStatus::Unprinted},  {"MenuItem2", NoteStatus::Printed},
        {"MenuItem3", NoteStatus::SignedBack}, {"YI1", NoteStatus::Paid},
        {"N17", NoteStatus::Posted},           {"N18", NoteStatus::Void},
        {"E1", NoteStatus::SentOut},
    };
    // Paired with items by position: the first status gets W, the last E. Both arrays and the
    // count of seven in the loop must stay in step.
    const char* const keys[] = {"W", "Y", "Q", "S", "G", "F", "E"};
    for (int i = 0; i < 7; ++i) {
        QAction* a = m_statusMenu->addAction(items[i].second + u(" &") + u(keys[i]));
        a->setObjectName(u(items[i].first));
        // The action outlives the items array, so the lambda holds its own copy of the status.
        const QString status = items[i].second;
        connect(a, &QAction::triggered, this, [this, status] { markCurrent(status); });
    }
    m_statusMenu->addSeparator();
    QAction* log = m_statusMenu->addAction(u("打印记录 &L"));
    log->setObjectName(u("printLogAction"));
    connect(log, &QAction::triggered, this, &RecordsPage::showPrintLog);
    m_statusMenu->addSeparator();
    QAction* del = m_statusMenu->addAction(u("删除   &D"));
    del->setObjectName(u("N19"));
    connect(del, &QAction::triggered, this, &RecordsPage::deleteCurrent);
    // The condition is asked against the current row, so the actions are offered for a note and
    // not for an empty list.
    m_grid->setRowMenu(m_statusMenu, [this] { return currentKey() != 0; });
}

void RecordsPage::configureLineGrid()
{
    using Footer = GridColumn::FooterKind;
    using Number = GridColumn::Number;
    m_lineGrid->setColumns({
        {.field = u("采购单号"), .title = u("采购单号")},
        {.field = u("商品编号"), .title = u("产品编号/条码"), .width = 120},
        {.field = u("名称"), .title = u("品名"), .width = 160},
        {.field = u("产地"), .title = u("产地")},
        {.field = u("类别"), .title = u("类别")},
        {.field = u("规格型号"), .title = u("规格型号")},
        {.field = u("单位"), .title = u("单位"), .footer = Footer::Text, .footerText = u("合计：")},
        {.field = u("数量"), .title = u("数量"), .number = Number::AsTyped, .footer = Footer::Sum},
        {.field = u("售价"), .title = u("单价"), .number = Number::Price},
        {.field = u("散数"), .title = u("散数"), .number = Number::AsTyped},
        {.field = u("散数单价"), .title = u("散数单价"), .number = Number::Price},
        {.field = u("折扣"), .title = u("折扣"), .number = Number::AsTyped},
        {.field = u("税率"), .title = u("税率"), .number = Number::AsTyped},
        {.field = u("含税单价"), .title = u("含税单价"), .number = Number::Price},
        {.field = u("税额"), .title = u("税额"), .number = Number::Amount},
        {.field = u("金额"), .title = u("金额"), .number = Number::Amount, .footer = Footer::Sum},
        {.field = u("备注"), .title = u("备注")},
        {.field = u("单位数量"), .visible = false},
        {.field = u("散数单位"), .visible = false},
    });
    // The lines start locked. 修改 and 删除 in the menu unlock them through openLinesForEditing, and a
    // focus on the note list locks them again.
    m_lineGrid->setReadOnly(true);
    m_lineGrid->setPriceDecimals(CompanySettings::load(m_db).priceDecimals);
    m_lineGrid->setSortMode(DataGrid::SortMode::None);
    m_lineGrid->setAlternateRowColor(QColor(192, 220, 192));
    m_lineGrid->setFooterVisible(true);

    m_lineMenu = new QMenu(this);
    m_lineMenu->setObjectName(u("mxxgpop"));
    QAction* edit = m_lineMenu->addAction(u("修改"));
    edit->setObjectName(u("N25"));
    connect(edit, &QAction::triggered, this, &RecordsPage::editLines);
    QAction* del = m_lineMenu->addAction(u("删除"));
    del->setObjectName(u("N26"));
    connect(del, &QAction::triggered, this, &RecordsPage::deleteLine);
    // The condition is a loaded note, not its status; whether the lines may be changed is decided
    // when an action is chosen.
    m_lineGrid->setRowMenu(m_lineMenu, [this] { return m_editor->isLoaded(); });
    // A changed 金额 (typed, or from 数量, 售价 or 折扣) is written with the
    // note's new total once the cell's edit has finished.
    connect(m_editor, &NoteEditor::amountChanged, this, [this] {
        // One edit can change several amounts. The flag lets the first of them queue the write and
        // the rest join it, so they are saved together.
        if (m_writeBackQueued)
            return;
        m_writeBackQueued = true;
        QTimer::singleShot(0, this, &RecordsPage::writeBackTotals);
    });
}

// The list has an order of its own, so a marker left from an earlier title click would point at
// the wrong column. The other methods that open a new search clear it for the same reason.
void RecordsPage::openFirstList()
{
    m_grid->clearSortMarker();
    m_records->open(RecordQuery::firstList());
}

// The place in this list is the list number in the drop-down statement: rows numbered 2 fill the
// status box. Each field must be one RecordQuery lets a list show, because a single unknown one
// makes the whole statement empty.
QList<std::pair<FilterBox*, QString>> RecordsPage::choiceBoxes() const
{
    return {{m_customer, u("客户名称")},  {m_plate, u("送货车牌")},   {m_status, u("状态")},
            {m_issuer, u("开单人员")},    {m_salesperson, u("业务员")}, {m_payment, u("收款方式")},
            {m_signedBy, u("签回人员")}};
}

void RecordsPage::fillChoiceLists()
{
    // On a server the lists can take a while: they are read beside the window and
    // filled when they arrive.
    QStringList fields;
    for (const auto& [box, field] : choiceBoxes())
        fields << field;
    m_choicesQuery->run(RecordQuery::choiceListsStatement(m_db, fields));
    // Unlike the drop-downs above, this pick list is read on the spot, before the method returns.
    m_lineGrid->setPickList(u("产地"), BasicLists(m_db).colours());
}

// Reads all the boxes each time, so it does not matter which one changed. It replaces whatever the
// list showed, including a product search or a customer's notes; the text in the product box stays
// but no longer decides the list.
void RecordsPage::buildRecordQuery()
{
    RecordFilters f;
    f.smart = m_smart->text();
    f.customer = m_customer->text();
    f.dateFrom = m_from->text();
    f.dateTo = m_to->text();
    f.plate = m_plate->text();
    f.status = m_status->text();
    f.issuer = m_issuer->text();
    f.salesperson = m_salesperson->text();
    f.payment = m_payment->text();
    f.signedBy = m_signedBy->text();
    const RecordStatement s = RecordQuery::build(m_db, f);
    m_grid->clearSortMarker();
    // A failed statement is opened too, so the rows of the previous search do not stay under texts
    // that no longer match them.
    m_records->open(s);
    // A half-typed date empties the list; the box says why without stopping the typing.
    for (DateBox* d : {m_from, m_to})
        d->setToolTip(s.failed() && d->isUnreadable() ? s.error : QString());
    // Both conditions are needed. RecordQuery::build reads the dates only when both boxes are
    // filled, so a half-typed first date stays uncoloured while the second is empty; once both are
    // filled, only the unreadable box turns red. A readable pair clears the colour again.
    for (DateBox* d : {m_from, m_to})
        d->setStyleSheet(s.failed() && d->isUnreadable() ? u("color: #c00000;") : QString());
}

// The product search stands alone: only its own text goes into the statement, and the filter boxes
// above do not narrow it.
void RecordsPage::searchProducts()
{
    // Clearing the product search goes back to the list of the query box.
    if (m_productSearch->text().isEmpty()) {
        buildRecordQuery();
        return;
    }
    m_grid->clearSortMarker();
    m_records->open(RecordQuery::productSearch(m_db, m_productSearch->text()));
}

// Matches the whole name exactly and leaves the query box as it is. The next change of a filter
// text therefore replaces this list with the one of the boxes.
void RecordsPage::showCustomer(const QString& name)
{
    m_grid->clearSortMarker();
    m_records->open(RecordQuery::customer(name));
}

// The text is bound as the pattern just as it comes; customerLike does not widen it as build does
// with the filter boxes, so the caller has to include the wildcards it wants.
void RecordsPage::showCustomerLike(const QString& name)
{
    m_grid->clearSortMarker();
    m_records->open(RecordQuery::customerLike(m_db, name));
}

void RecordsPage::reload()
{
    reloadKeeping(currentKey());
}

void RecordsPage::setCustomerDetailsVisible(bool visible)
{
    for (const char* field : {"送货地址", "联系电话"})
        m_grid->setColumnVisible(u(field), visible);
}

// Opens the same statement again, then the drop-downs, whose values may have changed with the
// notes. The key is set before reopen() because the reset that uses it can come during that call.
// Key 0 means no note to return to.
void RecordsPage::reloadKeeping(qint64 key)
{
    // The list's reset puts the grid back on this note, now or when a read beside arrives.
    m_keepKey = key;
    m_records->reopen();
    fillChoiceLists();
}

void RecordsPage::signBackScanned()
{
    const QString scanned = m_scanBox->text();
    // Emptied before the work starts, so the next scan does not add to this number whatever the
    // outcome.
    m_scanBox->clear();
    if (scanned.trimmed().isEmpty())
        return;
    NoteStatusChange::SignBack s;
    try {
        s = NoteStatusChange(m_db, session()).signBackScanned(scanned);
    } catch (const DbError& e) {
        // The error's text goes into the answer beside the box, where a message window would hold
        // up the stack until someone closed it.
        s.message = e.message();
    }
    if (s.signedBack) {
        // Counts successful sign-backs over the life of the page; a refused number leaves both the
        // count and the list untouched.
        ++m_scanSigned;
        m_scanResult->setStyleSheet(u("color: #1b7a2f; font-weight: bold;"));
        m_scanResult->setText(u("✔ ") + s.message);
        m_scanResult->setToolTip(s.message);
        m_scanCount->setText(u("本次已签回 %1 张").arg(m_scanSigned));
        reloadKeeping(s.key); // the list shows the new status, on that note when it is listed
    } else {
        // Heard as well as seen: the operator is looking at the stack, not the screen.
        QApplication::beep();
        m_scanResult->setStyleSheet(u("color: #b3261e; font-weight: bold;"));
        m_scanResult->setText(u("✘ ") + s.message);
        m_scanResult->setToolTip(s.message);
    }
    // Focus returns on success and refusal alike, so the next code can be scanned without touching
    // the mouse.
    m_scanBox->setFocus();
}

void RecordsPage::showPrintLog()
{
    const int row = m_grid->currentRow();
    if (currentKey() == 0)
        return;
    PrintLogWindow window(m_db, session(), m_records->value(row, u("送货单号")).toString(), this);
    // When a shower is set, it receives the finished window in place of the modal exec().
    if (m_printLogShower)
        m_printLogShower(window);
    else
        window.exec();
}

// Callers take 0 as "no current note" and do nothing. A key stays right over a reload, which a row
// number does not.
qint64 RecordsPage::currentKey() const
{
    return m_records->key(m_grid->currentRow());
}

// Called for each cell change, so moving sideways within a note returns early and keeps its line
// edits. Key 0 goes on to load, so that an empty list does not keep showing the old note's lines.
// The question about pending edits has to come before load, while the editor still holds the note
// they belong to.
void RecordsPage::showLinesOfCurrent()
{
    const qint64 key = currentKey();
    if (key == m_shownLinesOf && key != 0)
        return;
    // Another note is about to be shown: line edits not yet written are asked about first.
    if (m_editor->hasPendingChanges())
        lineGridLeft();
    m_shownLinesOf = key;
    m_editor->load(key);
}

void RecordsPage::updateFooter()
{
    // A direct call answers for the waiting timer too, so the sums are not read twice.
    m_footerTimer->stop();
    QString sql;
    QVariantMap params;
    if (!m_records->totalsStatement(&sql, &params)) {
        // Without this, a read still under way for the previous list could later write its sums
        // under the present one.
        m_footerQuery->cancel();
        showTotals({});
        return;
    }
    // The sums may read every note: they are read beside the window, which marks them
    // as coming meanwhile; the next search cancels a read still under way.
    for (const char* field : {"总金额", "已收金额", "欠款金额"})
        m_grid->setFooterText(u(field), u("…"));
    m_footerQuery->run(sql, params);
}

// Three sources end here: the sums that arrived, a failed read and a list without a sums
// statement. The last two pass an empty row, so the waiting marks do not remain.
void RecordsPage::showTotals(const QVariantList& row)
{
    const RecordList::Totals t = RecordList::totalsOf(row);
    // Amounts in the footer read like the amounts above them.
    m_grid->setFooterValue(u("总金额"), t.amount, -1);
    m_grid->setFooterValue(u("已收金额"), t.received, -1);
    m_grid->setFooterValue(u("欠款金额"), t.owed, -1);
}

void RecordsPage::markCurrent(const QString& status)
{
    const qint64 key = currentKey();
    if (key == 0)
        return;
    try {
        const auto outcome = NoteStatusChange(m_db, session()).mark(key, status);
        // A refusal leaves the list as it is. A database error shows its message and still goes on
        // to the reload, so the list then shows the status as stored.
        if (!outcome.refusal.isEmpty()) {
            Prompter::current().refuse(outcome.refusal);
            return;
        }
    } catch (const DbError& e) {
        showError(e);
    }
    reloadKeeping(key);
}

void RecordsPage::deleteCurrent()
{
    const qint64 key = currentKey();
    if (key == 0)
        return;
    // Checked on the row as shown, which spares the user a question about a note that cannot go.
    // The list may be out of date, so remove() can still refuse below.
    if (m_records->value(m_grid->currentRow(), u("状态")).toString() != NoteStatus::Unprinted) {
        Prompter::current().refuse(NoteStatusChange::notUnprintedDeleteText());
        return;
    }
    if (!Prompter::current().question(u("提示信息"), NoteStatusChange::deleteQuestion()))
        return;
    try {
        const auto outcome = NoteStatusChange(m_db, session()).remove(key);
        if (!outcome.refusal.isEmpty())
            Prompter::current().refuse(outcome.refusal);
    } catch (const DbError& e) {
        showError(e);
    }
    // Key 0, since there is normally no note to return to; the reset then settles on a row of its
    // own. The list is read again after a refusal or an error as well.
    reloadKeeping(0);
}

void RecordsPage::printCurrent()
{
    const qint64 key = currentKey();
    if (key == 0)
        return;
    try {
        printSavedNote(this, m_db, session(), key);
    } catch (const DbError& e) {
        showError(e);
    }
    // Reached whether printing returned or threw, so the list shows the note's stored status in
    // either case.
    reloadKeeping(key);
}

void RecordsPage::copyCurrent()
{
    const qint64 key = currentKey();
    if (key == 0 || !Prompter::current().confirm(NoteCopier::question()))
        return;
    QString number;
    try {
        number = NoteCopier(m_db).copy(key, m_clock.today());
    } catch (const DbError& e) {
        showError(e);
        return;
    }
    // An empty number means that the note was gone when it was to be copied. That is told apart
    // from a database error, which has already returned above.
    if (number.isEmpty()) {
        reload(); // the list no longer shows the note that went
        Prompter::current().refuse(NoteCopier::goneText());
        return;
    }
    emit noteCopied(number);
    // The list stays on the note that was copied, not on the copy; the new number goes out with
    // the signal.
    reloadKeeping(key);
    Prompter::current().succeed(NoteCopier::doneText());
}

void RecordsPage::openBatchWindow()
{
    // Made at the first use and kept, so the signal is connected once. The session is handed over
    // at every opening, because the window outlives a single use.
    if (!m_batch) {
        m_batch = new BatchWindow(m_db, this);
        connect(m_batch, &BatchWindow::notesChanged, this, &RecordsPage::reload);
    }
    m_batch->setSession(session());
    m_batch->exec();
    // The list follows notesChanged while the window is open, and is read once more after it
    // closes.
    reload();
}

// The lines open for editing only while the note is still 未打印 as stored.
bool RecordsPage::openLinesForEditing(const QString& refusal)
{
    // Asks the editor for the stored status rather than trusting the list, which another user's
    // change may have overtaken. The answer is applied both ways: a refusal also locks a grid that
    // was open from before.
    const bool unprinted = m_editor->isUnprintedNow();
    m_lineGrid->setReadOnly(!unprinted);
    if (!unprinted)
        Prompter::current().refuse(refusal);
    return unprinted;
}

void RecordsPage::editLines()
{
    if (openLinesForEditing(u("送货单不是未打印状态，不能再修改!")))
        m_lineGrid->setFocus();
}

void RecordsPage::deleteLine()
{
    // The check comes before the row and the question, so a note that may not be changed is
    // refused without asking.
    if (!openLinesForEditing(u("送货单不是未打印状态，不能删除商品!")))
        return;
    const int row = m_lineGrid->currentRow();
    if (row < 0 || !Prompter::current().confirm(u("您真的要删除这个商品吗?")))
        return;
    // The line goes with the other pending line edits; the note's total stays as it is.
    m_editor->removeLine(row);
    try {
        // If the save is refused or fails, the editor is loaded again and the removed line comes
        // back, so the grid does not show a deletion that was not stored.
        const auto outcome = m_editor->saveLines(false);
        if (!outcome.refusal.isEmpty()) {
            Prompter::current().refuse(outcome.refusal);
            m_editor->reload();
        }
    } catch (const DbError& e) {
        showError(e);
        m_editor->reload();
    }
}

void RecordsPage::writeBackTotals()
{
    // Cleared first, so that an amount changing during the save can queue a write of its own.
    m_writeBackQueued = false;
    // Between the change and this call the edits may already have been saved or the note unloaded;
    // then there is nothing to write.
    if (!m_editor->isLoaded() || !m_editor->hasPendingChanges())
        return;
    // Taken from the editor, which holds the edits, and not from the note list, whose current row
    // could have moved since.
    const qint64 key = m_editor->noteKey();
    try {
        const auto outcome = m_editor->saveLines(true);
        if (!outcome.refusal.isEmpty()) {
            m_lineGrid->setReadOnly(true);
            Prompter::current().refuse(outcome.refusal);
            m_editor->reload();
            return;
        }
    } catch (const DbError& e) {
        showError(e);
        // After a database error the edits stay in the editor and can be saved later. A refusal
        // above locks the grid and loads the stored lines instead.
        return;
    }
    // Remembered before the reload, which loads the lines anew and loses the current cell. It is
    // set again only if the editor still has the same note and the row still exists.
    const int row = m_lineGrid->currentRow(), column = m_lineGrid->currentColumn();
    reloadKeeping(key);
    if (m_editor->noteKey() == key && row >= 0 && row < m_lines->rowCount())
        m_lineGrid->setCurrentCell(row, column);
}

// Reached from two sides: the focus leaving the line grid, and another note becoming current. The
// m_asking flag is needed because the question itself moves the focus and runs its own event loop,
// so a second call could arrive and ask again.
void RecordsPage::lineGridLeft()
{
    if (m_asking || !m_editor->isLoaded() || !m_editor->hasPendingChanges())
        return;
    m_asking = true;
    const bool yes = Prompter::current().confirm(u("您修改了这笔记录,要保存吗?"));
    // Lowered as soon as the answer is there, so no early return below can leave the question
    // switched off.
    m_asking = false;
    if (!yes)
        return; // the edits stay pending
    try {
        const auto outcome = m_editor->saveLines(false);
        if (!outcome.refusal.isEmpty()) {
            Prompter::current().refuse(outcome.refusal);
            m_editor->reload();
        }
    } catch (const DbError& e) {
        // The edits are not dropped here, so the user is asked again the next time the grid is
        // left.
        showError(e);
    }
}

// Going back to the note list ends the editing granted by the line menu; 修改 has to be chosen
// again, which checks the status again.
void RecordsPage::recordGridFocused()
{
    m_lineGrid->setReadOnly(true);
}

bool RecordsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->view() && event->type() == QEvent::FocusIn)
        recordGridFocused();
    // The event is only observed: the base class decides, so the view still gets its focus.
    return QWidget::eventFilter(watched, event);
}

void RecordsPage::openModifyWindow()
{
    const qint64 key = currentKey();
    if (key == 0)
        return;
    NoteEditWindow* window = modifyWindow();
    // If the window cannot open the note, it is not shown and the list is not read again.
    if (!window->open(key))
        return;
    window->exec();
    // The list again (the note may have a new number, customer or total), still on this note.
    reloadKeeping(key);
}

void RecordsPage::setClock(Clock clock)
{
    m_clock = std::move(clock);
    for (DateBox* d : {m_from, m_to})
        d->setClock(m_clock);
    // A window not made yet needs nothing here, since modifyWindow() gives it the clock when it
    // makes it. So setClock works before or after the first use. m_clock is used from here on,
    // because the parameter has been moved from.
    if (m_modify)
        m_modify->setClock(m_clock);
}

// Made at the first use and then reused, so opening the page does not pay for it. The page is its
// parent and deletes it.
NoteEditWindow* RecordsPage::modifyWindow()
{
    if (!m_modify) {
        m_modify = new NoteEditWindow(m_db, this);
        m_modify->setClock(m_clock);
    }
    return m_modify;
}

} // namespace ostrel
