#include "widgets/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace ostrel {

namespace {

// What the caller asked for one field; kept by name across model resets.
struct ColumnSetup {
    std::optional<QString> title;
    std::optional<bool> visible;
    std::optional<int> width;
    std::optional<Qt::Alignment> alignment;
    bool readOnly = false;
    bool sortable = true;
    DataGrid::ColumnKind kind = DataGrid::ColumnKind::Plain;
    QStringList pickList;

    DataGrid::FooterKind footer = DataGrid::FooterKind::None;
    QString footerText;
    QVariant footerValue;
    int footerDecimals = 2;
    bool footerGroupDigits = false;
    DataGrid::NumberFormatter footerFormatter;
    std::optional<Qt::Alignment> footerAlignment;
};

bool isNumericType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isIntegerType(const QVariant& v)
{
    return isNumericType(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

QString formatNumber(double value, int decimals, bool groupDigits)
{
    QString text = QString::number(value, 'f', decimals);
    // A sum that rounds to zero is zero, not "-0.00".
    if (text.startsWith(u'-') && text.mid(1).count(u'0') + text.count(u'.') == text.size() - 1)
        text.remove(0, 1);
    if (groupDigits) {
        const bool negative = text.startsWith(u'-');
        const qsizetype start = negative ? 1 : 0;
        qsizetype end = text.indexOf(u'.');
        if (end < 0)
            end = text.size();
        for (qsizetype i = end - 3; i > start; i -= 3)
            text.insert(i, u',');
    }
    return text;
}

// Titles are the grid's own; the caller's model keeps its headers.
class GridProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QHash<int, QString> titles;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            auto it = titles.constFind(section);
            if (it != titles.constEnd())
                return *it;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

class EllipsisEditor : public QWidget {
public:
    explicit EllipsisEditor(QWidget* parent)
        : QWidget(parent)
    {
        setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ellipsisEdit"));
        edit->setFrame(false);
        button = new QToolButton(this);
        button->setObjectName(QStringLiteral("ellipsisButton"));
        button->setText(QStringLiteral("…"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        layout->addWidget(edit, 1);
        layout->addWidget(button);
        setFocusProxy(edit);
        edit->installEventFilter(this);
    }
    QLineEdit* edit;

protected:
    // The inner line edit holds the focus, but the view and its delegate watch this
    // container: pass on the keys that end editing and the loss of focus. (The view
    // stops watching before it moves the focus away, so closing does not commit twice.)
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != edit)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab
                || key == Qt::Key_Escape)
                return QCoreApplication::sendEvent(this, event) && event->isAccepted()
                    && event->type() == QEvent::KeyPress;
            return false;
        }
        case QEvent::FocusOut: {
            QFocusEvent out(QEvent::FocusOut, static_cast<QFocusEvent*>(event)->reason());
            QCoreApplication::sendEvent(this, &out);
            return false;
        }
        default:
            return false;
        }
    }

public:
    QToolButton* button;
};

} // namespace

class GridView;
class GridDelegate;
class FooterBar;

struct DataGrid::Private {
    DataGrid* q;
    GridView* view = nullptr;
    GridProxy* proxy = nullptr;
    GridDelegate* delegate = nullptr;
    FooterBar* footer = nullptr;
    QScrollBar* hbar = nullptr;
    QPointer<QAbstractItemModel> model;
    QList<QMetaObject::Connection> modelConnections;

    QHash<QString, ColumnSetup> setups;
    QList<QString> columnFields; // field of each model column
    bool applying = false;

    SortMode sortMode = SortMode::Signal;
    Qt::SortOrder firstSortOrder = Qt::DescendingOrder;
    int sortColumn = -1;
    Qt::SortOrder sortOrder = Qt::DescendingOrder;

    AppendMode appendMode = AppendMode::Off;
    bool readOnly = false;
    RowColorFunction rowColor;
    CellColorFunction cellColor;
    QColor alternateColor;
    QString hint;

    // Footer sums over the loaded rows, computed lazily: a burst of edits or a
    // fetchMore() costs one pass when the footer is next painted or read.
    mutable QHash<int, long double> sums;
    mutable int summedRows = 0;
    mutable bool sumsDirty = true;

    explicit Private(DataGrid* grid)
        : q(grid)
    {
    }

