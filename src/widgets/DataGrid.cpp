#include "widgets/DataGrid.h"

#include "widgets/GridCellDelegate.h"
#include "widgets/GridFooterBar.h"
#include "widgets/GridFooterValues.h"
#include "widgets/GridHeaderView.h"
#include "widgets/GridTableView.h"
#include "widgets/GridTitleProxy.h"
#include "widgets/GridTitleSort.h"
#include "widgets/GridValue.h"

#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace ostrel {

// The widgets and helpers here are children of the grid, which deletes them.
struct DataGrid::Private {
    DataGrid* q;
    GridColumnSet columns;
    GridTableView* view = nullptr;
    GridTitleProxy* proxy = nullptr;
    GridCellDelegate* delegate = nullptr;
    GridFooterValues* footerValues = nullptr;
    GridFooterBar* footer = nullptr;
    GridNavigator* navigator = nullptr;
    GridTitleSort* sort = nullptr;
    QScrollBar* hbar = nullptr;
    // Belongs to the caller. The guarded pointer turns null if the model is deleted, which the
    // methods below test for.
    QPointer<QAbstractItemModel> model;
    // Kept so that setModel() can drop them. They hang on the proxy, which stays when the model
    // changes, so they would otherwise pile up.
    QList<QMetaObject::Connection> modelConnections;
    // Up while the grid itself sets sections. The resize handler then does not store the width as
    // the user's choice, and the header handler does not start another pass.
    bool applying = false;

    AppendMode appendMode = AppendMode::Off;
    bool readOnly = false;
    QColor alternateColor;
    QString hint;

    explicit Private(DataGrid* grid) : q(grid) {}

    void applySetups();
    void applySetup(const QString& field);
    void updateAppending();
    void step(bool backward);
    void syncScrollBar();
    void fitFooters();
};

// A footer's sum is never cut: a column too narrow for it grows to fit.
void DataGrid::Private::fitFooters()
{
    // isHidden() is true only for a footer hidden on purpose, so the columns are fitted even
    // before the window is first shown.
    if (footer->isHidden() || !model)
        return;
    QHeaderView* header = view->horizontalHeader();
    const QFontMetrics fm = footer->fontMetrics();
    // Put back at the end rather than cleared, so a call made during another pass leaves that
    // pass's flag up.
    const bool wasApplying = applying;
    applying = true; // not a width the user chose
    for (int c = 0; c < columns.fields().size() && c < header->count(); ++c) {
        const GridColumn* s = columns.at(c);
        if (!s || s->footer == GridColumn::FooterKind::None || s->footer == GridColumn::FooterKind::Text
            || header->isSectionHidden(c))
            continue;
        // Text of 90 pixels needs 102: a column of 80 grows to 102 and one of 120 keeps its width.
        // Nothing is narrowed here.
        const int needed = fm.horizontalAdvance(footerValues->text(c)) + 12;
        if (header->sectionSize(c) < needed)
            header->resizeSection(c, needed);
    }
    applying = wasApplying;
}

// Brings the header in line with the column set, for all columns at once. The flag stays up
// meanwhile, or the default widths set here would be stored as if the user had dragged them.
void DataGrid::Private::applySetups()
{
    // Comes first, since the column numbers used below depend on the fields being matched to this
    // model.
    columns.resolve(model);
    proxy->titles.clear();
    applying = true;
    QHeaderView* header = view->horizontalHeader();
    for (int c = 0; c < columns.fields().size(); ++c) {
        // Every column is set afresh: after a new query a column number may
        // hold another field than before.
        const GridColumn* s = columns.at(c);
        header->setSectionHidden(c, !columns.isVisible(s));
        header->resizeSection(c, s && s->width ? *s->width : header->defaultSectionSize());
        if (s && s->title)
            proxy->titles.insert(c, *s->title);
    }
    applying = false;
    // The flag is down again, so the grid's own header handler hears this too; it compares field
    // names, which were just resolved, and starts another pass only where they differ.
    if (proxy->columnCount() > 0)
        emit proxy->headerDataChanged(Qt::Horizontal, 0, proxy->columnCount() - 1);
    sort->restoreMarker();
    footerValues->invalidate();
}

