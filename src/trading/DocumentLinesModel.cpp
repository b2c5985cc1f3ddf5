/*
 * Keeps the lines of one trading document in memory as rows of named values and shows them to a
 * grid by column. What is typed comes in through setData() and goes to setValue(), where it is
 * parsed, checked for range and stored, and the amount is worked out again. Lines and ticks are
 * two lists kept in step, so code that adds, removes or reorders lines has to do the same to the
 * ticks. Sorting reorders the stored lines themselves, so a row number held from before a sort may
 * mean another line.
 */
#include "trading/DocumentLinesModel.h"

#include "core/DocumentAmount.h"
#include "domain/DocumentKind.h"
#include "widgets/DataGrid.h"

#include <QLocale>
#include <algorithm>
#include <numeric>
#include <cmath>

namespace ostrel {

namespace {
const QString Quantity = QStringLiteral("数量");
const QString Discount = QStringLiteral("折扣");
const QString Amount = QStringLiteral("金额");
// The loose pieces a return line picked from a delivery note carries.
const QString Loose = QStringLiteral("散数");
const QString LoosePrice = QStringLiteral("散数单价");
const QString PiecesPerUnit = QStringLiteral("单位数量");
const QString Code = QStringLiteral("商品编号");
const QString Tick = QStringLiteral("选择");

// NUMERIC(19,4) on a server holds 15 integer digits; a value past it would
// only fail at the save, with the driver's words.
constexpr double NumberLimit = 1e15;

// The limit itself is outside, and so are infinities and NaN: 999999999999999 passes, 1e15 does
// not.
bool fits(double x)
{
    return std::isfinite(x) && std::abs(x) < NumberLimit;
}

std::optional<double> number(const QVariant& v)
{
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    return v.toDouble();
}
} // namespace

// `kind` is kept by reference and has to outlive the model.
DocumentLinesModel::DocumentLinesModel(const DocumentKind& kind, const QStringList& fields, QObject* parent)
    : QAbstractTableModel(parent), m_kind(kind), m_fields(fields)
{
}

// Decides both how setValue() parses a field and how applySort() compares it.
bool DocumentLinesModel::isNumberField(const QString& field) const
{
    return field == Quantity || field == Discount || field == Amount || field == m_kind.priceField || field == Loose
           || field == LoosePrice || field == PiecesPerUnit;
}

QString DocumentLinesModel::notNumberText(const QString& text)
{
    return QStringLiteral("“%1”不是数字，已保留原来的值。").arg(text);
}

QString DocumentLinesModel::tooLargeText(const QString& text)
{
    return QStringLiteral("“%1”太大，数值最多 15 位整数，已保留原来的值。").arg(text);
}

QString DocumentLinesModel::amountTooLargeText(const QString& text)
{
    return QStringLiteral("输入“%1”后金额超出范围（最多 15 位整数），已保留原来的值。").arg(text);
}

void DocumentLinesModel::setLines(const QList<DocumentLine>& lines)
{
    beginResetModel();
    m_lines = lines;
    // The tick list needs its new length before applySort(), which reads both lists by the same
    // row.
    m_ticks = QList<bool>(m_lines.size(), false);
    applySort();
    endResetModel();
    m_changed = false;
}

bool DocumentLinesModel::isWithoutProduct(int row) const
{
    if (row < 0 || row >= m_lines.size())
        return false;
    const QVariantMap& v = m_lines.at(row).values;
    return v.value(Code).toString().trimmed().isEmpty() && v.value(QStringLiteral("名称")).toString().trimmed().isEmpty();
}

bool DocumentLinesModel::isTickColumn(int column) const
{
    return column >= 0 && column < m_fields.size() && m_fields.at(column) == Tick;
}

bool DocumentLinesModel::isTicked(int row) const
{
    return row >= 0 && row < m_ticks.size() && m_ticks.at(row);
}

// m_changed is left alone. Without a 选择 column the tick is still kept, but there is no cell to
// repaint.
void DocumentLinesModel::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= m_ticks.size() || m_ticks.at(row) == ticked)
        return;
    m_ticks[row] = ticked;
    const int column = int(m_fields.indexOf(Tick));
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column));
}

