/*
 * Drives a DataGrid with real key and mouse events and checks what reaches the caller's model, the
 * footer, the header and the current cell. Line-entry tests build a fresh LinesFixture, an
 * editable item model in a shown window, so no state passes from one to the next. Query tests
 * instead read a shared in-memory SQLite table, filled once in initTestCase, whose rows load in
 * portions. Columns are addressed by field name throughout, which lets settings survive resets and
 * queries that reorder the columns. Functions ending in _data supply the rows for the test of the
 * same name.
 */
#include "widgets/DataGrid.h"
#include "widgets/GridHeaderView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using ostrel::DataGrid;
using ostrel::GridColumn;

namespace {

// The order gives the column numbers in the item model, and the labels double as field names.
// Tests that clear the model put these same labels back so that the grid finds its columns again.
const QStringList Fields = {
    QStringLiteral("选择"), QStringLiteral("名称"), QStringLiteral("单位"), QStringLiteral("数量"),
    QStringLiteral("售价"), QStringLiteral("金额"), QStringLiteral("备注"),
};

// A lines list like the delivery entry's: tick, text, pick list, numbers, a hidden remark.
struct LinesFixture {
    QWidget window;
    QStandardItemModel model;
    // Owned by the window through Qt parenthood, so nothing here deletes it.
    DataGrid* grid;

    explicit LinesFixture(int rows = 3)
    {
        model.setColumnCount(Fields.size());
        model.setHorizontalHeaderLabels(Fields);
        // Quantities run 1, 2, 3 at a price of 2.5, giving amounts 2.5, 5 and 7.5. With the
        // default three rows the footers therefore start at 6.00 and 15.00, the base for the sums
        // expected further down.
        for (int r = 0; r < rows; ++r)
            appendLine(QStringLiteral("品%1").arg(r), r + 1, 2.5);
        grid = new DataGrid(&window);
        grid->setObjectName(QStringLiteral("hgrid"));
        grid->setModel(&model);
        grid->setTickColumn(QStringLiteral("选择"));
        grid->setPickList(QStringLiteral("单位"), {QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("件")});
        // Read-only and hidden columns drop out of the Enter and Tab walk, so 售价 is the last stop
        // in a row. The append tests start from there.
        grid->setColumnReadOnly(QStringLiteral("金额"), true);
        grid->setColumnVisible(QStringLiteral("备注"), false);
        grid->setFooterText(QStringLiteral("单位"), QStringLiteral("合计："));
        grid->setFooterSum(QStringLiteral("数量"), 2);
        grid->setFooterSum(QStringLiteral("金额"), 2);
        window.resize(700, 300);
        grid->setGeometry(0, 0, 700, 300);
        window.show();
        // Key presses go to the widget with the focus, and an inactive window has none to offer,
        // so the fixture waits here before a test starts typing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    void appendLine(const QString& name, double qty, double price)
    {
        QList<QStandardItem*> items;
        auto* tick = new QStandardItem;
        // Stored as a real bool under EditRole, not as text, because the tick tests compare the
        // value's type as well as the value.
        tick->setData(false, Qt::EditRole);
        items << tick << new QStandardItem(name) << new QStandardItem(QStringLiteral("个"));
        // The numbers are stored as doubles for the same reason: a typed 12.5 must come back as a
        // double. The amount is worked out once here, so changing a quantity later does not change
        // it.
        for (double v : {qty, price, qty * price}) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            items << item;
        }
        items << new QStandardItem(QStringLiteral("备注"));
        model.appendRow(items);
    }