// Applies the settings of one field. A field the model lacks is left alone here; its settings wait
// in the column set for the next applySetups(). Unlike there, a width or visibility that was never
// set leaves the header as it is, so the other state of the column survives.
void DataGrid::Private::applySetup(const QString& field)
{
    const int c = columns.columnOf(field);
    if (c < 0)
        return;
    const GridColumn& s = columns.edit(field);
    applying = true;
    if (s.title)
        proxy->titles.insert(c, *s.title);
    else
        proxy->titles.remove(c);
    // Sent while the flag is up, so the grid's own header handler ignores it.
    emit proxy->headerDataChanged(Qt::Horizontal, c, c);
    if (s.visible)
        view->horizontalHeader()->setSectionHidden(c, !*s.visible);
    if (s.width)
        view->horizontalHeader()->resizeSection(c, *s.width);
    applying = false;
    view->viewport()->update();
    footer->update();
}

// Both setReadOnly() and setAppendMode() call this, so their order does not matter. The wished
// mode stays stored and takes effect again when read-only is lifted.
void DataGrid::Private::updateAppending()
{
    // A read-only grid never appends.
    navigator->setAppendMode(readOnly ? AppendMode::Off : appendMode);
}

// Steps asked for by the view and by an open cell editor both arrive here, so they move in the
// same way.
void DataGrid::Private::step(bool backward)
{
    if (backward)
        q->moveToPreviousCell();
    else
        q->moveToNextCell();
}

// Copies the state of the view's own hidden scroll bar to the one below the footer. The range goes
// before the value, because a scroll bar clamps its value: with an old range up to 100, a value of
// 300 would stop at 100 even if the new range reaches 400.
void DataGrid::Private::syncScrollBar()
{
    QScrollBar* inner = view->horizontalScrollBar();
    hbar->setRange(inner->minimum(), inner->maximum());
    hbar->setPageStep(inner->pageStep());
    hbar->setSingleStep(inner->singleStep());
    hbar->setValue(inner->value());
    hbar->setVisible(inner->maximum() > inner->minimum());
}

