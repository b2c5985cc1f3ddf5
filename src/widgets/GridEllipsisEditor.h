#pragma once
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ostrel {

// The editor of an ellipsis column: a line edit with a "…" button beside it.
class GridEllipsisEditor : public QWidget {
    Q_OBJECT
public:
    explicit GridEllipsisEditor(QWidget* parent);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* button() const { return m_button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QToolButton* m_button;
};

} // namespace ostrel
