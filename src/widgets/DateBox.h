#pragma once
#include "core/Clock.h"

#include <QDate>
#include <QLineEdit>
#include <QLocale>

class QCalendarWidget;
class QFrame;
class QToolButton;

namespace ostrel {

// A date box that may be left empty: shows dates as yyyy-MM-dd, offers a calendar
// from its button (or Alt+Down / F4), and tells an empty box from one whose text
// is not a date. Up/Down step the date by a day, PageUp/PageDown by a month.
//
// Typing stays free; readable text (2024-5-1, 2024/05/01, 20240501, 2024年5月1日)
// is rewritten as yyyy-MM-dd when the box is left.
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    enum class State { Empty, Valid, Unreadable };

    static constexpr const char* DisplayFormat = "yyyy-MM-dd";
    // Calendars speak the program's language (month and weekday names),
    // whatever the workstation's own locale.
    static QLocale calendarLocale() { return QLocale(QLocale::Chinese, QLocale::China); }

    explicit DateBox(QWidget* parent = nullptr);
    ~DateBox() override;

    // Invalid when the box is empty or its text is not a date.
    QDate date() const;
    void setDate(const QDate& date); // an invalid date empties the box

    State state() const;
    bool isEmpty() const { return state() == State::Empty; }
    bool isUnreadable() const { return state() == State::Unreadable; }

    // The day the calendar opens on while the box is empty; today unless set
    // (an invalid date goes back to today).
    void setEmptyCalendarDate(const QDate& date) { m_emptyCalendarDate = date; }
    // The same as a number of days from today, today being read when the calendar
    // opens: a window that stays open past midnight still opens on the right day.
    // A fixed date set above wins.
    void setEmptyCalendarDaysFromToday(int days) { m_emptyCalendarDays = days; }
    // The clock "today" is asked of (the workstation's unless a test sets another).
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDate emptyCalendarDate() const;

    void showCalendar();
    void hideCalendar();
    bool calendarVisible() const;
    QToolButton* calendarButton() const;
    QCalendarWidget* calendar() const;

    // The date a text stands for; invalid for blank or unreadable text.
    static QDate parse(const QString& text);
    // Why a text is refused as a date, in the words every date box uses.
    static QString unreadableText(const QString& text);

    QSize sizeHint() const override;

signals:
    // Whenever date() changes, including to invalid (emptied or unreadable).
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTextChanged();
    void normalize();
    void placeButton();

    QToolButton* m_button;
    QFrame* m_popup;
    QCalendarWidget* m_calendar;
    QDate m_date;
    QDate m_emptyCalendarDate;
    int m_emptyCalendarDays = 0;
    Clock m_clock;
    State m_state = State::Empty;
};

} // namespace ostrel
