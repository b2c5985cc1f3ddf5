/*
 * Shows the stock card of one product over a period: an opening row, a row for each move with the
 * running balance, and a closing row. While the user types, the product box is fed with "code
 * name" completions; query() cuts such a text back to the code, checks the dates and the product,
 * has StockCard do the reckoning and copies the result into the model. A refusal empties the card
 * and its title. An empty m_title thus means that no card is shown, which the export relies on.
 */
#include "reports/accounts/StockCardWindow.h"

#include "core/NumberText.h"
#include "data/DataLocation.h"
#include "domain/StockCard.h"
#include "reports/accounts/StockCardProducts.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/NamedButton.h"
#include "widgets/ReadEveryRow.h"

#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The one order of the columns: the headers are made from it, the double-click looks up its
// columns in it, and each row added in query() must give its eleven values in the same order. A
// new column has to be added in all of these and in the grid's setup.
const QStringList& fields()
{
    static const QStringList f{u("日期"), u("摘要"), u("单据编号"), u("入库数量"), u("出库数量"), u("单位成本"),
                               u("金额"), u("结存数量"), u("结存金额"), u("工作站"), u("操作员")};
    return f;
}
} // namespace

StockCardWindow::StockCardWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_db(db), m_dataFolder(dataFolder)
{
    setObjectName(u("kcmxform"));
    setWindowTitle(u("库存明细账"));

    m_product = new QLineEdit(this);
    m_product->setObjectName(u("spedit"));
    m_product->setPlaceholderText(u("商品编号或名称"));
    m_product->setMinimumWidth(220);
    // offerProducts() replaces this list while the completer stays the same.
    m_offered = new QStringListModel(this);
    auto* completer = new QCompleter(m_offered, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The offers read "code name", so matching only from the start would find codes but drop
    // products typed by name.
    completer->setFilterMode(Qt::MatchContains);
    m_product->setCompleter(completer);
    // textEdited comes from the user's typing only; the setText() calls here and in query() do not
    // set off another search.
    connect(m_product, &QLineEdit::textEdited, this, &StockCardWindow::offerProducts);
    // A pick by name leaves "code name" in the box; the code is what the card is of.
    connect(completer, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& picked) {
        // "A12 Screw" leaves "A12": everything from the first space on is dropped.
        m_product->setText(picked.section(QLatin1Char(' '), 0, 0));
    });

    m_from = new DateBox(this);
    m_from->setObjectName(u("Fqedit"));
    m_from->calendarButton()->setObjectName(u("sfd"));
    m_from->setEmptyCalendarDaysFromToday(-30);
    m_to = new DateBox(this);
    m_to->setObjectName(u("TqEdit"));
    m_to->calendarButton()->setObjectName(u("std"));

    auto* top = new QHBoxLayout;
    // Adds a caption and its box to the top row, so the order of the calls is the order on screen.
    // The buddy lets a shortcut in the caption, as in "产品(&P)", move to the box.
    auto label = [this, top](const char* text, QWidget* buddy) {
        auto* l = new QLabel(u(text), this);
        l->setBuddy(buddy);
        top->addWidget(l);
        top->addWidget(buddy);
    };
    label("产品(&P)：", m_product);
    label("日期从：", m_from);
    label("到：", m_to);
    auto* run = namedButton(this, "BitBtn1", u("查询 &Q"));
    auto* excel = namedButton(this, "BitBtn6", u("导出&Excel"));
    auto* close = namedButton(this, "BitBtn7", u("关闭 &X"));
    top->addSpacing(12);
    for (QPushButton* b : {run, excel, close})
        top->addWidget(b);
    top->addStretch();

    m_problem = new QLabel(this);
    m_problem->setObjectName(u("dateProblem"));
    m_problem->setStyleSheet(u("color: #c00000;"));
    m_problem->hide();
    auto* note = new QLabel(u("日期不填则从第一笔开始、到今天为止；双击进货单、退货单的行打开该单据。"), this);
    note->setObjectName(u("Label7"));
    note->setStyleSheet(u("color: #1f4e99;"));
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(note, 1);
    noteRow->addWidget(m_problem);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(u("title"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont big = m_titleLabel->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_titleLabel->setFont(big);

    // Starts with the headers and no rows; the column count comes from fields(), so the two cannot
    // differ.
    m_model = new QStandardItemModel(0, int(fields().size()), this);
    m_model->setHorizontalHeaderLabels(fields());
    m_grid = new DataGrid(this);
    m_grid->setObjectName(u("mxgrid"));
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->setSortMode(DataGrid::SortMode::None); // the running balance reads in time order
    using N = GridColumn::Number;
    m_grid->setColumns({
        {.field = u("日期"), .width = 140, .alignment = Qt::AlignCenter},
        {.field = u("摘要"), .width = 80, .alignment = Qt::AlignCenter},
        {.field = u("单据编号"), .width = 110, .alignment = Qt::AlignCenter},
        {.field = u("入库数量"), .width = 70, .number = N::AsTyped},
        {.field = u("出库数量"), .width = 70, .number = N::AsTyped},
        {.field = u("单位成本"), .width = 70, .number = N::Price},
        {.field = u("金额"), .width = 90, .number = N::Amount},
        {.field = u("结存数量"), .width = 70, .number = N::AsTyped},
        {.field = u("结存金额"), .width = 100, .number = N::Amount},
        {.field = u("工作站"), .width = 90},
        {.field = u("操作员"), .width = 70},
    });
    m_grid->setFooterVisible(false); // the card's own first and last rows are its sums

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(noteRow);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_grid, 1);
    resize(1100, 640);

    connect(run, &QPushButton::clicked, this, &StockCardWindow::query);
    connect(m_product, &QLineEdit::returnPressed, this, &StockCardWindow::query);
    connect(excel, &QPushButton::clicked, this, &StockCardWindow::exportToExcel);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The click may be on any column, so number and kind are looked up by name in the clicked row.
    // The opening and closing rows have no number and so ask for no document.
    connect(m_grid, &DataGrid::cellDoubleClicked, this, [this](const QModelIndex& source) {
        const QString number = m_model->index(source.row(), int(fields().indexOf(u("单据编号")))).data().toString();
        const QString kind = m_model->index(source.row(), int(fields().indexOf(u("摘要")))).data().toString();
        if (!number.isEmpty())
            emit documentRequested(kind, number);
    });
}

void StockCardWindow::setExportOpener(GridExport::Opener opener)
{
    m_exportOpener = std::move(opener);
}

// Searches the database at each edit, with the default limit of 30 products. Once the text is a
// complete code, that product alone is offered.
void StockCardWindow::offerProducts(const QString& typed)
{
    QStringList offered;
    for (const StockCardProduct& p : StockCardProducts::find(m_db, typed))
        offered << p.code + QLatin1Char(' ') + p.name;
    m_offered->setStringList(offered);
}

// Takes the old card away along with saying why, so that a message never stands over the rows of
// an earlier product or period. Clearing m_title also keeps the export from writing an empty card.
void StockCardWindow::refuse(const QString& why)
{
    m_title.clear();
    m_titleLabel->clear();
    m_model->removeRows(0, m_model->rowCount());
    m_problem->setText(why);
    m_problem->setVisible(!why.isEmpty());
}

// Checks go from cheap to dear: the dates, then the text, then the product, then the order of the
// dates, and only then is the card read. Each failed check leaves the window without a card;
// m_title is set at the very end, when the rows are in place.
void StockCardWindow::query()
{
    const DateRange dates = DateRange::read(m_from->text(), m_to->text());
    dates.show(m_problem, m_from, m_to);
    // The card is emptied by hand here because dates.show() has been given the problem label;
    // refuse() would put its own text there.
    if (dates.failed()) {
        m_title.clear();
        m_titleLabel->clear();
        m_model->removeRows(0, m_model->rowCount());
        return;
    }
    // An offer that is still in the box as "A12 Screw" is looked up as "A12".
    const QString typed = m_product->text().trimmed().section(QLatin1Char(' '), 0, 0);
    if (typed.isEmpty())
        return refuse(u("请输入商品编号，或输入名称后从列表中选择产品。"));
    // Two matches are enough to tell one product from several, so no more are asked for. With "A1"
    // typed, the product A1 is found alone even if A10 exists, as an exact code wins.
    const QList<StockCardProduct> found = StockCardProducts::find(m_db, typed, 2);
    if (found.isEmpty())
        return refuse(u("没有编号或名称含“%1”的产品。").arg(typed));
    if (found.size() > 1)
        return refuse(u("名称含“%1”的产品不止一个，请从列表中选择产品。").arg(typed));
    const StockCardProduct product = found.first();
    // A product found by part of its name is replaced by its code, so the next query finds it by
    // the exact code.
    m_product->setText(product.code);

    // An empty box leaves that end open: from the first move, up to today (read now, so a
    // window open past midnight still ends on the right day).
    const QDate from = DateBox::parse(m_from->text()).isValid() ? DateBox::parse(m_from->text()) : QDate(1900, 1, 1);
    const QDate to = DateBox::parse(m_to->text()).isValid() ? DateBox::parse(m_to->text()) : QDate::currentDate();
    // Tested after the open ends are filled in: a start of tomorrow with an empty end box is
    // reversed too, as the end is then today.
    if (from > to)
        return refuse(DateRange::reversedText(from, to));
    const StockCard card(m_db, product.code, from, to);

    // Only the rows are removed; clear() on the model would take the header labels with it.
    m_model->removeRows(0, m_model->rowCount());
    // Appends one row of eleven values. They are stored as they are, not as text, so numbers reach
    // the grid as numbers, and an empty QVariant gives an empty cell. The model owns the items
    // once the row is appended.
    auto add = [this](const QList<QVariant>& values) {
        QList<QStandardItem*> items;
        for (const QVariant& v : values) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::DisplayRole);
            item->setEditable(false);
            items << item;
        }
        m_model->appendRow(items);
    };
    const QString fmt = u(DateBox::DisplayFormat);
    // The opening row carries only the two balances and the start date, which is in 1900 when the
    // first date box is empty.
    add({from.toString(fmt), u("期初结存"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         card.openingQuantity(), card.openingValue(), QVariant(), QVariant()});
    for (const StockCard::Move& m : card.moves()) {
        // The sign of the quantity picks the column: 5 goes in as 5, -3 goes out as 3, and the
        // other cell stays empty. A quantity of zero counts as in. A move without a unit cost gets
        // an empty cell, not a zero.
        add({m.time.toString(u("yyyy-MM-dd HH:mm")), m.kind, m.number, m.quantity >= 0 ? QVariant(m.quantity) : QVariant(),
             m.quantity < 0 ? QVariant(-m.quantity) : QVariant(),
             m.unitCost ? QVariant(*m.unitCost) : QVariant(), m.value, m.balance, m.balanceValue, m.workstation, m.user});
    }
    // The closing row puts the period's total in and out under the quantity columns, which is why
    // the grid needs no footer of its own.
    add({to.toString(fmt), u("期末结存"), QVariant(), card.quantityIn(), card.quantityOut(), QVariant(), QVariant(),
         card.closingQuantity(), card.closingValue(), QVariant(), QVariant()});

    // All four texts go in with one arg() call, so a "%3" inside a product name is not taken for a
    // place to fill.
    m_title = u("库存明细账  %1 %2  (%3 至 %4)")
                  .arg(product.code, product.name, from.toString(fmt), to.toString(fmt));
    m_titleLabel->setText(m_title);
}

GridExport StockCardWindow::exporter() const
{
    return GridExport(DataLocation(m_dataFolder).exportsFolder(), m_exportOpener);
}

void StockCardWindow::exportToExcel()
{
    // A card already shown is exported as it stands, even if the boxes were edited since.
    // Otherwise query() runs once, and if it refuses, the title is still empty and its message is
    // the answer.
    if (m_title.isEmpty()) {
        query(); // a refused or never-run card is said again, not exported empty
        if (m_title.isEmpty())
            return;
    }
    if (!readEveryRow(this, *m_model))
        return;
    // m_title heads the sheet, so the product and the period go out with the rows.
    exporter().toExcelWithTitle(ExportGrid::fromView(*m_grid->view()), m_title, u("库存明细账"));
}

} // namespace ostrel