// ---------------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent) : QFrame(parent), d(std::make_unique<Private>(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    d->view = new GridTableView(d->columns, this);
    d->view->setObjectName(QStringLiteral("gridView"));
    // Must come before the header is fetched below, as the view deletes the header it replaces.
    d->view->setHorizontalHeader(new GridHeaderView(d->view));
    d->view->setFrameShape(QFrame::NoFrame);
    // The view's own bar would lie between the rows and the footer. It stays off but still keeps
    // the scroll position, which hbar shows and changes.
    d->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    d->view->setTabKeyNavigation(true);
    d->view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    d->view->verticalHeader()->setDefaultSectionSize(22);
    d->view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    d->view->verticalHeader()->hide();
    d->view->setWordWrap(false);
    // The navigator gets the same function further down, so both go by isCellEditable().
    d->view->setEditableFunction([this](int row, int column) { return isCellEditable(row, column); });
    setFocusProxy(d->view);

    QHeaderView* header = d->view->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStretchLastSection(false);

    d->proxy = new GridTitleProxy(this);
    // The view keeps this proxy for good; setModel() only changes the source behind it.
    d->view->setModel(d->proxy);
    // A title click sorts; it does not select the column.
    disconnect(header, &QHeaderView::sectionPressed, d->view, &QTableView::selectColumn);
    disconnect(header, &QHeaderView::sectionEntered, d->view, nullptr);
    d->sort = new GridTitleSort(header, d->columns, this);
    connect(d->sort, &GridTitleSort::sortRequested, this, &DataGrid::sortRequested);

    d->delegate = new GridCellDelegate(d->columns, this);
    d->view->setItemDelegate(d->delegate);

    d->navigator = new GridNavigator(d->view, this);
    d->navigator->setEditableFunction([this](int row, int column) { return isCellEditable(row, column); });
    connect(d->navigator, &GridNavigator::appendRequested, this, &DataGrid::appendRequested);
    connect(d->navigator, &GridNavigator::rowAppended, this, &DataGrid::rowAppended);

    d->footerValues = new GridFooterValues(d->columns, this);
    d->footer = new GridFooterBar(d->view, *d->footerValues, this);
    connect(d->footerValues, &GridFooterValues::changed, d->footer, qOverload<>(&QWidget::update));
    connect(d->footerValues, &GridFooterValues::changed, this, [this] { d->fitFooters(); });
    d->hbar = new QScrollBar(Qt::Horizontal, this);
    d->hbar->setObjectName(QStringLiteral("horizontalScrollBar"));
    d->hbar->hide();
    // The two bars drive each other. This ends by itself, since a scroll bar given the value it
    // already has sends no signal.
    connect(d->hbar, &QScrollBar::valueChanged, d->view->horizontalScrollBar(), &QScrollBar::setValue);
    connect(d->view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        d->hbar->setValue(v);
        d->footer->update();
    });
    connect(d->view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { d->syncScrollBar(); });

    connect(d->view, &GridTableView::stepRequested, this, [this](bool backward) { d->step(backward); });
    connect(d->delegate, &GridCellDelegate::stepRequested, this, [this](bool backward) { d->step(backward); });
    connect(d->delegate, &GridCellDelegate::editRefused, this, [this](const QModelIndex& index, const QString& reason) {
        // Said at the cell, in red, so the user sees why the old value came back; shown
        // once the editor has closed, as a change of focus takes a tip away.
        const QPersistentModelIndex at(index);
        // Rows may move or vanish before the timer fires. The persistent index follows its cell,
        // and once it is invalid no tip is shown.
        QTimer::singleShot(0, this, [this, at, reason] {
            if (!at.isValid())
                return;
            const QRect cell = d->view->visualRect(at);
            // The tip is rich text, so the reason is escaped; a character such as < would
            // otherwise be read as markup.
            QToolTip::showText(
                d->view->viewport()->mapToGlobal(cell.bottomLeft()),
                QStringLiteral("<span style='color:#b3261e; white-space:nowrap'>%1</span>").arg(reason.toHtmlEscaped()),
                d->view->viewport(), cell, 5000);
        });
        emit cellEditRefused(d->proxy->mapToSource(index), reason);
    });
    // Listeners know their own model and not the proxy, so the index is mapped back. The same
    // holds for the delegate's signal below.
    connect(d->view, &GridTableView::ellipsisRequested, this,
            [this](const QModelIndex& index) { emit ellipsisClicked(d->proxy->mapToSource(index)); });
    connect(d->delegate, &GridCellDelegate::ellipsisClicked, this,
            [this](const QModelIndex& index) { emit ellipsisClicked(d->proxy->mapToSource(index)); });
    // toggleTick() refuses an index that is not of the caller's model, hence the mapping.
    connect(d->view, &GridTableView::tickRequested, this,
            [this](const QModelIndex& index) { toggleTick(d->proxy->mapToSource(index)); });
    connect(d->view, &GridTableView::currentCellChanged, this, &DataGrid::currentCellChanged);
    connect(d->view, &GridTableView::geometriesUpdated, this, [this] {
        d->syncScrollBar();
        d->footer->update();
    });
    connect(d->view, &GridTableView::scrolledHorizontally, d->footer, qOverload<>(&QWidget::update));

    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        d->footer->update();
        // A width the user drags survives a re-run of the query.
        const QString field = d->columns.fieldOf(column);
        // Hiding a column reports a resize to 0, which must not replace the width it should have
        // when shown again.
        if (!d->applying && size > 0 && !field.isEmpty())
            d->columns.edit(field).width = size;
    });
    connect(header, &QHeaderView::sectionMoved, d->footer, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, d->footer, qOverload<>(&QWidget::update));
    connect(d->view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit cellDoubleClicked(d->proxy->mapToSource(index)); });

    // The margins keep the children off the drawn frame. The footer comes directly under the rows,
    // with the scroll bar below it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->setSpacing(0);
    layout->addWidget(d->view, 1);
    layout->addWidget(d->footer);
    layout->addWidget(d->hbar);
}

// Defined here because the unique pointer can delete Private only where the type is complete.
DataGrid::~DataGrid() = default;