    const ColumnSetup* setupOf(int column) const
    {
        if (column < 0 || column >= columnFields.size())
            return nullptr;
        auto it = setups.constFind(columnFields.at(column));
        return it == setups.constEnd() ? nullptr : &*it;
    }
    DataGrid::ColumnKind kindOf(int column) const
    {
        const ColumnSetup* s = setupOf(column);
        return s ? s->kind : DataGrid::ColumnKind::Plain;
    }

    QString resolveFieldName(int column) const;
    void resolveColumns();
    void applySetups();
    void applySetup(const QString& field);
    void markSumsDirty();
    void ensureSums() const;
    void addSums(int first, int last) const;
    QString footerTextOf(int column) const;
    QVariant footerValueOf(int column) const;
    Qt::Alignment footerAlignmentOf(int column) const;
    QList<int> navigableColumns(int row) const;
    bool appendRow();
    void onSectionClicked(int section);
    void restoreSortIndicator();
    void syncScrollBar();
    void updateFooterGeometry();
};

// ---------------------------------------------------------------------------

class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(DataGrid::Private* d, QObject* parent)
        : QStyledItemDelegate(parent)
        , d(d)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        switch (d->kindOf(index.column())) {
        case DataGrid::ColumnKind::Tick:
            return nullptr; // toggled in place
        case DataGrid::ColumnKind::PickList: {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("pickListEditor"));
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setFrame(false);
            combo->addItems(d->setupOf(index.column())->pickList);
            return combo;
        }
        case DataGrid::ColumnKind::Ellipsis: {
            auto* editor = new EllipsisEditor(parent);
            QPersistentModelIndex at(index);
            QObject::connect(editor->button, &QToolButton::clicked, editor, [this, editor, at] {
                auto* self = const_cast<GridDelegate*>(this);
                // Store what was typed first, so the handler sees it and the
                // editor does not later overwrite what the handler writes.
                emit self->commitData(editor);
                if (!at.isValid())
                    return;
                emit d->q->ellipsisClicked(d->proxy->mapToSource(at));
                if (at.isValid())
                    setEditorData(editor, at);
            });
            return editor;
        }
        case DataGrid::ColumnKind::Plain:
            break;
        }
        const QVariant value = index.data(Qt::EditRole);
        if (value.isNull() || value.typeId() == QMetaType::QString || isNumericType(value)) {
            // A plain line edit for text and numbers alike: spin boxes would clip
            // decimals and ranges, and an empty box must be able to mean "no value".
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant value = index.data(Qt::EditRole);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setEditText(value.toString());
            return;
        }
        QLineEdit* edit = qobject_cast<QLineEdit*>(editor);
        if (auto* ellipsis = dynamic_cast<EllipsisEditor*>(editor))
            edit = ellipsis->edit;
        if (edit) {
            if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
                edit->setText(QString::number(value.toDouble(), 'g', 15));
            else
                edit->setText(value.toString());
            edit->selectAll();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            writeText(combo->currentText(), model, index);
            return;
        }
        if (auto* ellipsis = dynamic_cast<EllipsisEditor*>(editor)) {
            writeText(ellipsis->edit->text(), model, index);
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            writeText(edit->text(), model, index);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Text typed into a cell: numbers stay numbers, an emptied cell becomes null.
    static void writeText(const QString& text, QAbstractItemModel* model, const QModelIndex& index)
    {
        const QVariant old = index.data(Qt::EditRole);
        const QString trimmed = text.trimmed();
        if (isNumericType(old)) {
            if (trimmed.isEmpty()) {
                if (!old.isNull())
                    model->setData(index, QVariant(old.metaType()), Qt::EditRole);
                return;
            }
            bool ok = false;
            if (isIntegerType(old)) {
                const qlonglong n = trimmed.toLongLong(&ok);
                if (ok) {
                    if (old.isNull() || old.toLongLong() != n)
                        model->setData(index, n, Qt::EditRole);
                    return;
                }
            }
            const double x = QLocale::c().toDouble(trimmed, &ok);
            if (ok) {
                if (old.isNull() || old.toDouble() != x)
                    model->setData(index, x, Qt::EditRole);
            }
            // Unreadable numbers are not written; the cell keeps its value.
            return;
        }
        if (text.isEmpty() && old.isNull())
            return;
        if (old.toString() != text)
            model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QColor c = d->cellColor ? d->cellColor(index.row(), index.column()) : QColor();
        if (!c.isValid() && d->rowColor)
            c = d->rowColor(index.row());
        if (c.isValid())
            option->backgroundBrush = c;
        if (const ColumnSetup* s = d->setupOf(index.column()); s && s->alignment)
            option->displayAlignment = *s->alignment;
        else if (isNumericType(index.data(Qt::EditRole)) && !index.data(Qt::TextAlignmentRole).isValid())
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (d->kindOf(index.column()) != DataGrid::ColumnKind::Tick) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        QStyleOptionButton box;
        box.state = QStyle::State_Enabled
            | (DataGrid::isTicked(index.data(Qt::EditRole)) ? QStyle::State_On : QStyle::State_Off);
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
        box.rect = QRect(QPoint(), indicator.size());
        box.rect.moveCenter(option.rect.center());
        box.palette = option.palette;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }

    bool eventFilter(QObject* object, QEvent* event) override;

    DataGrid::Private* d;
};

