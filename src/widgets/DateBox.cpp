/*
 * Turns the text of a line edit into a date and a state, and lets a drop-down calendar and the
 * step keys write that text. The text is the single source: setDate(), a calendar pick and a key
 * step all end in setText(), whose textChanged signal runs onTextChanged(). That slot alone
 * updates m_state and m_date and emits dateChanged(). When editing finishes, normalize() rewrites
 * the text by the same route, leaving the date as it was.
 */
#include "widgets/DateBox.h"

#include "widgets/OnScreen.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace ostrel {

namespace {
constexpr int ButtonWidth = 18;
} // namespace

DateBox::DateBox(QWidget* parent)
    : QLineEdit(parent),
      m_button(new QToolButton(this)),
      m_popup(new QFrame(this, Qt::Popup)),
      m_calendar(new QCalendarWidget(m_popup))
{
    setPlaceholderText(QString());
    m_button->setObjectName(QStringLiteral("calendarButton"));
    m_button->setArrowType(Qt::DownArrow);
    // Clicking the button leaves the keyboard focus where it is instead of taking it out of the
    // text.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setAutoRaise(true);
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
    // Reserves the strip under the button so that long text does not run beneath it.
    setTextMargins(0, 0, ButtonWidth, 0);
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (calendarVisible())
            hideCalendar();
        else
            showCalendar();
    });

    m_popup->setObjectName(QStringLiteral("calendarPopup"));
    m_popup->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setGridVisible(true);
    m_calendar->setLocale(calendarLocale());
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(m_calendar);
    // One click can reach this through both signals below; the second setDate() then writes
    // identical text, so textChanged and dateChanged() stay quiet.
    auto choose = [this](const QDate& date) {
        hideCalendar();
        setDate(date);
        setFocus();
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, choose);
    connect(m_calendar, &QCalendarWidget::activated, this, choose);

    connect(this, &QLineEdit::textChanged, this, &DateBox::onTextChanged);
    connect(this, &QLineEdit::editingFinished, this, &DateBox::normalize);
    placeButton();
}

DateBox::~DateBox() = default;

QString DateBox::unreadableText(const QString& text)
{
    return QStringLiteral("“%1”不是有效的日期，请按 2024-05-01 的格式输入。").arg(text);
}

// Separators may be mixed and padded with spaces, so "2024-5/1" reads as 2024-05-01. Without
// separators exactly eight digits are needed: "2024501" matches neither pattern and gives an
// invalid date.
QDate DateBox::parse(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(text);
    if (!m.hasMatch())
        m = compact.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()); // invalid for 2024-02-30
}

QDate DateBox::date() const
{
    return m_state == State::Valid ? m_date : QDate();
}

// Sets no member itself; m_date and m_state follow from the textChanged signal that setText()
// emits when the text differs.
void DateBox::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(QLatin1String(DisplayFormat)) : QString());
}

DateBox::State DateBox::state() const
{
    return m_state;
}

void DateBox::onTextChanged()
{
    // Taken before m_state and m_date are overwritten, since date() is computed from both.
    const QDate before = date();
    const QString t = text();
    const QDate parsed = parse(t);
    m_state = t.trimmed().isEmpty() ? State::Empty : parsed.isValid() ? State::Valid : State::Unreadable;
    m_date = parsed;

    // Red while unreadable; a disabled box keeps the disabled colour like every other box.
    QPalette pal = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::Text,
                     m_state == State::Unreadable ? QColor(Qt::red) : QPalette().color(group, QPalette::Text));
    pal.setColor(QPalette::Disabled, QPalette::Text, QPalette().color(QPalette::Disabled, QPalette::Text));
    setPalette(pal);

    // Going from empty to unreadable emits nothing, as date() is invalid in both. Typing
    // 2024-05-12 emits twice: "2024-05-1" already reads as 1 May, then the last digit makes it 12
    // May.
    if (date() != before)
        emit dateChanged(date());
}

void DateBox::normalize()
{
    if (m_state == State::Valid) {
        const QString shown = m_date.toString(QLatin1String(DisplayFormat));
        // setText() moves the cursor and drops the undo history, so text already in the display
        // format is left alone.
        if (text() != shown)
            setText(shown);
    } else if (m_state == State::Empty && !text().isEmpty()) {
        // Text of blanks alone counts as Empty; clearing it makes the box truly blank.
        clear();
    }
}

QDate DateBox::emptyCalendarDate() const
{
    return m_emptyCalendarDate.isValid() ? m_emptyCalendarDate : m_clock.today().addDays(m_emptyCalendarDays);
}

void DateBox::showCalendar()
{
    m_calendar->setSelectedDate(date().isValid() ? date() : emptyCalendarDate());
    // The popup must have its final size before the move, because the position is worked out from
    // m_popup->size().
    m_popup->adjustSize();
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    m_popup->move(
        OnScreen::popupFor(anchor, m_popup->size(), screen() ? screen()->availableGeometry() : QRect()).topLeft());
    m_popup->show();
    m_calendar->setFocus();
}

void DateBox::hideCalendar()
{
    m_popup->hide();
}

bool DateBox::calendarVisible() const
{
    return m_popup->isVisible();
}

QToolButton* DateBox::calendarButton() const
{
    return m_button;
}

QCalendarWidget* DateBox::calendar() const
{
    return m_calendar;
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys can carry the keypad modifier; masking it lets them match the plain and Alt cases
    // below.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Down && mods == Qt::AltModifier) || event->key() == Qt::Key_F4) {
        showCalendar();
        event->accept();
        return;
    }
    // Stepping needs a date to start from; in an empty or unreadable box these keys go on to
    // QLineEdit.
    if (mods == Qt::NoModifier && m_state == State::Valid) {
        QDate stepped;
        switch (event->key()) {
        case Qt::Key_Up:
            stepped = m_date.addDays(1);
            break;
        case Qt::Key_Down:
            stepped = m_date.addDays(-1);
            break;
        case Qt::Key_PageUp:
            // addMonths() falls back to the last day of a shorter month: 2024-01-31 becomes
            // 2024-02-29, and a further step gives 2024-03-29.
            stepped = m_date.addMonths(1);
            break;
        case Qt::Key_PageDown:
            stepped = m_date.addMonths(-1);
            break;
        default:
            break;
        }
        // Still invalid when the key was none of the four, so ordinary typing reaches QLineEdit
        // below.
        if (stepped.isValid()) {
            setDate(stepped);
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeButton();
}

// Keeps the button inside a 2 px frame at the right end: in a box 100 wide and 24 high it sits at
// x 80, 18 wide and 20 high.
void DateBox::placeButton()
{
    const int frame = 2;
    m_button->setGeometry(width() - ButtonWidth - frame, frame, ButtonWidth, height() - 2 * frame);
}

QSize DateBox::sizeHint() const
{
    const QSize s = QLineEdit::sizeHint();
    const int textWidth = fontMetrics().horizontalAdvance(QStringLiteral("8888-88-88")) + 12;
    return QSize(textWidth + ButtonWidth, s.height());
}

} // namespace ostrel
