/*
 * Tests the values shown in a grid's footer: sums over a model's rows, fixed texts and values
 * given by the caller. Column declarations say what each footer is, the model supplies the
 * numbers, and the footer object keeps sums between reads. The fixture declares the columns,
 * resolves them against the model and then attaches the model to the footer. Later model changes
 * must reach the footer without help, whereas after changed declarations the tests call
 * invalidate() before reading again.
 */
#include "widgets/GridColumnSet.h"
#include "widgets/GridFooterValues.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <functional>

using ostrel::GridColumn;
using ostrel::GridColumnSet;
using ostrel::GridFooterValues;

namespace {

using Change = std::function<void(QStandardItemModel&)>;

// Numbers are stored as variants under the edit role, so they stay numbers, and an empty variant
// makes an empty cell. The items are plain allocations until a model takes the row and owns them.
QList<QStandardItem*> line(const QString& name, const QVariant& qty, const QVariant& amount)
{
    auto* q = new QStandardItem;
    q->setData(qty, Qt::EditRole);
    auto* a = new QStandardItem;
    a->setData(amount, Qt::EditRole);
    return {new QStandardItem(name), q, a};
}

// Three lines under 名称 / 数量 / 金额, with 数量 and 金额 summed and a text under 名称.
struct Fixture {
    QStandardItemModel model;
    GridColumnSet columns;
    // Built from columns and therefore placed below it: members are created in the order they are
    // declared and destroyed in reverse.
    GridFooterValues values{columns};

    Fixture()
    {
        model.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("金额")});
        // The quantities add up to 6 and the amounts to 15, the totals that the tests start from.
        model.appendRow(line(QStringLiteral("a"), 1.0, 2.5));
        model.appendRow(line(QStringLiteral("b"), 2.0, 5.0));
        model.appendRow(line(QStringLiteral("c"), 3.0, 7.5));
        columns.declare({
            {.field = QStringLiteral("名称"),
             .footer = GridColumn::FooterKind::Text,
             .footerText = QStringLiteral("合计：")},
            {.field = QStringLiteral("数量"), .footer = GridColumn::FooterKind::Sum},
            {.field = QStringLiteral("金额"), .footer = GridColumn::FooterKind::Sum},
        });
        columns.resolve(&model);
        values.setModel(&model);
    }

    // What the footer should show, summed afresh from the model.
    double freshSum(int column) const
    {
        double total = 0;
        for (int r = 0; r < model.rowCount(); ++r) {
            bool ok = false;
            // Cells that do not convert, such as "x" or an empty one, are left out, while text
            // like "9" counts as a number.
            const double x = model.index(r, column).data(Qt::EditRole).toDouble(&ok);
            if (ok)
                total += x;
        }
        return total;
    }
};

} // namespace

class TestGridFooterValues : public QObject {
    Q_OBJECT

private slots:
    // The sums are kept between reads and only partly redone; after any change
    // they must equal a sum taken afresh, and the footer must be told to repaint.
    void runningSumsMatchAFreshSum_data()
    {
        // The column holds functions, so one test body can apply any change to a fresh model.
        QTest::addColumn<Change>("change");
        QTest::newRow("row appended") << Change([](QStandardItemModel& m) { m.appendRow(line("d", 10.0, 1.0)); });
        // Two additions with no read between them, so both must be taken up: 6 + 10 + 20 = 36.
        QTest::newRow("rows appended twice") << Change([](QStandardItemModel& m) {
            m.appendRow(line("d", 10.0, 1.0));
            m.appendRow(line("e", 20.0, 2.0));
        });
        // The new row pushes the others down. Adding up only what lies past the old last row would
        // count the 3 twice and miss the 10.
        QTest::newRow("row inserted at the top")
            << Change([](QStandardItemModel& m) { m.insertRow(0, line("d", 10.0, 1.0)); });
        QTest::newRow("row inserted in the middle")
            << Change([](QStandardItemModel& m) { m.insertRow(1, line("d", 10.0, 1.0)); });
        QTest::newRow("row removed") << Change([](QStandardItemModel& m) { m.removeRow(1); });
        // The quantity 3 becomes 30, so the sum goes from 6 to 33.
        QTest::newRow("summed cell edited") << Change([](QStandardItemModel& m) { m.setData(m.index(2, 1), 30.0); });
        QTest::newRow("summed cell emptied")
            << Change([](QStandardItemModel& m) { m.setData(m.index(0, 1), QVariant()); });
        // The edit must not be forgotten when the append follows: 100 + 2 + 3 + 10 = 115, whereas
        // the kept 6 plus the new row would give 16.
        QTest::newRow("cell edited, then a row appended") << Change([](QStandardItemModel& m) {
            m.setData(m.index(0, 1), 100.0);
            m.appendRow(line("d", 10.0, 1.0));
        });
        // The model ends with three rows, as many as when the sum was kept, so comparing row
        // counts would not reveal the change: 6 + 10 - 1 = 15.
        QTest::newRow("row appended, then the first removed") << Change([](QStandardItemModel& m) {
            m.appendRow(line("d", 10.0, 1.0));
            m.removeRow(0);
        });
        // Neither cell is a number, so the sums stay at 6 and 15.
        QTest::newRow("text and empty cells appended")
            << Change([](QStandardItemModel& m) { m.appendRow(line("d", QStringLiteral("x"), QVariant())); });
        // Sorting moves rows without altering any total, but the change signal is still expected.
        QTest::newRow("sorted") << Change([](QStandardItemModel& m) { m.sort(1, Qt::DescendingOrder); });
        QTest::newRow("emptied and refilled") << Change([](QStandardItemModel& m) {
            m.removeRows(0, m.rowCount());
            m.appendRow(line("x", 4.0, 0.5));
        });
    }

