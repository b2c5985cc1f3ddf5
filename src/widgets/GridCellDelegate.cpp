/*
 * Turns typed text into model values and model values into painted cells, by the kind and number
 * rule that GridColumnSet holds for the column. An edit runs through createEditor, setEditorData
 * and setModelData, which takes the text out of the editor and hands it to writeText to be parsed,
 * compared and stored. A refusal is kept in m_refused, so that eventFilter can tell, right after
 * asking for the commit, whether the user may move on. Painting and cellText share one number
 * rule, so both give a number the same digits.
 */
#include "widgets/GridCellDelegate.h"

#include "core/NumberText.h"

#include "widgets/GridColumnSet.h"
#include "widgets/GridEllipsisEditor.h"
#include "widgets/GridNavigator.h"
#include "widgets/GridValue.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace ostrel {

GridCellDelegate::GridCellDelegate(const GridColumnSet& columns, QObject* parent)
    : QStyledItemDelegate(parent), m_columns(columns)
{
}

QWidget* GridCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    switch (m_columns.kindAt(index.column())) {
    case GridColumn::Kind::Tick:
        return nullptr; // toggled in place
    case GridColumn::Kind::PickList: {
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("pickListEditor"));
        combo->setEditable(true);
        // Typed text outside the list is accepted as the cell's value but does not become a new
        // choice.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setFrame(false);
        combo->addItems(m_columns.at(index.column())->pickList);
        return combo;
    }
    case GridColumn::Kind::Ellipsis: {
        auto* editor = new GridEllipsisEditor(parent);
        // Persistent, because the commit and the click handler can both change the model: this
        // index follows its row and turns invalid when the row goes. The editor is the
        // connection's context, so the connection ends with it.
        QPersistentModelIndex at(index);
        QObject::connect(editor->button(), &QToolButton::clicked, editor, [this, editor, at] {
            auto* self = const_cast<GridCellDelegate*>(this);
            // Store what was typed first, so the handler sees it and the
            // editor does not later overwrite what the handler writes.
            emit self->commitData(editor);
            // The commit itself may have removed the row or reset the model, which leaves no cell
            // to report.
            if (!at.isValid())
                return;
            emit self->ellipsisClicked(at);
            // Loads what the handler wrote, so that closing the editor does not put the older text
            // back.
            if (at.isValid())
                setEditorData(editor, at);
        });
        return editor;
    }
    case GridColumn::Kind::Plain:
        break;
    }
    // A Plain column goes by its current value. Null gets the line edit too, as it says too little
    // to choose another editor; what is left, such as a date, gets the editor of Qt's own factory.
    const QVariant value = index.data(Qt::EditRole);
    if (value.isNull() || value.typeId() == QMetaType::QString || GridValue::isNumeric(value)
        || m_columns.declaresNumbers(index.column())) {
        // A plain line edit for text and numbers alike: spin boxes would clip
        // decimals and ranges, and an empty box must be able to mean "no value".
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        return edit;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Set as text rather than by index, so a stored value missing from the choices still shows
        // and survives the edit.
        combo->setEditText(value.toString());
        return;
    }
    QLineEdit* edit = qobject_cast<QLineEdit*>(editor);
    if (auto* ellipsis = qobject_cast<GridEllipsisEditor*>(editor))
        edit = ellipsis->edit();
    if (edit) {
        // QVariant's own text for a double can be in exponent form, such as 1e-05 for 0.00001,
        // hence plainNumber. The null test comes first because a null double would convert to 0
        // instead of leaving the box empty.
        if (!value.isNull() && (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float))
            edit->setText(plainNumber(value.toDouble(), 15));
        else
            edit->setText(value.toString());
        edit->selectAll();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// Editors without one of the text fields below go to the base class, which returns before
// m_refused is set; the flag then keeps the value it had before the call.
void GridCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* ellipsis = qobject_cast<GridEllipsisEditor*>(editor))
        text = ellipsis->edit()->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    else
        return QStyledItemDelegate::setModelData(editor, model, index);
    const QString reason = writeText(text, model, index);
    m_refused = !reason.isEmpty();
    if (m_refused)
        emit const_cast<GridCellDelegate*>(this)->editRefused(index, reason);
}

