#pragma once
#include <QHeaderView>

namespace ostrel {

// The grid's column titles. The sort marker is drawn here rather than by the
// style: Qt hands styles an ascending sort as "SortDown", and styles disagree
// (even one style across platforms) on which way that arrow points. Here an
// ascending sort always shows ▲ and a descending one ▼.
class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    enum class Arrow { None, Up, Down };

    explicit GridHeaderView(QWidget* parent = nullptr);

    // The marker a section shows: Up while sorted ascending, Down while descending.
    Arrow arrowOf(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};

} // namespace ostrel
