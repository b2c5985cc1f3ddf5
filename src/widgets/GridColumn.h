#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace ostrel {

// How the grid shows and edits one field, declared by the window:
//
//     grid->setColumns({
//         {.field = u("选择"), .width = 44, .kind = GridColumn::Kind::Tick},
//         {.field = u("数量"), .title = u("送货数量"), .footer = GridColumn::FooterKind::Sum},
//     });
//
// The grid keeps these by field name, so they hold for whatever query fills the
// model later. An unset optional leaves that part as the grid has it (title: the
// field name; width: the default; visible: shown; alignment: numbers right).
// Every member carries a default so that a declaration names only what it sets.
struct GridColumn {
    enum class Kind { Plain, PickList, Ellipsis, Tick };
    // Text: a fixed text. Sum: the sum of the rows the model has loaded.
    // Value: a value the window keeps up to date (e.g. one aggregate over the whole list).
    enum class FooterKind { None, Text, Sum, Value };
    // How the column's numbers are written, in its cells and its footer alike:
    // as typed (quantities, rates: the shortest plain decimal), prices with the
    // grid's price decimals, amounts with two. Never in exponent form. Auto: not
    // declared a number column; numbers that turn up are shown as typed.
    enum class Number { Auto, AsTyped, Price, Amount };
    using NumberFormatter = std::function<QString(double)>;

    QString field = {};
    std::optional<QString> title = std::nullopt;
    std::optional<int> width = std::nullopt;
    std::optional<bool> visible = std::nullopt;
    std::optional<Qt::Alignment> alignment = std::nullopt;
    bool readOnly = false;
    bool sortable = true;
    Kind kind = Kind::Plain;
    Number number = Number::Auto;
    QStringList pickList = {}; // the choices of a PickList column

    FooterKind footer = FooterKind::None;
    QString footerText = {};
    QVariant footerValue = {};
    int footerDecimals = -1; // fixed decimals for the footer; -1: as the column's cells
    bool footerGroupDigits = false;
    NumberFormatter footerFormatter = {}; // wins over decimals and grouping
    std::optional<Qt::Alignment> footerAlignment = std::nullopt;
};

} // namespace ostrel
