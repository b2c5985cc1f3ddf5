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
        QTest::newRow("editable") << true; // the filter boxes: the style keeps these narrow
        QTest::newRow("plain") << false;
    }
    void listOpensAsWideAsItsLongestEntry()
    {
        QFETCH(bool, editable);
        ComboPopupWidth::install();
        QWidget window;
        auto* combo = new QComboBox(&window);
        combo->setEditable(editable);
        combo->addItems({QStringLiteral("甲"), QStringLiteral("广州金龙五金天河店（批发部）第二仓库收货处")});
        combo->setGeometry(10, 10, 70, 24);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        QWidget* popup = combo->view()->window();
        QTRY_VERIFY(popup->isVisible());
        const int needed = combo->view()->sizeHintForColumn(0);
        QVERIFY2(popup->width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(popup->width()).arg(needed)));
        combo->hidePopup();
    }

    void shortEntriesKeepTheBoxWidth()
    {
        ComboPopupWidth::install();
        QWidget window;
        auto* combo = new QComboBox(&window);
        combo->setEditable(true);
        combo->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        combo->setGeometry(10, 10, 200, 24);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        QWidget* popup = combo->view()->window();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY(popup->width() >= 200 - 2);
        QVERIFY(popup->width() <= 220);
        combo->hidePopup();
    }
};

QTEST_MAIN(TestComboPopup)
#include "tst_combopopup.moc"
