#pragma once
#include <QLineEdit>
#include <QStringList>

#include <functional>

class QFrame;
class QListView;
class QStringListModel;
class QTimer;
class QToolButton;

namespace ostrel {

// A free-text filter box with a narrow drop-down button at its right end that
// lists choices the caller fills in (e.g. the distinct customer names). Picking a
// choice puts it into the box; typing stays free. The list opens as wide as its
// longest choice (within the screen), however narrow the box.
//
// filterChanged() follows every change of the text: at once by default, or after
// a pause in typing when a debounce interval is set. Picking a choice and
// leaving the box never wait.
class FilterBox : public QLineEdit {
    Q_OBJECT
public:
    explicit FilterBox(QWidget* parent = nullptr);
    ~FilterBox() override;

    void setChoices(const QStringList& choices);
    QStringList choices() const;
    // Where the choices come from when they are read only as the list opens
    // (long lists no one may ever open); each opening reads them anew.
    void setChoiceSource(std::function<QStringList()> source) { m_source = std::move(source); }

    void setDebounceInterval(int ms); // 0 (the default): immediate
    int debounceInterval() const;

    void showChoices();
    void hideChoices();
    bool choicesVisible() const;

    QToolButton* dropButton() const;
    QListView* choiceList() const;

    QSize sizeHint() const override;

signals:
    void filterChanged(const QString& text);
    void choicePicked(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int widestChoice() const;
    void pick(const QModelIndex& index);
    void placeButton();
    void emitNow();

    QToolButton* m_button;
    QFrame* m_popup;
    QListView* m_list;
    QStringListModel* m_choices;
    QTimer* m_debounce;
    std::function<QStringList()> m_source;
    mutable int m_widest = -1; // text width of the longest choice; -1 until measured
};

} // namespace ostrel