void DataGrid::setModel(QAbstractItemModel* model)
{
    for (const auto& c : std::as_const(d->modelConnections))
        disconnect(c);
    d->modelConnections.clear();
    d->model = model;
    d->proxy->setSourceModel(model);
    d->sort->setModel(model);
    // After the proxy, so the footer hears of a change once the view has.
    d->footerValues->setModel(model);
    if (model) {
        // A model that announces its saves gets the cell being typed into first.
        if (model->metaObject()->indexOfSignal("aboutToSave()") >= 0)
            d->modelConnections << connect(model, SIGNAL(aboutToSave()), this, SLOT(commitEdit()));
        // Connected to the proxy after the view, so the header has rebuilt its
        // sections before the grid re-applies widths and hidden columns.
        auto& mc = d->modelConnections;
        mc << connect(d->proxy, &QAbstractItemModel::modelReset, this, [this] { d->applySetups(); });
        mc << connect(d->proxy, &QAbstractItemModel::columnsInserted, this, [this] { d->applySetups(); });
        mc << connect(d->proxy, &QAbstractItemModel::columnsRemoved, this, [this] { d->applySetups(); });
        mc << connect(d->proxy, &QAbstractItemModel::columnsMoved, this, [this] { d->applySetups(); });
        mc << connect(d->proxy, &QAbstractItemModel::headerDataChanged, this,
                      [this](Qt::Orientation o, int first, int last) {
                          if (o != Qt::Horizontal || d->applying)
                              return;
                          // Only a change in what names the fields matters here.
                          for (int c = first; c <= last && c < d->columns.fields().size(); ++c) {
                              if (GridColumnSet::fieldNameOf(d->model, c) != d->columns.fieldOf(c)) {
                                  d->applySetups();
                                  return;
                              }
                          }
                      });
    }
    d->applySetups();
}

QAbstractItemModel* DataGrid::model() const
{
    return d->model;
}

QTableView* DataGrid::view() const
{
    return d->view;
}

QModelIndex DataGrid::mapToSource(const QModelIndex& viewIndex) const
{
    return d->proxy->mapToSource(viewIndex);
}

// May come before or after setModel(), as both end in applySetups().
void DataGrid::setColumns(const QList<GridColumn>& columns, UnlistedColumns unlisted)
{
    d->columns.declare(columns, unlisted == UnlistedColumns::Shown);
    d->applySetups();
    d->view->viewport()->update();
}

// Negative when the model has no such field; the getters below then fall back on the stored
// settings.
int DataGrid::columnOf(const QString& field) const
{
    return d->columns.columnOf(field);
}

QString DataGrid::fieldName(int column) const
{
    return d->columns.fieldOf(column);
}

QStringList DataGrid::fieldNames() const
{
    return d->columns.fields();
}

void DataGrid::setColumnTitle(const QString& field, const QString& title)
{
    d->columns.edit(field).title = title;
    d->applySetup(field);
}

// Gives the title as the header shows it. For a field without a column it is the title set for it,
// or else the field name itself.
QString DataGrid::columnTitle(const QString& field) const
{
    const int c = columnOf(field);
    if (c >= 0)
        return d->proxy->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return d->columns.value(field).title.value_or(field);
}

void DataGrid::setColumnVisible(const QString& field, bool visible)
{
    d->columns.edit(field).visible = visible;
    d->applySetup(field);
}

// The header is asked first, because it holds the actual state; the column set answers only while
// the field has no column.
bool DataGrid::isColumnVisible(const QString& field) const
{
    const int c = columnOf(field);
    if (c >= 0)
        return !d->view->horizontalHeader()->isSectionHidden(c);
    return d->columns.isVisible(d->columns.find(field));
}

void DataGrid::setColumnWidth(const QString& field, int px)
{
    d->columns.edit(field).width = px;
    d->applySetup(field);
}

// A hidden column reports 0, as does a field with neither a column nor a stored width.
int DataGrid::columnWidth(const QString& field) const
{
    const int c = columnOf(field);
    if (c >= 0)
        return d->view->horizontalHeader()->sectionSize(c);
    return d->columns.value(field).width.value_or(0);
}

// Needs no refresh: isCellEditable() reads the setting each time it is asked.
void DataGrid::setColumnReadOnly(const QString& field, bool readOnly)
{
    d->columns.edit(field).readOnly = readOnly;
}