// ---------------------------------------------------------------------------

class GridView : public QTableView {
public:
    GridView(DataGrid::Private* d, QWidget* parent)
        : QTableView(parent)
        , d(d)
    {
    }

    bool editing() const { return state() == EditingState; }

    void navigate(bool backward)
    {
        if (backward)
            d->q->moveToPreviousCell();
        else
            d->q->moveToNextCell();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const auto mods = event->modifiers() & ~Qt::KeypadModifier;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods == Qt::NoModifier) {
                navigate(false);
                event->accept();
                return;
            }
            if (mods == Qt::ControlModifier && d->kindOf(currentIndex().column()) == DataGrid::ColumnKind::Ellipsis) {
                emit d->q->ellipsisClicked(d->proxy->mapToSource(currentIndex()));
                event->accept();
                return;
            }
            break;
        case Qt::Key_Tab:
            if (mods == Qt::NoModifier) {
                navigate(false);
                event->accept();
                return;
            }
            break;
        case Qt::Key_Backtab:
            navigate(true);
            event->accept();
            return;
        case Qt::Key_Space:
            if (mods == Qt::NoModifier && d->kindOf(currentIndex().column()) == DataGrid::ColumnKind::Tick) {
                d->q->toggleTick(d->proxy->mapToSource(currentIndex()));
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
        QTableView::keyPressEvent(event);
    }

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (index.isValid() && d->kindOf(index.column()) == DataGrid::ColumnKind::Tick) {
            if (event && event->type() == QEvent::MouseButtonRelease
                && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
                && visualRect(index).contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                d->q->toggleTick(d->proxy->mapToSource(index));
                return true;
            }
            return false;
        }
        if (index.isValid() && trigger != NoEditTriggers && !d->q->isCellEditable(index.row(), index.column()))
            return false;
        return QTableView::edit(index, trigger, event);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        if (current.row() != previous.row() || current.column() != previous.column())
            emit d->q->currentCellChanged(current.row(), current.column());
    }

    void updateGeometries() override
    {
        QTableView::updateGeometries();
        d->syncScrollBar();
        d->updateFooterGeometry();
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        if (dx)
            d->updateFooterGeometry();
    }

private:
    DataGrid::Private* d;
};

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool forward = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab)
            && mods == Qt::NoModifier;
        const bool backward = key->key() == Qt::Key_Backtab;
        if (forward || backward) {
            QWidget* editor = qobject_cast<QWidget*>(object);
            if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->view()->isVisible())
                return QStyledItemDelegate::eventFilter(object, event);
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            static_cast<GridView*>(d->view)->navigate(backward);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---------------------------------------------------------------------------

class FooterBar : public QWidget {
public:
    FooterBar(DataGrid::Private* d, QWidget* parent)
        : QWidget(parent)
        , d(d)
    {
        setObjectName(QStringLiteral("footer"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        return QSize(100, fontMetrics().height() + 8);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The footer cell of a column, in this widget's coordinates.
    QRect cellRect(int column) const
    {
        QHeaderView* header = d->view->horizontalHeader();
        const int x0 = d->view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        return QRect(x0 + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Button));
        QHeaderView* header = d->view->horizontalHeader();
        const int x0 = d->view->viewport()->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
        const QRect area(x0, 0, d->view->viewport()->width(), height());
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
        if (!d->model)
            return;
        p.setClipRect(area);
        const QColor textColor = pal.color(QPalette::ButtonText);
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column))
                continue;
            const QRect cell = cellRect(column);
            if (cell.right() < area.left() || cell.left() > area.right())
                continue;
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = d->footerTextOf(column);
            if (text.isEmpty())
                continue;
            p.setPen(textColor);
            const QRect inner = cell.adjusted(4, 1, -4, 0);
            p.drawText(inner, int(d->footerAlignmentOf(column)),
                fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
        }
    }

private:
    DataGrid::Private* d;
};

