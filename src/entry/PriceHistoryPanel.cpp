/*
 * Shows one customer's recent prices for one product as a small read-only table with a title above
 * and a hint below. The caller hands a customer and product to showFor(), which skips the work
 * when both are the same as last time; otherwise it reads through PriceHistory, refills the table
 * and words the labels to suit. The remembered customer and product are what later calls are
 * compared with. The decimals have to be set before the call that should show them, as they are
 * applied while the cells are filled.
 */
#include "entry/PriceHistoryPanel.h"

#include "data/Database.h"
#include "entry/PriceHistory.h"
#include "printing/LayoutFill.h"
#include "widgets/GridValue.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ostrel {

namespace {
// Prices with the decimals the note uses; discounts and quantities as typed (2, 2.5).
QString priceText(const QVariant& value, int decimals)
{
    return GridValue::isNumeric(value) ? GridValue::formatNumber(value.toDouble(), decimals, false) : value.toString();
}
} // namespace

PriceHistoryPanel::PriceHistoryPanel(Database& db, QWidget* parent) : QFrame(parent), m_db(db)
{
    setObjectName(QStringLiteral("priceHistory"));
    setFrameShape(QFrame::StyledPanel);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("priceHistoryTitle"));
    m_title->setWordWrap(true);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);

    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("priceHistoryTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("日期"), QStringLiteral("送货单号"), QStringLiteral("单价"),
                                        QStringLiteral("折扣"), QStringLiteral("数量")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    // Only to read: the Tab order of the page stays with the lines.
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The quantity column takes whatever width the other columns leave, so the table fills the
    // panel.
    m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("priceHistoryNone"));
    m_empty->setWordWrap(true);
    m_empty->setStyleSheet(QStringLiteral("color: #6b7f99;"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_title);
    layout->addWidget(m_table);
    layout->addWidget(m_empty);
    layout->addStretch(1);
    // Five rows and the header, no more.
    const int rowHeight = m_table->verticalHeader()->defaultSectionSize();
    // Five rows match the default count of PriceHistory::latest(). With both scroll bars off, a
    // sixth row could not be reached, so a larger count needs a larger height here.
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height() + 5 * rowHeight + 2 * m_table->frameWidth()
                            + 2);
    // The width comes from a sample row measured in the panel's own font, so it grows with the
    // font; the table cannot scroll sideways to make up for a narrow panel.
    setFixedWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("2026-12-31 2026129999 99999.99 100 9999"))
                  + 64);
    // The reread flag is needed here: the remembered names are still empty, as are the arguments,
    // so without it showFor() would return at once and leave the labels without text.
    showFor(QString(), QString(), QString(), true);
}

int PriceHistoryPanel::shownRows() const
{
    return m_table->rowCount();
}

void PriceHistoryPanel::showFor(const QString& customerName, const QString& productCode, const QString& productName,
                                bool reread)
{
    // The product name and the decimals are not compared, so a change in one of these alone waits
    // for the next real read.
    if (!reread && customerName == m_customer && productCode == m_product)
        return;
    m_customer = customerName;
    m_product = productCode;
    const QList<PriceHistory::Entry> entries = PriceHistory(m_db).latest(customerName, productCode);
    m_table->setRowCount(int(entries.size()));
    for (int r = 0; r < entries.size(); ++r) {
        const PriceHistory::Entry& e = entries.at(r);
        const QStringList cells{e.date.toString(QStringLiteral("yyyy-MM-dd")), e.number,
                                priceText(e.price, m_priceDecimals), LayoutFill::quantityText(e.discount),
                                LayoutFill::quantityText(e.quantity)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns its items and deletes the one it replaces, so refilling needs no
            // clearing first.
            m_table->setItem(r, c, item);
        }
    }
    if (customerName.isEmpty() || productCode.isEmpty()) {
        m_title->setText(QStringLiteral("最近价格"));
        m_empty->setText(QStringLiteral("选中一行产品，这里列出该客户最近五次的价格。"));
    } else {
        const QString name = productName.isEmpty() ? productCode : productName;
        m_title->setText(QStringLiteral("%1 最近价格").arg(name));
        m_empty->setText(entries.isEmpty() ? QStringLiteral("该客户的送货单中还没有此产品。")
                                           : QStringLiteral("最近五次，新的在前；作废的送货单不计。"));
    }
    // The discount column only when one of the lines had a discount.
    const bool anyDiscount = std::any_of(entries.cbegin(), entries.cend(), [](const PriceHistory::Entry& e) {
        // A discount of 100 counts as none: 100, empty, 100 hides the column, while 100, 95, 100
        // shows it for all the rows.
        return GridValue::isNumeric(e.discount) && e.discount.toDouble() != 100;
    });
    m_table->setColumnHidden(3, !anyDiscount);
    // With no entries the table goes and the label below stays, which then says why nothing is
    // listed.
    m_table->setVisible(!entries.isEmpty());
}

} // namespace ostrel
