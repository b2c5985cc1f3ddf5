/*
 * Builds small reports in memory, prepares them, and compares the printed text with what the
 * expression in the text object should give. Table rows flow from the _data functions through
 * render(), which binds the two sources, prepares the report and hands back the text of object t,
 * with any warnings on request. The tests that need their own function, or a text changed between
 * two runs, build a Report themselves. In these tests the layout, sources and functions are in
 * place before prepare() runs, and results are read from the pages it returns.
 */
#include "report/DisplayFormat.h"
#include "report/Report.h"

#include <QDate>
#include <QtTest>

using namespace ostrel::report;

// Expressions and display formats are checked through a real report: one text object whose
// content is the expression, one header source and one line source.
class TestReportExpression : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its table by name: evaluates() runs once for each row that
    // evaluates_data() adds. Rename both together, or the test loses its rows.
    void evaluates_data();
    void evaluates();
    void displayFormats_data();
    void displayFormats();
    void formatDecimalRoundsTheWrittenDecimal_data();
    void formatDecimalRoundsTheWrittenDecimal();
    void registeredFunctionReceivesValue();
    void unknownReferencesPrintEmptyAndWarn();
    void runtimeTextIsNotReadAsExpression();
};

// Prepares a one-object report and returns the text that object prints. The expression sits in a
// summary band after the line band, so aggregates such as SUM have rows to work on. The list
// behind warnings is replaced, not extended, so a caller that reuses it sees just the latest run.
static QString render(const QString& text, const QString& format = {}, QStringList* warnings = nullptr)
{
    Layout l;
    Band b;
    b.kind = BandKind::Summary;
    b.heightMm = 10;
    LayoutObject o;
    o.name = QStringLiteral("t");
    o.rect = QRectF(0, 0, 100, 10);
    o.text = text;
    o.displayFormat = format;
    b.objects.append(o);
    Band lines;
    lines.name = QStringLiteral("Lines");
    lines.source = QStringLiteral("sdbst");
    lines.heightMm = 5;
    // The bands are copied into the layout here, so their objects have to be complete by now. The
    // line band comes first and the summary after it.
    l.bands = {lines, b};

    Report r;
    r.setLayout(l);
    // One value for each kind of data the expressions meet: text, a number, a null, a date, and a
    // number stored as text.
    QVariantMap header{{QStringLiteral("客户名称"), QStringLiteral("华丰五金")},
                       {QStringLiteral("欠款金额"), 1234.5},
                       {QStringLiteral("备注"), QVariant()},
                       {QStringLiteral("日期"), QDate(2013, 7, 25)},
                       {QStringLiteral("编号"), QStringLiteral("12.5")}};
    r.bindSource(DataSource::fromRow(QStringLiteral("xhbdbst"), header));
    QList<QVariantMap> rows;
    const double amounts[] = {10.5, 20.25, 3};
    for (double a : amounts)
        rows.append({{QStringLiteral("金额"), a}, {QStringLiteral("数量"), 2}});
    // A fourth row with a null amount separates counting rows from counting values: COUNT(Lines)
    // gives 4 but COUNT of the amount gives 3, and the average is 33.75 / 3 = 11.25, not 33.75 /
    // 4.
    rows.append({{QStringLiteral("金额"), QVariant()}, {QStringLiteral("数量"), 1}});
    r.bindSource(DataSource::fromRows(QStringLiteral("sdbst"), rows));
    r.registerFunction(QStringLiteral("Twice"), [](const QVariantList& a) {
        return a.isEmpty() ? QVariant() : QVariant(a.first().toDouble() * 2);
    });
    const PreparedReport p = r.prepare();
    if (warnings)
        *warnings = p.warnings;
    // The summary follows the rows, so it is looked for on the last page. value(0) gives an empty
    // string when no text is found, instead of reading past the end of the list.
    return p.pages.last().textsOf(QStringLiteral("t")).value(0);
}