// ---------------------------------------------------------------------------

QString DataGrid::Private::resolveFieldName(int column) const
{
    if (!model)
        return {};
    if (auto* sql = qobject_cast<QSqlQueryModel*>(model.data())) {
        const QSqlRecord rec = sql->record();
        if (column < rec.count())
            return rec.fieldName(column);
    }
    const QString named = model->headerData(column, Qt::Horizontal, DataGrid::FieldNameRole).toString();
    if (!named.isEmpty())
        return named;
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void DataGrid::Private::resolveColumns()
{
    columnFields.clear();
    const int n = model ? model->columnCount() : 0;
    columnFields.reserve(n);
    for (int c = 0; c < n; ++c)
        columnFields.append(resolveFieldName(c));
}

void DataGrid::Private::applySetups()
{
    resolveColumns();
    proxy->titles.clear();
    applying = true;
    QHeaderView* header = view->horizontalHeader();
    for (int c = 0; c < columnFields.size(); ++c) {
        // Every column is set afresh: after a new query a column number may
        // hold another field than before.
        const ColumnSetup* s = setupOf(c);
        header->setSectionHidden(c, s && s->visible && !*s->visible);
        header->resizeSection(c, s && s->width ? *s->width : header->defaultSectionSize());
        if (s && s->title)
            proxy->titles.insert(c, *s->title);
    }
    applying = false;
    if (proxy->columnCount() > 0)
        emit proxy->headerDataChanged(Qt::Horizontal, 0, proxy->columnCount() - 1);
    restoreSortIndicator();
    markSumsDirty();
}

void DataGrid::Private::applySetup(const QString& field)
{
    const int c = columnFields.indexOf(field);
    if (c < 0)
        return;
    const ColumnSetup& s = setups[field];
    applying = true;
    if (s.title)
        proxy->titles.insert(c, *s.title);
    else
        proxy->titles.remove(c);
    emit proxy->headerDataChanged(Qt::Horizontal, c, c);
    if (s.visible)
        view->horizontalHeader()->setSectionHidden(c, !*s.visible);
    if (s.width)
        view->horizontalHeader()->resizeSection(c, *s.width);
    applying = false;
    view->viewport()->update();
    footer->update();
}

void DataGrid::Private::markSumsDirty()
{
    sumsDirty = true;
    if (footer)
        footer->update();
}

void DataGrid::Private::addSums(int first, int last) const
{
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        const int column = it.key();
        long double total = it.value();
        for (int row = first; row <= last; ++row) {
            const QVariant v = model->data(model->index(row, column), Qt::EditRole);
            if (v.isNull())
                continue;
            bool ok = false;
            const double x = v.toDouble(&ok);
            if (ok)
                total += x;
        }
        it.value() = total;
    }
}

void DataGrid::Private::ensureSums() const
{
    if (!sumsDirty)
        return;
    sums.clear();
    for (int c = 0; c < columnFields.size(); ++c) {
        const ColumnSetup* s = setupOf(c);
        if (s && s->footer == DataGrid::FooterKind::Sum)
            sums.insert(c, 0.0L);
    }
    summedRows = model ? model->rowCount() : 0;
    if (!sums.isEmpty() && summedRows > 0)
        addSums(0, summedRows - 1);
    sumsDirty = false;
}

QVariant DataGrid::Private::footerValueOf(int column) const
{
    const ColumnSetup* s = setupOf(column);
    if (!s)
        return {};
    switch (s->footer) {
    case DataGrid::FooterKind::None:
        return {};
    case DataGrid::FooterKind::Text:
        return s->footerText;
    case DataGrid::FooterKind::Value:
        return s->footerValue;
    case DataGrid::FooterKind::Sum:
        ensureSums();
        return double(sums.value(column, 0.0L));
    }
    return {};
}

QString DataGrid::Private::footerTextOf(int column) const
{
    const ColumnSetup* s = setupOf(column);
    if (!s || s->footer == DataGrid::FooterKind::None)
        return {};
    if (s->footer == DataGrid::FooterKind::Text)
        return s->footerText;
    const QVariant v = footerValueOf(column);
    if (v.isNull())
        return {};
    if (s->footer == DataGrid::FooterKind::Value && !isNumericType(v))
        return v.toString();
    if (s->footerFormatter)
        return s->footerFormatter(v.toDouble());
    return formatNumber(v.toDouble(), s->footerDecimals, s->footerGroupDigits);
}