void DocumentLinesModel::setAllTicked(bool ticked)
{
    for (int row = 0; row < m_ticks.size(); ++row)
        setTicked(row, ticked);
}

QList<int> DocumentLinesModel::tickedRows() const
{
    QList<int> rows;
    for (int row = 0; row < m_ticks.size(); ++row)
        if (m_ticks.at(row))
            rows.append(row);
    return rows;
}

int DocumentLinesModel::removeTicked()
{
    const QList<int> rows = tickedRows();
    // From the last row up, so the rows still to go keep their numbers: with 1 and 3 ticked,
    // taking 1 first would move 3 to 2.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        removeLine(*it);
    return int(rows.size());
}

void DocumentLinesModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_fields.size() || isTickColumn(column))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged();
    applySort();
    emit layoutChanged();
}

// Runs from setLines() and sort(), so a value typed or a line appended later stays where it is
// until one of them runs again. Row numbers are sorted first, then both lists are rebuilt from
// them: quantities 3, empty, 1 give the ascending order 1, 2, 0, shown as empty, 1, 3.
void DocumentLinesModel::applySort()
{
    if (m_sortColumn < 0)
        return;
    const QString field = m_fields.at(m_sortColumn);
    const bool numeric = isNumberField(field);
    QList<int> order(m_lines.size());
    std::iota(order.begin(), order.end(), 0);
    const auto less = [&](int a, int b) {
        const QVariant x = m_lines.at(a).values.value(field);
        const QVariant y = m_lines.at(b).values.value(field);
        const bool xEmpty = x.isNull() || x.toString().isEmpty();
        const bool yEmpty = y.isNull() || y.toString().isEmpty();
        // Two empty values count as equal, which keeps this the strict ordering std::stable_sort
        // requires.
        if (xEmpty || yEmpty)
            return xEmpty && !yEmpty;
        if (numeric)
            return x.toDouble() < y.toDouble();
        if (x.typeId() == QMetaType::QDate || x.typeId() == QMetaType::QDateTime)
            return x.toDateTime() < y.toDateTime();
        return QString::localeAwareCompare(x.toString(), y.toString()) < 0;
    };
    // Descending swaps the arguments instead of reversing the result, so equal lines keep their
    // order there too; empty values then come last.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m_sortOrder == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });
    QList<DocumentLine> lines;
    QList<bool> ticks;
    for (int i : order) {
        lines.append(m_lines.at(i));
        ticks.append(m_ticks.at(i));
    }
    m_lines = lines;
    m_ticks = ticks;
}

QList<DocumentLine> DocumentLinesModel::lines() const
{
    return m_lines;
}

QVariant DocumentLinesModel::value(int row, const QString& field) const
{
    if (row < 0 || row >= m_lines.size())
        return {};
    return m_lines.at(row).values.value(field);
}

// False means nothing was stored: the row does not exist or the value was refused. m_readOnly is
// not looked at here but in setData(), so program code calling this has to test for a locked
// document itself. Blank text in a number field is stored as null.
bool DocumentLinesModel::setValue(int row, const QString& field, const QVariant& value)
{
    if (row < 0 || row >= m_lines.size())
        return false;
    QVariant stored = value;
    if (isNumberField(field) && !value.isNull()) {
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) {
                stored = QVariant();
            } else {
                bool ok = false;
                const double x = QLocale::c().toDouble(text, &ok);
                // Words such as "inf" or "nan" can parse as numbers, so a successful parse alone
                // is not enough.
                if (!ok || !std::isfinite(x)) {
                    emit valueRefused(row, field, notNumberText(text));
                    return false;
                }
                if (!fits(x)) {
                    emit valueRefused(row, field, tooLargeText(text));
                    return false;
                }
                stored = x;
            }
        } else {
            bool ok = false;
            const double x = value.toDouble(&ok);
            if (!ok || !std::isfinite(x)) {
                emit valueRefused(row, field, notNumberText(value.toString()));
                return false;
            }
            if (!fits(x)) {
                emit valueRefused(row, field, tooLargeText(value.toString()));
                return false;
            }
            stored = x;
        }
    }
    if (field == Quantity || field == Discount || field == m_kind.priceField) {
        // The amount this value would give is checked before anything is kept.
        QVariantMap v = m_lines.at(row).values;
        v.insert(field, stored);
        const std::optional<double> amount = documentLineAmount(
            m_kind.amountRule, number(v.value(Quantity)), number(v.value(m_kind.priceField)), number(v.value(Discount)));
        if (amount && !fits(*amount)) {
            emit valueRefused(row, field, amountTooLargeText(value.toString()));
            return false;
        }
    }
    QVariantMap& values = m_lines[row].values;
    // An absent field also reads as an empty value, so contains() is what lets a first empty value
    // be stored. Writing the same value back neither marks the document changed nor recomputes the
    // amount, so an amount set directly survives it.
    if (values.value(field) == stored && values.contains(field))
        return true;
    values.insert(field, stored);
    m_changed = true;
    const int column = int(m_fields.indexOf(field));
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column));
    // The amount is not in this list: one set directly stands until one of these fields changes.
    if (field == Quantity || field == Discount || field == m_kind.priceField || field == Loose || field == LoosePrice)
        recomputeAmount(row);
    return true;
}

