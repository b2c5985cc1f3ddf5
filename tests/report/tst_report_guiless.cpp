#include "report/Report.h"

#include <QtTest>

using namespace ostrel::report;

// Logic tests of other parts prepare reports without a GUI application: growing rows must
// still lay out (by estimate) instead of aborting for want of fonts.
class TestReportGuiless : public QObject {
    Q_OBJECT

private slots:
    void growingRowsWithoutFonts();
};

void TestReportGuiless::growingRowsWithoutFonts()
{
    QVERIFY(!qobject_cast<QGuiApplication*>(QCoreApplication::instance()));
    Layout l;
    Band rows;
    rows.source = QStringLiteral("lines");
    rows.heightMm = 6;
    rows.canGrow = true;
    LayoutObject name;
    name.name = QStringLiteral("name");
    name.rect = QRectF(0, 0, 30, 6);
    name.wordWrap = true;
    name.text = QStringLiteral("[lines.\"名称\"]");
    rows.objects = {name};
    l.bands = {rows};
    Report r;
    r.setLayout(l);
    r.bindSource(DataSource::fromRows(QStringLiteral("lines"), {{{QStringLiteral("名称"), QStringLiteral("短")}},
                                                                {{QStringLiteral("名称"), QString(40, QChar(u'长'))}},
                                                                {{QStringLiteral("名称"), QStringLiteral("短")}}}));
    const PreparedReport p = r.prepare();
    QCOMPARE(p.pages.size(), 1);
    const auto cells = p.pages.at(0).itemsNamed(QStringLiteral("name"));
    QCOMPARE(cells.size(), 3);
    QCOMPARE(cells[0]->rect.height(), 6.0);
    // 40 ideographs of 10 pt (3.5 mm) in 29 mm: 8 per line, 5 lines.
    QVERIFY2(cells[1]->rect.height() > 20 && cells[1]->rect.height() < 30,
             qPrintable(QString::number(cells[1]->rect.height())));
    QCOMPARE(cells[2]->rect.top(), cells[1]->rect.bottom());
}

QTEST_GUILESS_MAIN(TestReportGuiless)
#include "tst_report_guiless.moc"
