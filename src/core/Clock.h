#pragma once
#include <QDate>
#include <functional>
#include <type_traits>
#include <utility>

namespace ostrel {

// Where a window asks for today. Windows live for the whole run, so none keeps
// the day it was built or signed in on: each asks the clock when it makes a
// note, a number, a copy, a backup folder or a default date. The workstation's
// clock unless a test gives another (a function returning the day).
class Clock {
public:
    Clock() = default; // the workstation's clock
    template <typename F,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Clock> && std::is_invocable_r_v<QDate, F&>>>
    Clock(F source) : m_source(std::move(source))
    {
    }

    QDate today() const { return m_source ? m_source() : QDate::currentDate(); }

    // A clock stopped on one day.
    static Clock stoppedOn(const QDate& day)
    {
        return Clock([day] { return day; });
    }

private:
    std::function<QDate()> m_source;
};

} // namespace ostrel
