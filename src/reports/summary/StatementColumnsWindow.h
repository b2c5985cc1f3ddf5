#pragma once
#include <QDialog>
#include <QHash>

class QCheckBox;

namespace ostrel {

class StatementColumns;

// "设置对账单打印栏目" (TszdylmForm): a check box per statement column. Ticks
// change the setting at once (the statement follows it from its next query);
// "确定 &T" writes it and applies it to the grid, "关闭 &X" closes without
// writing, the change staying until a later "确定 &T" or the end of the run.
class StatementColumnsWindow : public QDialog {
    Q_OBJECT
public:
    StatementColumnsWindow(StatementColumns& columns, QWidget* parent = nullptr);

    QCheckBox* box(const QString& setting) const { return m_boxes.value(setting); }
    void save(); // Button1

signals:
    void saved();

protected:
    void showEvent(QShowEvent* event) override;

private:
    StatementColumns& m_columns;
    QHash<QString, QCheckBox*> m_boxes;
};

} // namespace ostrel