bool DataGrid::isColumnReadOnly(const QString& field) const
{
    return d->columns.value(field).readOnly;
}

void DataGrid::setColumnSortable(const QString& field, bool sortable)
{
    d->columns.edit(field).sortable = sortable;
}

void DataGrid::setColumnAlignment(const QString& field, Qt::Alignment alignment)
{
    d->columns.edit(field).alignment = alignment;
    d->view->viewport()->update();
}

// A column has one kind, so this also ends its being a tick or ellipsis column.
void DataGrid::setPickList(const QString& field, const QStringList& items)
{
    GridColumn& s = d->columns.edit(field);
    s.kind = ColumnKind::PickList;
    s.pickList = items;
}

QStringList DataGrid::pickList(const QString& field) const
{
    return d->columns.value(field).pickList;
}

// Switching off undoes only the ellipsis kind; a pick list or tick column keeps its kind.
void DataGrid::setEllipsisColumn(const QString& field, bool on)
{
    GridColumn& s = d->columns.edit(field);
    if (on)
        s.kind = ColumnKind::Ellipsis;
    else if (s.kind == ColumnKind::Ellipsis)
        s.kind = ColumnKind::Plain;
}

// Switching off a column of another kind changes nothing, as with the ellipsis.
void DataGrid::setTickColumn(const QString& field, bool on)
{
    GridColumn& s = d->columns.edit(field);
    if (on)
        s.kind = ColumnKind::Tick;
    else if (s.kind == ColumnKind::Tick)
        s.kind = ColumnKind::Plain;
    d->view->viewport()->update();
}

DataGrid::ColumnKind DataGrid::columnKind(const QString& field) const
{
    return d->columns.value(field).kind;
}

void DataGrid::setFooterVisible(bool visible)
{
    d->footer->setVisible(visible);
}

// Tells whether the footer is switched on; isVisible() would be false as long as the window is not
// on screen.
bool DataGrid::isFooterVisible() const
{
    return !d->footer->isHidden();
}

// The text is given and not computed, so a repaint is enough.
void DataGrid::setFooterText(const QString& field, const QString& text)
{
    GridColumn& s = d->columns.edit(field);
    s.footer = FooterKind::Text;
    s.footerText = text;
    d->footer->update();
}

// Cells are only repainted, but the footer values are invalidated as well, since their texts may
// depend on the decimals.
void DataGrid::setPriceDecimals(int decimals)
{
    d->columns.setPriceDecimals(decimals);
    d->view->viewport()->update();
    d->footerValues->invalidate();
}

// Asks the delegate, so the answer is the text it makes for the cell and not the raw value. Empty
// without a model or for a field it lacks.
QString DataGrid::cellText(int row, const QString& field) const
{
    const int column = d->columns.columnOf(field);
    if (!d->model || column < 0)
        return {};
    return d->delegate->cellText(d->model->index(row, column));
}

// A sum comes from the rows, so the footer values are invalidated; a text or fixed value only
// needs the bar repainted.
void DataGrid::setFooterSum(const QString& field, int decimals, bool groupDigits)
{
    GridColumn& s = d->columns.edit(field);
    s.footer = FooterKind::Sum;
    s.footerDecimals = decimals;
    s.footerGroupDigits = groupDigits;
    d->footerValues->invalidate();
}

void DataGrid::setFooterValue(const QString& field, const QVariant& value, int decimals)
{
    GridColumn& s = d->columns.edit(field);
    s.footer = FooterKind::Value;
    s.footerValue = value;
    s.footerDecimals = decimals;
    d->footer->update();
}

void DataGrid::setFooterFormatter(const QString& field, NumberFormatter formatter)
{
    d->columns.edit(field).footerFormatter = std::move(formatter);
    d->footer->update();
}

void DataGrid::setFooterAlignment(const QString& field, Qt::Alignment alignment)
{
    d->columns.edit(field).footerAlignment = alignment;
    d->footer->update();
}

// The entry is looked up first, so that clearing a field without settings changes nothing.
// Decimals, formatter and alignment stay and apply again to a later footer of that field.
void DataGrid::clearFooter(const QString& field)
{
    if (!d->columns.find(field))
        return;
    GridColumn& s = d->columns.edit(field);
    s.footer = FooterKind::None;
    s.footerText.clear();
    s.footerValue.clear();
    d->footerValues->invalidate();
}

