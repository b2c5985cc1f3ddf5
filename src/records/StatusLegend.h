#pragma once
#include <QColor>
#include <QWidget>

namespace ostrel {

// The row colours of saved notes by status, and a small key that shows them.
// No colour is near a selection highlight (blue), so a coloured row is never
// taken for the selected one.
class StatusLegend : public QWidget {
    Q_OBJECT
public:
    explicit StatusLegend(QWidget* parent = nullptr);

    // The background of a note's row; invalid (the grid's own colours) for any other text.
    static QColor color(const QString& status);
};

} // namespace ostrel
