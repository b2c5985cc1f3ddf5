#include "StatementFixture.h"
#include "masterdata/spreadsheet/SheetReader.h"
#include "report/Report.h"
#include "reports/statements/StatementWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"
#include "widgets/DataGrid.h"
#include "widgets/DateBox.h"
#include "widgets/DateRange.h"
#include "widgets/FilterBox.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace ostrel;
using namespace ostrel::test;

namespace {

template <typename T> T* child(QWidget& w, const QString& name)
{
    T* c = w.findChild<T*>(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    return c;
}

void click(QWidget& w, const char* button)
{
    QTest::mouseClick(child<QPushButton>(w, QString::fromLatin1(button)), Qt::LeftButton);
}

QString partyBox(const StatementKind& kind)
{
    return kind.id == StatementKind::Id::Purchase ? u("gyedit") : u("khedit");
}

StatementWindowLook lookOf(const StatementKind& kind)
{
    return kind.id == StatementKind::Id::Purchase ? StatementWindowLook::purchase() : StatementWindowLook::returns();
}

QStringList column(DataGrid* grid, const QString& field)
{
    QStringList r;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        r << grid->cellText(row, field);
    return r;
}

void setBoxes(QWidget& w, const StatementKind& kind, const StatementFilters& f)
{
    child<QLineEdit>(w, u("fedit"))->setText(f.dateFrom);
    child<QLineEdit>(w, u("tedit"))->setText(f.dateTo);
    child<QLineEdit>(w, partyBox(kind))->setText(f.party);
    child<QLineEdit>(w, u("hpedit"))->setText(f.product);
}

// A window of one kind over the fixture, with its exports and layouts in folders of its own.
struct Fixture {
    explicit Fixture(const QString& kindName, const QString& programFolder = {})
        : kind(kindNamed(kindName)),
          window(t.db(), kind, lookOf(kind),
                 ProgramLayouts(programFolder.isEmpty() ? program.path() : programFolder, {}), exports.path())
    {
        addDocuments(t.db(), kind);
        window.setExportOpener([this](const QString& file, GridExport::Target target) {
            opened << qMakePair(file, target);
            return true;
        });
        window.setPreviewer([this](const report::Report& r) { previews << r.prepare(); });
    }
    QString exported(int i) const { return opened.value(i).first; }

    TestDatabase t;
    QTemporaryDir program;
    QTemporaryDir exports;
    const StatementKind& kind;
    StatementWindow window;
    QList<QPair<QString, GridExport::Target>> opened;
    QList<report::PreparedReport> previews;
};

void kinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("purchase") << u("purchase");
    QTest::newRow("returns") << u("returns");
}

} // namespace

class TestStatementWindow : public QObject {
    Q_OBJECT
private slots:
    // The controls by the names and captions users and tests know them by, and the
    // grid's columns in order with the totals row.
    void controls_data() { kinds(); }
    void controls()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        StatementWindow& w = f.window;
        const bool purchase = f.kind.id == StatementKind::Id::Purchase;
        QCOMPARE(w.objectName(), purchase ? u("TjhdzForm") : u("TthdzForm"));
        QCOMPARE(w.windowTitle(), purchase ? u("进货对账单") : u("退货对账单"));
        const QList<std::pair<const char*, const char*>> buttons{{"tbtn", "确定 &T"},
                                                                 {"BitBtn2", "导出Excel"},
                                                                 {"BitBtn7", "导出&WPS"},
                                                                 {"BitBtn5", "打印对账单&P"},
                                                                 {"BitBtn4", "关闭 &X"}};
        for (const auto& [name, caption] : buttons)
            QCOMPARE(child<QPushButton>(w, u(name))->text(), u(caption));
        QCOMPARE(child<DateBox>(w, u("fedit"))->calendarButton(), child<QToolButton>(w, u("fd")));
        QCOMPARE(child<DateBox>(w, u("tedit"))->calendarButton(), child<QToolButton>(w, u("td")));
        QStringList labels;
        for (QLabel* l : w.findChildren<QLabel*>())
            labels << l->text();
        for (const char* label : {"日期 从：", "到：", "产品名称："})
            QVERIFY2(labels.contains(u(label)), label);
        QVERIFY(labels.contains(purchase ? u("供应商：") : u("客户：")));
        child<FilterBox>(w, partyBox(f.kind));
        child<FilterBox>(w, u("hpedit"));