    void runningSumsMatchAFreshSum()
    {
        QFETCH(Change, change);
        Fixture f;
        QCOMPARE(f.values.value(1).toDouble(), 6.0); // read once, so later changes meet a kept sum
        // Attached after the first read, so it records only what the change itself sets off.
        QSignalSpy changed(&f.values, &GridFooterValues::changed);
        change(f.model);
        // At least one signal is asked for, not an exact number, since some changes consist of
        // several steps.
        QVERIFY(!changed.isEmpty());
        QCOMPARE(f.values.value(1).toDouble(), f.freshSum(1));
        QCOMPARE(f.values.value(2).toDouble(), f.freshSum(2));
        QCOMPARE(f.values.value(0).toString(), QStringLiteral("合计：")); // a text is no sum
    }

    void sumsFollowChangedDeclarations()
    {
        Fixture f;
        QCOMPARE(f.values.value(2).toDouble(), 15.0);
        // 金额 stops being summed and 名称 starts: the kept sums must not linger.
        f.columns.edit(QStringLiteral("金额")).footer = GridColumn::FooterKind::None;
        f.columns.edit(QStringLiteral("名称")).footer = GridColumn::FooterKind::Sum;
        // The model has not changed, so nothing from its side would make the footer drop its kept
        // sums; it has to be told.
        f.values.invalidate();
        // A column without a footer gives a null value, which is not the same as a sum of 0.
        QVERIFY(f.values.value(2).isNull());
        QCOMPARE(f.values.value(0).toDouble(), 0.0); // names are no numbers
        // This name is text that reads as a number, so it counts: a, b and c add nothing and the
        // sum becomes 9.
        f.model.appendRow(line("9", 1.0, 1.0));
        QCOMPARE(f.values.value(0).toDouble(), 9.0);
    }

