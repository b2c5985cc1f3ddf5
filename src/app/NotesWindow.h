#pragma once
#include <QDialog>

class QCheckBox;

namespace ostrel {

// "说明": what the program does, shown a few seconds after start until the
// user ticks "下次不再提示".
class NotesWindow : public QDialog {
    Q_OBJECT
public:
    explicit NotesWindow(QWidget* parent = nullptr);
    void setDoNotShowAgain(bool value);
    bool doNotShowAgain() const;

signals:
    void confirmed(bool doNotShowAgain); // "&T确定"

private:
    QCheckBox* m_again;
};

// "关于"
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(const QString& companyName, QWidget* parent = nullptr);
};

} // namespace ostrel
