#pragma once
#include <QHash>
#include <QIdentityProxyModel>

namespace ostrel {

// Shows the caller's model under the grid's own column titles, so the
// caller's model keeps its headers. Rows and columns are the same in both.
class GridTitleProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QHash<int, QString> titles; // by column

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

} // namespace ostrel