void TestReportExpression::evaluates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("literal only") << "合计:"
                                  << "合计:";
    QTest::newRow("chinese field") << "客户: [xhbdbst.\"客户名称\"]"
                                   << "客户: 华丰五金";
    // Source names match without regard to case: the source is bound as xhbdbst.
    QTest::newRow("field case") << "[XHBDBST.\"客户名称\"]"
                                << "华丰五金";
    QTest::newRow("null is empty") << "<[xhbdbst.\"备注\"]>"
                                   << "<>";
    QTest::newRow("precedence") << "[1 + 2 * 3 - 4 / 2]"
                                << "5";
    QTest::newRow("parentheses") << "[(1 + 2) * 3]"
                                 << "9";
    // The typographic signs ×, ÷ and − work like *, / and -, with the same precedence: 6 × 2 ÷ 4
    // is 3, minus 1 is 2.
    QTest::newRow("times and divide signs") << "[6 × 2 ÷ 4 − 1]"
                                            << "2";
    QTest::newRow("unary minus") << "[-2 * -3]"
                                 << "6";
    // Plain double output at full precision would show 0.30000000000000004, so the printed number
    // has to be cleaned of binary noise even without a display format.
    QTest::newRow("decimal sum") << "[0.1 + 0.2]"
                                 << "0.3";
    // Dividing by zero gives an empty result rather than an infinity or an error text, and
    // evaluates() also demands that it raises no warning.
    QTest::newRow("division by zero empty") << "[1 / 0]"
                                            << "";
    QTest::newRow("number field times") << "[xhbdbst.\"欠款金额\" * 2]"
                                        << "2469";
    QTest::newRow("numeric text in arithmetic") << "[xhbdbst.\"编号\" * 2]"
                                                << "25";
    QTest::newRow("string join") << "['电话: ' + xhbdbst.\"客户名称\"]"
                                 << "电话: 华丰五金";
    // With text operands + joins, and a null adds nothing. It neither empties the whole result nor
    // prints a word for null.
    QTest::newRow("join with null") << "['a' + xhbdbst.\"备注\" + 'b']"
                                    << "ab";
    QTest::newRow("quote doubled") << "['it''s']"
                                   << "it's";
    QTest::newRow("comparison true") << "[IIF(xhbdbst.\"欠款金额\" > 1000, '多', '少')]"
                                     << "多";
    QTest::newRow("comparison text") << "[IIF(xhbdbst.\"客户名称\" = '华丰五金', 'y', 'n')]"
                                     << "y";
    QTest::newRow("not equal and or") << "[IIF((1 <> 2) and not (2 < 1) or false, 'y', 'n')]"
                                      << "y";
    QTest::newRow("iif does not evaluate other branch") << "[IIF(0 = 0, 'ok', 1 / 0)]"
                                                        << "ok";
    // Brackets may be nested inside an expression to mark a reference, and a null field compares
    // equal to the empty string.
    QTest::newRow("nested brackets") << "[IIF([xhbdbst.\"备注\"] = '', '无', [xhbdbst.\"备注\"])]"
                                     << "无";
    QTest::newRow("sum over band") << "[SUM(sdbst.\"金额\")]"
                                   << "33.75";
    // The second argument is the name of the band, Lines, not the name of its source, sdbst.
    QTest::newRow("sum named band") << "[SUM([sdbst.\"金额\"], Lines)]"
                                    << "33.75";
    // The product is worked out per row and then added: 21 + 40.5 + 6 = 67.5. The row with the
    // null amount adds nothing.
    QTest::newRow("sum of product") << "[SUM(sdbst.\"金额\" * sdbst.\"数量\")]"
                                    << "67.5";
    QTest::newRow("count rows") << "[COUNT(Lines)]"
                                << "4";
    QTest::newRow("count values") << "[COUNT(sdbst.\"金额\")]"
                                  << "3";
    QTest::newRow("avg skips null") << "[AVG(sdbst.\"金额\")]"
                                    << "11.25";
    QTest::newRow("max") << "[MAX(sdbst.\"金额\")]"
                         << "20.25";
    QTest::newRow("page of pages") << "第[Page#]页 共[TotalPages#]页"
                                   << "第1页 共1页";
    // The function was registered as Twice, so function names are found without regard to case
    // too.
    QTest::newRow("registered function") << "[twice(21)]"
                                         << "42";
    QTest::newRow("date variable") << "[Date]" << QDate::currentDate().toString(Qt::ISODate);
    // A bracket that is never closed is ordinary text, and it must not warn either.
    QTest::newRow("unclosed bracket stays") << "a [b"
                                            << "a [b";
}

void TestReportExpression::evaluates()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QStringList warnings;
    QCOMPARE(render(text, {}, &warnings), expected);
    // A correct text is not enough: a row that prints as expected but leaves a warning fails, and
    // the warnings are shown in the failure message.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