    void anEmptyColumnKeepsAnEmptyFooter()
    {
        // Lines without tax have an empty 税额; its footer is empty too, not "0.00".
        Fixture f;
        f.model.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("数量"), QStringLiteral("税额")});
        // Each cell gets a null variant of type double: it has a number's type but holds no value,
        // and must count as empty, not as 0.
        for (int r = 0; r < f.model.rowCount(); ++r)
            f.model.setData(f.model.index(r, 2), QVariant(QMetaType::fromType<double>()), Qt::EditRole);
        f.columns.declare({{.field = QStringLiteral("税额"),
                            .number = GridColumn::Number::Amount,
                            .footer = GridColumn::FooterKind::Sum}});
        // The third header has been renamed, so the new declaration must be matched to the model
        // again before the footer is read.
        f.columns.resolve(&f.model);
        f.values.invalidate();
        QCOMPARE(f.values.text(2), QString());
        // One filled cell among three lines is enough to bring the sum back, written with the two
        // decimals of an amount.
        f.model.setData(f.model.index(1, 2), 0.5, Qt::EditRole);
        QCOMPARE(f.values.text(2), QStringLiteral("0.50"));
        f.model.removeRows(0, f.model.rowCount());
        QCOMPARE(f.values.text(2), QStringLiteral("0.00")); // no lines: nothing owed
    }

    void textsAndAlignment_data()
    {
        // Each row carries a whole column declaration, together with the text and alignment
        // expected for model column 2.
        QTest::addColumn<GridColumn>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int right = Qt::AlignRight | Qt::AlignVCenter;
        using K = GridColumn::FooterKind;
        using N = GridColumn::Number;
        const QString f = QStringLiteral("金额");
        // This field matches no header in the model, so column 2 is left undeclared: its footer is
        // empty and aligned right.
        QTest::newRow("nothing declared") << GridColumn{.field = QStringLiteral("其他")} << QString() << right;
        QTest::newRow("text, left") << GridColumn{.field = f, .footer = K::Text, .footerText = QStringLiteral("合计：")}
                                    << QStringLiteral("合计：") << left;
        // A footer follows its column's rule for numbers, unless it names its own decimals.
        QTest::newRow("sum, as typed") << GridColumn{.field = f, .footer = K::Sum} << QStringLiteral("15") << right;
        QTest::newRow("sum of amounts") << GridColumn{.field = f, .number = N::Amount, .footer = K::Sum}
                                        << QStringLiteral("15.00") << right;
        // The three decimals come from setPriceDecimals(3) in the test body, not from this
        // declaration.
        QTest::newRow("sum of prices, the grid's price decimals")
            << GridColumn{.field = f, .number = N::Price, .footer = K::Sum} << QStringLiteral("15.000") << right;
        QTest::newRow("sum, own decimals")
            << GridColumn{.field = f, .footer = K::Sum, .footerDecimals = 0} << QStringLiteral("15") << right;
        // The formatter receives the bare sum, 15.0, and its result is shown as it stands.
        QTest::newRow("sum through a formatter") << GridColumn{
            .field = f, .footer = K::Sum, .footerFormatter = [](double v) {
                return QStringLiteral("¥%1").arg(v);
            }} << QStringLiteral("¥15") << right;
        // With no rule for numbers, the value keeps its own three decimals and only gains the
        // thousands separator.
        QTest::newRow("number value, grouped")
            << GridColumn{.field = f, .footer = K::Value, .footerValue = 12345.678, .footerGroupDigits = true}
            << QStringLiteral("12,345.678") << right;
        // The amount rule pads to two decimals and grouping is applied as well, so 12345678.9
        // becomes 12,345,678.90.
        QTest::newRow("amount value, grouped") << GridColumn{.field = f,
                                                             .number = N::Amount,
                                                             .footer = K::Value,
                                                             .footerValue = 12345678.9,
                                                             .footerGroupDigits = true}
                                               << QStringLiteral("12,345,678.90") << right;
        // A text given as a value passes through unformatted, yet is aligned right like a number;
        // only the Text kind goes left by default.
        QTest::newRow("text value as it is")
            << GridColumn{.field = f, .footer = K::Value, .footerValue = QStringLiteral("3 张")}
            << QStringLiteral("3 张") << right;
        // A value that was never set shows as nothing, not as 0.
        QTest::newRow("no value yet") << GridColumn{.field = f, .footer = K::Value} << QString() << right;
        // A named alignment wins over the left side that a text would otherwise take.
        QTest::newRow("own alignment") << GridColumn{.field = f,
                                                     .footer = K::Text,
                                                     .footerText = QStringLiteral("合计"),
                                                     .footerAlignment = Qt::AlignCenter}
                                       << QStringLiteral("合计") << int(Qt::AlignCenter);
    }

    void textsAndAlignment()
    {
        QFETCH(GridColumn, column);
        QFETCH(QString, text);
        QFETCH(int, alignment);
        Fixture f;
        // Only the declaration is swapped; the model keeps its three lines, so the sums in the
        // table start from 15.
        f.columns.declare({column});
        f.columns.setPriceDecimals(3);
        // Called after both the declaration and the price decimals are in place, so the reads
        // below use the new settings.
        f.values.invalidate();
        QCOMPARE(f.values.text(2), text);
        QCOMPARE(int(f.values.alignment(2)), alignment);
    }
};

QTEST_MAIN(TestGridFooterValues)
#include "tst_gridfootervalues.moc"
