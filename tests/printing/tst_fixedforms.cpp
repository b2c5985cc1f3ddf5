// Filling the pre-printed and fixed-row delivery forms: header objects, rows, amount boxes,
// the texts each column is written in, and which rows are emptied or kept.
#include "printing/LayoutFill.h"
#include "report/Report.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace ostrel;
using namespace ostrel::report;

namespace {

// These strings are keys as well as labels: formatFamily compares them exactly, letter case
// included, so one changed character turns a fixed form into the general family and its rows are
// no longer filled.
const QString formA = QStringLiteral("Corvane格式(套打)");
const QString formB = QStringLiteral("Mirtel格式(套打)");
const QString formC = QStringLiteral("Tolvane送货格式");
const QString formCReceipt = QStringLiteral("Tolvane收据格式");

// Goes through one column's rows before the next column, so {"d", "js"} with 2 rows gives d1, d2,
// js1, js2. Numbering starts at 1, as in the object names of the forms.
QStringList rowNames(const QStringList& columns, int rows)
{
    QStringList out;
    for (const QString& c : columns)
        for (int i = 1; i <= rows; ++i)
            out << c + QString::number(i);
    return out;
}

// Every object a form's fill may write, each holding the text "stored"; names may be given in
// any letter case.
QStringList allNames()
{
    // The list also holds objects that a given form must leave alone. A test can then tell
    // "written" from "kept", because an object the fill did not touch still reads "stored".
    QStringList names = {
        QStringLiteral("kfmc"), QStringLiteral("shdz"), QStringLiteral("rem"),   QStringLiteral("yy"),
        QStringLiteral("mm"),   QStringLiteral("dd"),   QStringLiteral("shdno"), QStringLiteral("shrq"),
        QStringLiteral("lxr"),  QStringLiteral("lxdh"), QStringLiteral("xslx"),  QStringLiteral("dxje"),
        QStringLiteral("ywy"),  QStringLiteral("kdry"), QStringLiteral("gsmc"),  QStringLiteral("ywmc"),
        QStringLiteral("gsdz"), QStringLiteral("dhcz"), QStringLiteral("wz"),    QStringLiteral("ddno"),
        QStringLiteral("mxx"),  QStringLiteral("ts"),   QStringLiteral("sl"),    QStringLiteral("xj"),
        QStringLiteral("yj"),   QStringLiteral("zp"),   QStringLiteral("rmb"),   QStringLiteral("gb"),
        QStringLiteral("my"),   QStringLiteral("bhs"),  QStringLiteral("ps"),    QStringLiteral("zzs"),
        QStringLiteral("xy"),   QStringLiteral("ym")};
    // The tests read these back as m1…m8, so neither the fill nor textsOf may depend on letter
    // case. Renaming them to lower case would lose that check.
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("M%1").arg(i); // upper case on purpose
    // Eight rows are made although the largest form has six. The surplus rows show whether a fill
    // stops at its own row count or runs on into objects it does not own.
    names << rowNames({QStringLiteral("d"), QStringLiteral("js"), QStringLiteral("p"), QStringLiteral("g"),
                       QStringLiteral("w"), QStringLiteral("s"), QStringLiteral("j"), QStringLiteral("je")},
                      8);
    return names;
}

// Builds one title band that holds every named object, so the same layout serves all the forms and
// the general formats. Objects are stacked 4 mm apart and none overlap.
Layout formLayout()
{
    Layout l;
    // The page is far taller than the band needs: 34 single names, 8 boxes and 64 row cells make
    // 106 objects, so the band is 106 × 4 + 20 = 444 mm high. Growing the list must keep the band
    // below the page height.
    l.page.heightMm = 2000;
    Band b;
    b.name = QStringLiteral("Form");
    b.kind = BandKind::ReportTitle;
    const QStringList names = allNames();
    b.heightMm = names.size() * 4.0 + 20;
    double y = 0;
    for (const QString& n : names) {
        LayoutObject o;
        o.name = n;
        o.rect = QRectF(0, y, 80, 4);
        o.text = QStringLiteral("stored");
        b.objects << o;
        y += 4;
    }
    // The logo is kept out of allNames because it is a picture and has no "stored" text; logoRule
    // looks for it by name among the prepared items instead.
    LayoutObject logo;
    logo.name = QStringLiteral("gsbz");
    logo.kind = ObjectKind::Picture;
    logo.rect = QRectF(100, 0, 10, 10);
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    // The bytes are taken after the save, because the buffer writes into png and the array is
    // still empty before that.
    logo.picture = png;
    b.objects << logo;
    l.bands << b;
    return l;
}

// One note line keyed by database column name. The amount is passed in and not worked out from
// quantity and price, so a test can give any combination, nulls included. Loose pieces default to
// 0, which is a real value and not null.
QVariantMap line(const QVariant& name, const QVariant& spec, const QVariant& qty, const QVariant& price,
                 const QVariant& amount, const QVariant& loose = 0)
{
    // The two codes and the remark are built from the name with different prefixes, so an expected
    // text such as "PO-螺丝" shows which field a column was filled from. A null name leaves just the
    // prefix.
    return {{QStringLiteral("商品编号"), QStringLiteral("P-") + name.toString()},
            {QStringLiteral("采购单号"), QStringLiteral("PO-") + name.toString()},
            {QStringLiteral("名称"), name},
            {QStringLiteral("规格型号"), spec},
            {QStringLiteral("单位"), QStringLiteral("个")},
            {QStringLiteral("备注"), QStringLiteral("注-") + name.toString()},
            {QStringLiteral("数量"), qty},
            {QStringLiteral("散数"), loose},
            {QStringLiteral("售价"), price},
            {QStringLiteral("金额"), amount}};
}

// The logo flag is false here, so wherever the company's choice is applied the logo disappears.
// logoRule relies on this to tell an applied choice from an untouched layout.
QVariantMap company()
{
    return {{QStringLiteral("中文名称"), QStringLiteral("东方贸易有限公司")},
            {QStringLiteral("英文名称"), QStringLiteral("Orient Trading")},
            {QStringLiteral("公司地址"), QStringLiteral("东方路8号")},
            {QStringLiteral("公司电话"), QStringLiteral("021-5555")},
            {QStringLiteral("公司传真"), QStringLiteral("021-6666")},
            {QStringLiteral("公司网址"), QStringLiteral("www.orient.cn")},
            {QStringLiteral("开单人"), QStringLiteral("张三")},
            {QStringLiteral("是否打印标志"), false}};
}

// The total and the amount in words are set on their own and do not follow the lines. Passing
// another total leaves the words unchanged, so a test that checks both has to keep the default.
NoteToPrint currentNote(const QList<QVariantMap>& lines, double total = 123456.78)
{
    NoteToPrint n;
    n.kind = NoteKind::Current;
    n.source.number = QStringLiteral("A0009");
    // Differs from the number above on purpose. The form B test for shdno expects A0007, which
    // proves that the fill takes this value and not A0009.
    n.source.barcodeValue = QStringLiteral("A0007");
    n.source.dateText = QStringLiteral("2024年05月07日");
    n.source.amountInWords = QStringLiteral("人民币壹拾贰万叁仟肆佰伍拾陆圆柒角捌分");
    n.source.total = total;
    // This header has no 送货单号, and its two spare fields hold a warning text. If the fill ever used
    // them for a current note, that text would turn up in the failed comparison.
    n.header = {{QStringLiteral("客户名称"), QStringLiteral("华东五金")},
                {QStringLiteral("送货地址"), QStringLiteral("南京路1号")},
                {QStringLiteral("备注"), QStringLiteral("下午送")},
                {QStringLiteral("联系人"), QStringLiteral("王经理")},
                {QStringLiteral("联系电话"), QStringLiteral("138000")},
                {QStringLiteral("订单号码"), QStringLiteral("DD-77")},
                {QStringLiteral("其它1"), QStringLiteral("not for the current note")},
                {QStringLiteral("其它2"), QStringLiteral("not for the current note")}};
    n.lines = lines;
    n.salesman = QStringLiteral("小李");
    return n;
}

// Starts from the current note to share date, words, total, lines and salesman, then changes the
// kind and the numbers. The header is replaced as a whole and not merged, so a field added to
// currentNote's header must be added here too if saved notes need it.
NoteToPrint savedNote(const QList<QVariantMap>& lines, double total = 123456.78)
{
    NoteToPrint n = currentNote(lines, total);
    n.kind = NoteKind::Saved;
    n.source.number = QStringLiteral("A0008");
    n.source.barcodeValue = QStringLiteral("A0008");
    n.header = {{QStringLiteral("送货单号"), QStringLiteral("A0008")},
                {QStringLiteral("客户名称"), QStringLiteral("华东五金")},
                {QStringLiteral("送货地址"), QStringLiteral("南京路1号")},
                {QStringLiteral("备注"), QStringLiteral("下午送")},
                {QStringLiteral("联系人"), QStringLiteral("王经理")},
                {QStringLiteral("联系电话"), QStringLiteral("138000")},
                {QStringLiteral("订单号码"), QStringLiteral("DD-77")},
                {QStringLiteral("其它1"), QStringLiteral("批次9")},
                {QStringLiteral("其它2"), QStringLiteral("批发")}};
    return n;
}

// Holds the prepared pages and reads texts back by object name. Both readers look at the first
// page; continuesOnFurtherSheets goes through the pages itself.
struct Filled {
    PreparedReport pages;
    QString text(const QString& name) const
    {
        // value(0) yields an empty page when nothing was prepared, so that case also ends in
        // "<absent>". The marker keeps a missing object apart from one whose text was emptied.
        const QStringList t = pages.pages.value(0).textsOf(name);
        return t.isEmpty() ? QStringLiteral("<absent>") : t.first();
    }
    // Joins the cells of one column with bars, and an emptied cell leaves nothing between them.
    // Quantities 1 and 2 followed by two blank rows read "1|2||".
    QString row(const QString& column, int count) const
    {
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << text(column + QString::number(i));
        return out.join(u'|');
    }
};

// Runs the whole path for one case: set the layout, fill it, prepare the pages. The order matters,
// since the fill writes into objects that the layout has to bring first, and prepare turns the
// filled objects into page items.
Filled fillForm(const QString& format, const NoteToPrint& note, FillPurpose purpose = FillPurpose::DirectPrint,
                QVariantMap companyRow = company())
{
    Report r;
    r.setLayout(formLayout());
    Session session;
    // The two session names differ so that the kdry test can show which one is printed: it expects
    // the entered name, not the stored one.
    session.storedName = QStringLiteral("Admin");
    session.enteredName = QStringLiteral("小王");
    LayoutFill(r, companyRow, session).fill(format, note, purpose, false);
    return {r.prepare()};
}

// Each quantity equals the line's position, so column s alone tells which line landed in which
// row. Quantities start at 1, so the rule that drops lines without a quantity from a current note
// removes none of these.
QList<QVariantMap> eightLines()
{
    QList<QVariantMap> lines;
    for (int i = 1; i <= 8; ++i)
        lines << line(QStringLiteral("货%1").arg(i), QStringLiteral("规%1").arg(i), i, 1.5, i * 1.5);
    return lines;
}

} // namespace