        DataGrid* grid = child<DataGrid>(w, purchase ? u("jhdzgrid") : u("thdzgrid"));
        QStringList titles;
        for (const QString& field : grid->fieldNames())
            if (grid->isColumnVisible(field))
                titles << grid->columnTitle(field);
        QCOMPARE(titles, QStringList({u("日期"), u("单据编号"), f.kind.partyField, u("仓库名称"), u("工号"),
                                      u("商品编号"), u("名称"), u("规格型号"), u("单位"), u("数量"), f.kind.priceField,
                                      u("折扣"), u("金额"), u("类别"), u("产地"), u("备注")}));
        QCOMPARE(grid->footerText(u("单位")), u("合计："));
    }

    // "确定 &T" (or Enter in a box) lists what the boxes ask for, with the sums of 数量
    // and 金额 below.
    void queryAndTotals_data() { kinds(); }
    void queryAndTotals()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        ScriptedPrompter prompter;
        f.window.show();
        setBoxes(f.window, f.kind, {u("2024-05-01"), u("2024-05-31"), u("华东%"), {}});
        QTest::keyClick(child<QLineEdit>(f.window, partyBox(f.kind)), Qt::Key_Return);
        DataGrid* grid = f.window.grid();
        QCOMPARE(column(grid, u("商品编号")), QStringList({u("A1"), u("B2"), u("C3")}));
        QCOMPARE(column(grid, u("日期")), QStringList({u("2024-05-01"), u("2024-05-01"), u("2024-05-31")}));
        QCOMPARE(column(grid, f.kind.priceField), QStringList({u("1.25"), u("2.00"), u("0.50")}));
        QCOMPARE(grid->footerText(u("数量")), u("9"));
        QCOMPARE(grid->footerText(u("金额")), u("10.50"));
        QVERIFY(prompter.shown().isEmpty());
    }

    // A date the program cannot read: the box turns red and says why, the grid is
    // empty, no database error is shown. Typing in the box makes it plain again.
    void unreadableDate()
    {
        Fixture f(u("purchase"));
        ScriptedPrompter prompter;
        f.window.show();
        click(f.window, "tbtn");
        QCOMPARE(f.window.grid()->model()->rowCount(), 6);
        auto* from = child<DateBox>(f.window, u("fedit"));
        auto* to = child<DateBox>(f.window, u("tedit"));
        from->setText(u("2024-13-01"));
        to->setText(u("2024-05-31"));
        click(f.window, "tbtn");
        QCOMPARE(f.window.grid()->model()->rowCount(), 0);
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(from->styleSheet().contains(u("#c00000")));
        QVERIFY2(from->toolTip().contains(u("2024-13-01")), qPrintable(from->toolTip()));
        QVERIFY(to->styleSheet().isEmpty());
        QVERIFY(to->toolTip().isEmpty());
        QTest::keyClick(from, Qt::Key_Backspace);
        QVERIFY(from->styleSheet().isEmpty());
        QVERIFY(from->toolTip().isEmpty());
    }

    // A date that cannot be read, or a start after the end, says why where it is seen,
    // lists nothing, and nothing is exported or printed from it, in both windows.
    void refusedDatesSayWhyAndExportNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("reason");
        for (const char* k : {"purchase", "returns"}) {
            QTest::addRow("%s, unreadable alone", k)
                << u(k) << u("2024-13-01") << QString() << DateBox::unreadableText(u("2024-13-01"));
            QTest::addRow("%s, from after to", k) << u(k) << u("2024-05-31") << u("2024-05-01")
                                                  << DateRange::reversedText(QDate(2024, 5, 31), QDate(2024, 5, 1));
        }
    }
    void refusedDatesSayWhyAndExportNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, reason);
        Fixture f(kind);
        ScriptedPrompter prompter;
        f.window.show();
        auto* problem = child<QLabel>(f.window, u("dateProblem"));
        click(f.window, "tbtn");
        QVERIFY(f.window.grid()->model()->rowCount() > 0);
        QVERIFY(problem->isHidden());
        child<QLineEdit>(f.window, u("fedit"))->setText(from);
        child<QLineEdit>(f.window, u("tedit"))->setText(to);
        click(f.window, "tbtn");
        QCOMPARE(f.window.grid()->model()->rowCount(), 0);
        QVERIFY(problem->isVisibleTo(&f.window));
        QCOMPARE(problem->text(), reason);
        QCOMPARE(child<QLineEdit>(f.window, u("fedit"))->toolTip(), reason);
        for (const char* button : {"BitBtn2", "BitBtn7", "BitBtn5"})
            click(f.window, button);
        QVERIFY(f.opened.isEmpty());
        QVERIFY(f.previews.isEmpty());
        QVERIFY(prompter.shown().isEmpty());
        // Put right, the window is plain again.
        child<QLineEdit>(f.window, u("fedit"))->clear();
        click(f.window, "tbtn");
        QVERIFY(f.window.grid()->model()->rowCount() > 0);
        QVERIFY(problem->isHidden());
    }

    // The pickers open a month back and on today, and fill their boxes, in both windows.
    void pickersFillTheBoxes_data() { kinds(); }
    void pickersFillTheBoxes()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        f.window.setToday(QDate(2024, 6, 10));
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QList<std::tuple<const char*, const char*, QDate>> pickers{{"fd", "fedit", QDate(2024, 5, 11)},
                                                                         {"td", "tedit", QDate(2024, 6, 10)}};
        for (const auto& [picker, boxName, day] : pickers) {
            auto* box = child<DateBox>(f.window, u(boxName));
            QTest::mouseClick(child<QToolButton>(f.window, u(picker)), Qt::LeftButton);
            QTRY_VERIFY(box->calendarVisible());
            QCOMPARE(box->calendar()->selectedDate(), day);
            QWidget* days = box->calendar()->focusWidget() ? box->calendar()->focusWidget() : box->calendar();
            QTest::keyClick(days, Qt::Key_Return);
            QCOMPARE(box->text(), day.toString(u("yyyy-MM-dd")));
        }
        // 2024-05-11 to 2024-06-10: n2, and the purchase n3 without lines.
        click(f.window, "tbtn");
        QCOMPARE(column(f.window.grid(), u("单据编号")),
                 f.kind.documentsWithoutLines ? QStringList({documentNumber(f.kind, 2), documentNumber(f.kind, 3)})
                                              : QStringList{documentNumber(f.kind, 2)});
    }

    // The drop-downs are read afresh whenever the window comes up.
    void choicesReadOnShowing_data() { kinds(); }
    void choicesReadOnShowing()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        auto* party = child<FilterBox>(f.window, partyBox(f.kind));
        auto* product = child<FilterBox>(f.window, u("hpedit"));
        f.window.show();
        QVERIFY(party->choices().contains(u("南方建材")));
        QVERIFY(product->choices().contains(u("垫片")));
        QVERIFY(!party->choices().contains(u("新来的")));
        f.window.hide();
        f.t->insert(f.kind.headerTable, {{u("单据编号"), u("N-9")}, {f.kind.partyField, u("新来的")}}, u("rid"));
        f.t->insert(f.kind.lineTable, {{u("单据编号"), u("N-9")}, {u("名称"), u("新货")}}, u("ID"));
        f.window.show();
        QVERIFY(party->choices().contains(u("新来的")));
        QVERIFY(product->choices().contains(u("新货")));
    }

    // The Excel export asks the boxes again and writes the title, the column titles
    // and the rows; the WPS export writes the grid as it stands.
    void exports_data() { kinds(); }
    void exports()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        ScriptedPrompter prompter;
        f.window.show();
        click(f.window, "tbtn"); // every row
        setBoxes(f.window, f.kind, {{}, {}, u("华东五金"), {}});
        click(f.window, "BitBtn2");
        QCOMPARE(f.opened.size(), 1);
        QCOMPARE(f.opened.at(0).second, GridExport::Target::Excel);
        const QList<QStringList> excel = SheetReader::readRows(f.exported(0), SheetReader::sheetNames(f.exported(0)).value(0));
        QCOMPARE(excel.size(), 5);
        QCOMPARE(excel.at(0), QStringList({{}, {}, f.kind.exportTitle}));
        QCOMPARE(excel.at(1), f.kind.fields());
        QCOMPARE(excel.at(2), QStringList({u("2024-04-30"),
                                           documentNumber(f.kind, 4),
                                           u("华东五金"),
                                           u("总仓"),
                                           u("张三"),
                                           u("A1"),
                                           u("螺丝"),
                                           u("M6"),
                                           u("盒"),
                                           u("10"),
                                           u("1.2"),
                                           {},
                                           u("12"),
                                           {},
                                           {},
                                           u("按时")}));
        QCOMPARE(excel.at(4).value(5), u("B2"));
        QVERIFY(prompter.shown().isEmpty());

        // Not asked again: the three rows on screen go to WPS, whatever the box holds now.
        setBoxes(f.window, f.kind, {{}, {}, u("ABC商行"), {}});
        click(f.window, "BitBtn7");
        QCOMPARE(f.opened.size(), 2);
        QCOMPARE(f.opened.at(1).second, GridExport::Target::Wps);
        const QList<QStringList> wps = SheetReader::readRows(f.exported(1), SheetReader::sheetNames(f.exported(1)).value(0));
        QCOMPARE(wps.size(), 4);
        QCOMPARE(wps.at(0), f.kind.fields());
        QCOMPARE(wps.at(1).value(1), documentNumber(f.kind, 4));
        QCOMPARE(prompter.texts(), QStringList{u("资料已导出到WPS！")});

        // An empty list starts WPS with nothing in it, and says nothing.
        setBoxes(f.window, f.kind, {{}, {}, u("无此单位"), {}});
        click(f.window, "tbtn");
        click(f.window, "BitBtn7");
        QCOMPARE(f.opened.size(), 3);
        QCOMPARE(f.exported(2), QString());
        QCOMPARE(prompter.texts().size(), 1);
    }

    // 不显示单价: no purchase price or amount on screen or in the export.
    void pricesHidden()
    {
        Fixture f(u("purchase"));
        f.window.setPricesHidden(true);
        f.window.show();
        QVERIFY(!f.window.grid()->isColumnVisible(u("进价")));
        QVERIFY(!f.window.grid()->isColumnVisible(u("金额")));
        click(f.window, "BitBtn2");
        const QStringList titles = SheetReader::readRows(f.exported(0), SheetReader::sheetNames(f.exported(0)).value(0)).value(1);
        QCOMPARE(titles.size(), 14);
        QVERIFY(!titles.contains(u("进价")) && !titles.contains(u("金额")));
    }

    // "打印对账单&P" asks the boxes again and previews the rows on the program-folder layout.
    void print_data() { kinds(); }
    void print()
    {
        QFETCH(QString, kind);
        Fixture f(kind);
        ScriptedPrompter prompter;
        f.window.show();
        setBoxes(f.window, f.kind, {u("2024-05-01"), u("2024-05-31"), u("华东五金"), {}});
        click(f.window, "BitBtn5");
        QVERIFY(prompter.shown().isEmpty());
        QCOMPARE(f.previews.size(), 1);
        const report::PreparedPage page = f.previews.at(0).pages.value(0);
        QCOMPARE(page.textsOf(u("d5")), QStringList({u("A1"), u("B2")}));
        QCOMPARE(page.textsOf(u("kfmc")), QStringList{u("华东五金")});
        QCOMPARE(page.textsOf(u("hjje")), QStringList{u("8.50")});
        QCOMPARE(column(f.window.grid(), u("商品编号")), QStringList({u("A1"), u("B2")}));

        // An unreadable date prints nothing; the box says why.
        child<QLineEdit>(f.window, u("tedit"))->setText(u("5月31"));
        click(f.window, "BitBtn5");
        QCOMPARE(f.previews.size(), 1);
        QVERIFY(prompter.shown().isEmpty());
        QVERIFY(child<QLineEdit>(f.window, u("tedit"))->styleSheet().contains(u("#c00000")));
    }

    // A layout file that cannot be had is named in a refusal, and nothing is previewed.
    void missingLayout()
    {
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(u("ostrel"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Fixture f(u("returns"), notAFolder);
        ScriptedPrompter prompter;
        f.window.show();
        click(f.window, "BitBtn5");
        QCOMPARE(f.previews.size(), 0);
        QCOMPARE(prompter.shown().size(), 1);
        QCOMPARE(prompter.shown().at(0).title, u("信息"));
        QCOMPARE(prompter.shown().at(0).icon, Prompter::Icon::Warning);
        QVERIFY2(prompter.lastText().contains(u("thdzd.json")), qPrintable(prompter.lastText()));
    }
};

QTEST_MAIN(TestStatementWindow)
#include "tst_statementwindow.moc"