Qt::Alignment DataGrid::Private::footerAlignmentOf(int column) const
{
    const ColumnSetup* s = setupOf(column);
    if (s && s->footerAlignment)
        return *s->footerAlignment;
    if (s && s->footer == DataGrid::FooterKind::Text)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignRight | Qt::AlignVCenter;
}

QList<int> DataGrid::Private::navigableColumns(int row) const
{
    QHeaderView* header = view->horizontalHeader();
    QList<int> visible;
    QList<int> editable;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        visible.append(column);
        if (row >= 0 && q->isCellEditable(row, column))
            editable.append(column);
    }
    // A read-only row or grid still lets the cursor walk its visible columns.
    return editable.isEmpty() ? visible : editable;
}

bool DataGrid::Private::appendRow()
{
    if (!model || readOnly)
        return false;
    const int before = model->rowCount();
    switch (appendMode) {
    case AppendMode::Off:
        return false;
    case AppendMode::Signal:
        emit q->appendRequested();
        break;
    case AppendMode::InsertRows:
        if (!model->insertRows(before, 1))
            return false;
        emit q->rowAppended(before);
        break;
    }
    if (!model || model->rowCount() <= before)
        return false;
    const QList<int> columns = navigableColumns(before);
    if (columns.isEmpty())
        return false;
    q->setCurrentCell(before, columns.first());
    return true;
}

void DataGrid::Private::restoreSortIndicator()
{
    QHeaderView* header = view->horizontalHeader();
    QSignalBlocker block(header);
    if (sortColumn >= 0 && sortColumn < header->count())
        header->setSortIndicator(sortColumn, sortOrder);
    else
        header->setSortIndicator(-1, Qt::AscendingOrder);
}

void DataGrid::Private::onSectionClicked(int section)
{
    // The header has already flipped its own indicator; the grid's state rules.
    const ColumnSetup* s = setupOf(section);
    if (sortMode == SortMode::None || (s && !s->sortable)) {
        restoreSortIndicator();
        return;
    }
    const Qt::SortOrder order = section == sortColumn
        ? (sortOrder == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder)
        : firstSortOrder;
    sortColumn = section;
    sortOrder = order;
    restoreSortIndicator();
    emit q->sortRequested(section, order);
    if (sortMode == SortMode::Model && model)
        model->sort(section, order);
}

void DataGrid::Private::syncScrollBar()
{
    if (!hbar)
        return; // still being built
    QScrollBar* inner = view->horizontalScrollBar();
    hbar->setRange(inner->minimum(), inner->maximum());
    hbar->setPageStep(inner->pageStep());
    hbar->setSingleStep(inner->singleStep());
    hbar->setValue(inner->value());
    hbar->setVisible(inner->maximum() > inner->minimum());
}

void DataGrid::Private::updateFooterGeometry()
{
    if (footer)
        footer->update();
}

