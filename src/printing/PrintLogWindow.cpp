/*
 * Shows the print history of one delivery note as a read-only table with a summary line below it.
 * The constructor does all the work: it reads the log once through PrintLog::of, fills the table
 * and counts the reprints on the way. Prints logged while the window is open do not appear in it.
 */
#include "printing/PrintLogWindow.h"

#include "printing/PrintLog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ostrel {

PrintLogWindow::PrintLogWindow(Database& db, const Session& session, const QString& number, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("printLogWindow"));
    setWindowTitle(QStringLiteral("送货单 %1 的打印记录").arg(number));
    const QList<PrintLog::Row> rows = PrintLog(db, session).of(number);

    // The column count of 8, the header labels and the cells list below have to agree in number
    // and order. The dialog is the table's parent and deletes it.
    m_table = new QTableWidget(int(rows.size()), 8, this);
    m_table->setObjectName(QStringLiteral("printLogTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("打印时间"), QStringLiteral("首次/补打"), QStringLiteral("方式"),
                                        QStringLiteral("操作员"), QStringLiteral("工作站"), QStringLiteral("报表格式"),
                                        QStringLiteral("打印机/文件"), QStringLiteral("页数")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    int reprints = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const PrintLog::Row& row = rows.at(r);
        // Counts the flag stored with each print instead of assuming that every row after the
        // first is a reprint; a note's first logged row can itself be one.
        reprints += row.reprint ? 1 : 0;
        // The positions matter below: 1 is coloured for a reprint, 6 takes the spare width and 7
        // is aligned right as a number.
        const QStringList cells{row.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                row.reprint ? PrintLog::markText() : QStringLiteral("首次"),
                                row.way,
                                row.user,
                                row.workstation,
                                row.layout,
                                row.printer,
                                QString::number(row.pages)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 7)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (c == 1 && row.reprint)
                item->setForeground(QColor(0xb3, 0x26, 0x1e));
            // The table takes ownership of the item.
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    // The last column holds the page count and would otherwise be able to take the spare width,
    // which is meant for the printer or file column, where PDF paths can be long.
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setSectionResizeMode(6, QHeaderView::Stretch);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("printLogSummary"));
    // Three rows with two reprints fill %1 with 3 and %2 with 2.
    m_summary->setText(rows.isEmpty()
                           ? QStringLiteral("这张送货单还没有打印记录（记录从本版本开始保存）。")
                           : QStringLiteral("共打印 %1 次，其中补打 %2 次。").arg(rows.size()).arg(reprints));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭&C"));
    // The Close button has the reject role, so pressing it arrives as rejected and not as
    // accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_summary);
    layout->addWidget(buttons);
    resize(860, 320);
}

int PrintLogWindow::rowCount() const
{
    return m_table->rowCount();
}

} // namespace ostrel
