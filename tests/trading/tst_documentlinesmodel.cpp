/*
 * Drives DocumentLinesModel directly, with no window or database, and checks how it works out
 * amounts and which input it refuses. Tests fill a line with appendLine, then type into cells
 * through setData as a grid would, and read back with value and sum. A refusal has to show in
 * three ways: setData returns false, valueRefused fires once, and the stored values stay as they
 * were. The tests name columns by number, so they depend on the order of Fields.
 */
#include "domain/DocumentKind.h"
#include "trading/DocumentLinesModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ostrel;

namespace {
QString u(const char* text)
{
    return QString::fromUtf8(text);
}
// The position in this list is the model's column number: 1 is the quantity, 2 the price, 3 the
// discount, 4 the amount and 5 the remark. Reordering it breaks the numeric columns used below.
const QStringList Fields{u("商品编号"), u("数量"), u("进价"), u("折扣"), u("金额"), u("备注")};
} // namespace

class TestDocumentLinesModel : public QObject {
    Q_OBJECT
private slots:
    void amountFollowsTyping_data();
    void amountFollowsTyping();
    void lettersInNumbersRefused_data();
    void lettersInNumbersRefused();
    void scanningAgainCountsUp();
    void overflowingNumbersRefusedInTheCell_data();
    void overflowingNumbersRefusedInTheCell();
};

void TestDocumentLinesModel::amountFollowsTyping_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<double>("amount");
    QTest::newRow("no discount: full price") << "3"
                                             << "2.5"
                                             << "" << 7.5;
    // The discount is the percentage still paid, not the part taken off: 4 × 10 × 80 / 100 = 32.
    QTest::newRow("discount in percent") << "4"
                                         << "10"
                                         << "80" << 32.0;
    // Zero is a real discount and differs from an empty cell, which charges the full price.
    QTest::newRow("discount 0 charges nothing") << "4"
                                                << "10"
                                                << "0" << 0.0;
    QTest::newRow("negative quantity") << "-2"
                                       << "5"
                                       << "" << -10.0;
    QTest::newRow("empty price counts as 0") << "3"
                                             << ""
                                             << "" << 0.0;
}

void TestDocumentLinesModel::amountFollowsTyping()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, discount);
    QFETCH(double, amount);
    DocumentLinesModel m(DocumentKind::purchase(), Fields);
    // The line starts with an amount of 99 that fits none of the rows, so a match later proves the
    // amount was worked out again.
    const int row = m.appendLine({{u("商品编号"), u("A1")}, {u("金额"), 99.0}});
    // Typed through the model as the grid would, last field last.
    QVERIFY(m.setData(m.index(row, 3), discount));
    QVERIFY(m.setData(m.index(row, 2), price));
    QVERIFY(m.setData(m.index(row, 1), quantity));
    QCOMPARE(m.value(row, u("金额")).toDouble(), amount);
    QCOMPARE(m.sum(u("金额")), amount);
    QVERIFY(m.isChanged());
}

void TestDocumentLinesModel::lettersInNumbersRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("数量") << 1;
    QTest::newRow("进价") << 2;
    QTest::newRow("折扣") << 3;
}

void TestDocumentLinesModel::lettersInNumbersRefused()
{
    QFETCH(int, column);
    DocumentLinesModel m(DocumentKind::purchase(), Fields);
    const int row = m.appendLine({{u("数量"), 2.0}, {u("进价"), 3.0}, {u("折扣"), 50.0}});
    const double before = m.value(row, Fields.at(column)).toDouble();
    QSignalSpy refused(&m, &DocumentLinesModel::valueRefused);
    QVERIFY(!m.setData(m.index(row, column), u("abc")));
    QCOMPARE(refused.size(), 1);
    // The third signal argument is the message for the user; it quotes the text as typed.
    QCOMPARE(refused.first().at(2).toString(), DocumentLinesModel::notNumberText(u("abc")));
    QCOMPARE(m.value(row, Fields.at(column)).toDouble(), before);
    // 2 × 3 at 50 % is 3, so the refused text did not disturb the amount either.
    QCOMPARE(m.value(row, u("金额")).toDouble(), 3.0);
    // Text columns take any text.
    QVERIFY(m.setData(m.index(row, 5), u("abc")));
}

void TestDocumentLinesModel::scanningAgainCountsUp()
{
    DocumentLinesModel m(DocumentKind::purchase(), Fields);
    // The stored code has a trailing space and a later scan a leading one; both must still match
    // A1.
    m.appendLine({{u("商品编号"), u("A1 ")}, {u("数量"), 1}, {u("进价"), 2.0}, {u("折扣"), 50.0}});
    QCOMPARE(m.addOneOf(u("A1")), 0);
    QCOMPARE(m.addOneOf(u(" A1")), 0);
    // An unknown code gives -1 and adds no line; a match gives the row number.
    QCOMPARE(m.addOneOf(u("B2")), -1);
    QCOMPARE(m.rowCount(), 1);
    // One to start with and two matching scans make 3, and 3 × 2 at 50 % gives an amount of 3.
    QCOMPARE(m.value(0, u("数量")).toDouble(), 3.0);
    QCOMPARE(m.value(0, u("金额")).toDouble(), 3.0);
    m.setReadOnly(true);
    QVERIFY(!m.setData(m.index(0, 1), u("5")));
    QVERIFY(!(m.flags(m.index(0, 1)) & Qt::ItemIsEditable));
}

void TestDocumentLinesModel::overflowingNumbersRefusedInTheCell_data()
{
    // A line of 数量 2 × 进价 3 at 50 %; what is typed, where, and the refusal expected.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("amount"); // refused for the amount it would give, not for itself
    QTest::newRow("1e200") << 1 << u("1e200") << false;
    QTest::newRow("price past 15 digits") << 2 << u("1000000000000000") << false;
    // The quantity itself has 15 digits and would pass, but 900000000000000 × 3 × 0.5 is 1.35e15,
    // which has 16.
    QTest::newRow("amount past 15 digits") << 1 << u("900000000000000") << true;
    // The size limit applies to negative numbers as well, and to an amount typed straight into its
    // own column.
    QTest::newRow("amount typed past 15 digits") << 4 << u("-1e16") << false;
}

void TestDocumentLinesModel::overflowingNumbersRefusedInTheCell()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, amount);
    DocumentLinesModel m(DocumentKind::purchase(), Fields);
    const int row = m.appendLine({{u("数量"), 2.0}, {u("进价"), 3.0}, {u("折扣"), 50.0}});
    QSignalSpy refused(&m, &DocumentLinesModel::valueRefused);
    QVERIFY(!m.setData(m.index(row, column), typed));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().at(2).toString(),
             amount ? DocumentLinesModel::amountTooLargeText(typed) : DocumentLinesModel::tooLargeText(typed));
    QCOMPARE(m.value(row, u("数量")).toDouble(), 2.0);
    QCOMPARE(m.value(row, u("进价")).toDouble(), 3.0);
    QCOMPARE(m.value(row, u("金额")).toDouble(), 3.0);
    // 15 integer digits are taken.
    QVERIFY(m.setData(m.index(row, 4), u("999999999999999.5")));
}

QTEST_GUILESS_MAIN(TestDocumentLinesModel)
#include "tst_documentlinesmodel.moc"