DataGrid::FooterKind DataGrid::footerKind(const QString& field) const
{
    return d->columns.value(field).footer;
}

// While the field has no column, a set text or value is still returned, but a sum gives an invalid
// variant because there is nothing to add up.
QVariant DataGrid::footerValue(const QString& field) const
{
    const int c = columnOf(field);
    if (c >= 0)
        return d->footerValues->value(c);
    const GridColumn s = d->columns.value(field);
    return s.footer == FooterKind::Text    ? QVariant(s.footerText)
           : s.footer == FooterKind::Value ? s.footerValue
                                           : QVariant();
}

QString DataGrid::footerText(const QString& field) const
{
    return footerText(columnOf(field));
}

QString DataGrid::footerText(int column) const
{
    return d->footerValues->text(column);
}

// The rectangle is in the grid's coordinates and cut to the width of the rows' viewport. With a
// viewport from 0 to 299, a cell starting at 280 and 60 wide gives 20 pixels. A column scrolled
// out of sight, hidden or out of range gives an empty one.
QRect DataGrid::footerCellRect(int column) const
{
    if (column < 0 || column >= d->proxy->columnCount() || d->footer->isHidden()
        || d->view->horizontalHeader()->isSectionHidden(column))
        return {};
    const QRect cell = d->footer->cellRect(column).translated(d->footer->pos());
    const QRect viewport(d->view->viewport()->mapTo(this, QPoint(0, 0)), d->view->viewport()->size());
    const QRect visible(viewport.left(), cell.top(), viewport.width(), cell.height());
    return cell.intersected(visible);
}

void DataGrid::setSortMode(SortMode mode)
{
    d->sort->setMode(mode);
}

DataGrid::SortMode DataGrid::sortMode() const
{
    return d->sort->mode();
}

void DataGrid::setFirstSortOrder(Qt::SortOrder order)
{
    d->sort->setFirstOrder(order);
}

void DataGrid::setSortMarker(int column, Qt::SortOrder order)
{
    d->sort->setMarker(column, order);
}

// Column -1 means no marker.
void DataGrid::clearSortMarker()
{
    setSortMarker(-1, Qt::DescendingOrder);
}

int DataGrid::sortMarkerColumn() const
{
    return d->sort->markerColumn();
}

Qt::SortOrder DataGrid::sortMarkerOrder() const
{
    return d->sort->markerOrder();
}

void DataGrid::setRowColorFunction(RowColorFunction function)
{
    d->delegate->setRowColorFunction(std::move(function));
    d->view->viewport()->update();
}

void DataGrid::setCellColorFunction(CellColorFunction function)
{
    d->delegate->setCellColorFunction(std::move(function));
    d->view->viewport()->update();
}

// An invalid colour switches the alternation off and leaves the palette alone. Otherwise the
// palette is changed as a copy and must be set again to take effect.
void DataGrid::setAlternateRowColor(const QColor& color)
{
    d->alternateColor = color;
    d->view->setAlternatingRowColors(color.isValid());
    if (color.isValid()) {
        QPalette pal = d->view->palette();
        pal.setColor(QPalette::AlternateBase, color);
        d->view->setPalette(pal);
    }
}

QColor DataGrid::alternateRowColor() const
{
    return d->alternateColor;
}

// The minimum is lowered where needed and never raised: with a minimum of 25, a height of 18 makes
// it 18, while 40 leaves it at 25.
void DataGrid::setRowHeight(int px)
{
    QHeaderView* rows = d->view->verticalHeader();
    rows->setMinimumSectionSize(qMin(px, rows->minimumSectionSize()));
    rows->setDefaultSectionSize(px);
}

int DataGrid::rowHeight() const
{
    return d->view->verticalHeader()->defaultSectionSize();
}

void DataGrid::setTitleHeight(int px)
{
    d->view->horizontalHeader()->setFixedHeight(px);
}