// Writes into the line without going through setValue(). When the rule gives no amount, the old
// one stays.
void DocumentLinesModel::recomputeAmount(int row)
{
    const QVariantMap& v = m_lines.at(row).values;
    const std::optional<double> amount =
        documentLineAmount(m_kind.amountRule, number(v.value(Quantity)), number(v.value(m_kind.priceField)),
                           number(v.value(Discount)), number(v.value(Loose)), number(v.value(LoosePrice)));
    if (!amount)
        return;
    m_lines[row].values.insert(Amount, *amount);
    const int column = int(m_fields.indexOf(Amount));
    if (column >= 0)
        emit dataChanged(index(row, column), index(row, column));
}

// The line is inserted empty and then filled through setValue(), so its values pass the same
// checks as typing; a refused value is left out and the line stays. The amount passed in counts
// only when the other values gave none.
int DocumentLinesModel::appendLine(const QVariantMap& values)
{
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(DocumentLine{});
    m_ticks.append(false);
    endInsertRows();
    m_changed = true;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (it.key() != Amount)
            setValue(row, it.key(), it.value());
    if (values.contains(Amount) && !m_lines.at(row).values.contains(Amount))
        setValue(row, Amount, values.value(Amount));
    return row;
}

void DocumentLinesModel::removeLine(int row)
{
    if (row < 0 || row >= m_lines.size())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    m_ticks.removeAt(row);
    endRemoveRows();
    m_changed = true;
}

int DocumentLinesModel::addOneOf(const QString& code)
{
    const QString wanted = code.trimmed();
    for (int row = 0; row < m_lines.size(); ++row) {
        if (m_lines.at(row).values.value(Code).toString().trimmed() != wanted)
            continue;
        // An empty quantity counts as 0 and becomes 1. The row is returned even when the new
        // quantity is refused as too large.
        setValue(row, Quantity, number(value(row, Quantity)).value_or(0) + 1);
        return row;
    }
    return -1;
}

// Empty values and text that is not a number add 0.
double DocumentLinesModel::sum(const QString& field) const
{
    double total = 0;
    for (const DocumentLine& l : m_lines)
        total += l.values.value(field).toDouble();
    return total;
}

int DocumentLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int DocumentLinesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant DocumentLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // The tick comes from m_ticks, not from a 选择 value the line itself may carry.
    if (isTickColumn(index.column()))
        return isTicked(index.row());
    return value(index.row(), m_fields.at(index.column()));
}

bool DocumentLinesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Has to come before the read-only test, and flags() has to agree with it, or the ticks of a
    // locked document could not be set.
    if (isTickColumn(index.column())) {
        setTicked(index.row(), DataGrid::isTicked(value));
        return true;
    }
    if (m_readOnly)
        return false;
    return setValue(index.row(), m_fields.at(index.column()), value);
}

Qt::ItemFlags DocumentLinesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && (!m_readOnly || isTickColumn(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant DocumentLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_fields.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == DataGrid::FieldNameRole)
        return m_fields.at(section);
    return {};
}

} // namespace ostrel
