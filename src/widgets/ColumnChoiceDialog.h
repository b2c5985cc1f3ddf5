#pragma once
#include <QDialog>
#include <QList>
#include <functional>

class QCheckBox;
class QGridLayout;
class QTableView;

namespace ostrel {

class DataGrid;

// "选择打印栏目": one tick per column of a grid, in the order the columns show,
// ticked when the column is visible. "确定(&O)" shows the ticked columns and hides
// the others; "取消(&C)" changes nothing.
class ColumnChoiceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ColumnChoiceDialog(QWidget* parent = nullptr);

    void bind(QTableView* view);
    void bind(DataGrid* grid);

    QStringList titles() const;
    QList<QCheckBox*> boxes() const { return m_boxes; }
    // Ticks the item of that title; false when there is none.
    bool setTicked(const QString& title, bool ticked);

    void accept() override;

private:
    struct Column {
        QString title;
        bool visible = true;
        std::function<void(bool)> show;
    };
    void fill(const QList<Column>& columns);

    QGridLayout* m_grid = nullptr;
    QList<Column> m_columns;
    QList<QCheckBox*> m_boxes;
};

} // namespace ostrel