void TestReportExpression::displayFormats_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // The digit after the point sets the number of decimals, and n groups thousands with commas
    // while f does not.
    QTest::newRow("%2.2n thousands") << "[1234567.891]"
                                     << "%2.2n"
                                     << "1,234,567.89";
    QTest::newRow("%2.0n") << "[1234.5]"
                           << "%2.0n"
                           << "1,235";
    QTest::newRow("%2.8n") << "[0.5]"
                           << "%2.8n"
                           << "0.50000000";
    QTest::newRow("%2.3n small") << "[12.3456]"
                                 << "%2.3n"
                                 << "12.346";
    // The exact product is 8.025, which the nearest doubles cannot hold. Rounding has to follow
    // the decimal a person would write down, giving 8.03 and not 8.02.
    QTest::newRow("product rounds as written on paper") << "[3 * 2.675]"
                                                        << "%2.2n"
                                                        << "8.03";
    QTest::newRow("sum rounds as written on paper") << "[SUM(sdbst.\"金额\") + 0.005]"
                                                    << "%2.2f"
                                                    << "33.76";
    QTest::newRow("%2.2n negative") << "[-1234.5]"
                                    << "%2.2n"
                                    << "-1,234.50";
    QTest::newRow("%2.2f no separator") << "[1234.5]"
                                        << "%2.2f"
                                        << "1234.50";
    QTest::newRow("%g shortest") << "[2.50]"
                                 << "%g"
                                 << "2.5";
    QTest::newRow("format on field") << "[xhbdbst.\"欠款金额\"]"
                                     << "%2.2n"
                                     << "1,234.50";
    // The format applies to each bracketed expression on its own, and the literal text between
    // them stays as it is.
    QTest::newRow("format each expression") << "[1] / [2]"
                                            << "%2.1f"
                                            << "1.0 / 2.0";
    // Text that reads as a number is formatted as one, while other text and nulls pass through the
    // number format unchanged, as the rows below show.
    QTest::newRow("numeric text formatted") << "[xhbdbst.\"编号\"]"
                                            << "%2.2f"
                                            << "12.50";
    QTest::newRow("text left alone") << "[xhbdbst.\"客户名称\"]"
                                     << "%2.2n"
                                     << "华丰五金";
    QTest::newRow("null stays empty") << "[xhbdbst.\"备注\"]"
                                      << "%2.2n"
                                      << "";
    // Lowercase mm means the month here. In a plain Qt date pattern it would mean minutes, so this
    // pattern cannot go to Qt as it stands.
    QTest::newRow("date chinese") << "[xhbdbst.\"日期\"]"
                                  << "yyyy年mm月dd日"
                                  << "2013年07月25日";
    QTest::newRow("date qt pattern") << "[xhbdbst.\"日期\"]"
                                     << "dd.MM.yyyy"
                                     << "25.07.2013";
}

void TestReportExpression::displayFormats()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(render(text, format), expected);
}

void TestReportExpression::formatDecimalRoundsTheWrittenDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // Each of these is just below the half in binary; the printed value must round up.
    QTest::newRow("2.675") << 2.675 << 2 << "2.68";
    QTest::newRow("1.005") << 1.005 << 2 << "1.01";
    QTest::newRow("1.45 to 1") << 1.45 << 1 << "1.5";
    // 0.125 is exact in binary, a true tie. It goes away from zero to 0.13, where rounding half to
    // even would give 0.12.
    QTest::newRow("0.125 away from zero") << 0.125 << 2 << "0.13";
    QTest::newRow("negative half away from zero") << -2.675 << 2 << "-2.68";
    // Rounding up the last 9 has to carry through all the digits, add a new leading one and then
    // place the commas for the longer number.
    QTest::newRow("carry through nines") << 999999.995 << 2 << "1,000,000.00";
    // A negative value that rounds to zero must drop its sign, so "-0.00" is never printed.
    QTest::newRow("negative rounds to zero") << -0.004 << 2 << "0.00";
    QTest::newRow("big integer") << 123456789012.0 << 0 << "123,456,789,012";
    QTest::newRow("eight decimals") << 0.123456785 << 8 << "0.12345679";
}

void TestReportExpression::formatDecimalRoundsTheWrittenDecimal()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(formatDecimal(value, decimals, true), expected);
    // Without grouping the digits must be the same, so the expected text is reused with its commas
    // removed.
    QCOMPARE(formatDecimal(value, decimals, false), QString(expected).remove(u','));
}