// Set on the viewport too, since that is the widget under the mouse over the cells.
void DataGrid::setHint(const QString& text)
{
    d->hint = text;
    d->view->setToolTip(text);
    d->view->setStatusTip(text);
    d->view->viewport()->setToolTip(text);
    d->view->viewport()->setStatusTip(text);
}

QString DataGrid::hint() const
{
    return d->hint;
}

void DataGrid::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
    d->updateAppending();
    // An open editor is left to finish; no new one opens while read-only.
}

bool DataGrid::isReadOnly() const
{
    return d->readOnly;
}

void DataGrid::setAppendMode(AppendMode mode)
{
    d->appendMode = mode;
    d->updateAppending();
}

DataGrid::AppendMode DataGrid::appendMode() const
{
    return d->appendMode;
}

// The grid, the column and the model's own flags must all agree. A column without settings is not
// refused by the second test. toggleTick() asks here as well, so a read-only grid or column cannot
// be ticked through it.
bool DataGrid::isCellEditable(int row, int column) const
{
    if (d->readOnly || !d->model)
        return false;
    if (const GridColumn* s = d->columns.at(column); s && s->readOnly)
        return false;
    const QModelIndex index = d->model->index(row, column);
    return index.isValid() && (d->model->flags(index) & Qt::ItemIsEditable);
}

bool DataGrid::isEditing() const
{
    return d->view->editing();
}

bool DataGrid::commitEdit()
{
    return d->view->commitEditor();
}

void DataGrid::commitEdits(QWidget* window)
{
    if (!window)
        return;
    for (DataGrid* grid : window->findChildren<DataGrid*>())
        grid->commitEdit();
}

QModelIndex DataGrid::currentIndex() const
{
    return d->proxy->mapToSource(d->view->currentIndex());
}

// -1 when there is no current cell, as for the column below.
int DataGrid::currentRow() const
{
    return d->view->currentIndex().row();
}

int DataGrid::currentColumn() const
{
    return d->view->currentIndex().column();
}

// A cell outside the model is ignored, so passing -1 does not clear the current cell.
void DataGrid::setCurrentCell(int row, int column)
{
    const QModelIndex index = d->proxy->index(row, column);
    if (!index.isValid())
        return;
    d->view->setCurrentIndex(index);
    d->view->scrollTo(index);
}

void DataGrid::setRowMenu(QMenu* menu, std::function<bool()> applies)
{
    d->view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is the context of the connection, so deleting it ends the connection and the
    // captured pointer is not used afterwards.
    connect(d->view, &QWidget::customContextMenuRequested, menu, [this, menu, applies](const QPoint& at) {
        const QModelIndex index = d->view->indexAt(at);
        // Done before applies() is asked, so that it can judge the row that was clicked. A click
        // on empty space leaves the current cell where it was.
        if (index.isValid())
            setCurrentCell(index.row(), index.column());
        if (!applies || applies())
            menu->popup(d->view->viewport()->mapToGlobal(at));
    });
}

bool DataGrid::moveToNextCell()
{
    return d->model && d->navigator->moveToNextCell();
}

bool DataGrid::moveToPreviousCell()
{
    return d->model && d->navigator->moveToPreviousCell();
}

bool DataGrid::isTicked(const QVariant& value)
{
    return GridValue::isTicked(value);
}

// Takes an index of the caller's model; a proxy index is refused. Returns true only when the new
// value was stored, and only then sends tickToggled.
bool DataGrid::toggleTick(const QModelIndex& index)
{
    if (!d->model || !index.isValid() || index.model() != d->model)
        return false;
    if (d->columns.kindAt(index.column()) != ColumnKind::Tick || !isCellEditable(index.row(), index.column()))
        return false;
    const QVariant old = index.data(Qt::EditRole);
    // The new state is the opposite of the old one: a stored 1 becomes 0, and a stored true
    // becomes false.
    const bool ticked = !isTicked(old);
    // Keep the stored kind of value: a 0/1 column stays 0/1.
    const QVariant value = GridValue::isNumeric(old) ? QVariant(ticked ? 1 : 0) : QVariant(ticked);
    // The model may refuse the value; the tick then stays as it was and no one is told of a
    // change.
    if (!d->model->setData(index, value, Qt::EditRole))
        return false;
    emit tickToggled(index, ticked);
    return true;
}

} // namespace ostrel
