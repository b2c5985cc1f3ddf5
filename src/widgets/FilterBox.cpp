/*
 * A line edit for filtering, with a drop-down list of choices. Text changes lead to
 * filterChanged() through emitNow(), either at once or after a pause timed by the debounce timer,
 * and finishing the edit or picking a choice flushes a pending pause. The list sits in a popup
 * that takes the keyboard focus while open, so an event filter on it handles picking and closing
 * and hands typed characters back to the box. If a source function is set, the choices are fetched
 * from it at each opening.
 */
#include "widgets/FilterBox.h"

#include "widgets/OnScreen.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QScreen>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
constexpr int ButtonWidth = 16;
// Caps the popup's height and also decides whether room for a scroll bar is added to its width.
constexpr int VisibleChoices = 12;
} // namespace

FilterBox::FilterBox(QWidget* parent)
    : QLineEdit(parent),
      m_button(new QToolButton(this)),
      m_popup(new QFrame(this, Qt::Popup)),
      m_list(new QListView(m_popup)),
      m_choices(new QStringListModel(this)),
      m_debounce(new QTimer(this))
{
    setClearButtonEnabled(false);

    m_button->setObjectName(QStringLiteral("dropButton"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setAutoRaise(true);
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    setTextMargins(0, 0, ButtonWidth, 0);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (choicesVisible())
            hideChoices();
        else
            showChoices();
    });

    m_popup->setObjectName(QStringLiteral("choicePopup"));
    m_popup->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_list->setObjectName(QStringLiteral("choiceList"));
    m_list->setModel(m_choices);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true); // long lists lay out in constant time
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    // The list holds the focus while the popup is open, so its keys reach this box only through
    // eventFilter().
    m_list->installEventFilter(this);
    layout->addWidget(m_list);
    connect(m_list, &QListView::clicked, this, &FilterBox::pick);
    // Hovering moves the current row, so Enter picks the row under the mouse.
    connect(m_list, &QListView::entered, this, [this](const QModelIndex& index) { m_list->setCurrentIndex(index); });

    m_debounce->setSingleShot(true);
    m_debounce->setInterval(0);
    connect(m_debounce, &QTimer::timeout, this, &FilterBox::emitNow);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_debounce->interval() > 0)
            m_debounce->start(); // restarts: wait for the pause in typing
        else
            emitNow();
    });
    // Leaving the box does not wait for the pause.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (m_debounce->isActive())
            emitNow();
    });
    placeButton();
}

FilterBox::~FilterBox() = default;

void FilterBox::setChoices(const QStringList& choices)
{
    m_choices->setStringList(choices);
    // Marks the cached width as stale; widestChoice() measures again when next asked.
    m_widest = -1;
}

int FilterBox::widestChoice() const
{
    // Measured once per list and only when it is opened: the lists are
    // refilled often, a customer list may hold thousands of names.
    if (m_widest < 0) {
        const QFontMetrics metrics(m_list->font());
        // Starting at 0 rather than -1 lets an empty list count as measured.
        m_widest = 0;
        for (const QString& choice : m_choices->stringList())
            m_widest = qMax(m_widest, metrics.horizontalAdvance(choice));
    }
    return m_widest;
}

QStringList FilterBox::choices() const
{
    return m_choices->stringList();
}

void FilterBox::setDebounceInterval(int ms)
{
    // Negative values become 0, which makes text changes emit at once instead of starting the
    // timer.
    m_debounce->setInterval(qMax(0, ms));
}

int FilterBox::debounceInterval() const
{
    return m_debounce->interval();
}

QToolButton* FilterBox::dropButton() const
{
    return m_button;
}

QListView* FilterBox::choiceList() const
{
    return m_list;
}

bool FilterBox::choicesVisible() const
{
    return m_popup->isVisible();
}

void FilterBox::showChoices()
{
    // Refilled before anything is measured, since the row count, width and current row below all
    // depend on the list.
    if (m_source)
        setChoices(m_source());
    // An empty list still gets one row: 0 choices give 1, 5 give 5 and 40 give 12. With no row to
    // measure, sizeHintForRow() returns -1 and the font height takes over.
    const int rows = qBound(1, m_choices->rowCount(), VisibleChoices);
    const int rowHeight = qMax(m_list->sizeHintForRow(0), fontMetrics().height() + 2);
    const int height = rows * rowHeight + 2 * m_list->frameWidth() + 4;
    // Item margins and the popup's frame, and the scroll bar when the list scrolls.
    int needed = widestChoice() + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 12;
    if (m_choices->rowCount() > VisibleChoices)
        needed += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    const int width = qMax(this->width(), needed);
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    m_popup->setGeometry(
        OnScreen::popupFor(anchor, QSize(width, height), screen() ? screen()->availableGeometry() : QRect()));
    // The match is exact and case-sensitive; a text not in the list gives -1 and the first row
    // becomes current. In an empty list the index is invalid, which pick() ignores.
    const int at = m_choices->stringList().indexOf(text());
    m_list->setCurrentIndex(m_choices->index(qMax(0, at)));
    m_list->scrollTo(m_list->currentIndex());
    m_popup->show();
    m_list->setFocus();
}

void FilterBox::hideChoices()
{
    m_popup->hide();
}

void FilterBox::pick(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Copied before any signal goes out, because a handler may refill the list and invalidate the
    // index.
    const QString choice = index.data(Qt::DisplayRole).toString();
    hideChoices();
    setFocus();
    setText(choice);
    // With a debounce set, setText() has only started the timer; flushing it here makes
    // filterChanged() arrive before choicePicked(). If the text already equals the choice and
    // nothing is pending, only choicePicked() is emitted.
    if (m_debounce->isActive())
        emitNow();
    emit choicePicked(choice);
}

void FilterBox::emitNow()
{
    // Stopped before emitting, so a flushed change is not reported again by the timer, and a timer
    // restarted by a handler that edits the text keeps running.
    m_debounce->stop();
    emit filterChanged(text());
}

void FilterBox::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        showChoices();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool FilterBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pick(m_list->currentIndex());
            return true;
        case Qt::Key_Escape:
            hideChoices();
            setFocus();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Left to the list, which moves its current row itself.
            return false;
        default:
            // Typing while the list is open goes on in the box.
            if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
                hideChoices();
                setFocus();
                // Passed straight to the line edit, so the character that closed the list is not
                // lost.
                QLineEdit::keyPressEvent(key);
                return true;
            }
            return false;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void FilterBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

void FilterBox::placeButton()
{
    const int frame = 2;
    // In a box 120 wide the button starts at 120 - 16 - 2 = 102, leaving the 2-pixel gap at the
    // right edge.
    m_button->setGeometry(width() - ButtonWidth - frame, frame, ButtonWidth, height() - 2 * frame);
}

QSize FilterBox::sizeHint() const
{
    QSize s = QLineEdit::sizeHint();
    return QSize(s.width() + ButtonWidth, s.height());
}

} // namespace ostrel
