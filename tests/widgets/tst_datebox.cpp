/*
 * Checks how DateBox turns typed text, keys and calendar picks into a date, and how DateRange
 * reads two such texts as one range. Text is in one of three states: empty, valid or unreadable;
 * only valid text has a date, and the other two give an invalid QDate. The tests work on the
 * widget alone, without a database. Those for the calendar need a shown, active window, because
 * keys go to the widget holding the focus.
 */
#include "widgets/DateBox.h"
#include "widgets/DateRange.h"

#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using ostrel::DateBox;

// Slots ending in _data supply the rows for the test of the same name, which runs once per row
// with fresh widgets.
class TestDateBox : public QObject {
    Q_OBJECT

private slots:
    void readsTypedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DateBox::State>("state");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("shownAfterLeaving");
        QTest::newRow("empty") << "" << DateBox::State::Empty << QDate() << "";
        // Blanks count as empty, not as unreadable, and are removed when the box is left.
        QTest::newRow("blank") << "   " << DateBox::State::Empty << QDate() << "";
        QTest::newRow("display form") << "2024-05-01" << DateBox::State::Valid << QDate(2024, 5, 1) << "2024-05-01";
        // Readable spellings are rewritten in the display form on leaving: 2024-5-1 becomes
        // 2024-05-01.
        QTest::newRow("short parts") << "2024-5-1" << DateBox::State::Valid << QDate(2024, 5, 1) << "2024-05-01";
        QTest::newRow("slashes") << "2024/12/31" << DateBox::State::Valid << QDate(2024, 12, 31) << "2024-12-31";
        // 2024 is a leap year, so 29 February is valid here and unreadable for 2023 below.
        QTest::newRow("compact") << "20240229" << DateBox::State::Valid << QDate(2024, 2, 29) << "2024-02-29";
        QTest::newRow("chinese") << "2024年5月1日" << DateBox::State::Valid << QDate(2024, 5, 1) << "2024-05-01";
        // Unreadable text stays as typed, so the user can see and correct it; it is neither
        // cleared nor moved to a nearby date.
        QTest::newRow("no such day") << "2023-02-29" << DateBox::State::Unreadable << QDate() << "2023-02-29";
        QTest::newRow("month 13") << "2024-13-01" << DateBox::State::Unreadable << QDate() << "2024-13-01";
        QTest::newRow("words") << "tomorrow" << DateBox::State::Unreadable << QDate() << "tomorrow";
        QTest::newRow("half typed") << "2024-05" << DateBox::State::Unreadable << QDate() << "2024-05";
    }

    void readsTypedText()
    {
        QFETCH(QString, text);
        QFETCH(DateBox::State, state);
        QFETCH(QDate, date);
        QFETCH(QString, shownAfterLeaving);
        QWidget window;
        auto* box = new DateBox(&window);
        box->setObjectName(QStringLiteral("kpdate"));
        window.show();
        box->setText(text);
        QCOMPARE(box->state(), state);
        QCOMPARE(box->date(), date);
        QCOMPARE(box->isEmpty(), state == DateBox::State::Empty);
        QCOMPARE(box->isUnreadable(), state == DateBox::State::Unreadable);
        // Emitted by hand to stand for leaving the box, which avoids depending on real focus
        // changes.
        emit box->editingFinished();
        QCOMPARE(box->text(), shownAfterLeaving);
        QCOMPARE(box->date(), date); // leaving never changes the date
    }

    void setDateAndChangeSignal()
    {
        DateBox box;
        // The signal follows the date, not the text: it is expected when the date changes,
        // including a change from valid to none.
        QSignalSpy changed(&box, &DateBox::dateChanged);
        QVERIFY(box.isEmpty());
        QVERIFY(!box.date().isValid());

        box.setDate(QDate(2024, 3, 9));
        QCOMPARE(box.text(), QStringLiteral("2024-03-09"));
        QCOMPARE(changed.size(), 1);

        box.setText(QStringLiteral("2024-3-9")); // same date, other spelling
        QCOMPARE(changed.size(), 1);

        box.setText(QStringLiteral("2024-3-"));
        QCOMPARE(changed.size(), 2);
        // The argument of the last signal is an invalid date, which tells listeners that there is
        // no date any more.
        QVERIFY(!changed.last().first().toDate().isValid());
        QVERIFY(box.isUnreadable());

        box.setDate(QDate());
        QVERIFY(box.isEmpty());
        QCOMPARE(box.text(), QString());
        QCOMPARE(changed.size(), 2); // unreadable to empty: still no date
    }

    // Unreadable text is red; a disabled box reads as disabled, whatever was typed.
    void textColourFollowsStateAndEnabling()
    {
        DateBox box;
        box.setText(QStringLiteral("2024-3-"));
        // A palette keeps a colour per group, so Active and Disabled are asked for separately and
        // the box need not be shown or disabled.
        QCOMPARE(box.palette().color(QPalette::Active, QPalette::Text), QColor(Qt::red));
        box.setText(QStringLiteral("2024-03-09"));
        // Compared with the application's default palette, not a fixed colour, so the test holds
        // under any theme.
        QCOMPARE(box.palette().color(QPalette::Active, QPalette::Text), QPalette().color(QPalette::Active, QPalette::Text));
        QCOMPARE(box.palette().color(QPalette::Disabled, QPalette::Text),
                 QPalette().color(QPalette::Disabled, QPalette::Text));
    }

    void stepsWithArrowKeys()
    {
        DateBox box;
        box.setDate(QDate(2024, 1, 31));
        QTest::keyClick(&box, Qt::Key_Up);
        // Up adds a day and crosses the month end: 31 January to 1 February. Down then returns to
        // the 31st.
        QCOMPARE(box.date(), QDate(2024, 2, 1));
        QTest::keyClick(&box, Qt::Key_Down);
        QTest::keyClick(&box, Qt::Key_PageUp);
        // A month after 31 January would be 31 February, so the day is cut to the last one of the
        // month, the 29th in 2024.
        QCOMPARE(box.date(), QDate(2024, 2, 29));
        box.clear();
        QTest::keyClick(&box, Qt::Key_Up); // nothing to step from
        QVERIFY(box.isEmpty());
    }

    void pickingFromTheCalendar()
    {
        QWidget window;
        auto* box = new DateBox(&window);
        box->setObjectName(QStringLiteral("kpdate"));
        box->setGeometry(10, 10, 140, 24);
        window.resize(300, 300);
        window.show();
        // Needed before the calendar is used, since keyboard focus requires an active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setDate(QDate(2024, 5, 10));

        auto* button = box->findChild<QToolButton*>(QStringLiteral("calendarButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(box->calendarVisible());
        // Looked up once and used for the later openings too, so the box must keep the same
        // calendar object after closing it.
        auto* calendar = box->findChild<QCalendarWidget*>(QStringLiteral("calendar"));
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), QDate(2024, 5, 10));
        // Month and weekday names in Chinese on any workstation.
        QCOMPARE(calendar->locale().language(), QLocale::Chinese);

        // The calendar's inner view handles the keys, so they are sent to the child with the
        // focus; the calendar itself is the fallback.
        QWidget* days = calendar->focusWidget() ? calendar->focusWidget() : calendar;
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        // Right moves the selection from the 10th to the 11th, and Return takes it over and closes
        // the calendar.
        QCOMPARE(box->date(), QDate(2024, 5, 11));
        QCOMPARE(box->text(), QStringLiteral("2024-05-11"));
        QVERIFY(!box->calendarVisible());

        // An empty box opens the calendar at today and stays empty until a day is chosen.
        box->clear();
        // Alt+Down opens the calendar, while Down alone steps the date by a day.
        QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(box->calendarVisible());
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        QVERIFY(box->isEmpty());
        // Closing without a choice must not take over the selected day, although today is marked.
        box->hideCalendar();
        QVERIFY(box->isEmpty());

        // A window may have an empty box's calendar open elsewhere (a month back for a
        // "from" date); a date in the box still wins, and picking fills the box.
        box->setEmptyCalendarDate(QDate(2024, 4, 1));
        box->showCalendar();
        QCOMPARE(calendar->selectedDate(), QDate(2024, 4, 1));
        // Return without moving first picks the day the calendar opened at.
        QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
        QCOMPARE(box->text(), QStringLiteral("2024-04-01"));
        box->setDate(QDate(2024, 6, 3));
        box->showCalendar();
        QCOMPARE(calendar->selectedDate(), QDate(2024, 6, 3));
        box->hideCalendar();

        // Or a number of days from today, today being read when the calendar opens.
        box->clear();
        // The fixed date is reset first, so that the number of days alone decides where the
        // calendar opens.
        box->setEmptyCalendarDate(QDate());
        box->setEmptyCalendarDaysFromToday(-30);
        box->showCalendar();
        QCOMPARE(calendar->selectedDate(), QDate::currentDate().addDays(-30));
        box->hideCalendar();
    }

    // Two boxes read as one range, as every list with "从" and "到" reads them.
    void readsARange_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QDate>("start"); // invalid: no range
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("fromAtFault");
        QTest::addColumn<bool>("toAtFault");
        QTest::newRow("none") << "" << "" << QDate() << "" << false << false;
        QTest::newRow("both") << "2024-5-1" << "2024-05-31" << QDate(2024, 5, 1) << "" << false << false;
        QTest::newRow("one day") << "2024-05-01" << "2024-05-01" << QDate(2024, 5, 1) << "" << false << false;
        // A single date is not an error, but it does not make an open-ended range either.
        QTest::newRow("one alone: no range") << "2024-05-01" << "" << QDate() << "" << false << false;
        QTest::newRow("unreadable alone") << "" << "5月底" << QDate() << DateBox::unreadableText("5月底") << false
                                          << true;
        // With both texts unreadable the message names the start only, while both boxes are marked
        // at fault.
        QTest::newRow("unreadable start first") << "昨天" << "今天" << QDate() << DateBox::unreadableText("昨天") << true
                                                << true;
        // Both dates are readable, yet the range is refused as a whole: its start stays invalid
        // and both boxes are marked. Equal dates, as in the one-day row, are accepted.
        QTest::newRow("start after end") << "2024-06-01" << "2024-05-31" << QDate()
                                         << ostrel::DateRange::reversedText(QDate(2024, 6, 1), QDate(2024, 5, 31))
                                         << true << true;
    }
    void readsARange()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QDate, start);
        QFETCH(QString, error);
        QFETCH(bool, fromAtFault);
        QFETCH(bool, toAtFault);
        const ostrel::DateRange r = ostrel::DateRange::read(from, to);
        QCOMPARE(r.error, error);
        // An error text and failed() must agree, so callers can rely on either of them.
        QCOMPARE(r.failed(), !error.isEmpty());
        QCOMPARE(r.from, start);
        QCOMPARE(r.isSet(), start.isValid());
        QCOMPARE(r.fromAtFault, fromAtFault);
        QCOMPARE(r.toAtFault, toAtFault);
        // A percent sign would mean a placeholder left unfilled in the message; none of the texts
        // in the rows contains one.
        QVERIFY2(!r.error.contains("%"), qPrintable(r.error));
    }
};

// Supplies main(); the .moc include after it is required because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestDateBox)
#include "tst_datebox.moc"