// With the integer 5 in the cell, "5" and "5.0" write nothing, "7" writes the integer 7, "2.5"
// fails as an integer and is written as a double, and "abc" leaves the model untouched and returns
// the reason. The column's declaration counts besides the old value, since an empty cell may carry
// no number type.
QString GridCellDelegate::writeText(const QString& text, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QVariant old = index.data(Qt::EditRole);
    const QString trimmed = text.trimmed();
    if (GridValue::isNumeric(old) || m_columns.declaresNumbers(index.column())) {
        if (trimmed.isEmpty()) {
            // A cell that held a number is cleared with a null of that same type, so the model is
            // still told what the cell holds; a cell that is already null is left alone.
            if (!old.isNull())
                model->setData(index, GridValue::isNumeric(old) ? QVariant(old.metaType()) : QVariant(), Qt::EditRole);
            return {};
        }
        bool ok = false;
        // Whole numbers are tried first because a double cannot hold every large one:
        // 9007199254740993 would come back as 9007199254740992.
        if (GridValue::isInteger(old)) {
            const qlonglong n = trimmed.toLongLong(&ok);
            if (ok) {
                // Null converts to 0, so without the null test a 0 typed into an empty cell would
                // look unchanged and be lost.
                if (old.isNull() || old.toLongLong() != n)
                    model->setData(index, n, Qt::EditRole);
                return {};
            }
        }
        // The C locale makes the point the decimal sign whatever the system's settings are. The
        // finite test is needed because "inf" and "nan" parse successfully.
        const double x = QLocale::c().toDouble(trimmed, &ok);
        if (!ok || !std::isfinite(x))
            return QStringLiteral("“%1”不是数字，已保留原来的值。").arg(trimmed);
        if (old.isNull() || old.toDouble() != x)
            model->setData(index, x, Qt::EditRole);
        return {};
    }
    if (text.isEmpty() && old.isNull())
        return {};
    // Text is compared and stored untrimmed, unlike numbers, so spaces at its ends count as a
    // change.
    if (old.toString() != text)
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
    return {};
}

// A double 2.5 counts in any column; an integer 42 counts in an Amount column but stays with Qt's
// plain display in an undeclared one.
bool GridCellDelegate::showsAsNumber(const QVariant& value, int column) const
{
    // Fractions always; whole numbers only in declared number columns (keys and counts stay as they are).
    const bool fractional = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
    return fractional || (GridValue::isNumeric(value) && m_columns.declaresNumbers(column));
}

QString GridCellDelegate::cellText(const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::DisplayRole);
    // A null double still has the type Double, so it must stop here or it would be shown as 0.
    if (value.isNull() || !value.isValid())
        return {};
    if (showsAsNumber(value, index.column()))
        return m_columns.numberText(index.column(), value.toDouble());
    return displayText(value, QLocale());
}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class has to run first: it fills the option from the model's roles, and everything
    // below overrides parts of that.
    QStyledItemDelegate::initStyleOption(option, index);
    // Qt sets HasDisplay only for a value that is not null, which keeps the number rule from
    // writing 0 into empty cells.
    if (option->features & QStyleOptionViewItem::HasDisplay) {
        const QVariant value = index.data(Qt::DisplayRole);
        if (showsAsNumber(value, index.column()))
            option->text = m_columns.numberText(index.column(), value.toDouble());
    }
    // The cell's colour wins over the row's. An invalid colour means none, so if both are invalid
    // the model's own background stays.
    QColor c = m_cellColor ? m_cellColor(index.row(), index.column()) : QColor();
    if (!c.isValid() && m_rowColor)
        c = m_rowColor(index.row());
    if (c.isValid())
        option->backgroundBrush = c;
    // A declared alignment comes first, then one the model supplies; numbers go right only when
    // neither exists.
    if (const GridColumn* s = m_columns.at(index.column()); s && s->alignment)
        option->displayAlignment = *s->alignment;
    else if (GridValue::isNumeric(index.data(Qt::EditRole)) && !index.data(Qt::TextAlignmentRole).isValid())
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

// A tick cell is drawn in two steps: the style paints the item without text or check mark, which
// keeps selection and row colours, and then a check box goes on top.
void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (m_columns.kindAt(index.column()) != GridColumn::Kind::Tick) {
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
    box.state =
        QStyle::State_Enabled | (GridValue::isTicked(index.data(Qt::EditRole)) ? QStyle::State_On : QStyle::State_Off);
    // Only the size of this rectangle is used; the box is then centred in the cell instead of
    // standing where the style would put it.
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    box.rect = QRect(QPoint(), indicator.size());
    box.rect.moveCenter(option.rect.center());
    box.palette = option.palette;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool GridCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const GridNavigator::Step step = GridNavigator::stepFor(static_cast<QKeyEvent*>(event));
        if (step != GridNavigator::Step::None) {
            QWidget* editor = qobject_cast<QWidget*>(object);
            // Enter in an open drop-down picks the item; the combo box handles it.
            if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->view()->isVisible())
                return QStyledItemDelegate::eventFilter(object, event);
            // Cleared first because setModelData does not touch the flag for editors it leaves to
            // the base class; an earlier refusal would otherwise hold the user on this cell.
            m_refused = false;
            // The view answers this signal by calling setModelData before emit returns, so
            // m_refused is up to date below. NoHint keeps the view from moving on by itself,
            // leaving the move to stepRequested.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            // A refused text keeps the user on its cell, to type it again.
            if (!m_refused)
                emit stepRequested(step == GridNavigator::Step::Backward);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace ostrel
