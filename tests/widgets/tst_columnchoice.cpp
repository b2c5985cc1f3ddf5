/*
 * Checks the dialog in which a user chooses the visible columns of a table. bind() reads the
 * columns into check boxes; the ticks change nothing but the dialog until it is accepted, and then
 * they are applied to the table. One test uses a DataGrid with a changed title, order and
 * visibility, the other a plain QTableView and one without a model.
 */
#include "widgets/ColumnChoiceDialog.h"
#include "widgets/DataGrid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using ostrel::ColumnChoiceDialog;
using ostrel::DataGrid;

namespace {
const QStringList Fields = {QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("数量"),
                            QStringLiteral("金额"), QStringLiteral("备注")};

// Boxes go by the displayed title, so the renamed column is found under 品名, not 名称.
QCheckBox* boxOf(ColumnChoiceDialog& d, const QString& title)
{
    for (QCheckBox* b : d.boxes())
        if (b->text() == title)
            return b;
    return nullptr;
}
} // namespace

class TestColumnChoice : public QObject {
    Q_OBJECT
private slots:
    void ticksFollowTheGridAndOkAppliesThem_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("确定 applies") << true;
        QTest::newRow("取消 changes nothing") << false;
    }
    void ticksFollowTheGridAndOkAppliesThem()
    {
        QFETCH(bool, ok);
        QStandardItemModel model(2, Fields.size());
        model.setHorizontalHeaderLabels(Fields);
        DataGrid grid;
        grid.setModel(&model);
        grid.setColumnTitle(QStringLiteral("名称"), QStringLiteral("品名"));
        grid.setColumnVisible(QStringLiteral("备注"), false);
        // The order the user sees, not the model's.
        grid.view()->horizontalHeader()->moveSection(2, 0);

        ColumnChoiceDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("选择打印栏目"));
        d.bind(&grid);
        // Section 2, 数量, was moved to the front, so it leads the list. 备注 is listed although
        // hidden; otherwise the user could not tick it back on.
        QCOMPARE(d.titles(), (QStringList{QStringLiteral("数量"), QStringLiteral("品名"), QStringLiteral("单位"),
                                          QStringLiteral("金额"), QStringLiteral("备注")}));
        QVERIFY(boxOf(d, QStringLiteral("品名"))->isChecked());
        QVERIFY(!boxOf(d, QStringLiteral("备注"))->isChecked());

        boxOf(d, QStringLiteral("备注"))->setChecked(true);
        boxOf(d, QStringLiteral("单位"))->setChecked(false);
        d.findChild<QPushButton*>(ok ? QStringLiteral("BitBtn1") : QStringLiteral("BitBtn2"))->click();
        QCOMPARE(d.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // 备注 was ticked and 单位 unticked, so after 确定 the first is shown and the second hidden,
        // while 取消 leaves both as before. That is why 单位 is compared with !ok.
        QCOMPARE(grid.isColumnVisible(QStringLiteral("备注")), ok);
        QCOMPARE(grid.isColumnVisible(QStringLiteral("单位")), !ok);
        QVERIFY(grid.isColumnVisible(QStringLiteral("名称")));
    }

    void plainTableViewAndEmptyGrid()
    {
        QStandardItemModel model(1, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        QTableView view;
        view.setModel(&model);
        view.setColumnHidden(1, true);
        ColumnChoiceDialog d;
        d.bind(&view);
        QCOMPARE(d.titles(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
        QVERIFY(d.setTicked(QStringLiteral("乙"), true));
        QVERIFY(d.setTicked(QStringLiteral("甲"), false));
        d.accept();
        // 甲 was shown and 乙 hidden; the two have swapped, and 丙, whose tick was left alone, stays
        // visible.
        QVERIFY(view.isColumnHidden(0));
        QVERIFY(!view.isColumnHidden(1));
        QVERIFY(!view.isColumnHidden(2));

        // A grid without data gives an empty list; 确定 then changes nothing.
        QTableView empty;
        ColumnChoiceDialog e;
        e.bind(&empty);
        QVERIFY(e.titles().isEmpty());
        e.accept();
    }
};

QTEST_MAIN(TestColumnChoice)
#include "tst_columnchoice.moc"