// ---------------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent)
    , d(std::make_unique<Private>(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    d->view = new GridView(d.get(), this);
    d->view->setObjectName(QStringLiteral("gridView"));
    d->view->setFrameShape(QFrame::NoFrame);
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
    setFocusProxy(d->view);

    QHeaderView* header = d->view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setStretchLastSection(false);

    d->proxy = new GridProxy(this);
    d->view->setModel(d->proxy);
    // A title click sorts; it does not select the column.
    disconnect(header, &QHeaderView::sectionPressed, d->view, &QTableView::selectColumn);
    disconnect(header, &QHeaderView::sectionEntered, d->view, nullptr);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { d->onSectionClicked(section); });

    d->delegate = new GridDelegate(d.get(), this);
    d->view->setItemDelegate(d->delegate);

    d->footer = new FooterBar(d.get(), this);
    d->hbar = new QScrollBar(Qt::Horizontal, this);
    d->hbar->setObjectName(QStringLiteral("horizontalScrollBar"));
    d->hbar->hide();
    connect(d->hbar, &QScrollBar::valueChanged, d->view->horizontalScrollBar(), &QScrollBar::setValue);
    connect(d->view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        d->hbar->setValue(v);
        d->footer->update();
    });
    connect(d->view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { d->syncScrollBar(); });

    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        d->footer->update();
        // A width the user drags survives a re-run of the query.
        if (!d->applying && size > 0 && column < d->columnFields.size() && !d->columnFields.at(column).isEmpty())
            d->setups[d->columnFields.at(column)].width = size;
    });
    connect(header, &QHeaderView::sectionMoved, d->footer, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, d->footer, qOverload<>(&QWidget::update));
    connect(d->view, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex& index) { emit cellDoubleClicked(d->proxy->mapToSource(index)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->setSpacing(0);
    layout->addWidget(d->view, 1);
    layout->addWidget(d->footer);
    layout->addWidget(d->hbar);
}

DataGrid::~DataGrid() = default;

void DataGrid::setModel(QAbstractItemModel* model)
{
    for (const auto& c : std::as_const(d->modelConnections))
        disconnect(c);
    d->modelConnections.clear();
    d->model = model;
    d->proxy->setSourceModel(model);
    if (model) {
        // Connected to the proxy after the view, so the header has rebuilt its
        // sections before the grid re-applies widths and hidden columns.
        auto& mc = d->modelConnections;
        mc << connect(d->proxy, &QAbstractItemModel::modelReset, this, [this] { d->applySetups(); });
        mc << connect(d->proxy, &QAbstractItemModel::columnsInserted, this, [this] { d->applySetups(); });
        mc << connect(d->proxy, &QAbstractItemModel::columnsRemoved, this, [this] { d->applySetups(); });
        mc << connect(d->proxy, &QAbstractItemModel::columnsMoved, this, [this] { d->applySetups(); });
        mc << connect(d->proxy, &QAbstractItemModel::rowsRemoved, this, [this] { d->markSumsDirty(); });
        mc << connect(d->proxy, &QAbstractItemModel::rowsMoved, this, [this] { d->footer->update(); });
        mc << connect(d->proxy, &QAbstractItemModel::layoutChanged, this, [this] { d->markSumsDirty(); });
        mc << connect(d->proxy, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            // Rows fetched or appended at the end are added to the running sums.
            if (!d->sumsDirty && first == d->summedRows) {
                d->addSums(first, last);
                d->summedRows = last + 1;
                d->footer->update();
            } else {
                d->markSumsDirty();
            }
        });
        mc << connect(d->proxy, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
                    const ColumnSetup* s = d->setupOf(c);
                    if (s && s->footer == FooterKind::Sum) {
                        d->markSumsDirty();
                        return;
                    }
                }
            });
        mc << connect(d->proxy, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation o, int first, int last) {
                if (o != Qt::Horizontal || d->applying)
                    return;
                // Only a change in what names the fields matters here.
                for (int c = first; c <= last && c < d->columnFields.size(); ++c) {
                    if (d->resolveFieldName(c) != d->columnFields.at(c)) {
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

int DataGrid::columnOf(const QString& field) const
{
    return d->columnFields.indexOf(field);
}

QString DataGrid::fieldName(int column) const
{
    return d->columnFields.value(column);
}

QStringList DataGrid::fieldNames() const
{
    return d->columnFields;
}

void DataGrid::setColumnTitle(const QString& field, const QString& title)
{
    d->setups[field].title = title;
    d->applySetup(field);
}

QString DataGrid::columnTitle(const QString& field) const
{
    const int c = columnOf(field);
    if (c >= 0)
        return d->proxy->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    const ColumnSetup s = d->setups.value(field);
    return s.title.value_or(field);
}

void DataGrid::setColumnVisible(const QString& field, bool visible)
{
    d->setups[field].visible = visible;
    d->applySetup(field);
}

bool DataGrid::isColumnVisible(const QString& field) const
{
    const int c = columnOf(field);
    if (c >= 0)
        return !d->view->horizontalHeader()->isSectionHidden(c);
    return d->setups.value(field).visible.value_or(true);
}

void DataGrid::setColumnWidth(const QString& field, int px)
{
    d->setups[field].width = px;
    d->applySetup(field);
}

int DataGrid::columnWidth(const QString& field) const
{
    const int c = columnOf(field);
    if (c >= 0)
        return d->view->horizontalHeader()->sectionSize(c);
    return d->setups.value(field).width.value_or(0);
}

void DataGrid::setColumnReadOnly(const QString& field, bool readOnly)
{
    d->setups[field].readOnly = readOnly;
}

bool DataGrid::isColumnReadOnly(const QString& field) const
{
    return d->setups.value(field).readOnly;
}

void DataGrid::setColumnSortable(const QString& field, bool sortable)
{
    d->setups[field].sortable = sortable;
}

void DataGrid::setColumnAlignment(const QString& field, Qt::Alignment alignment)
{
    d->setups[field].alignment = alignment;
    d->view->viewport()->update();
}

void DataGrid::setPickList(const QString& field, const QStringList& items)
{
    ColumnSetup& s = d->setups[field];
    s.kind = ColumnKind::PickList;
    s.pickList = items;
}

QStringList DataGrid::pickList(const QString& field) const
{
    return d->setups.value(field).pickList;
}

void DataGrid::setEllipsisColumn(const QString& field, bool on)
{
    ColumnSetup& s = d->setups[field];
    if (on)
        s.kind = ColumnKind::Ellipsis;
    else if (s.kind == ColumnKind::Ellipsis)
        s.kind = ColumnKind::Plain;
}

void DataGrid::setTickColumn(const QString& field, bool on)
{
    ColumnSetup& s = d->setups[field];
    if (on)
        s.kind = ColumnKind::Tick;
    else if (s.kind == ColumnKind::Tick)
        s.kind = ColumnKind::Plain;
    d->view->viewport()->update();
}

DataGrid::ColumnKind DataGrid::columnKind(const QString& field) const
{
    return d->setups.value(field).kind;
}

void DataGrid::setFooterVisible(bool visible)
{
    d->footer->setVisible(visible);
}

bool DataGrid::isFooterVisible() const
{
    return !d->footer->isHidden();
}

void DataGrid::setFooterText(const QString& field, const QString& text)
{
    ColumnSetup& s = d->setups[field];
    s.footer = FooterKind::Text;
    s.footerText = text;
    d->footer->update();
}

void DataGrid::setFooterSum(const QString& field, int decimals, bool groupDigits)
{
    ColumnSetup& s = d->setups[field];
    s.footer = FooterKind::Sum;
    s.footerDecimals = decimals;
    s.footerGroupDigits = groupDigits;
    d->markSumsDirty();
}

void DataGrid::setFooterValue(const QString& field, const QVariant& value, int decimals)
{
    ColumnSetup& s = d->setups[field];
    s.footer = FooterKind::Value;
    s.footerValue = value;
    s.footerDecimals = decimals;
    d->footer->update();
}

void DataGrid::setFooterFormatter(const QString& field, NumberFormatter formatter)
{
    d->setups[field].footerFormatter = std::move(formatter);
    d->footer->update();
}

void DataGrid::setFooterAlignment(const QString& field, Qt::Alignment alignment)
{
    d->setups[field].footerAlignment = alignment;
    d->footer->update();
}

void DataGrid::clearFooter(const QString& field)
{
    auto it = d->setups.find(field);
    if (it == d->setups.end())
        return;
    it->footer = FooterKind::None;
    it->footerText.clear();
    it->footerValue.clear();
    d->markSumsDirty();
}

DataGrid::FooterKind DataGrid::footerKind(const QString& field) const
{
    return d->setups.value(field).footer;
}

QVariant DataGrid::footerValue(const QString& field) const
{
    const int c = columnOf(field);
    if (c >= 0)
        return d->footerValueOf(c);
    const ColumnSetup s = d->setups.value(field);
    return s.footer == FooterKind::Text ? QVariant(s.footerText)
        : s.footer == FooterKind::Value ? s.footerValue
                                        : QVariant();
}

QString DataGrid::footerText(const QString& field) const
{
    return footerText(columnOf(field));
}

QString DataGrid::footerText(int column) const
{
    return d->footerTextOf(column);
}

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
    d->sortMode = mode;
    if (mode == SortMode::None)
        clearSortMarker();
}

DataGrid::SortMode DataGrid::sortMode() const
{
    return d->sortMode;
}

void DataGrid::setFirstSortOrder(Qt::SortOrder order)
{
    d->firstSortOrder = order;
}

void DataGrid::setSortMarker(int column, Qt::SortOrder order)
{
    d->sortColumn = column;
    d->sortOrder = order;
    d->restoreSortIndicator();
}

void DataGrid::clearSortMarker()
{
    setSortMarker(-1, Qt::DescendingOrder);
}

int DataGrid::sortMarkerColumn() const
{
    return d->sortColumn;
}

Qt::SortOrder DataGrid::sortMarkerOrder() const
{
    return d->sortOrder;
}

void DataGrid::setRowColorFunction(RowColorFunction function)
{
    d->rowColor = std::move(function);
    d->view->viewport()->update();
}

void DataGrid::setCellColorFunction(CellColorFunction function)
{
    d->cellColor = std::move(function);
    d->view->viewport()->update();
}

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
    // An open editor is left to finish; no new one opens while read-only.
}

bool DataGrid::isReadOnly() const
{
    return d->readOnly;
}

void DataGrid::setAppendMode(AppendMode mode)
{
    d->appendMode = mode;
}

DataGrid::AppendMode DataGrid::appendMode() const
{
    return d->appendMode;
}

bool DataGrid::isCellEditable(int row, int column) const
{
    if (d->readOnly || !d->model)
        return false;
    if (const ColumnSetup* s = d->setupOf(column); s && s->readOnly)
        return false;
    const QModelIndex index = d->model->index(row, column);
    return index.isValid() && (d->model->flags(index) & Qt::ItemIsEditable);
}

bool DataGrid::isEditing() const
{
    return d->view->editing();
}

QModelIndex DataGrid::currentIndex() const
{
    return d->proxy->mapToSource(d->view->currentIndex());
}

int DataGrid::currentRow() const
{
    return d->view->currentIndex().row();
}

int DataGrid::currentColumn() const
{
    return d->view->currentIndex().column();
}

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
    connect(d->view, &QWidget::customContextMenuRequested, menu, [this, menu, applies](const QPoint& at) {
        const QModelIndex index = d->view->indexAt(at);
        if (index.isValid())
            setCurrentCell(index.row(), index.column());
        if (!applies || applies())
            menu->popup(d->view->viewport()->mapToGlobal(at));
    });
}