// Checks what a registered function is given and how its result is printed. Both calls must
// happen, the number must arrive as 12.5 and the null must arrive as null.
void TestReportExpression::registeredFunctionReceivesValue()
{
    Layout l;
    Band b;
    b.kind = BandKind::ReportTitle;
    LayoutObject o;
    o.name = QStringLiteral("dx");
    o.rect = QRectF(0, 0, 50, 5);
    o.text = QStringLiteral("[LTU(xhbdbst.\"总金额\")]|[LTU(xhbdbst.\"空\")]");
    b.objects.append(o);
    l.bands = {b};
    Report r;
    r.setLayout(l);
    r.bindSource(DataSource::fromRow(QStringLiteral("xhbdbst"),
                                     {{QStringLiteral("总金额"), 12.5}, {QStringLiteral("空"), QVariant()}}));
    QVariantList seen;
    // The lambda keeps a reference to seen and runs during prepare(), so seen is to be read after
    // that call and has to outlive it.
    r.registerFunction(QStringLiteral("LTU"), [&](const QVariantList& args) -> QVariant {
        seen.append(args.value(0));
        if (args.value(0).isNull())
            return {};
        return QStringLiteral("壹拾贰元伍角");
    });
    const PreparedReport p = r.prepare();
    // The null returned by the second call prints as nothing after the bar. The object is named dx
    // but asked for as DX, so this lookup ignores case.
    QCOMPARE(p.pages.first().textsOf(QStringLiteral("DX")), QStringList{QStringLiteral("壹拾贰元伍角|")});
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).toDouble(), 12.5);
    QVERIFY(seen.at(1).isNull());
}

// Separates two kinds of failure. A reference or function that cannot be found prints as empty,
// while an expression that cannot be parsed stays in the output as written. Both leave a warning.
void TestReportExpression::unknownReferencesPrintEmptyAndWarn()
{
    QStringList warnings;
    QCOMPARE(render(QStringLiteral("a[nosuch.\"x\"]b[xhbdbst.\"没有\"]c"), {}, &warnings), QStringLiteral("abc"));
    QCOMPARE(warnings.size(), 2);
    QVERIFY(warnings.at(0).contains(QStringLiteral("nosuch")));
    QVERIFY(warnings.at(1).contains(QStringLiteral("没有")));
    QCOMPARE(render(QStringLiteral("[nofunc(1)]"), {}, &warnings), QString());
    QVERIFY(warnings.join(u' ').contains(QStringLiteral("nofunc")));
    QCOMPARE(render(QStringLiteral("x[1 +]y"), {}, &warnings), QStringLiteral("x[1 +]y"));
    QVERIFY(!warnings.isEmpty());
    // Deeply nested input is refused, not a crash.
    const QString deep = QStringLiteral("[") + QString(100000, u'(') + u'1' + QString(100000, u')') + u']';
    QCOMPARE(render(deep, {}, &warnings), deep);
    QVERIFY(warnings.join(u' ').contains(QStringLiteral("nested")));
    // A long run of minus signs nests as well, without any parentheses, and is refused in the same
    // way.
    const QString deepNot = QStringLiteral("[") + QString(50000, u'-') + u'1' + u']';
    QCOMPARE(render(deepNot, {}, &warnings), deepNot);
    // A flat sum of 100,000 additions has no nesting in its text, yet it too is handed back
    // unchanged.
    QString longSum = QStringLiteral("[1");
    for (int i = 0; i < 100000; ++i)
        longSum += QStringLiteral("+1");
    longSum += u']';
    QCOMPARE(render(longSum, {}, &warnings), longSum);
}

// Text in the layout is a template, but text given through setText() is data and prints literally.
// Otherwise a name with brackets, such as "[总店] 1+1", would be evaluated. The second prepare() on
// the same report must pick up the new text.
void TestReportExpression::runtimeTextIsNotReadAsExpression()
{
    Layout l;
    Band b;
    b.kind = BandKind::ReportTitle;
    LayoutObject o;
    o.name = QStringLiteral("kfmc");
    o.rect = QRectF(0, 0, 50, 5);
    o.text = QStringLiteral("[1+1]");
    b.objects.append(o);
    l.bands = {b};
    Report r;
    r.setLayout(l);
    QCOMPARE(r.prepare().pages.first().textsOf(QStringLiteral("kfmc")), QStringList{QStringLiteral("2")});
    QVERIFY(r.setText(QStringLiteral("KFMC"), QStringLiteral("[总店] 1+1")));
    QCOMPARE(r.prepare().pages.first().textsOf(QStringLiteral("kfmc")), QStringList{QStringLiteral("[总店] 1+1")});
}

// The test class is declared in this source file, so the moc output has to be included below for
// its slots to be found.
QTEST_MAIN(TestReportExpression)
#include "tst_report_expression.moc"
