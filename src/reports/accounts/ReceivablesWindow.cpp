/*
 * Lists the customer accounts in a grid, narrowed by one customer box, and exports them to Excel
 * or WPS. A run only hands the box text to the model, which reads on a connection beside the
 * window and fills the grid by a model reset once the rows are there. The model's readingChanged
 * signal drives the busy mark meanwhile. Both exports settle the model before they copy the grid,
 * since a run may still be under way when the button is pressed.
 */
#include "reports/accounts/ReceivablesWindow.h"

#include "data/DataLocation.h"
#include "widgets/BusyMark.h"
#include "widgets/DataGrid.h"
#include "widgets/FilterBox.h"
#include "widgets/NamedButton.h"
#include "widgets/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

ReceivablesWindow::ReceivablesWindow(Database& db, const QString& dataFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_dataFolder(dataFolder), m_model(db)
{
    setObjectName(u("TkhzkForm"));
    setWindowTitle(u("客户账款统计"));

    m_customer = new FilterBox(this);
    m_customer->setObjectName(u("khedit"));
    m_customer->setMinimumWidth(260);
    auto* label = new QLabel(u("客户"), this);
    label->setBuddy(m_customer);
    auto* run = namedButton(this, "BitBtn1", u("确定 &T"));
    auto* excel = namedButton(this, "BitBtn6", u("导出 &Excel"));
    auto* wps = namedButton(this, "BitBtn2", u("导出&WPS"));
    wps->setToolTip(GridExport::wpsHint());
    auto* close = namedButton(this, "BitBtn7", u("关闭 &X"));
    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_customer);
    top->addSpacing(12);
    for (QPushButton* b : {run, excel, wps, close})
        top->addWidget(b);
    top->addStretch();
    // A quiet mark while the accounts are read beside the window.
    auto* working = busyMark(this, "working", u("正在统计…"));
    top->addWidget(working);
    // Set before the first showing calls run(), so that even the first reading does not hold up
    // the window.
    m_model.setReadBeside(true);
    // The signal's bool goes straight into setVisible: true shows the mark, false hides it.
    connect(&m_model, &ReceivablesModel::readingChanged, working, &QWidget::setVisible);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(u("zkgrid"));
    m_grid->setModel(&m_model);
    m_grid->setReadOnly(true);
    // The four money columns differ only in field and title; each gets its sum in the footer, in
    // line with the "合计" text under the customer name.
    auto amount = [](const char* field, const char* title) {
        return GridColumn{.field = u(field),
                          .title = u(title),
                          .width = 130,
                          .number = GridColumn::Number::Amount,
                          .footer = GridColumn::FooterKind::Sum};
    };
    m_grid->setColumns({
        {.field = u("客户名称"),
         .title = u("客户名称"),
         .width = 280,
         .footer = GridColumn::FooterKind::Text,
         .footerText = u("合计")},
        amount("zje", "总金额"),
        amount("zsk1", "已收款"),
        amount("thk", "退货款"),
        amount("qk", "未收款"),
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    resize(860, 600);

    connect(run, &QPushButton::clicked, this, &ReceivablesWindow::run);
    // Return in the customer box does the same as the "确定" button.
    connect(m_customer, &QLineEdit::returnPressed, this, &ReceivablesWindow::run);
    connect(excel, &QPushButton::clicked, this, &ReceivablesWindow::exportToExcel);
    connect(wps, &QPushButton::clicked, this, &ReceivablesWindow::exportToWps);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void ReceivablesWindow::setExportOpener(GridExport::Opener opener)
{
    m_exportOpener = std::move(opener);
}

void ReceivablesWindow::showEvent(QShowEvent* event)
{
    // Read again at each showing, so a customer added since the last one is offered too.
    m_customer->setChoices(m_model.customerNames());
    run();
    QWidget::showEvent(event);
}

void ReceivablesWindow::run()
{
    m_model.run(m_customer->text());
}

GridExport ReceivablesWindow::exporter() const
{
    // Built anew for each export, so an opener set later still counts; while none is set the
    // optional goes in empty.
    return GridExport(DataLocation(m_dataFolder).exportsFolder(), m_exportOpener);
}

void ReceivablesWindow::exportToExcel()
{
    // Right after run() the model is empty and still reading; without this the export would copy a
    // grid with no rows.
    m_model.settle();
    exporter().toExcelWithTitle(ExportGrid::fromView(*m_grid->view()), u("客户账款统计表"), u("客户账款统计"));
}

void ReceivablesWindow::exportToWps()
{
    m_model.settle();
    // The done message is tied to the written flag, so a file that was not written is not
    // announced as done.
    if (exporter().toWps(ExportGrid::fromView(*m_grid->view()), u("客户账款统计")).written)
        Prompter::current().succeed(GridExport::wpsDoneText());
}

} // namespace ostrel
