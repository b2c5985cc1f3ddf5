/*
 * Tests a line edit that offers choices in a drop-down list and reports its text as a filter. A
 * shared fixture puts one box with three choices in a shown window and finds the button and list
 * by object name. The drop-down tests open the list by button, key or call, wait until it is
 * visible, act on it and check the outcome. Much rests on exact signal counts: typing, clearing
 * and picking must each announce the filter a set number of times, with or without a delay.
 */
#include "widgets/FilterBox.h"

#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using ostrel::FilterBox;

namespace {

// The box is a child of the window and is deleted with it, so the plain pointer stays good for the
// life of the fixture.
struct BoxFixture {
    QWidget window;
    FilterBox* box;

    BoxFixture()
    {
        box = new FilterBox(&window);
        box->setObjectName(QStringLiteral("khmc"));
        box->setGeometry(10, 10, 200, 24);
        box->setChoices({QStringLiteral("东方贸易"), QStringLiteral("南方五金"), QStringLiteral("北方建材")});
        window.resize(300, 200);
        window.show();
        box->setFocus();
    }
    // Both lookups give null when no such child exists. rowCenter() uses the list unchecked, so
    // call it only once the list is open, as the tests here do.
    QToolButton* button() const { return box->findChild<QToolButton*>(QStringLiteral("dropButton")); }
    QListView* list() const { return box->findChild<QListView*>(QStringLiteral("choiceList")); }
    // visualRect() answers in viewport coordinates, which is why clicks on a row are sent to the
    // viewport and not to the list itself.
    QPoint rowCenter(int row) const { return list()->visualRect(list()->model()->index(row, 0)).center(); }
};

} // namespace

