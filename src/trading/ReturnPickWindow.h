#pragma once
#include <QDialog>
#include <QList>
#include <QVariantMap>
#include <functional>

class QLabel;
class QLineEdit;

namespace ostrel {

class DataGrid;
class Database;
class ReturnLinePicker;

// "选择退货产品" of the returns window: the customer's delivery notes above,
// the lines of the current note below; the ticked lines of that note are
// handed over as return lines ("&T确定"). It stays open for further notes.
class ReturnPickWindow : public QDialog {
    Q_OBJECT
public:
    // Takes the picked lines; false when they were not taken.
    using Receiver = std::function<bool(const QList<QVariantMap>& lines)>;

    ReturnPickWindow(Database& db, Receiver receiver, QWidget* parent = nullptr);

    // Lists this customer's notes, the first one's lines shown.
    void start(const QString& customer);

    ReturnLinePicker* picker() const { return m_picker; }
    DataGrid* noteGrid() const { return m_notes; }
    DataGrid* lineGrid() const { return m_lines; }

public slots:
    void accept() override; // "&T确定"

private:
    void noteChanged(int row);

    Database& m_db;
    Receiver m_receiver;
    ReturnLinePicker* m_picker;
    DataGrid* m_notes;
    DataGrid* m_lines;
    QLineEdit* m_search;
    QLabel* m_customer;
};

} // namespace ostrel
