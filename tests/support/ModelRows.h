#pragma once
#include <QAbstractItemModel>
#include <QStringList>

namespace ostrel::test {

// Every row of a list model as one text ("a|b|c"), after reading all its pages:
// a list read in small pages must show exactly what it shows read at once.
inline QStringList modelRows(QAbstractItemModel& model)
{
    while (model.canFetchMore({}))
        model.fetchMore({});
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model.columnCount(); ++c)
            cells << model.index(r, c).data(Qt::EditRole).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace ostrel::test
