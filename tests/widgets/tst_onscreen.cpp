// Windows and drop-downs open inside the usable part of the screen.
#include "widgets/OnScreen.h"

#include <QtTest>

using namespace ostrel;

// Checks pure rectangle arithmetic: each row gives a rectangle and the place it must end up. A
// QRect's far edge is left plus width, so a frame 600 wide in a screen 1920 wide can start at 1320
// at most.
class TestOnScreen : public QObject {
    Q_OBJECT
private slots:
    void windowsAreMovedOntoTheScreen_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("placed");
        const QRect hd(0, 0, 1920, 1040);
        QTest::newRow("inside stays") << hd << QRect(100, 200, 600, 400) << QRect(100, 200, 600, 400);
        QTest::newRow("left of the screen") << hd << QRect(-29, 315, 600, 400) << QRect(0, 315, 600, 400);
        QTest::newRow("past the right and bottom") << hd << QRect(1700, 900, 600, 400) << QRect(1320, 640, 600, 400);
        QTest::newRow("above the top") << hd << QRect(300, -50, 600, 400) << QRect(300, 0, 600, 400);
        // A frame that cannot fit is cut down to the screen's size as well as moved.
        QTest::newRow("larger than the screen")
            << QRect(0, 0, 800, 600) << QRect(-10, -10, 1000, 700) << QRect(0, 0, 800, 600);
        // A second screen to the right of the first, with a panel along its top.
        QTest::newRow("second screen") << QRect(1920, 30, 1280, 994) << QRect(1900, 10, 500, 300)
                                       << QRect(1920, 30, 500, 300);
    }
    void windowsAreMovedOntoTheScreen()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, frame);
        QFETCH(QRect, placed);
        QCOMPARE(OnScreen::fitted(frame, screen), placed);
        // Also guards the table itself, since an expected rectangle reaching outside its screen
        // would fail here.
        QVERIFY(screen.contains(OnScreen::fitted(frame, screen)));
    }

    void dropDownsOpenBelowOrAbove_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("room below") << QRect(100, 100, 120, 24) << QRect(100, 124, 200, 150);
        // Below, the popup would end at 900 + 24 + 150 = 1074, past the height of 1000, so it goes
        // above at 900 - 150 = 750.
        QTest::newRow("no room below: above") << QRect(100, 900, 120, 24) << QRect(100, 750, 200, 150);
        // The popup's left edge moves from 1850 to 1920 - 200 = 1720 so that its full width shows.
        QTest::newRow("at the right edge") << QRect(1850, 100, 60, 24) << QRect(1720, 124, 200, 150);
        QTest::newRow("at the left edge") << QRect(-40, 100, 60, 24) << QRect(0, 124, 200, 150);
    }
    void dropDownsOpenBelowOrAbove()
    {
        QFETCH(QRect, anchor);
        QFETCH(QRect, placed);
        QCOMPARE(OnScreen::popupFor(anchor, QSize(200, 150), QRect(0, 0, 1920, 1000)), placed);
    }
};

// Only rectangles are computed, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestOnScreen)
#include "tst_onscreen.moc"