// Qt Test runs the private slots, and a slot named X_data supplies the rows for X. The two names
// must stay paired, and the QFETCH names and types must match the columns added, or the test
// aborts.
class TestFixedForms : public QObject {
    Q_OBJECT
private slots:
    void familiesByName_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("rows");
        QTest::newRow("A") << formA << int(FormatFamily::FormA) << 6;
        QTest::newRow("B") << formB << int(FormatFamily::FormB) << 4;
        QTest::newRow("C delivery") << formC << int(FormatFamily::FormC) << 6;
        QTest::newRow("C receipt") << formCReceipt << int(FormatFamily::FormC) << 6;
        // The general family has no fixed rows, which rowCount reports as 0. Code that divides by
        // the row count has to allow for that.
        QTest::newRow("Quenby is general") << QStringLiteral("Quenby格式") << int(FormatFamily::General) << 0;
        QTest::newRow("names compare exactly")
            << QStringLiteral("corvane格式(套打)") << int(FormatFamily::General) << 0;
    }
    void familiesByName()
    {
        QFETCH(QString, format);
        QFETCH(int, family);
        QFETCH(int, rows);
        QCOMPARE(int(formatFamily(format)), family);
        QCOMPARE(LayoutFill::rowCount(formatFamily(format)), rows);
    }

    // Numbers may come back from the database as text (a numeric column); they print alike.
    void valueTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("twoDecimals");
        QTest::newRow("whole") << QVariant(2.0) << "2"
                               << "2.00";
        QTest::newRow("half") << QVariant(2.5) << "2.5"
                              << "2.50";
        // 0.1 + 0.2 is stored as 0.30000000000000004. The quantity text must hide that tail and
        // still keep real decimals such as those of 2.675 below.
        QTest::newRow("binary noise") << QVariant(0.1 + 0.2) << "0.3"
                                      << "0.30";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. The expected 2.68 requires rounding the number as it is written in decimal.
        QTest::newRow("rounds as written") << QVariant(2.675) << "2.675"
                                           << "2.68";
        QTest::newRow("numeric text") << QVariant(QStringLiteral("12.5000")) << "12.5"
                                      << "12.50";
        // Null gives empty text in both styles, not "0" or "0.00", so a missing value stays
        // distinct from a real zero.
        QTest::newRow("null") << QVariant() << ""
                              << "";
    }
    void valueTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, quantity);
        QFETCH(QString, twoDecimals);
        QCOMPARE(LayoutFill::quantityText(value), quantity);
        QCOMPARE(LayoutFill::twoDecimalText(value), twoDecimals);
    }

    // The amount boxes of forms A and C, found under upper-case names, and mxx.
    void amountBoxes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("boxes");
        QTest::addColumn<QString>("mxx");
        const QString stored = QStringList(8, QStringLiteral("stored")).join(u'|');
        // Form B is left out because it has no amount boxes; formBLeavesAmountBoxes covers it.
        for (const QString& f : {formA, formC}) {
            const QByteArray tag = f.toUtf8();
            // The amount is taken as a number of cents with one digit to a box: 123456.78 becomes
            // 12345678, which fills the eight boxes exactly.
            QTest::newRow(tag + " 123456.78") << f << 123456.78 << "壹|貳|叁|肆|伍|陆|柒|捌"
                                              << "￥123456.78";
            // Small amounts are padded on the left with zeros: 0.05 is 5 cents, so 00000005 gives
            // seven 零 and then 伍.
            QTest::newRow(tag + " 0.05") << f << 0.05 << "零|零|零|零|零|零|零|伍"
                                         << "￥0.05";
            // The largest amount that fits, with all eight digits in use.
            QTest::newRow(tag + " 999999.99") << f << 999999.99 << "玖|玖|玖|玖|玖|玖|玖|玖"
                                              << "￥999999.99";
            // One cent more makes 100000000 cents, nine digits for eight boxes. The boxes then
            // keep the layout's texts instead of showing a cut-off amount, while mxx still prints
            // the full figure.
            QTest::newRow(tag + " 1000000.00") << f << 1000000.0 << stored << "￥1000000.00";
        }
    }
    void amountBoxes()
    {
        QFETCH(QString, format);
        QFETCH(double, total);
        QFETCH(QString, boxes);
        QFETCH(QString, mxx);
        // The single line amounts to 1 whatever the total is, so the boxes and mxx are shown to
        // come from the note's total and not from a sum of the lines.
        const Filled f =
            fillForm(format, currentNote({line(QStringLiteral("螺丝"), QStringLiteral("M6"), 1, 1, 1)}, total));
        QCOMPARE(f.row(QStringLiteral("m"), 8), boxes);
        QCOMPARE(f.text(QStringLiteral("mxx")), mxx);
    }

    // Form B has no amount boxes: they keep the layout's texts.
    void formBLeavesAmountBoxes()
    {
        const Filled f = fillForm(formB, currentNote({}));
        QCOMPARE(f.row(QStringLiteral("m"), 8), QStringList(8, QStringLiteral("stored")).join(u'|'));
        QCOMPARE(f.text(QStringLiteral("mxx")), QStringLiteral("￥123456.78"));
    }

    // What each column of a row says, per form: quantity text, two decimals, digit string.
    void rowTexts_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        // Line 1: 螺丝 / M6, 2.5 × 493.8 = 1234.5; line 2: 12345678.9, 3 loose pieces.
        QTest::newRow("A d: purchase number") << formA << false << "d"
                                              << "PO-螺丝|PO-大件";
        QTest::newRow("A p") << formA << false << "p"
                             << "螺丝|大件";
        // The second line has a null spec. Its cell is emptied and does not keep "stored", because
        // the row itself has a line.
        QTest::newRow("A g") << formA << false << "g"
                             << "M6|";
        QTest::newRow("A s: quantity text") << formA << false << "s"
                                            << "2.5|2";
        QTest::newRow("A j: two decimals") << formA << false << "j"
                                           << "493.80|6172839.45";
        // The digit string is the two-decimal amount without its point: 1234.5 is written as
        // 1234.50 and becomes 123450, ready for a form with pre-printed digit columns.
        QTest::newRow("A je: digit string") << formA << false << "je"
                                            << "123450|123456789";
        // The first line uses the default of 0 loose pieces, which prints as "0"; a zero is not
        // treated as blank.
        QTest::newRow("B js: loose pieces") << formB << false << "js"
                                            << "0|3";
        QTest::newRow("B je: two decimals") << formB << false << "je"
                                            << "1234.50|12345678.90";
        QTest::newRow("B w") << formB << true << "w"
                             << "个|个";
        QTest::newRow("C d: product code") << formC << false << "d"
                                           << "P-螺丝|P-大件";
        // For a current note form C puts name and spec together in p and uses g for the remark.
        // For a saved note p holds the name and g the spec, as the two saved rows below show.
        QTest::newRow("C current p: name / spec") << formC << false << "p"
                                                  << "螺丝 / M6|大件";
        QTest::newRow("C current g: remark") << formC << false << "g"
                                             << "注-螺丝|注-大件";
        QTest::newRow("C saved p: name") << formC << true << "p"
                                         << "螺丝|大件";
        QTest::newRow("C saved g: spec") << formC << true << "g"
                                         << "M6|";
        QTest::newRow("C je: digit string") << formCReceipt << true << "je"
                                            << "123450|123456789";
    }
    void rowTexts()
    {
        QFETCH(QString, format);
        QFETCH(bool, saved);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        const QList<QVariantMap> lines = {line(QStringLiteral("螺丝"), QStringLiteral("M6"), 2.5, 493.8, 1234.5),
                                          line(QStringLiteral("大件"), QVariant(), 2, 6172839.45, 12345678.9, 3)};
        const Filled f = fillForm(format, saved ? savedNote(lines) : currentNote(lines));
        QCOMPARE(f.row(column, 2), expected);
    }

    // The separator " / " may appear when both parts have text. A null and an empty string count
    // alike as missing, and then the other part stands alone.
    void formCProductText_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("spec");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << QVariant(QStringLiteral("螺丝")) << QVariant(QStringLiteral("M6")) << "螺丝 / M6";
        QTest::newRow("spec null") << QVariant(QStringLiteral("螺丝")) << QVariant() << "螺丝";
        QTest::newRow("name null") << QVariant() << QVariant(QStringLiteral("M6")) << "M6";
        QTest::newRow("spec empty") << QVariant(QStringLiteral("螺丝")) << QVariant(QString()) << "螺丝";
        QTest::newRow("neither") << QVariant() << QVariant() << "";
    }
    void formCProductText()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, spec);
        QFETCH(QString, expected);
        // The quantity of 1 is needed: a current note drops lines without quantity or loose
        // pieces, and the "name null" case would then find an empty row.
        QVariantMap l = line(name, spec, 1, 2, 2);
        const Filled f = fillForm(formC, currentNote({l}));
        QCOMPARE(f.text(QStringLiteral("p1")), expected);
    }

    // Rows without a line: forms B and C print them blank, form A keeps the layout's texts.
    // Lines beyond the form's rows go on further sheets (below); the first sheet holds the first ones.
    void rowsWithoutLines_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<QString>("quantities"); // s1…s8
        QTest::newRow("C four lines") << formC << 4 << "1|2|3|4|||stored|stored";
        QTest::newRow("C eight lines") << formC << 8 << "1|2|3|4|5|6|stored|stored";
        QTest::newRow("A four lines") << formA << 4 << "1|2|3|4|stored|stored|stored|stored";
        QTest::newRow("A eight lines") << formA << 8 << "1|2|3|4|5|6|stored|stored";
        // Form B has four rows, so rows 3 and 4 are blanked and s5 onwards is untouched.
        QTest::newRow("B two lines") << formB << 2 << "1|2|||stored|stored|stored|stored";
        QTest::newRow("B eight lines") << formB << 8 << "1|2|3|4|stored|stored|stored|stored";
        // A note without lines still prints one sheet with its rows blanked; with no sheet the
        // cells would read "<absent>".
        QTest::newRow("C no lines") << formC << 0 << "||||||stored|stored";
    }
    void rowsWithoutLines()
    {
        QFETCH(QString, format);
        QFETCH(int, lineCount);
        QFETCH(QString, quantities);
        const Filled f = fillForm(format, currentNote(eightLines().mid(0, lineCount)));
        QCOMPARE(f.row(QStringLiteral("s"), 8), quantities);
        // Every column of a blank row is emptied, not just the quantity.
        if (format == formC && lineCount == 4) {
            // Row 5 is the first row without a line when four lines are given.
            for (const char* c : {"d", "p", "g", "w", "j", "je"})
                QCOMPARE(f.text(QString::fromLatin1(c) + QStringLiteral("5")), QString());
        }
        if (format == formA && lineCount == 4) {
            for (const char* c : {"d", "p", "g", "w", "j", "je"})
                QCOMPARE(f.text(QString::fromLatin1(c) + QStringLiteral("5")), QStringLiteral("stored"));
        }
    }

    // A note with more lines than the form has rows prints on further sheets of the same form:
    // every line once, in order, the totals on the last sheet only, "续页" on each sheet after
    // the first and the sheet number on each.
    void continuesOnFurtherSheets_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("sheets");
        // The sheet count is lines divided by rows, rounded up: 15 lines on 6 rows give 6 + 6 + 3,
        // and on form B's 4 rows 4 + 4 + 4 + 3.
        QTest::newRow("A 15 lines") << formA << 15 << 3;
        QTest::newRow("B 15 lines") << formB << 15 << 4;
        QTest::newRow("C 15 lines") << formC << 15 << 3;
        // An exact multiple must not add an empty sheet at the end: 12 lines on 6 rows are 2
        // sheets.
        QTest::newRow("C 12 lines, two full sheets") << formC << 12 << 2;
        QTest::newRow("A 6 lines, one sheet") << formA << 6 << 1;
    }
    void continuesOnFurtherSheets()
    {
        QFETCH(QString, format);
        QFETCH(int, lineCount);
        QFETCH(int, sheets);
        QList<QVariantMap> lines;
        for (int i = 1; i <= lineCount; ++i)
            lines << line(QStringLiteral("货%1").arg(i), QStringLiteral("规%1").arg(i), i, 1.5, i * 1.5);
        const int rows = LayoutFill::rowCount(formatFamily(format));
        for (const NoteToPrint& note : {currentNote(lines), savedNote(lines)}) {
            const Filled f = fillForm(format, note);
            QCOMPARE(f.pages.pages.size(), sheets);
            // sheetCount works from the line count alone, before anything is filled, and has to
            // agree with the pages really prepared.
            QCOMPARE(LayoutFill::sheetCount(formatFamily(format), lineCount), sheets);
            QStringList printed;
            for (int k = 0; k < sheets; ++k) {
                const PreparedPage& page = f.pages.pages.at(k);
                // Unlike Filled::text, a missing object reads as empty here, so the isEmpty checks
                // below hold whether the fill empties the object or the page leaves it out.
                const auto text = [&page](const QString& name) { return page.textsOf(name).value(0); };
                for (int r = 1; r <= rows; ++r) {
                    const QString p = text(QStringLiteral("p%1").arg(r));
                    // Rows without a line are empty on forms B and C and still "stored" on form A,
                    // so both are skipped. Cutting at the first space turns form C's "货1 / 规1"
                    // into "货1", which lets one expected list serve every form.
                    if (!p.isEmpty() && p != u"stored")
                        printed << p.section(QLatin1Char(' '), 0, 0);
                }
                const bool last = k == sheets - 1;
                QCOMPARE(text(QStringLiteral("mxx")).isEmpty(), !last);
                // Form B never writes the boxes, so m8 would read "stored" on each sheet; the
                // amount in words is checked there instead.
                if (format != formB)
                    QCOMPARE(text(QStringLiteral("m8")).isEmpty(), !last);
                else
                    QCOMPARE(text(QStringLiteral("dxje")).isEmpty(), !last);
                // The sheet number is written when there is more than one sheet, such as "第2页
                // 共3页". A single sheet keeps the layout's text.
                QCOMPARE(text(QStringLiteral("ym")), sheets > 1 ? QStringLiteral("第%1页 共%2页").arg(k + 1).arg(sheets)
                                                                : QStringLiteral("stored"));
                QCOMPARE(text(QStringLiteral("xy")), k > 0 ? QStringLiteral("续页") : QStringLiteral("stored"));
                // The header is on every sheet.
                QCOMPARE(text(QStringLiteral("kfmc")), QStringLiteral("华东五金"));
            }
            QStringList expected;
            for (int i = 1; i <= lineCount; ++i)
                expected << QStringLiteral("货%1").arg(i);
            // Comparing the whole list catches a line that is missing, repeated or out of order
            // where two sheets meet.
            QCOMPARE(printed, expected);
        }
        // There is a question to ask when the note needs several sheets; for one sheet the text is
        // empty.
        QCOMPARE(LayoutFill::sheetsQuestion(format, sheets).isEmpty(), sheets == 1);
    }

    // The current note prints the lines with a quantity or loose pieces even when given all
    // its working lines; a saved note prints every line it has.
    void currentNotePrintsLinesWithQuantity()
    {
        // 甲 has zero for both values and 乙 null for both, so a current note drops them. 丙 stays
        // for its 5 loose pieces and 丁 for its quantity of 3, and they move up to rows 1 and 2,
        // leaving row 3 blank.
        const QList<QVariantMap> lines = {line(QStringLiteral("甲"), QVariant(), 0, 1, 0),
                                          line(QStringLiteral("乙"), QVariant(), QVariant(), 1, 0, QVariant()),
                                          line(QStringLiteral("丙"), QVariant(), 0, 1, 0, 5),
                                          line(QStringLiteral("丁"), QVariant(), 3, 1, 3)};
        QCOMPARE(fillForm(formC, currentNote(lines)).row(QStringLiteral("p"), 3), QStringLiteral("丙|丁|"));
        QCOMPARE(fillForm(formC, savedNote(lines)).row(QStringLiteral("p"), 4), QStringLiteral("甲|乙|丙|丁"));
        // A null field prints as empty text.
        QCOMPARE(fillForm(formA, savedNote(lines)).row(QStringLiteral("s"), 2), QStringLiteral("0|"));
    }

    // Rows that expect "stored" check what a form must not write. Where a source could be confused
    // with another, the fixtures give the candidates different values.
    void headerObjects_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        // Form A
        QTest::newRow("A kfmc") << formA << false << "kfmc"
                                << "华东五金";
        QTest::newRow("A shdz") << formA << true << "shdz"
                                << "南京路1号";
        QTest::newRow("A rem current") << formA << false << "rem"
                                       << "下午送";
        // The saved header does have a 备注, yet form A leaves rem alone for a saved note; the text
        // is written for a current note only.
        QTest::newRow("A rem saved: kept") << formA << true << "rem"
                                           << "stored";
        // The note's date is 2024年05月07日. The year box takes the last two digits, while month and
        // day keep their leading zero.
        QTest::newRow("A yy") << formA << false << "yy"
                              << "24";
        QTest::newRow("A mm") << formA << true << "mm"
                              << "05";
        QTest::newRow("A dd") << formA << false << "dd"
                              << "07";
        // The ticks, the 30 and the 17% appear in none of the note, company or session fixtures,
        // so the fill supplies them itself.
        QTest::newRow("A xj") << formA << false << "xj"
                              << "√";
        QTest::newRow("A zzs") << formA << true << "zzs"
                               << "√";
        QTest::newRow("A ts") << formA << false << "ts"
                              << "30";
        QTest::newRow("A sl") << formA << false << "sl"
                              << "17%";
        QTest::newRow("A no number") << formA << false << "shdno"
                                     << "stored";
        QTest::newRow("A no company") << formA << false << "gsmc"
                                      << "stored";
        // Form B
        QTest::newRow("B shdno current: as typed") << formB << false << "shdno"
                                                   << "A0007";
        QTest::newRow("B shdno saved") << formB << true << "shdno"
                                       << "A0008";
        QTest::newRow("B shrq") << formB << false << "shrq"
                                << "2024年05月07日";
        QTest::newRow("B lxr current") << formB << false << "lxr"
                                       << "王经理";
        // 联系人 is also present in the saved header, but the first spare field is used for lxr. The
        // current note takes 联系人.
        QTest::newRow("B lxr saved: 其它1") << formB << true << "lxr"
                                            << "批次9";
        QTest::newRow("B lxdh") << formB << true << "lxdh"
                                << "138000";
        QTest::newRow("B xslx current: kept") << formB << false << "xslx"
                                              << "stored";
        QTest::newRow("B xslx saved: 其它2") << formB << true << "xslx"
                                             << "批发";
        QTest::newRow("B dxje") << formB << false << "dxje"
                                << "人民币壹拾贰万叁仟肆佰伍拾陆圆柒角捌分";
        QTest::newRow("B ywy") << formB << true << "ywy"
                               << "小李";
        // Three candidate names exist in the fixtures: the company row's 开单人 and the session's
        // stored and entered names. The entered one is printed.
        QTest::newRow("B kdry") << formB << true << "kdry"
                                << "小王";
        QTest::newRow("B no marks") << formB << false << "xj"
                                    << "stored";
        QTest::newRow("B no date parts") << formB << false << "yy"
                                         << "stored";
        // Form C
        QTest::newRow("C shrq") << formC << true << "shrq"
                                << "2024年05月07日";
        QTest::newRow("C gsmc") << formC << false << "gsmc"
                                << "东方贸易有限公司";
        QTest::newRow("C gsdz") << formC << false << "gsdz"
                                << "东方路8号";
        QTest::newRow("C dhcz") << formC << false << "dhcz"
                                << "电话: 021-5555 传真: 021-6666";
        QTest::newRow("C wz") << formC << false << "wz"
                              << "www.orient.cn";
        QTest::newRow("C ddno current") << formC << false << "ddno"
                                        << "DD-77";
        // 订单号码 is DD-77 in both kinds of note, so the expected text shows that a saved note takes
        // the spare field instead.
        QTest::newRow("C ddno saved: 其它1") << formC << true << "ddno"
                                             << "批次9";
        QTest::newRow("C no English name") << formC << false << "ywmc"
                                           << "stored";
        QTest::newRow("C no number") << formC << false << "shdno"
                                     << "stored";
    }
    void headerObjects()
    {
        QFETCH(QString, format);
        QFETCH(bool, saved);
        QFETCH(QString, object);
        QFETCH(QString, expected);
        const QList<QVariantMap> lines = {line(QStringLiteral("螺丝"), QStringLiteral("M6"), 1, 1, 1)};
        const Filled f = fillForm(format, saved ? savedNote(lines) : currentNote(lines));
        QCOMPARE(f.text(object), expected);
    }

    // A saved note whose spare fields are null leaves the form's own texts.
    void nullSpareFieldsKeepTheLayout()
    {
        // The keys stay in the header with null values. The address is set to null as well to show
        // the contrast: an ordinary field that is null empties its object, while a null spare
        // field leaves the object as it was.
        NoteToPrint n = savedNote({});
        n.header[QStringLiteral("其它1")] = QVariant();
        n.header[QStringLiteral("其它2")] = QVariant();
        n.header[QStringLiteral("送货地址")] = QVariant();
        const Filled b = fillForm(formB, n);
        QCOMPARE(b.text(QStringLiteral("lxr")), QStringLiteral("stored"));
        QCOMPARE(b.text(QStringLiteral("xslx")), QStringLiteral("stored"));
        QCOMPARE(b.text(QStringLiteral("shdz")), QString());
        QCOMPARE(fillForm(formC, n).text(QStringLiteral("ddno")), QStringLiteral("stored"));
    }

    // One null part empties the entire phone and fax line, although the phone number is known. The
    // object does not fall back to the phone alone or to the layout's text.
    void faxNullEmptiesPhoneLine()
    {
        QVariantMap c = company();
        c[QStringLiteral("公司传真")] = QVariant();
        QCOMPARE(fillForm(formC, currentNote({}), FillPurpose::DirectPrint, c).text(QStringLiteral("dhcz")), QString());
    }

    // The English name goes only into the two Quenby formats.
    void englishNameOnlyForQuenby_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Quenby") << "Quenby格式"
                                << "Orient Trading";
        QTest::newRow("Quenby without prices") << "Quenby格式(不打单价)"
                                               << "Orient Trading";
        QTest::newRow("Palvick") << "Palvick格式"
                                 << "stored";
        QTest::newRow("other general") << "通用格式"
                                       << "stored";
        QTest::newRow("form C") << formC.toUtf8().constData() << "stored";
    }
    void englishNameOnlyForQuenby()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(fillForm(format, currentNote({})).text(QStringLiteral("ywmc")), expected);
    }

    // The logo: direct print applies the company's choice to every format; the format
    // window only to the general family and form C, so forms A and B keep the layout's.
    void logoRule_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("purpose");
        QTest::addColumn<bool>("shown");
        QTest::newRow("A direct") << formA << int(FillPurpose::DirectPrint) << false;
        QTest::newRow("A preview keeps") << formA << int(FillPurpose::Preview) << true;
        QTest::newRow("B preview keeps") << formB << int(FillPurpose::Preview) << true;
        QTest::newRow("C preview") << formC << int(FillPurpose::Preview) << false;
        QTest::newRow("general preview") << "通用格式" << int(FillPurpose::Preview) << false;
    }
    // The company row says not to print the logo. A logo still on the page therefore means that
    // the choice was not applied, and a count of 0 means that it was.
    void logoRule()
    {
        QFETCH(QString, format);
        QFETCH(int, purpose);
        QFETCH(bool, shown);
        const Filled f = fillForm(format, currentNote({}), FillPurpose(purpose));
        QCOMPARE(f.pages.pages.value(0).itemsNamed(QStringLiteral("gsbz")).size(), shown ? 1 : 0);
    }
};

// The test class is declared in this source file, so the moc output has to be included after it;
// without that include the class's meta-object code is missing and the program does not link.
QTEST_MAIN(TestFixedForms)
#include "tst_fixedforms.moc"
