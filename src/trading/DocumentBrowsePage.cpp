/*
 * Pairs a header list, read in pages through m_headers, with the stored lines of one document
 * below it. Typing in the search box, toggling the remaining-quantity box and asking for a sort
 * all end in search(), which reloads the headers and then has highlight() put the cursor back on
 * m_current. Moving to another row only emits highlighted(); m_current itself changes in
 * setCurrent(). m_highlighting is true while the code moves the cursor or reloads the list, so
 * those moves are not reported as the user's.
 */
#include "trading/DocumentBrowsePage.h"

#include "data/RecordBatch.h"
#include "domain/DocumentKind.h"
#include "domain/DocumentSearch.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace ostrel {

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

// `db` and `kind` are kept by reference and must outlive the page, while `look` is copied. A look
// without browseLineFields shows the kind's own line fields. The constructor runs no search()
// itself.
DocumentBrowsePage::DocumentBrowsePage(Database& db, const DocumentKind& kind, const DocumentWindowLook& look,
                                       QWidget* parent)
    : QWidget(parent),
      m_db(db),
      m_kind(kind),
      m_look(look),
      m_lines(kind, look.browseLineFields.isEmpty() ? kind.lineFields : look.browseLineFields)
{
    m_lines.setReadOnly(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(m_look.searchName);
    m_search->setClearButtonEnabled(true);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u("智能查询："), this));
    top->addWidget(m_search, 1);
    // Without a remainingName there is no box and m_remaining stays null, so search() tests the
    // pointer before asking for its state.
    if (!m_look.remainingName.isEmpty()) {
        m_remaining = new QCheckBox(u("只显示有剩余数量的订单"), this);
        m_remaining->setObjectName(m_look.remainingName);
        top->addSpacing(16);
        top->addWidget(m_remaining);
        connect(m_remaining, &QCheckBox::toggled, this, &DocumentBrowsePage::search);
    }

    m_headers = std::make_unique<RecordBatch>(m_db, kind.headerTable, u("rid"), DocumentSearch::fields(kind));
    m_headers->setPageSize(200);
    m_headerGrid = new DataGrid(this);
    m_headerGrid->setObjectName(m_look.browseHeaderGridName);
    m_headerGrid->setModel(m_headers.get());
    m_headerGrid->setReadOnly(true);
    m_headerGrid->setFooterVisible(false); // nothing to add up over headers
    // Names of suppliers and customers are long; the other columns keep the usual width.
    QList<GridColumn> headerColumns{{.field = u("rid"), .visible = false},
                                    {.field = u("单据编号"), .width = 130},
                                    {.field = kind.partyField, .width = 240},
                                    {.field = u("仓库名称"), .width = 120}};
    for (GridColumn& c : headerColumns)
        if (m_look.titles.contains(c.field))
            c.title = m_look.titles.value(c.field);
    // The field is listed only when the look gives it a title; otherwise it falls under the
    // UnlistedColumns::Shown setting below.
    for (const QString& f : {u("工号")})
        if (m_look.titles.contains(f))
            headerColumns << GridColumn{.field = f, .title = m_look.titles.value(f)};
    m_headerGrid->setColumns(headerColumns, DataGrid::UnlistedColumns::Shown);
    // The header model may hold only its first pages, so a sort has to come from the database: the
    // grid just signals, and search() reads again in the new order. The line grid further down
    // sorts in its model, which has all its lines in memory.
    m_headerGrid->setSortMode(m_look.sortable ? DataGrid::SortMode::Signal : DataGrid::SortMode::None);
    m_headerGrid->setFirstSortOrder(Qt::AscendingOrder);
    connect(m_headerGrid, &DataGrid::sortRequested, this, [this](int column, Qt::SortOrder order) {
        m_sort = m_headerGrid->fieldName(column);
        m_order = order;
        search();
    });

    m_lineGrid = new DataGrid(this);
    m_lineGrid->setObjectName(m_look.browseLineGridName);
    m_lineGrid->setModel(&m_lines);
    m_lineGrid->setReadOnly(true);
    // A copy, so that emptying hiddenFields for this grid leaves m_look as it was.
    DocumentWindowLook browseLook = m_look;
    browseLook.hiddenFields.clear();
    m_lineGrid->setColumns(documentColumns(kind, browseLook, m_lines.fields(), false));
    m_lineGrid->setSortMode(m_look.sortable ? DataGrid::SortMode::Model : DataGrid::SortMode::None);
    m_lineGrid->setFirstSortOrder(Qt::AscendingOrder);
    if (m_look.browseLineMenu) {
        auto* menu = new QMenu(m_lineGrid);
        menu->setObjectName(u("browselinemenu"));
        connect(menu->addAction(u("增加 &A")), &QAction::triggered, this, &DocumentBrowsePage::addLineRequested);
        // With no line selected lineIdAt() gives 0, so receivers of the edit and delete signals
        // must expect that ID.
        connect(menu->addAction(u("修改 &E")), &QAction::triggered, this,
                [this] { emit editLineRequested(lineIdAt(m_lineGrid->currentRow())); });
        connect(menu->addAction(u("删除 &D")), &QAction::triggered, this,
                [this] { emit deleteLineRequested(lineIdAt(m_lineGrid->currentRow())); });
        m_lineGrid->setRowMenu(menu);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_headerGrid, 1);
    layout->addWidget(m_lineGrid, 1);

    connect(m_search, &QLineEdit::textChanged, this, &DocumentBrowsePage::search);
    connect(m_headerGrid, &DataGrid::currentCellChanged, this, [this](int row, int) {
        if (m_highlighting)
            return;
        const QString number = numberAt(row);
        if (!number.isEmpty() && number != m_current)
            emit highlighted(number);
    });
    connect(m_headerGrid, &DataGrid::cellDoubleClicked, this, [this](const QModelIndex& index) {
        const QString number = numberAt(index.row());
        if (!number.isEmpty())
            emit activated(number);
    });
}

