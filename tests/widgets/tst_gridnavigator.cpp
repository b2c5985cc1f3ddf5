/*
 * Walks a small table cell by cell with the navigator and checks where the current cell lands,
 * when a row is appended past the end, and which keys count as a step. Each test is driven by a
 * table: the _data slot fills the rows and the slot of the same name runs once for each of them.
 * Cells are written as "row:field" text, so a failed comparison shows the path that was walked. A
 * field name belongs to a model column, while the expected paths follow the order shown on screen.
 */
#include "widgets/GridNavigator.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using ostrel::GridNavigator;

namespace {

// Three rows under A–E. The tests rearrange the columns, hide some and make
// cells read-only the way windows do, then walk with the navigator.
struct Fixture {
    // Members are built in this order and destroyed in reverse, so the view outlives the navigator
    // that was given its address, and the model outlives both.
    QStandardItemModel model{3, 5};
    QTableView view;
    GridNavigator navigator{&view};
    QSet<QString> readOnly; // "row:field", or "row:*" for a whole row, "*:field" for a column

    Fixture()
    {
        model.setHorizontalHeaderLabels({"A", "B", "C", "D", "E"});
        view.setModel(&model);
        // The callback reads readOnly at each call, so a test may add entries after the fixture is
        // built. Any one of three keys blocks a cell: D in row 1 is read-only with "1:D", "1:*" or
        // "*:D".
        navigator.setEditableFunction([this](int row, int column) {
            const QString field = fieldOf(column);
            return !readOnly.contains(QStringLiteral("%1:%2").arg(row).arg(field))
                   && !readOnly.contains(QStringLiteral("%1:*").arg(row))
                   && !readOnly.contains(QStringLiteral("*:") + field);
        });
    }
    QString fieldOf(int column) const { return model.headerData(column, Qt::Horizontal).toString(); }
    // Gives the model column, not the position on screen: E stays 4 after it has been moved to the
    // front. An unknown name gives -1, for which the model returns an invalid index.
    int columnOf(const QString& field) const
    {
        for (int c = 0; c < model.columnCount(); ++c) {
            if (fieldOf(c) == field)
                return c;
        }
        return -1;
    }
    QString cell() const
    {
        const QModelIndex i = view.currentIndex();
        return i.isValid() ? QStringLiteral("%1:%2").arg(i.row()).arg(fieldOf(i.column())) : QStringLiteral("none");
    }
    // "none" leaves the fresh view without a current cell, which is a starting state of its own.
    void moveTo(const QString& at)
    {
        if (at == u"none")
            return;
        const QStringList parts = at.split(u':');
        view.setCurrentIndex(model.index(parts[0].toInt(), columnOf(parts[1])));
    }
};

} // namespace

class TestGridNavigator : public QObject {
    Q_OBJECT

private slots:
    void walks_data()
    {
        QTest::addColumn<QString>("arrange"); // "move E 0": E shown first; "hide B"; "ro 1:*"
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<QStringList>("visited");
        QTest::newRow("plain") << ""
                               << "0:C" << false << QStringList{"0:D", "0:E", "1:A", "1:B"};
        QTest::newRow("no current cell starts at the first") << ""
                                                             << "none" << false << QStringList{"0:A", "0:B"};
        // A column the user dragged to the front is walked where it is shown.
        QTest::newRow("moved column, forward") << "move E 0"
                                               << "0:C" << false << QStringList{"0:D", "1:E", "1:A", "1:B"};
        QTest::newRow("moved column, backward") << "move E 0"
                                                << "1:A" << true << QStringList{"1:E", "0:D", "0:C"};
        QTest::newRow("hidden and read-only columns skipped")
            << "hide B;ro *:D"
            << "0:A" << false << QStringList{"0:C", "0:E", "1:A", "1:C"};
        // A row where nothing may be edited (a printed note's line) is still walked.
        QTest::newRow("read-only row walks its shown columns")
            << "hide B;ro 1:*"
            << "0:E" << false << QStringList{"1:A", "1:C", "1:D", "1:E", "2:A"};
        QTest::newRow("back into a read-only row lands on its last shown cell")
            << "hide E;ro 0:*"
            << "1:A" << true << QStringList{"0:D", "0:C"};
        QTest::newRow("a cell read-only in one row only") << "ro 1:B"
                                                          << "0:E" << false << QStringList{"1:A", "1:C"};
        // The last cell is expected twice: the second step must leave the current cell where it
        // is, neither clearing it nor wrapping to the top.
        QTest::newRow("stops at the last cell without appending") << ""
                                                                  << "2:D" << false << QStringList{"2:E", "2:E"};
        QTest::newRow("stops at the first cell") << ""
                                                 << "0:B" << true << QStringList{"0:A", "0:A"};
    }

