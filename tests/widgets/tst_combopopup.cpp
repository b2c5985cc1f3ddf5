/*
 * Checks that an opened combo box list is at least as wide as its longest entry, and not much
 * wider than the box when the entries are short. Each data row builds a fresh window and box after
 * ComboPopupWidth::install(), opens the list and measures the window that holds the view.
 */
#include "widgets/ComboPopupWidth.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QtTest>

using ostrel::ComboPopupWidth;

class TestComboPopup : public QObject {
    Q_OBJECT
private slots:
    void listOpensAsWideAsItsLongestEntry_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("boxWidth");
        const QStringList longName{QStringLiteral("甲"), QStringLiteral("广州金龙五金天河店（批发部）第二仓库收货处")};
        // The filter boxes are editable: the style keeps their lists as narrow as the box.
        QTest::newRow("editable, a long entry") << true << longName << 70;
        QTest::newRow("plain, a long entry") << false << longName << 70;
        QTest::newRow("short entries keep the box width")
            << true << QStringList{QStringLiteral("甲"), QStringLiteral("乙")} << 200;
    }
    void listOpensAsWideAsItsLongestEntry()
    {
        QFETCH(bool, editable);
        QFETCH(QStringList, items);
        QFETCH(int, boxWidth);
        // Runs again for each data row, so install() is called repeatedly in one process.
        ComboPopupWidth::install();
        QWidget window;
        auto* combo = new QComboBox(&window);
        combo->setEditable(editable);
        combo->addItems(items);
        combo->setGeometry(10, 10, boxWidth, 24);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        QWidget* popup = combo->view()->window();
        QTRY_VERIFY(popup->isVisible());
        // With a 70 px box the floor is 68; a long entry's size hint takes over once it is larger.
        const int needed = std::max(boxWidth - 2, combo->view()->sizeHintForColumn(0));
        QVERIFY2(popup->width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(popup->width()).arg(needed)));
        // For the 200 px row this caps the list at 220.
        if (ComboPopupWidth::neededWidth(combo) < boxWidth)
            QVERIFY(popup->width() <= boxWidth + 20); // not widened without need
        combo->hidePopup();
    }
};

QTEST_MAIN(TestComboPopup)
#include "tst_combopopup.moc"
