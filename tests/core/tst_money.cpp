/*
 * Checks the arithmetic and number texts behind notes and orders, mostly as tables of inputs with
 * expected results and without any database. Values go straight into free functions, or into a
 * LineNumbers that LineMath recalculates in place. An empty optional stands for a blank field and
 * is kept apart from zero throughout. Ties in money go to the even cent, while the amount in
 * Chinese capitals rounds half up.
 */
#include "core/ChineseAmount.h"
#include "core/DocumentAmount.h"
#include "core/LineMath.h"
#include "core/Money.h"
#include "core/NoteNumber.h"
#include "core/NumberText.h"

#include <QtTest>

#include <cmath>

using namespace ostrel;

using Opt = std::optional<double>;
// Test columns hold their values in QVariant, so both types must be known to the meta-type system.
// The macro belongs outside any namespace and before the first use.
Q_DECLARE_METATYPE(Opt)
Q_DECLARE_METATYPE(ostrel::AmountRule)

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    // 0.125 is exact in binary, a true tie, and goes to the even 0.12. The double nearest to 0.135
    // lies slightly above the tie and gives 0.14. Only inputs that are exact in binary can test
    // the tie rule.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("two");
        QTest::addColumn<double>("four");
        QTest::newRow("half to even, exact") << 0.125 << 0.12 << 0.125;
        QTest::newRow("double just above half") << 0.135 << 0.14 << 0.135;
        QTest::newRow("plain") << 30.0 << 30.0 << 30.0;
        QTest::newRow("four decimals") << 10.660377358 << 10.66 << 10.6604;
        QTest::newRow("negative half") << -0.125 << -0.12 << -0.125;
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(double, two);
        QFETCH(double, four);
        QCOMPARE(round2(value), two);
        QCOMPARE(round4(value), four);
    }

    // A run of zeros inside the number is read as a single 零, as in 1005, and 1.05 gets one for
    // its missing 角. The text ends in 整 unless there are 分. The sign is decided after rounding, so
    // -0.004 becomes plain zero without 负, and a value that is no number gives an empty text.
    void capitals_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "零圆整";
        QTest::newRow("10") << 10.0 << "壹拾圆整";
        QTest::newRow("1005") << 1005.0 << "壹仟零伍圆整";
        QTest::newRow("100010") << 100010.0 << "壹拾万零壹拾圆整";
        QTest::newRow("100000001") << 100000001.0 << "壹亿零壹圆整";
        QTest::newRow("1.5") << 1.5 << "壹圆伍角整";
        QTest::newRow("1.05") << 1.05 << "壹圆零伍分";
        QTest::newRow("0.5") << 0.5 << "伍角整";
        QTest::newRow("0.05") << 0.05 << "伍分";
        QTest::newRow("12345.67") << 12345.67 << "壹万贰仟叁佰肆拾伍圆陆角柒分";
        QTest::newRow("10000") << 10000.0 << "壹万圆整";
        QTest::newRow("100000000") << 100000000.0 << "壹亿圆整";
        QTest::newRow("zeros inside a group") << 1001.0 << "壹仟零壹圆整";
        // Rounds to 3.00, so the carry reaches the 圆 and no 角 or 分 remain.
        QTest::newRow("cents round half up") << 2.995 << "叁圆整";
        QTest::newRow("-50") << -50.0 << "负伍拾圆整";
        QTest::newRow("-0.05") << -0.05 << "负伍分";
        QTest::newRow("-12345.67") << -12345.67 << "负壹万贰仟叁佰肆拾伍圆陆角柒分";
        QTest::newRow("negative rounding to nothing") << -0.004 << "零圆整";
        QTest::newRow("not a number") << std::nan("") << "";
    }
    void capitals()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(chineseCapitals(amount), text);
    }

    // These are values where usual formatting would show an exponent, a minus before zero or
    // binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and must read 0.3. By default
    // 0.000001 is still shown, but 1e-12 is cut to 0.
    void plainNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("large") << 12345678.9 << "12345678.9";
        QTest::newRow("tiny") << 0.000001 << "0.000001";
        QTest::newRow("whole") << 5.0 << "5";
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("fifteen digits") << 123456789012345.0 << "123456789012345";
        QTest::newRow("past fifteen digits") << 1e17 << "100000000000000000";
        QTest::newRow("negative") << -2.5 << "-2.5";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("below the decimals shown") << 1e-12 << "0";
    }
    void plainNumbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(plainNumber(value), text);
        // Asking for 15 decimals must not bring in an exponent either, even for 1e-12 or 1e17.
        QVERIFY(!plainNumber(value, 15).contains(u'e'));
    }

    void layoutFunction()
    {
        QCOMPARE(layoutCapitals({1005.0}).toString(), QStringLiteral("壹仟零伍圆整"));
        QCOMPARE(layoutCapitals({-50.0}).toString(), QStringLiteral("负伍拾圆整"));
        QCOMPARE(amountInWords(-50), QStringLiteral("人民币负伍拾圆整"));
        // A null or absent argument gives a null result, not 零圆整, so a blank amount stays
        // different from an amount of zero.
        QVERIFY(layoutCapitals({QVariant()}).isNull());
        QVERIFY(layoutCapitals({}).isNull());
    }

    // Monthly and continuous numbering share the prefix 202405 and differ only in whether the
    // sequence restarts, so both results are checked. An unknown rule gives no prefix and does not
    // restart.
    void numbering_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("monthly") << "每月从1开始"
                                 << "202405" << true;
        QTest::newRow("daily") << "每天从1开始"
                               << "20240501" << true;
        QTest::newRow("continuous") << "分月累加"
                                    << "202405" << false;
        QTest::newRow("custom") << "自定前缀"
                                << "ABC" << false;
        QTest::newRow("unknown") << "别的"
                                 << "" << false;
    }
    void numbering()
    {
        QFETCH(QString, rule);
        QFETCH(QString, prefix);
        QFETCH(bool, restarts);
        // ABC is passed for every rule, which shows that the other rules ignore the custom prefix.
        QCOMPARE(numberPrefix(rule, QDate(2024, 5, 1), QStringLiteral("ABC")), prefix);
        QCOMPARE(ruleRestarts(rule), restarts);
    }

    void sequenceAndDateTexts()
    {
        QCOMPARE(pad4(9), QStringLiteral("0009"));
        QCOMPARE(pad4(57), QStringLiteral("0057"));
        // Four digits are a minimum: longer numbers are not cut.
        QCOMPARE(pad4(12345), QStringLiteral("12345"));
        QCOMPARE(deliveryDateText(QDate(2024, 5, 1)), QStringLiteral("2024年05月01日"));
    }

    // The short column names are, in order, quantity, price, discount, loose pieces, loose price
    // and tax rate, followed by the expected tax and amount.
    void lineAmounts_data()
    {
        QTest::addColumn<Opt>("q");
        QTest::addColumn<Opt>("p");
        QTest::addColumn<Opt>("d");
        QTest::addColumn<Opt>("s");
        QTest::addColumn<Opt>("sp");
        QTest::addColumn<Opt>("r");
        QTest::addColumn<Opt>("tax");
        QTest::addColumn<Opt>("amount");
        const Opt none;
        QTest::newRow("no discount, no tax") << Opt(3) << Opt(10) << none << none << none << none << none << Opt(30);
        // 3 x 10 at 90 % is 27; 13 % of that is 3.51, and the amount includes it: 30.51.
        QTest::newRow("discount and tax")
            << Opt(3) << Opt(10) << Opt(90) << none << none << Opt(13) << Opt(3.51) << Opt(30.51);
        // 2 x 10 plus 5 loose pieces at 1.5 makes 27.5.
        QTest::newRow("loose pieces") << Opt(2) << Opt(10) << none << Opt(5) << Opt(1.5) << none << none << Opt(27.5);
        QTest::newRow("loose only") << none << Opt(10) << none << Opt(3) << Opt(2) << none << none << Opt(6);
        QTest::newRow("half to even") << Opt(1) << Opt(0.125) << none << none << none << none << none << Opt(0.12);
        // A blank line still gets an amount of 0, while its tax stays empty.
        QTest::newRow("empty line") << none << none << none << none << none << none << none << Opt(0);
    }
    void lineAmounts()
    {
        QFETCH(Opt, q);
        QFETCH(Opt, p);
        QFETCH(Opt, d);
        QFETCH(Opt, s);
        QFETCH(Opt, sp);
        QFETCH(Opt, r);
        QFETCH(Opt, tax);
        QFETCH(Opt, amount);
        LineNumbers line;
        line.quantity = q;
        line.price = p;
        line.discount = d;
        line.loose = s;
        line.loosePrice = sp;
        line.taxRate = r;
        LineMath::recompute(line);
        // Compared as optionals: without a rate the tax must be empty, and a 0 would fail.
        QCOMPARE(line.tax, tax);
        QCOMPARE(line.amount, amount);
    }

    void taxRules()
    {
        // Clearing the rate drops an earlier tax amount and the amount falls back to the goods value.
        LineNumbers a;
        a.quantity = 1;
        a.price = 100;
        a.tax = 5;
        LineMath::taxRateChanged(a);
        QVERIFY(!a.tax);
        QCOMPARE(*a.amount, 100.0);

        // 含税单价 11.3 and 税率 13: 售价 10.
        LineNumbers b;
        // 11.3 / 1.13 is 10, and the remaining 1.3 is the tax, so the amount returns to the price
        // typed.
        b.taxInclusive = 11.3;
        b.taxRate = 13;
        b.quantity = 1;
        LineMath::taxRateChanged(b);
        QCOMPARE(*b.price, 10.0);
        QCOMPARE(*b.tax, 1.3);
        QCOMPARE(*b.amount, 11.3);

        // The rate entered after the tax-inclusive price: two decimals.
        LineNumbers c;
        // 11.3 / 1.06 is 10.660377..., which gives 10.66 here and 10.6604 in the next case. The
        // inputs are the same; the handler called decides the precision, so the two are not
        // interchangeable.
        c.taxInclusive = 11.3;
        c.taxRate = 6;
        LineMath::taxRateChanged(c);
        QCOMPARE(*c.price, 10.66);
        // The tax-inclusive price typed with the rate present: four decimals.
        LineNumbers e;
        e.taxRate = 6;
        e.taxInclusive = 11.3;
        LineMath::taxInclusiveChanged(e);
        QCOMPARE(*e.price, 10.6604);
    }

    // Divides the price by the pieces in a unit and rounds to cents: 10 / 3 gives 3.33. An empty
    // or zero divisor yields no price, so there is no division by zero.
    void loosePiecePrice()
    {
        QCOMPARE(LineMath::loosePiecePrice(10.0, 3.0), Opt(3.33));
        QCOMPARE(LineMath::loosePiecePrice(0.125, 1.0), Opt(0.12));
        QCOMPARE(LineMath::loosePiecePrice(10.0, Opt()), Opt());
        QCOMPARE(LineMath::loosePiecePrice(10.0, 0.0), Opt());
    }

    // Under Discounted a blank quantity or price counts as 0 and a blank discount means full
    // price, whereas a discount of 0 charges nothing. WholeCents ignores the discount and returns
    // no amount when quantity or price is blank.
    void documentAmounts_data()
    {
        QTest::addColumn<AmountRule>("rule");
        QTest::addColumn<Opt>("quantity");
        QTest::addColumn<Opt>("price");
        QTest::addColumn<Opt>("discount");
        QTest::addColumn<Opt>("amount");
        QTest::addColumn<Opt>("loose");
        QTest::addColumn<Opt>("loosePrice");
        const Opt none;
        const AmountRule d = AmountRule::Discounted;
        const AmountRule c = AmountRule::WholeCents;
        QTest::newRow("empty discount charges in full") << d << Opt(3) << Opt(2.5) << none << Opt(7.5) << none << none;
        QTest::newRow("discount 80 %") << d << Opt(3) << Opt(2.5) << Opt(80) << Opt(6.0) << none << none;
        QTest::newRow("discount 0 charges nothing") << d << Opt(3) << Opt(2.5) << Opt(0) << Opt(0.0) << none << none;
        QTest::newRow("negative quantity") << d << Opt(-2) << Opt(4) << none << Opt(-8.0) << none << none;
        QTest::newRow("empty quantity counts as 0") << d << none << Opt(4) << Opt(90) << Opt(0.0) << none << none;
        QTest::newRow("empty price counts as 0") << d << Opt(5) << none << none << Opt(0.0) << none << none;
        // Loose pieces (a return picked from a note) priced as on the delivery line, discount included.
        QTest::newRow("loose pieces") << d << Opt(2) << Opt(10) << none << Opt(32.5) << Opt(5) << Opt(2.5);
        // The discount covers the loose pieces too: 2 x 10 plus 5 x 2.5 is 32.5, and 90 % of that
        // is 29.25.
        QTest::newRow("loose pieces at 90 %") << d << Opt(2) << Opt(10) << Opt(90) << Opt(29.25) << Opt(5) << Opt(2.5);
        QTest::newRow("loose pieces only") << d << none << Opt(10) << none << Opt(12.5) << Opt(5) << Opt(2.5);
        // 3 x 0.375 is exactly 1.125, a tie that goes to 1.12; in the next row 1.134 goes to the
        // nearest cent, 1.13.
        QTest::newRow("order: half to the even cent") << c << Opt(3) << Opt(0.375) << none << Opt(1.12) << none << none;
        QTest::newRow("order: above half rounds up") << c << Opt(3) << Opt(0.378) << none << Opt(1.13) << none << none;
        QTest::newRow("order: discount is no part of it")
            << c << Opt(2) << Opt(5) << Opt(50) << Opt(10.0) << none << none;
        QTest::newRow("order: no price, amount untouched") << c << Opt(2) << none << none << none << none << none;
        QTest::newRow("order: no quantity, amount untouched") << c << none << Opt(5) << none << none << none << none;
    }
    void documentAmounts()
    {
        QFETCH(AmountRule, rule);
        QFETCH(Opt, quantity);
        QFETCH(Opt, price);
        QFETCH(Opt, discount);
        QFETCH(Opt, amount);
        QFETCH(Opt, loose);
        QFETCH(Opt, loosePrice);
        // The expected amount stands before the two loose columns in the table, but the function
        // takes its loose arguments directly after the discount.
        QCOMPARE(documentLineAmount(rule, quantity, price, discount, loose, loosePrice), amount);
    }
};

// Nothing here draws or loads images, so a core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