    void walks()
    {
        QFETCH(QString, arrange);
        QFETCH(QString, start);
        QFETCH(bool, backward);
        QFETCH(QStringList, visited);
        Fixture f;
        // Steps apply in the order written. Skipping empty parts matters for the rows with no
        // arrangement, where the split would otherwise yield one empty step.
        for (const QString& step : arrange.split(u';', Qt::SkipEmptyParts)) {
            const QStringList w = step.split(u' ');
            // moveSection takes screen positions for both arguments, hence the visualIndex lookup.
            // "move E 0" takes E from position 4 to 0 and shows E A B C D, so a forward walk from
            // 0:C meets 0:D and then 1:E.
            if (w[0] == u"move")
                f.view.horizontalHeader()->moveSection(f.view.horizontalHeader()->visualIndex(f.columnOf(w[1])),
                                                       w[2].toInt());
            else if (w[0] == u"hide")
                f.view.setColumnHidden(f.columnOf(w[1]), true);
            else
                f.readOnly.insert(w[1]);
        }
        f.moveTo(start);
        QStringList cells;
        // One step is taken per expected cell and the place is noted after each, so the comparison
        // covers the whole path and not just its end.
        for (qsizetype i = 0; i < visited.size(); ++i) {
            backward ? f.navigator.moveToPreviousCell() : f.navigator.moveToNextCell();
            cells << f.cell();
        }
        QCOMPARE(cells, visited);
        // The append mode was never set here, so walking past the end must not add a row.
        QCOMPARE(f.model.rowCount(), 3);
    }

    // Past the end a row is appended only when one really arrived.
    void appendPastTheEnd_data()
    {
        QTest::addColumn<GridNavigator::AppendMode>("mode");
        QTest::addColumn<bool>("handlerAdds");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("cellAfter");
        using M = GridNavigator::AppendMode;
        QTest::newRow("off") << M::Off << false << false << "2:E";
        QTest::newRow("signal, row added") << M::Signal << true << true << "3:A";
        QTest::newRow("signal, nothing added") << M::Signal << false << false << "2:E";
        QTest::newRow("insert rows") << M::InsertRows << false << true << "3:A";
    }

    void appendPastTheEnd()
    {
        QFETCH(GridNavigator::AppendMode, mode);
        QFETCH(bool, handlerAdds);
        QFETCH(bool, moved);
        QFETCH(QString, cellAfter);
        Fixture f;
        f.readOnly.insert(QStringLiteral("*:B"));
        f.navigator.setAppendMode(mode);
        QSignalSpy appended(&f.navigator, &GridNavigator::rowAppended);
        // Sender and context are the same object, so the handler runs inside the emit and its row
        // is in the model before moveToNextCell() goes on. The row gets two items only, yet all
        // five of its columns can be reached.
        connect(&f.navigator, &GridNavigator::appendRequested, &f.navigator, [&] {
            if (handlerAdds)
                f.model.appendRow(QList<QStandardItem*>{new QStandardItem, new QStandardItem});
        });
        f.moveTo(QStringLiteral("2:E"));
        QCOMPARE(f.navigator.moveToNextCell(), moved);
        QCOMPARE(f.cell(), cellAfter);
        // rowAppended is expected only when the navigator inserts the row itself, not when a
        // handler of appendRequested supplied it.
        QCOMPARE(appended.size(), mode == GridNavigator::AppendMode::InsertRows ? 1 : 0);
    }

    void stepForKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<GridNavigator::Step>("step");
        using S = GridNavigator::Step;
        QTest::newRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << S::Forward;
        // The keypad's Enter carries a modifier of its own, so a plain test for "no modifiers"
        // would miss it.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << S::Forward;
        QTest::newRow("tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << S::Forward;
        // Qt reports Shift+Tab as Key_Backtab with Shift still set, so both have to be accepted
        // together.
        QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << S::Backward;
        // Ctrl+Enter opens an ellipsis column's chooser; Ctrl+Tab leaves the window.
        QTest::newRow("ctrl+enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << S::None;
        QTest::newRow("ctrl+tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << S::None;
        QTest::newRow("down") << int(Qt::Key_Down) << int(Qt::NoModifier) << S::None;
    }

    void stepForKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(GridNavigator::Step, step);
        // The table holds key and modifiers as plain ints, and the flags are rebuilt here. The
        // event is never sent, because stepFor() is static and needs no view.
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(GridNavigator::stepFor(&event), step);
    }
};

QTEST_MAIN(TestGridNavigator)
#include "tst_gridnavigator.moc"