class TestFilterBox : public QObject {
    Q_OBJECT

private slots:
    void pickingFromTheDropDown()
    {
        BoxFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QVERIFY(f.button());
        // The button sits inside the box at its right end, and typed text stays clear of it.
        QCOMPARE(f.button()->geometry().right(), f.box->width() - 3);
        QVERIFY(f.button()->width() < 24);
        QVERIFY(f.box->textMargins().right() >= f.button()->width());

        // Typed before the spies exist, so these letters are not counted. They also give the pick
        // some text that it must replace, not extend.
        QTest::keyClicks(f.box, QStringLiteral("xy"));
        QSignalSpy changed(f.box, &QLineEdit::textChanged);
        QSignalSpy filter(f.box, &FilterBox::filterChanged);
        QSignalSpy picked(f.box, &FilterBox::choicePicked);
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTRY_VERIFY(f.box->choicesVisible());
        QCOMPARE(f.list()->model()->rowCount(), 3);
        QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, f.rowCenter(1));
        QCOMPARE(f.box->text(), QStringLiteral("南方五金"));
        QVERIFY(!f.box->choicesVisible());
        // One change only: clearing the old text and then inserting the new one would count as
        // two.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(filter.size(), 1);
        QCOMPARE(filter.first().first().toString(), QStringLiteral("南方五金"));
        QCOMPARE(picked.size(), 1);
        // Focus may come back only after further events, hence the waiting form.
        QTRY_VERIFY(f.box->hasFocus());
    }

    // A list read only as it opens is read anew at every opening, by button and key alike.
    void choicesReadAsTheListOpens()
    {
        BoxFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        // The lambda below captures this list and the counter by reference, so an entry added
        // later shows up at the next reading and each reading is counted.
        QStringList source{QStringLiteral("甲")};
        int reads = 0;
        f.box->setChoiceSource([&] {
            ++reads;
            return source;
        });
        // Handing over the source must not read it yet.
        QCOMPARE(reads, 0);
        QTest::mouseClick(f.button(), Qt::LeftButton);
        QTRY_VERIFY(f.box->choicesVisible());
        QCOMPARE(f.list()->model()->rowCount(), 1);
        f.box->hideChoices();
        source << QStringLiteral("乙");
        QTest::keyClick(f.box, Qt::Key_F4);
        QTRY_VERIFY(f.box->choicesVisible());
        QCOMPARE(f.list()->model()->rowCount(), 2);
        QCOMPARE(reads, 2);
    }

    // However narrow the box and however long the list, the drop-down opens
    // wide enough to show its longest entry whole.
    void dropDownIsAsWideAsItsLongestEntry_data()
    {
        QTest::addColumn<int>("others");
        // The number counts the short names. The long one goes in at half of it, at row 1 of 4 or
        // row 1500 of 3001. In the second case it lies far below the rows first shown, so a width
        // measured from those alone would be too small.
        QTest::newRow("a few names") << 3;
        QTest::newRow("thousands of names") << 3000;
    }
    void dropDownIsAsWideAsItsLongestEntry()
    {
        QFETCH(int, others);
        BoxFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.box->resize(90, 24);
        const QString longest = QStringLiteral("广州市天河区某某五金机电设备有限公司（第二分店）");
        QStringList choices;
        for (int i = 0; i < others; ++i)
            choices << QStringLiteral("客户%1").arg(i);
        choices.insert(others / 2, longest);
        f.box->setChoices(choices);
        f.box->showChoices();
        QTRY_VERIFY(f.box->choicesVisible());
        QListView* list = f.list();
        const QRect item = list->visualRect(list->model()->index(others / 2, 0));
        // Measured in the list's own font. Both the viewport and the row must be at least this
        // wide, since a wide row in a narrow viewport would still be cut off.
        const int text = list->fontMetrics().horizontalAdvance(longest);
        QVERIFY2(list->viewport()->width() >= text, qPrintable(QString::number(list->viewport()->width())));
        QVERIFY(item.width() >= text);
        f.box->hideChoices();
    }

    void keyboardDropDown_data()
    {
        // Key and modifier travel through the table as plain integers and are turned back into Qt
        // types where they are used.
        QTest::addColumn<int>("openKey");
        QTest::addColumn<int>("openModifiers");
        QTest::newRow("alt+down") << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    }

    void keyboardDropDown()
    {
        QFETCH(int, openKey);
        QFETCH(int, openModifiers);
        BoxFixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QTest::keyClick(f.box, Qt::Key(openKey), Qt::KeyboardModifiers(openModifiers));
        QTRY_VERIFY(f.box->choicesVisible());
        // The box is empty, and two steps down must end on row 2. So the list has to open with row
        // 0 current: with no current row, the first key would only reach row 0 and the second row
        // 1.
        QTest::keyClick(f.list(), Qt::Key_Down);
        QTest::keyClick(f.list(), Qt::Key_Down);
        QTest::keyClick(f.list(), Qt::Key_Return);
        QCOMPARE(f.box->text(), QStringLiteral("北方建材"));
        QVERIFY(!f.box->choicesVisible());

        // Escape closes the list and keeps the text.
        QTest::keyClick(f.box, Qt::Key(openKey), Qt::KeyboardModifiers(openModifiers));
        QTRY_VERIFY(f.box->choicesVisible());
        QCOMPARE(f.list()->currentIndex().row(), 2); // opens at the current text
        QTest::keyClick(f.list(), Qt::Key_Escape);
        QVERIFY(!f.box->choicesVisible());
        QCOMPARE(f.box->text(), QStringLiteral("北方建材"));

        // Typing while the list is open goes on in the box.
        f.box->clear();
        QTest::keyClick(f.box, Qt::Key(openKey), Qt::KeyboardModifiers(openModifiers));
        QTRY_VERIFY(f.box->choicesVisible());
        // Both letters are sent to the list. The box must receive both in order, even though
        // typing also closes the list.
        QTest::keyClicks(f.list(), QStringLiteral("ab"));
        QVERIFY(!f.box->choicesVisible());
        QCOMPARE(f.box->text(), QStringLiteral("ab"));
    }

    void typingFiltersAtOnceByDefault()
    {
        BoxFixture f;
        QSignalSpy filter(f.box, &FilterBox::filterChanged);
        QTest::keyClicks(f.box, QStringLiteral("abc"));
        // With no interval set, each keystroke gives its own signal at once. Clearing counts as a
        // change too, so the total then becomes 4, with an empty text.
        QCOMPARE(filter.size(), 3);
        QCOMPARE(filter.last().first().toString(), QStringLiteral("abc"));
        f.box->clear();
        QCOMPARE(filter.size(), 4);
        QCOMPARE(filter.last().first().toString(), QString());
    }

    void debouncedTypingWaitsForThePause()
    {
        BoxFixture f;
        // In milliseconds. The waits of 80 further down are twice this, long enough for a late
        // signal to show itself.
        f.box->setDebounceInterval(40);
        QSignalSpy filter(f.box, &FilterBox::filterChanged);
        QTest::keyClicks(f.box, QStringLiteral("abc"));
        // Checked straight after typing, while the pause is still running; the three letters then
        // give one signal with the whole text.
        QCOMPARE(filter.size(), 0);
        QTRY_COMPARE(filter.size(), 1);
        QCOMPARE(filter.first().first().toString(), QStringLiteral("abc"));
        QTest::qWait(80);
        QCOMPARE(filter.size(), 1);

        // Picking a choice does not wait.
        f.box->showChoices();
        QTRY_VERIFY(f.box->choicesVisible());
        QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, f.rowCenter(0));
        // Read without waiting, so the pick must have announced itself directly.
        QCOMPARE(filter.size(), 2);
        QCOMPARE(filter.last().first().toString(), QStringLiteral("东方贸易"));
        // A pick must not leave the delay running as well, or the same text would be announced a
        // second time here.
        QTest::qWait(80);
        QCOMPARE(filter.size(), 2);
    }
};

QTEST_MAIN(TestFilterBox)
#include "tst_filterbox.moc"