DocumentBrowsePage::~DocumentBrowsePage() = default;

void DocumentBrowsePage::search()
{
    const DocumentStatement s = DocumentSearch::statement(
        m_db, m_kind, m_search->text(), m_remaining && m_remaining->isChecked(), m_sort, m_order);
    // Reloading can move the grid's cursor; without the flag such a move would be emitted as a
    // request to change the document.
    m_highlighting = true;
    m_headers->load(s.where, s.order, s.params);
    m_highlighting = false;
    highlight(m_current);
}

void DocumentBrowsePage::setCurrent(const QString& number, const QList<DocumentLine>& lines)
{
    // Both members are set before highlight(), which hands m_currentLines to the line grid.
    m_current = number;
    m_currentLines = lines;
    highlight(number);
}

// Clears m_highlighting at the end instead of restoring it, so a caller must not rely on the flag
// after this call.
void DocumentBrowsePage::highlight(const QString& number)
{
    m_highlighting = true;
    int row = -1;
    if (!number.isEmpty()) {
        // The list is read a page at a time: the pages up to the document are read
        // too, or a document sorting past the first page would show as not listed.
        for (int r = 0; row < 0; ++r) {
            // With pages of 200 and the document at row 230, r reaches 200, the next page is
            // fetched, and the scan goes on to 230. A number that is not listed costs a read of
            // every page.
            if (r == m_headers->rowCount()) {
                if (!m_headers->canFetchMore())
                    break;
                m_headers->fetchMore();
                // A fetch that added no row ends the scan; otherwise value() would be asked for a
                // row past the end.
                if (r == m_headers->rowCount())
                    break;
            }
            if (m_headers->value(r, u("单据编号")).toString() == number)
                row = r;
        }
    }
    if (row >= 0) {
        m_headerGrid->setCurrentCell(row, std::max(0, m_headerGrid->columnOf(u("单据编号"))));
    } else {
        // Current index and selection are separate states in a Qt view, so both are cleared to
        // leave no row marked.
        m_headerGrid->view()->setCurrentIndex({});
        m_headerGrid->view()->clearSelection();
    }
    // The lines below are the highlighted document's: none when it is not listed.
    m_lines.setLines(row >= 0 ? m_currentLines : QList<DocumentLine>{});
    m_highlighting = false;
}

// Empty also between the user's move to another row and the setCurrent() that follows it, when the
// row and m_current differ.
QString DocumentBrowsePage::highlightedNumber() const
{
    const QString number = numberAt(m_headerGrid->currentRow());
    return number == m_current ? number : QString();
}

QString DocumentBrowsePage::numberAt(int row) const
{
    if (row < 0 || row >= m_headers->rowCount())
        return {};
    return m_headers->value(row, u("单据编号")).toString();
}

qint64 DocumentBrowsePage::lineIdAt(int row) const
{
    return row >= 0 && row < m_lines.rowCount() ? m_lines.lines().at(row).id : 0;
}

} // namespace ostrel