    // Looks the number up on each call, so it stays right after a model reset. An unknown field
    // gives -1.
    int col(const QString& field) const { return grid->columnOf(field); }
    QTableView* view() const { return grid->findChild<QTableView*>(QStringLiteral("gridView")); }
    // Gives the current cell as "row:field", such as "1:名称", so that a walk through the grid can
    // be compared as a list of strings.
    QString cell() const
    {
        const QModelIndex i = grid->currentIndex();
        return QStringLiteral("%1:%2").arg(i.row()).arg(grid->fieldName(i.column()));
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The view is only the fallback. While an editor is open it holds the focus, so the key
        // lands in the editor and not in the table.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view();
        QTest::keyClick(target, key, mods);
    }
    // Typed keys go where the focus is: the first opens an editor, the rest land in it.
    void type(const QString& text)
    {
        for (QChar c : text) {
            // Looked up again for each character, since the first one may open an editor that
            // takes the focus.
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view();
            // toLatin1() turns characters outside Latin-1 into 0, so texts passed here must stay
            // within Latin-1.
            QTest::keyClick(target, c.toLatin1());
        }
    }
    // The view shows a model of its own in front of the caller's, so the index is taken from
    // view()->model(); row and column numbers are the same in both. The point is in viewport
    // coordinates, so clicks must be sent to the viewport and not to the view.
    QPoint cellCenter(int row, int column) const
    {
        return view()->visualRect(view()->model()->index(row, column)).center();
    }
    // The point is in the header viewport's coordinates and already allows for scrolling. A
    // section at 140 that is 100 wide gives x = 190.
    QPoint titleCenter(int column) const
    {
        QHeaderView* h = view()->horizontalHeader();
        return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
    }
};

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The named connection stays registered after this local handle goes out of scope, and the
        // in-memory table lives as long as that connection is open. Tests fetch it again by the
        // name "grid".
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grid"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table shd (送货单号 text, 客户名称 text, 总金额 real)")));
        // One transaction around the 1000 inserts spares SQLite a commit per row.
        QVERIFY(db.transaction());
        q.prepare(QStringLiteral("insert into shd values (?, ?, ?)"));
        for (int i = 1; i <= 1000; ++i) {
            // Padded to four digits, N0001 to N1000, so that ordering by this text column is also
            // ordering by number. Tests rely on that to work out which record sits in which row.
            q.addBindValue(QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("客户%1").arg(i % 7));
            // Multiples of 0.25 are exact in binary, so sums over many rows can be compared
            // without a tolerance.
            q.addBindValue(i * 0.25);
            QVERIFY(q.exec());
        }
        QVERIFY(db.commit());
    }

    void footerSums_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QVariantList{1.5, 2.25, 3} << 2 << false << QStringLiteral("6.75");
        QTest::newRow("four decimals") << QVariantList{0.1, 0.2} << 4 << false << QStringLiteral("0.3000");
        // The null and "abc" add nothing, while the text "1.5" is read as a number: 2 + 1.5 =
        // 3.50.
        QTest::newRow("nulls and text skipped")
            << QVariantList{QVariant(), 2, QStringLiteral("abc"), QStringLiteral("1.5")} << 2 << false
            << QStringLiteral("3.50");
        QTest::newRow("no rows") << QVariantList{} << 2 << false << QStringLiteral("0.00");
        // The sum is -0.002, which plain two-decimal formatting would print as "-0.00".
        QTest::newRow("rounds to zero, no minus")
            << QVariantList{0.001, -0.003} << 2 << false << QStringLiteral("0.00");
        // 1234567.5 - 0.25 = 1234567.25, then commas between the thousands.
        QTest::newRow("grouped") << QVariantList{1234567.5, -0.25} << 2 << true << QStringLiteral("1,234,567.25");
        QTest::newRow("grouped negative") << QVariantList{-1234.5} << 1 << true << QStringLiteral("-1,234.5");
    }

    void footerSums()
    {
        QFETCH(QVariantList, values);
        QFETCH(int, decimals);
        QFETCH(bool, group);
        QFETCH(QString, expected);
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("金额")});
        for (const QVariant& v : values) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            model.appendRow({new QStandardItem(QStringLiteral("x")), item});
        }
        // The grid is not shown here: the footer text must be available without any painting or
        // layout.
        DataGrid grid;
        grid.setModel(&model);
        grid.setFooterSum(QStringLiteral("金额"), decimals, group);
        QCOMPARE(grid.footerText(QStringLiteral("金额")), expected);
    }

    void footerFollowsModelChanges()
    {
        LinesFixture f;
        // 3 lines of qty 1,2,3 at 2.5
        QCOMPARE(f.grid->footerText(QStringLiteral("数量")), QStringLiteral("6.00"));
        QCOMPARE(f.grid->footerText(QStringLiteral("金额")), QStringLiteral("15.00"));
        QCOMPARE(f.grid->footerText(QStringLiteral("单位")), QStringLiteral("合计："));
        QCOMPARE(f.grid->footerText(QStringLiteral("名称")), QString());

        // Replacing the quantity 2 gives 1 + 10 + 3 = 14. The change goes straight to the model,
        // so the footer has to pick it up from the model's own signal.
        f.model.setData(f.model.index(1, f.col(QStringLiteral("数量"))), 10.0);
        QCOMPARE(f.grid->footerValue(QStringLiteral("数量")).toDouble(), 14.0);

        f.appendLine(QStringLiteral("新"), 4, 1);
        QCOMPARE(f.grid->footerText(QStringLiteral("数量")), QStringLiteral("18.00"));
        // 15 + 4 = 19: the amount of the line whose quantity was changed above is still 5.
        QCOMPARE(f.grid->footerText(QStringLiteral("金额")), QStringLiteral("19.00"));

        // Drops the lines with quantities 1 and 10, leaving 3 + 4 = 7.
        f.model.removeRows(0, 2);
        QCOMPARE(f.grid->footerText(QStringLiteral("数量")), QStringLiteral("7.00"));

        // clear() removes the header labels along with the rows, so for a moment no field can be
        // found. The footer settings must outlast that and take hold again once the labels return.
        f.model.clear();
        f.model.setHorizontalHeaderLabels(Fields);
        QCOMPARE(f.grid->footerText(QStringLiteral("数量")), QStringLiteral("0.00"));
        f.appendLine(QStringLiteral("a"), 2, 3);
        QCOMPARE(f.grid->footerText(QStringLiteral("金额")), QStringLiteral("6.00"));
    }

    void footerSumOfHiddenColumnAndCallerValue()
    {
        LinesFixture f;
        f.grid->setColumnVisible(QStringLiteral("金额"), false);
        QVERIFY(f.view()->isColumnHidden(f.col(QStringLiteral("金额"))));
        // A hidden column still carries its sum for the caller, but draws no cell.
        QCOMPARE(f.grid->footerText(QStringLiteral("金额")), QStringLiteral("15.00"));
        QVERIFY(f.grid->footerCellRect(f.col(QStringLiteral("金额"))).isEmpty());
        // The hidden column goes on following the model: 100 + 5 + 7.5 = 112.5.
        f.model.setData(f.model.index(0, f.col(QStringLiteral("金额"))), 100.0);
        QCOMPARE(f.grid->footerValue(QStringLiteral("金额")).toDouble(), 112.5);

        // A value set by the caller takes the place of a sum and is formatted with the decimals
        // given here, 1234.500.
        f.grid->setFooterValue(QStringLiteral("售价"), 1234.5, 3);
        QCOMPARE(f.grid->footerText(QStringLiteral("售价")), QStringLiteral("1234.500"));
        // The formatter receives the number itself, not the finished text, and replaces the three
        // decimals set before: one decimal and a currency sign.
        f.grid->setFooterFormatter(QStringLiteral("售价"),
                                   [](double v) { return QStringLiteral("¥%1").arg(v, 0, 'f', 1); });
        QCOMPARE(f.grid->footerText(QStringLiteral("售价")), QStringLiteral("¥1234.5"));
        f.grid->setFooterValue(QStringLiteral("名称"), QStringLiteral("共 3 行"));
        QCOMPARE(f.grid->footerText(QStringLiteral("名称")), QStringLiteral("共 3 行"));
        // Clearing removes the caller's text too, leaving the cell empty.
        f.grid->clearFooter(QStringLiteral("名称"));
        QCOMPARE(f.grid->footerText(QStringLiteral("名称")), QString());
    }

    void footerStaysAlignedWithColumns()
    {
        LinesFixture f;
        f.view()->verticalHeader()->show(); // shifts the columns right of the row header
        for (const QString& field : Fields)
            f.grid->setColumnWidth(field, 140);
        // Lets pending layout and resize events run before positions are compared.
        QTest::qWait(0);
        QHeaderView* header = f.view()->horizontalHeader();
        // Left edge of a column title in the grid's coordinates. Footer cells are reported in the
        // same coordinates, so the two can be compared directly. Takes the scroll offset and the
        // row header into account.
        auto titleLeft = [&](int column) {
            return header->mapTo(f.grid, QPoint(header->sectionViewportPosition(column), 0)).x();
        };
        const int qty = f.col(QStringLiteral("数量"));
        const int name = f.col(QStringLiteral("名称"));
        QCOMPARE(f.grid->footerCellRect(name).left(), titleLeft(name));
        QCOMPARE(f.grid->footerCellRect(name).width(), 140);

        // Hiding a column to the left shifts the ones after it, and resizing one below does the
        // same. The footer cell of 数量 has to move along both times.
        f.grid->setColumnVisible(QStringLiteral("名称"), false);
        QCOMPARE(f.grid->footerCellRect(qty).left(), titleLeft(qty));
        f.view()->horizontalHeader()->resizeSection(f.col(QStringLiteral("单位")), 60);
        QCOMPARE(f.grid->footerCellRect(qty).left(), titleLeft(qty));

        // This is the grid's own scroll bar, found by its object name. The view has a separate
        // one, and the check after the move shows that the two stay in step.
        auto* bar = f.grid->findChild<QScrollBar*>(QStringLiteral("horizontalScrollBar"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible()); // 5 columns of 140 do not fit in 700 px with the row header
        bar->setValue(bar->maximum());
        QCOMPARE(f.view()->horizontalScrollBar()->value(), bar->maximum());
        const int price = f.col(QStringLiteral("售价"));
        // Scrolled to the end, a column may start left of the viewport, under the row header. The
        // footer cell is then cut off at the viewport's edge, so the larger of the two positions
        // is expected.
        QCOMPARE(f.grid->footerCellRect(price).left(),
                 qMax(titleLeft(price), f.view()->viewport()->mapTo(f.grid, QPoint()).x()));
        // The right edge is not cut. QRect::right() is left + width - 1, hence the -1.
        QCOMPARE(f.grid->footerCellRect(price).right(), titleLeft(price) + header->sectionSize(price) - 1);
    }

    // A sum wider than its column is cut short in the footer; hovering shows it whole.
    void aCutFooterShowsItsWholeTextOnHover()
    {
        LinesFixture f;
        f.grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.grid));
        const QString amount = QStringLiteral("金额");
        // Thirteen characters, "2295059101.89", which cannot fit in the 40 px set below.
        f.grid->setFooterValue(amount, 2295059101.89, 2);
        const QString whole = f.grid->footerText(amount);
        auto* footer = f.grid->findChild<QWidget*>(QStringLiteral("footer"));
        QVERIFY(footer);
        // A function rather than a fixed point, because the cell's centre moves when the column
        // width changes. The footer gets its events in its own coordinates, so the point is mapped
        // from the grid's.
        const auto pointIn = [&] { return footer->mapFrom(f.grid, f.grid->footerCellRect(f.col(amount)).center()); };
        f.grid->setColumnWidth(amount, 40);
        // A tool tip normally needs the mouse to rest for a while; sending the help event directly
        // skips that wait.
        QHelpEvent hover(QEvent::ToolTip, pointIn(), footer->mapToGlobal(pointIn()));
        QApplication::sendEvent(footer, &hover);
        QTRY_COMPARE(QToolTip::text(), whole);

        // Wide enough: nothing is cut, no tip.
        f.grid->setColumnWidth(amount, 300);
        QHelpEvent again(QEvent::ToolTip, pointIn(), footer->mapToGlobal(pointIn()));
        QApplication::sendEvent(footer, &again);
        // Qt may take a moment to hide a tip that is showing, so this polls instead of checking
        // once.
        QTRY_VERIFY(QToolTip::text().isEmpty());
    }

    void sqlModelByFieldNameAndLazyFetch()
    {
        QSqlQueryModel model;
        DataGrid grid;
        // All settings are made while the model still has no query and so no columns. The grid has
        // to remember them by field name and apply them when setQuery() resets the model.
        grid.setModel(&model);
        grid.setColumnTitle(QStringLiteral("总金额"), QStringLiteral("金额合计"));
        grid.setColumnVisible(QStringLiteral("客户名称"), false);
        grid.setColumnWidth(QStringLiteral("送货单号"), 123);
        grid.setFooterSum(QStringLiteral("总金额"), 2);
        grid.setFooterText(QStringLiteral("送货单号"), QStringLiteral("合计："));
        const QString sql = QStringLiteral("select 总金额, 送货单号, 客户名称 from shd order by 送货单号");
        model.setQuery(sql, QSqlDatabase::database(QStringLiteral("grid")));

        QCOMPARE(grid.columnOf(QStringLiteral("总金额")), 0);
        QCOMPARE(grid.columnOf(QStringLiteral("nothing")), -1);
        QCOMPARE(grid.columnTitle(QStringLiteral("总金额")), QStringLiteral("金额合计"));
        // The caller's model keeps its own header.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("总金额"));
        // 客户名称 is the third column of this query and 送货单号 the second, so the hidden flag and the
        // width have landed by name.
        QVERIFY(grid.view()->isColumnHidden(2));
        QCOMPARE(grid.view()->columnWidth(1), 123);

        // Sum of 0.25 * i for i = 1 to n. With 256 rows loaded that is 0.25 * 256 * 257 / 2 =
        // 8224.
        auto sumOfFirst = [](int n) { return 0.25 * n * (n + 1) / 2; };
        const int loaded = model.rowCount();
        // Guards the test itself: if all 1000 rows were loaded at once, the lazy part below would
        // prove nothing.
        QVERIFY(loaded < 1000 && model.canFetchMore());
        QCOMPARE(grid.footerValue(QStringLiteral("总金额")).toDouble(), sumOfFirst(loaded));
        // The footer sums the loaded rows only, so it has to grow as further rows arrive.
        model.fetchMore();
        QVERIFY(model.rowCount() > loaded);
        QCOMPARE(grid.footerValue(QStringLiteral("总金额")).toDouble(), sumOfFirst(model.rowCount()));

        // A new query with other columns: settings follow the field names.
        model.setQuery(QStringLiteral("select 送货单号, 客户名称, 总金额 from shd where 总金额 <= 2"),
                       QSqlDatabase::database(QStringLiteral("grid")));
        QCOMPARE(grid.columnOf(QStringLiteral("总金额")), 2);
        QCOMPARE(grid.columnTitle(QStringLiteral("总金额")), QStringLiteral("金额合计"));
        QVERIFY(grid.view()->isColumnHidden(1));
        QVERIFY(!grid.view()->isColumnHidden(2));
        QCOMPARE(grid.view()->columnWidth(0), 123);
        // The filter lets through i = 1 to 8 (8 * 0.25 = 2), and 0.25 * 36 = 9.
        QCOMPARE(grid.footerText(QStringLiteral("总金额")), QStringLiteral("9.00"));
        QCOMPARE(grid.footerText(0), QStringLiteral("合计："));
    }

    void declaredColumnsHoldAcrossQueries()
    {
        QSqlQueryModel model;
        DataGrid grid;
        grid.setModel(&model);
        using Kind = DataGrid::ColumnKind;
        using Footer = DataGrid::FooterKind;
        // Members left out of an entry take their defaults. Designated initializers must follow
        // the order in which GridColumn declares its members, so reordering them there breaks this
        // list.
        grid.setColumns({
            {.field = QStringLiteral("送货单号"),
             .title = QStringLiteral("单号"),
             .width = 123,
             .kind = Kind::Ellipsis,
             .footer = Footer::Text,
             .footerText = QStringLiteral("合计：")},
            {.field = QStringLiteral("客户名称"), .visible = false},
            {.field = QStringLiteral("总金额"), .readOnly = true, .footer = Footer::Sum, .footerDecimals = 1},
        });
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("grid"));
        // The same three fields in two orders. A setting kept by column number would pass the
        // first query and land on the wrong field in the second.
        for (const char* sql : {"select 总金额, 送货单号, 客户名称 from shd where 总金额 <= 2",
                                "select 客户名称, 送货单号, 总金额 from shd where 总金额 <= 2"}) {
            model.setQuery(QString::fromUtf8(sql), db);
            const int number = grid.columnOf(QStringLiteral("送货单号"));
            QCOMPARE(grid.view()->model()->headerData(number, Qt::Horizontal).toString(), QStringLiteral("单号"));
            QCOMPARE(grid.view()->columnWidth(number), 123);
            QVERIFY(grid.view()->isColumnHidden(grid.columnOf(QStringLiteral("客户名称"))));
            QVERIFY(!grid.view()->isColumnHidden(grid.columnOf(QStringLiteral("总金额"))));
            QCOMPARE(grid.columnKind(QStringLiteral("送货单号")), Kind::Ellipsis);
            QVERIFY(grid.isColumnReadOnly(QStringLiteral("总金额")));
            QCOMPARE(grid.footerText(number), QStringLiteral("合计："));
            // The same eight rows, summing to 9, now with the one decimal declared above.
            QCOMPARE(grid.footerText(QStringLiteral("总金额")), QStringLiteral("9.0"));
        }

        // A new list replaces the old one: what it does not say is plain again.
        grid.setColumns({{.field = QStringLiteral("总金额"), .title = QStringLiteral("金额")}});
        QCOMPARE(grid.columnTitle(QStringLiteral("送货单号")), QStringLiteral("送货单号"));
        QCOMPARE(grid.columnTitle(QStringLiteral("总金额")), QStringLiteral("金额"));
        QVERIFY(grid.isColumnVisible(QStringLiteral("客户名称")));
        // The 123 px from the old list must go as well, not just the title and the kind.
        QCOMPARE(grid.view()->columnWidth(grid.columnOf(QStringLiteral("送货单号"))),
                 grid.view()->horizontalHeader()->defaultSectionSize());
        QCOMPARE(grid.columnKind(QStringLiteral("送货单号")), Kind::Plain);
        QCOMPARE(grid.footerText(QStringLiteral("送货单号")), QString());
        QCOMPARE(grid.footerText(QStringLiteral("总金额")), QString());
    }

    void onlyListedColumnsShown()
    {
        LinesFixture f;
        // With UnlistedColumns::Hidden a column shows only if it is listed and not marked
        // invisible: 金额 is listed and still hidden.
        f.grid->setColumns(
            {
                {.field = QStringLiteral("名称")},
                {.field = QStringLiteral("数量"), .title = QStringLiteral("送货数量")},
                {.field = QStringLiteral("金额"), .visible = false},
            },
            DataGrid::UnlistedColumns::Hidden);
        // Asks the view and not the grid's settings, so it reports what is really on screen, in
        // model order.
        auto shown = [&] {
            QStringList fields;
            for (const QString& field : Fields) {
                if (!f.view()->isColumnHidden(f.col(field)))
                    fields << field;
            }
            return fields;
        };
        QCOMPARE(shown(), (QStringList{"名称", "数量"}));
        // A field that the model does not have counts as not visible.
        QVERIFY(!f.grid->isColumnVisible(QStringLiteral("不存在的栏")));
        // Enter walks the shown columns only.
        f.grid->setCurrentCell(0, f.col(QStringLiteral("名称")));
        f.view()->setFocus();
        f.press(Qt::Key_Return);
        QCOMPARE(f.cell(), QStringLiteral("0:数量"));
        f.press(Qt::Key_Return);
        QCOMPARE(f.cell(), QStringLiteral("1:名称"));

        // A column shown later stays shown; the rest stay hidden after a reset.
        f.grid->setColumnVisible(QStringLiteral("售价"), true);
        // A reset rebuilds the columns, so both the declared list and the later setColumnVisible()
        // call have to be applied again.
        f.model.clear();
        f.model.setHorizontalHeaderLabels(Fields);
        QCOMPARE(shown(), (QStringList{"名称", "数量", "售价"}));
    }

    void enterAndTabWalkEditableColumns_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("expected");
        const int none = Qt::NoModifier;
        // 选择 tick, 名称, 单位 pick list, 数量, 售价 editable; 金额 read-only; 备注 hidden.
        const QStringList forward = {"0:单位", "0:数量", "0:售价", "1:选择", "1:名称", "1:单位"};
        QTest::newRow("enter") << int(Qt::Key_Return) << none << "0:名称" << forward;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "0:名称" << forward;
        QTest::newRow("tab") << int(Qt::Key_Tab) << none << "0:名称" << forward;
        // The starting cell need not be a stop itself: the walk goes on from its position.
        QTest::newRow("from a read-only column")
            << int(Qt::Key_Return) << none << "1:金额" << QStringList{"2:选择", "2:名称"};
        // Qt reports Shift+Tab as the separate key Backtab, with the Shift modifier still set.
        QTest::newRow("shift+tab goes back")
            << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "1:名称" << QStringList{"1:选择", "0:售价", "0:数量"};
        // Backwards there is no wrap to the last row; the current cell stays put.
        QTest::newRow("stops at the first cell")
            << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "0:选择" << QStringList{"0:选择"};
    }

    void enterAndTabWalkEditableColumns()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, start);
        QFETCH(QStringList, expected);
        LinesFixture f;
        // Splits "1:名称" into the row and the field, the same form that cell() returns.
        const QStringList at = start.split(u':');
        f.grid->setCurrentCell(at[0].toInt(), f.col(at[1]));
        f.view()->setFocus();
        QStringList visited;
        // Records a stop after each key, so a wrong step shows up in the compared lists together
        // with the path that led to it.
        for (qsizetype i = 0; i < expected.size(); ++i) {
            f.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            visited << f.cell();
        }
        QCOMPARE(visited, expected);
    }

    void readOnlyGridWalksVisibleColumns()
    {
        LinesFixture f;
        f.grid->setReadOnly(true);
        // Switched on deliberately: read-only has to win over the append mode when Enter is
        // pressed on the last cell.
        f.grid->setAppendMode(DataGrid::AppendMode::InsertRows);
        f.grid->setCurrentCell(2, f.col(QStringLiteral("售价")));
        f.view()->setFocus();
        QStringList visited;
        for (int i = 0; i < 3; ++i) {
            f.press(Qt::Key_Return);
            visited << f.cell();
        }
        // In a read-only grid the walk stops at visible columns, so it reaches 金额, which an
        // editable grid skips. The two further presses stay there.
        QCOMPARE(visited, (QStringList{"2:金额", "2:金额", "2:金额"}));
        QCOMPARE(f.model.rowCount(), 3); // no append in a read-only grid

        // Typing does not open an editor.
        f.grid->setCurrentCell(0, f.col(QStringLiteral("名称")));
        f.type(QStringLiteral("x"));
        QVERIFY(!f.grid->isEditing());
        QCOMPARE(f.model.item(0, 1)->text(), QStringLiteral("品0"));
    }

    void typedValuesAndReadOnlyColumn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("text") << "名称"
                              << "M8 bolt" << QVariant(QStringLiteral("M8 bolt")) << false;
        QTest::newRow("number stays a number") << "数量"
                                               << "12.5" << QVariant(12.5) << false;
        QTest::newRow("unreadable number keeps the value, saying why") << "数量"
                                                                       << "abc" << QVariant(1.0) << true;
        // Typing into a read-only column opens no editor, so the amount stays at 2.5 and there is
        // no refusal to report either.
        QTest::newRow("read-only column") << "金额"
                                          << "99" << QVariant(2.5) << false;
    }

    void typedValuesAndReadOnlyColumn()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QVariant, expected);
        QFETCH(bool, refused);
        LinesFixture f;
        // Must be watching before the typing starts, since the refusal comes when Return tries to
        // commit.
        QSignalSpy refusals(f.grid, &DataGrid::cellEditRefused);
        const int column = f.col(field);
        f.grid->setCurrentCell(0, column);
        f.view()->setFocus();
        f.type(typed);
        f.press(Qt::Key_Return);
        const QVariant stored = f.model.index(0, column).data(Qt::EditRole);
        QCOMPARE(stored, expected);
        // QVariant can compare numbers of different types as equal, so the type is checked
        // separately. Otherwise an int stored in place of a double could pass.
        QCOMPARE(stored.typeId(), expected.typeId());
        QCOMPARE(refusals.size(), refused ? 1 : 0);
        // The signal's second argument is the message for the user, which has to quote the text
        // that was refused.
        if (refused)
            QVERIFY(refusals.first().at(1).toString().contains(typed));
    }

    void lettersInAnEmptyNumberCell()
    {
        // An empty cell has no number to tell its kind; the column's declaration does.
        LinesFixture f;
        const int qty = f.col(QStringLiteral("数量"));
        // Takes away the double that would otherwise mark the cell as numeric.
        f.model.setData(f.model.index(0, qty), QVariant(), Qt::EditRole);
        GridColumn declared{.field = QStringLiteral("数量"), .number = GridColumn::Number::AsTyped};
        f.grid->setColumns({declared});
        QSignalSpy refusals(f.grid, &DataGrid::cellEditRefused);
        f.grid->setCurrentCell(0, qty);
        f.view()->setFocus();
        f.type(QStringLiteral("x2"));
        f.press(Qt::Key_Return);
        // The refused text must not reach the model, not even as 0 or as the readable part "2".
        QVERIFY(f.model.index(0, qty).data(Qt::EditRole).isNull());
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(f.cell(), QStringLiteral("0:数量")); // kept on the cell to type again
        f.type(QStringLiteral("7"));
        f.press(Qt::Key_Return);
        // The empty cell takes a double, the same type as the other quantities.
        QCOMPARE(f.model.index(0, qty).data(Qt::EditRole), QVariant(7.0));
    }

    void numbersShownByColumnKind_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("footer");
        // 数量 as typed, 售价 with the price decimals (3 here), 金额 with two; the footer
        // sums the one line and reads like it.
        QTest::newRow("large quantity") << "数量" << 12345678.9 << "12345678.9"
                                        << "12345678.9";
        // Must not switch to exponent form such as 1e-06.
        QTest::newRow("tiny quantity") << "数量" << 0.000001 << "0.000001"
                                       << "0.000001";
        QTest::newRow("price") << "售价" << 2.5 << "2.500"
                               << "2.500";
        QTest::newRow("large amount") << "金额" << 12345678.9 << "12345678.90"
                                      << "12345678.90";
        // As a double 2.675 is slightly below that value, so plain two-decimal formatting gives
        // 2.67. The expected 2.68 rounds the number as it reads in decimal.
        QTest::newRow("amount rounds as written") << "金额" << 2.675 << "2.68"
                                                  << "2.68";
    }

    void numbersShownByColumnKind()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(QString, cell);
        QFETCH(QString, footer);
        LinesFixture f(1);
        using N = GridColumn::Number;
        using K = GridColumn::FooterKind;
        f.grid->setColumns({
            {.field = QStringLiteral("数量"), .number = N::AsTyped, .footer = K::Sum},
            {.field = QStringLiteral("售价"), .number = N::Price, .footer = K::Sum},
            {.field = QStringLiteral("金额"), .number = N::Amount, .footer = K::Sum},
        });
        // Set after the columns are declared, so price cells and their footer have to follow a
        // later change of the decimals.
        f.grid->setPriceDecimals(3);
        f.model.setData(f.model.index(0, f.col(field)), value, Qt::EditRole);
        QCOMPARE(f.grid->cellText(0, field), cell);
        QCOMPARE(f.grid->footerText(field), footer);
        // The footer is never cut: its column is at least as wide as the sum.
        const int needed = f.grid->fontMetrics().horizontalAdvance(footer);
        // No width is declared, so the grid has to widen the column to suit the sum, for example
        // for "12345678.90".
        QVERIFY2(f.grid->columnWidth(field) >= needed, qPrintable(QString::number(f.grid->columnWidth(field))));
    }

    void emptiedNumberBecomesNull()
    {
        LinesFixture f;
        const int qty = f.col(QStringLiteral("数量"));
        f.view()->edit(f.view()->model()->index(0, qty));
        // The editor is a child of the view's viewport, where item views place their editors.
        auto* edit = f.view()->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->clear();
        QTest::keyClick(edit, Qt::Key_Return);
        // An emptied number becomes null, not 0 or an empty string. The footer then skips it: 2 +
        // 3 = 5.
        QVERIFY(f.model.index(0, qty).data(Qt::EditRole).isNull());
        QCOMPARE(f.grid->footerText(QStringLiteral("数量")), QStringLiteral("5.00"));
    }

    void appendPastEnd_data()
    {
        QTest::addColumn<DataGrid::AppendMode>("mode");
        QTest::addColumn<bool>("whileEditing");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QString>("cellAfter");
        // With appending off, the walk ends where it started, on 售价 of the last row.
        QTest::newRow("off") << DataGrid::AppendMode::Off << false << 3 << "2:售价";
        QTest::newRow("signal") << DataGrid::AppendMode::Signal << false << 4 << "3:选择";
        QTest::newRow("insert rows") << DataGrid::AppendMode::InsertRows << false << 4 << "3:选择";
        QTest::newRow("insert rows from an editor") << DataGrid::AppendMode::InsertRows << true << 4 << "3:选择";
    }

    void appendPastEnd()
    {
        QFETCH(DataGrid::AppendMode, mode);
        QFETCH(bool, whileEditing);
        QFETCH(int, rowsAfter);
        QFETCH(QString, cellAfter);
        LinesFixture f;
        f.grid->setAppendMode(mode);
        QSignalSpy requested(f.grid, &DataGrid::appendRequested);
        QSignalSpy appended(f.grid, &DataGrid::rowAppended);
        // Plays the caller's part in Signal mode by adding the line while the signal is handled,
        // so that the grid finds the new row and moves into it. In InsertRows mode the signal is
        // not sent, and the fourth row comes from the grid itself.
        connect(f.grid, &DataGrid::appendRequested, f.grid, [&] { f.appendLine(QStringLiteral("追加"), 0, 0); });
        const int price = f.col(QStringLiteral("售价"));
        f.grid->setCurrentCell(2, price);
        f.view()->setFocus();
        if (whileEditing) {
            f.type(QStringLiteral("7"));
            QVERIFY(f.grid->isEditing());
        }
        // Nothing editable is left after 售价 in the last row, so this Tab runs past the end.
        f.press(Qt::Key_Tab);
        QCOMPARE(f.model.rowCount(), rowsAfter);
        QCOMPARE(f.cell(), cellAfter);
        QCOMPARE(requested.size(), mode == DataGrid::AppendMode::Signal ? 1 : 0);
        QCOMPARE(appended.size(), mode == DataGrid::AppendMode::InsertRows ? 1 : 0);
        if (!appended.isEmpty())
            QCOMPARE(appended.first().first().toInt(), 3);
        if (whileEditing)
            QCOMPARE(f.model.index(2, price).data().toDouble(), 7.0);
    }

    void lazyModelFetchesBeforeAppending()
    {
        QSqlQueryModel model;
        model.setQuery(QStringLiteral("select 送货单号, 总金额 from shd order by 送货单号"),
                       QSqlDatabase::database(QStringLiteral("grid")));
        DataGrid grid;
        grid.setModel(&model);
        grid.setAppendMode(DataGrid::AppendMode::Signal);
        QSignalSpy requested(&grid, &DataGrid::appendRequested);
        const int loaded = model.rowCount();
        QVERIFY(model.canFetchMore());
        // The last cell of the rows loaded so far, which is not the end of the data.
        grid.setCurrentCell(loaded - 1, 1);
        // The end of the loaded rows must lead to a fetch first. Asking for a new row here would
        // add one in the middle of the stored records.
        QVERIFY(grid.moveToNextCell());
        QCOMPARE(grid.currentRow(), loaded);
        QCOMPARE(grid.currentColumn(), 0);
        QCOMPARE(requested.size(), 0);
        // Records count from 1 and rows from 0: with 256 rows loaded, row 256 shows N0257.
        QCOMPARE(grid.currentIndex().data().toString(), QStringLiteral("N%1").arg(loaded + 1, 4, 10, QLatin1Char('0')));
    }

    void tickToggles_data()
    {
        QTest::addColumn<QVariant>("initial");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("click bool") << QVariant(false) << "click" << QVariant(true);
        QTest::newRow("space bool") << QVariant(true) << "space" << QVariant(false);
        // Databases often hold ticks as 0 and 1. A toggle has to keep that type and not turn the
        // number into a bool.
        QTest::newRow("click keeps 0/1") << QVariant(0) << "click" << QVariant(1);
        QTest::newRow("space keeps 0/1") << QVariant(1) << "space" << QVariant(0);
        // A null counts as not ticked, so the first toggle gives true, as a bool.
        QTest::newRow("null ticks") << QVariant() << "space" << QVariant(true);
        QTest::newRow("read-only grid") << QVariant(false) << "readonly" << QVariant(false);
        QTest::newRow("read-only column") << QVariant(false) << "readonly column" << QVariant(false);
    }

    void tickToggles()
    {
        QFETCH(QVariant, initial);
        QFETCH(QString, how);
        QFETCH(QVariant, expected);
        LinesFixture f;
        const int tick = f.col(QStringLiteral("选择"));
        f.model.setData(f.model.index(1, tick), initial, Qt::EditRole);
        QSignalSpy toggled(f.grid, &DataGrid::tickToggled);
        if (how == u"readonly")
            f.grid->setReadOnly(true);
        if (how == u"readonly column")
            f.grid->setColumnReadOnly(QStringLiteral("选择"), true);
        // Both read-only cases fall through to the mouse click below, which then must change
        // nothing.
        if (how == u"space") {
            f.grid->setCurrentCell(1, tick);
            f.view()->setFocus();
            f.press(Qt::Key_Space);
        } else {
            QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, {}, f.cellCenter(1, tick));
        }
        const QVariant stored = f.model.index(1, tick).data(Qt::EditRole);
        QCOMPARE(stored, expected);
        QCOMPARE(stored.typeId(), expected.typeId());
        // The read-only rows are the ones where the value stays the same, and there no signal may
        // be sent.
        QCOMPARE(toggled.size(), initial == expected ? 0 : 1);
        QVERIFY(!f.grid->isEditing()); // no editor for a tick
        // Other rows untouched.
        QCOMPARE(f.model.index(0, tick).data(Qt::EditRole), QVariant(false));
    }

    void titleClickSortsWithMarker()
    {
        LinesFixture f;
        f.grid->setColumnSortable(QStringLiteral("选择"), false);
        QSignalSpy sorted(f.grid, &DataGrid::sortRequested);
        QHeaderView* header = f.view()->horizontalHeader();
        // Clicks go to the header's viewport, the widget that receives the mouse and whose
        // coordinates titleCenter() uses.
        auto click = [&](const QString& field) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, f.titleCenter(f.col(field)));
        };
        const int name = f.col(QStringLiteral("名称"));
        const int qty = f.col(QStringLiteral("数量"));
        using Step = std::tuple<QString, int, Qt::SortOrder>;
        // The steps build on each other, since the direction depends on the clicks before. The
        // last one leaves 数量 ascending, which the checks after the loop expect.
        const QList<Step> steps = {
            {QStringLiteral("名称"), name, Qt::DescendingOrder}, // first click: descending
            {QStringLiteral("名称"), name, Qt::AscendingOrder},  {QStringLiteral("名称"), name, Qt::DescendingOrder},
            {QStringLiteral("数量"), qty, Qt::DescendingOrder}, // another column starts over
            {QStringLiteral("数量"), qty, Qt::AscendingOrder},
        };
        for (const auto& [field, column, order] : steps) {
            click(field);
            QCOMPARE(sorted.size(), 1);
            // takeFirst() empties the spy, so the size check in the next round counts only the new
            // click.
            QCOMPARE(sorted.takeFirst(), (QVariantList{column, QVariant::fromValue(order)}));
            QCOMPARE(header->sortIndicatorSection(), column);
            QCOMPARE(header->sortIndicatorOrder(), order);
            QCOMPARE(f.grid->sortMarkerColumn(), column);
            // Drawn the same way in every style: ▲ ascending, ▼ descending.
            QCOMPARE(qobject_cast<ostrel::GridHeaderView*>(header)->arrowOf(column),
                     order == Qt::AscendingOrder ? ostrel::GridHeaderView::Arrow::Up
                                                 : ostrel::GridHeaderView::Arrow::Down);
        }
        // A title that does not sort leaves marker and rows alone.
        click(QStringLiteral("选择"));
        QCOMPARE(sorted.size(), 0);
        QCOMPARE(header->sortIndicatorSection(), qty);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        // The grid only asked; in signal mode the rows stay where they were.
        QCOMPARE(f.model.item(0, name)->text(), QStringLiteral("品0"));
        // A plain table view selects the whole column when its title is clicked; here the click is
        // for sorting only.
        QVERIFY(f.view()->selectionModel()->selectedColumns().isEmpty());

        f.grid->setSortMode(DataGrid::SortMode::Model);
        // The marker was on 数量, so 名称 starts over with descending and 品2 comes first. The second
        // click turns the order round.
        click(QStringLiteral("名称"));
        QCOMPARE(f.model.item(0, name)->text(), QStringLiteral("品2"));
        click(QStringLiteral("名称"));
        QCOMPARE(f.model.item(0, name)->text(), QStringLiteral("品0"));

        f.grid->setSortMode(DataGrid::SortMode::None);
        click(QStringLiteral("数量"));
        // With sorting off, the click clears the marker left from before: -1 means that no section
        // has one.
        QCOMPARE(header->sortIndicatorSection(), -1);
    }

    void pickListEditorCommits_data()
    {
        QTest::addColumn<int>("choose"); // item to choose, -1: type free text
        QTest::addColumn<QString>("expected");
        QTest::newRow("from the list") << 1 << QStringLiteral("箱");
        QTest::newRow("typed") << -1 << QStringLiteral("dozen");
    }

    void pickListEditorCommits()
    {
        QFETCH(int, choose);
        QFETCH(QString, expected);
        LinesFixture f;
        const int unit = f.col(QStringLiteral("单位"));
        QSignalSpy doubleClicked(f.grid, &DataGrid::cellDoubleClicked);
        QTest::mouseClick(f.view()->viewport(), Qt::LeftButton, {}, f.cellCenter(0, unit));
        QTest::mouseDClick(f.view()->viewport(), Qt::LeftButton, {}, f.cellCenter(0, unit));
        QCOMPARE(doubleClicked.size(), 1);
        // The signal carries an index of the caller's model, not of the one the view shows, so a
        // handler can use it directly.
        QCOMPARE(doubleClicked.first().first().value<QModelIndex>(), f.model.index(0, unit));
        auto* combo = f.view()->viewport()->findChild<QComboBox*>(QStringLiteral("pickListEditor"));
        QVERIFY(combo);
        // The editor may get the focus a little after it appears, so this waits before keys are
        // sent.
        QTRY_VERIFY(combo->hasFocus());
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(2), QStringLiteral("件"));
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->currentText(), QStringLiteral("个"));
        if (choose >= 0) {
            combo->setCurrentIndex(choose);
        } else {
            combo->lineEdit()->selectAll();
            // "dozen" is not in the list: the pick list suggests values and does not restrict
            // them.
            QTest::keyClicks(combo, expected);
        }
        QTest::keyClick(combo, Qt::Key_Return);
        QCOMPARE(f.model.index(0, unit).data().toString(), expected);
        // Return in the editor commits and moves on in one step, like Enter in the grid.
        QCOMPARE(f.cell(), QStringLiteral("0:数量"));
    }

    void ellipsisButton()
    {
        LinesFixture f;
        f.grid->setEllipsisColumn(QStringLiteral("名称"));
        const int name = f.col(QStringLiteral("名称"));
        QSignalSpy clicked(f.grid, &DataGrid::ellipsisClicked);
        QString seenByHandler;
        // Stands for a chooser dialog. It reads the typed text as a search word and writes the
        // choice to the model while the cell's editor is still open.
        connect(f.grid, &DataGrid::ellipsisClicked, f.grid, [&](const QModelIndex& index) {
            QCOMPARE(index.model(), &f.model);
            seenByHandler = index.data().toString();
            f.model.setData(index, QStringLiteral("选中的产品"));
        });
        f.grid->setCurrentCell(1, name);
        f.view()->setFocus();
        f.type(QStringLiteral("M8"));
        auto* button = f.view()->viewport()->findChild<QToolButton*>(QStringLiteral("ellipsisButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().value<QModelIndex>(), f.model.index(1, name));
        QCOMPARE(seenByHandler, QStringLiteral("M8")); // what was typed reached the model first
        auto* edit = f.view()->viewport()->findChild<QLineEdit*>(QStringLiteral("ellipsisEdit"));
        QVERIFY(edit);
        // The open editor has to take up the value the handler wrote. If it still held "M8", the
        // Return below would commit that over the choice.
        QCOMPARE(edit->text(), QStringLiteral("选中的产品"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(f.model.index(1, name).data().toString(), QStringLiteral("选中的产品"));
        QCOMPARE(f.cell(), QStringLiteral("1:单位"));

        // Escape leaves the cell as it was.
        f.grid->setCurrentCell(0, name);
        // No setFocus() here: closing the editor must have given the focus back to the view, or
        // these keys would not open a new editor.
        f.type(QStringLiteral("zz"));
        QVERIFY(f.grid->isEditing());
        f.press(Qt::Key_Escape);
        QVERIFY(!f.grid->isEditing());
        QCOMPARE(f.model.index(0, name).data().toString(), QStringLiteral("品0"));

        // Ctrl+Enter asks for the chooser without opening the editor.
        f.grid->setCurrentCell(2, name);
        f.press(Qt::Key_Return, Qt::ControlModifier);
        // One from the button and one from the shortcut. The cell stays current, whereas a plain
        // Enter would have moved on.
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(f.cell(), QStringLiteral("2:名称"));
    }

    void rowColours()
    {
        LinesFixture f;
        f.grid->setAlternateRowColor(QColor(192, 220, 192));
        // An invalid QColor means no colour of its own, so row 1 falls back to the alternate
        // colour and row 0 to the normal background.
        f.grid->setRowColorFunction([](int row) { return row == 2 ? QColor(253, 208, 217) : QColor(); });
        // Selection and current cell are cleared first because their highlight would cover the
        // colours being measured.
        f.view()->clearSelection();
        f.view()->setCurrentIndex(QModelIndex());
        const int name = f.col(QStringLiteral("名称"));
        const QImage image = f.view()->viewport()->grab().toImage();
        auto colourAt = [&](int row) {
            const QRect r = f.view()->visualRect(f.view()->model()->index(row, name));
            // Taken three pixels in from the right edge, clear of the short text at the left and
            // of the grid line.
            return image.pixelColor(r.right() - 3, r.center().y()).rgb();
        };
        QCOMPARE(colourAt(1), QColor(192, 220, 192).rgb());
        QCOMPARE(colourAt(2), QColor(253, 208, 217).rgb());
        QVERIFY(colourAt(0) != QColor(192, 220, 192).rgb());

        // A cell colour wins over the row colour, for its cell only.
        f.grid->setCellColorFunction(
            [name](int row, int column) { return row == 2 && column == name ? QColor(166, 202, 240) : QColor(); });
        // Grabbed afresh, since the first image does not show the new colour function.
        const QImage again = f.view()->viewport()->grab().toImage();
        const QRect cell = f.view()->visualRect(f.view()->model()->index(2, name));
        QCOMPARE(again.pixelColor(cell.right() - 3, cell.center().y()).rgb(), QColor(166, 202, 240).rgb());
        // The neighbouring cell in the same row keeps the row colour.
        const QRect next = f.view()->visualRect(f.view()->model()->index(2, f.col(QStringLiteral("单位"))));
        QCOMPARE(again.pixelColor(next.right() - 3, next.center().y()).rgb(), QColor(253, 208, 217).rgb());
    }

    void rowHeightAndHint()
    {
        LinesFixture f;
        f.grid->setRowHeight(20);
        QCOMPARE(f.view()->rowHeight(0), 20);
        f.grid->setHint(QStringLiteral("按 每栏标题 可以排序"));
        QCOMPARE(f.view()->toolTip(), QStringLiteral("按 每栏标题 可以排序"));
        QCOMPARE(f.view()->statusTip(), QStringLiteral("按 每栏标题 可以排序"));
        f.grid->setColumnTitle(QStringLiteral("数量"), QStringLiteral("送货数量"));
        // The new title shows in the view's model, while the caller's header item below still has
        // the field name. The field name stays the key for later lookups.
        QCOMPARE(f.view()->model()->headerData(f.col(QStringLiteral("数量")), Qt::Horizontal).toString(),
                 QStringLiteral("送货数量"));
        QCOMPARE(f.model.horizontalHeaderItem(f.col(QStringLiteral("数量")))->text(), QStringLiteral("数量"));
        QCOMPARE(f.grid->columnTitle(QStringLiteral("名称")), QStringLiteral("名称")); // untitled shows the field
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