bool DataGrid::moveToNextCell()
{
    if (!d->model)
        return false;
    const QModelIndex current = d->view->currentIndex();
    QHeaderView* header = d->view->horizontalHeader();
    if (!current.isValid()) {
        if (d->model->rowCount() == 0)
            return d->appendRow();
        const QList<int> columns = d->navigableColumns(0);
        if (columns.isEmpty())
            return false;
        setCurrentCell(0, columns.first());
        return true;
    }
    const int row = current.row();
    const int visual = header->visualIndex(current.column());
    for (int column : d->navigableColumns(row)) {
        if (header->visualIndex(column) > visual) {
            setCurrentCell(row, column);
            return true;
        }
    }
    if (row + 1 >= d->model->rowCount() && d->model->canFetchMore(QModelIndex()))
        d->model->fetchMore(QModelIndex());
    if (row + 1 < d->model->rowCount()) {
        const QList<int> columns = d->navigableColumns(row + 1);
        if (columns.isEmpty())
            return false;
        setCurrentCell(row + 1, columns.first());
        return true;
    }
    return d->appendRow();
}

bool DataGrid::moveToPreviousCell()
{
    if (!d->model)
        return false;
    const QModelIndex current = d->view->currentIndex();
    if (!current.isValid())
        return false;
    QHeaderView* header = d->view->horizontalHeader();
    const int row = current.row();
    const int visual = header->visualIndex(current.column());
    const QList<int> columns = d->navigableColumns(row);
    for (auto it = columns.crbegin(); it != columns.crend(); ++it) {
        if (header->visualIndex(*it) < visual) {
            setCurrentCell(row, *it);
            return true;
        }
    }
    if (row == 0)
        return false;
    const QList<int> previous = d->navigableColumns(row - 1);
    if (previous.isEmpty())
        return false;
    setCurrentCell(row - 1, previous.last());
    return true;
}

bool DataGrid::isTicked(const QVariant& value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        return !(s.isEmpty() || s == u"0" || s == u"false" || s == u"no");
    }
    return value.toBool();
}

bool DataGrid::toggleTick(const QModelIndex& index)
{
    if (!d->model || !index.isValid() || index.model() != d->model)
        return false;
    if (d->kindOf(index.column()) != ColumnKind::Tick || !isCellEditable(index.row(), index.column()))
        return false;
    const QVariant old = index.data(Qt::EditRole);
    const bool ticked = !isTicked(old);
    // Keep the stored kind of value: a 0/1 column stays 0/1.
    const QVariant value = isNumericType(old) ? QVariant(ticked ? 1 : 0) : QVariant(ticked);
    if (!d->model->setData(index, value, Qt::EditRole))
        return false;
    emit tickToggled(index, ticked);
    return true;
}

} // namespace ostrel
