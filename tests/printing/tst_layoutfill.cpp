/*
 * Tests how a delivery note layout is filled from the company, the customer and the current note.
 * The fixture sets up a database with one customer and three lines; its print() stores a small
 * layout under a format name, lets NotePrinter load it into a Report and returns the pages.
 * Objects are matched by name, and those the program does not fill keep the text "stored", which
 * separates filled from untouched ones. The format name, the fill purpose and the company's
 * settings change the outcome. The last two tests go through loadDefault() instead.
 */
#include "data/Database.h"
#include "printing/LayoutFill.h"
#include "printing/LayoutStore.h"
#include "printing/NotePrinter.h"
#include "report/Report.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace ostrel;
using namespace ostrel::report;
using ostrel::test::TestDatabase;

namespace {

// A one-band layout holding a text object "stored" for each name (a barcode for shdbc,
// a picture for gsbz), and the price column memo22 over the lines.
QByteArray smallLayout(const QStringList& names)
{
    Layout l;
    Band title;
    title.name = QStringLiteral("Title");
    title.kind = BandKind::ReportTitle;
    // The longest list used with this helper has nine names; nine objects of height 4 take 36,
    // which stays within the band.
    title.heightMm = 40;
    double y = 0;
    for (const QString& n : names) {
        LayoutObject o;
        o.name = n;
        o.rect = QRectF(0, y, 60, 4);
        o.text = QStringLiteral("stored");
        if (n == u"shdbc") {
            o.kind = ObjectKind::Barcode;
            // For a barcode "0" plays the part of "stored": reading it back means that the program
            // left the object alone.
            o.text = QStringLiteral("0");
            o.rect.setHeight(10);
        } else if (n == u"gsbz") {
            o.kind = ObjectKind::Picture;
            o.text.clear();
        }
        title.objects << o;
        // Objects are stacked by their own height, so a taller barcode pushes the next one down
        // and nothing overlaps.
        y += o.rect.height();
    }
    Band lines;
    lines.name = QStringLiteral("Lines");
    lines.kind = BandKind::MasterData;
    // The source name has to be the one NotePrinter binds the note's lines to, and the price
    // expression below uses it too.
    lines.source = QStringLiteral("sdbst");
    lines.heightMm = 5;
    LayoutObject price;
    price.name = QStringLiteral("memo22");
    price.rect = QRectF(0, 0, 30, 5);
    price.text = QStringLiteral("[sdbst.\"售价\"]");
    // The layout's own format shows two decimals. The price decimals rows of companyAndNoteObjects
    // test when the company's setting replaces it.
    price.displayFormat = QStringLiteral("%2.2n");
    lines.objects << price;
    l.bands << title << lines;
    return l.toJson();
}

// A fresh database with known company, customer and lines. Test functions build one per data row,
// so an UPDATE in one row cannot affect the next.
struct Fixture {
    TestDatabase t;
    qint64 psid = 0;
    Session session;

    Fixture()
    {
        // The two names differ so that a test can tell which one is printed; with 打印用户名 switched
        // on, the issuer is the entered name.
        session.storedName = QStringLiteral("Admin");
        session.enteredName = QStringLiteral("小王");
        // There is no WHERE and no insert: this relies on a new database already holding the
        // company row.
        t->execute(QStringLiteral("UPDATE 销货单位 SET 中文名称 = '东方贸易有限公司', 英文名称 = 'Orient Trading', "
                                  "公司地址 = '东方路8号', 公司电话 = '021-5555', 公司传真 = '021-6666', "
                                  "开单人 = '张三', 送货人 = '李四', 送货单备注 = '货物当面点清'"));
        // insert() returns the value of the key column named last. It links the customer, its
        // lines and the note.
        psid = t->insert(QStringLiteral("cust"),
                         {{QStringLiteral("FatherId"), 0},
                          {QStringLiteral("客户名称"), QStringLiteral("华东五金")},
                          {QStringLiteral("送货地址"), QStringLiteral("南京路1号")}},
                         QStringLiteral("psid"));
        // The price has more decimals than are printed, so rounding is visible: 1.23 with two
        // places and 1.235 with three. This line must stay first, as the price tests read the
        // first line.
        addLine(QStringLiteral("螺丝"), 2, 1.23456, QVariant());
        addLine(QStringLiteral("垫片"), 0, 3.0, 0); // nothing to deliver
        addLine(QStringLiteral("螺母"), 0, 0.5, 4); // loose pieces only
    }
    // Quantity and loose pieces are variants so that null can be stored. The amount leaves loose
    // pieces out: 螺丝 gets 2 × 1.23456 = 2.46912, while 螺母 gets 0 despite its four pieces.
    void addLine(const QString& name, const QVariant& qty, double price, const QVariant& loose)
    {
        t->insert(QStringLiteral("cust_sp"),
                  {{QStringLiteral("psid"), psid},
                   {QStringLiteral("客户名称"), QStringLiteral("华东五金")},
                   {QStringLiteral("名称"), name},
                   {QStringLiteral("数量"), qty},
                   {QStringLiteral("售价"), price},
                   {QStringLiteral("散数"), loose},
                   {QStringLiteral("金额"), qty.toDouble() * price}},
                  QStringLiteral("id"));
    }
    CurrentNote note(double total = 2.47) const
    {
        CurrentNote n;
        n.psid = psid;
        n.customerName = QStringLiteral("华东五金");
        // The number and the barcode value below are different on purpose of telling them apart:
        // shdno must print A0009 and the barcode A0007.
        n.source.number = QStringLiteral("A0009");
        n.source.dateText = QStringLiteral("2024年05月07日");
        n.source.amountInWords = QStringLiteral("人民币贰圆肆角柒分");
        n.source.total = total;
        n.source.barcodeValue = QStringLiteral("A0007");
        return n;
    }
    PreparedReport print(const QString& format, const QStringList& names, FillPurpose purpose, const CurrentNote& n,
                         QString* refusal = nullptr)
    {
        // The layout has to be saved before load(), which looks it up by the format name.
        LayoutStore(t.db()).save(format, smallLayout(names));
        Report r;
        // An empty answer means success; anything else is the refusal text, and the caller then
        // gets a report without pages.
        const QString why = NotePrinter(t.db(), session).load(r, format, n, purpose, NotePrinter::Lines::All);
        if (refusal)
            *refusal = why;
        return why.isEmpty() ? r.prepare() : PreparedReport{};
    }
};

// An object that was not placed gives an empty list, as does a report without pages. The price
// hiding test relies on this to recognise hidden objects.
QStringList texts(const PreparedReport& p, const QString& name)
{
    return p.pages.isEmpty() ? QStringList{} : p.pages.first().textsOf(name);
}

} // namespace

class TestLayoutFill : public QObject {
    Q_OBJECT
private slots:
    void amountBoxes_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("boxes");
        // The total is spread over eight boxes down to the fen, so 123456.78 becomes the digits
        // 12345678. The characters are compared exactly: the boxes use 貳, while the amount in
        // words in note() has 贰.
        QTest::newRow("all eight") << 123456.78 << "壹貳叁肆伍陆柒捌";
        // Leading places are filled with 零 and not left blank: 0.05 is 00000005.
        QTest::newRow("fen only") << 0.05 << "零零零零零零零伍";
        QTest::newRow("jiao") << 0.5 << "零零零零零零伍零";
        // The largest total that fits eight digits. One fen more needs nine, and then the boxes
        // keep their stored text, as they do for a negative total.
        QTest::newRow("largest") << 999999.99 << "玖玖玖玖玖玖玖玖";
        QTest::newRow("too long: stored") << 1000000.0 << "storedstoredstoredstoredstoredstoredstoredstored";
        QTest::newRow("negative: stored") << -5.0 << "storedstoredstoredstoredstoredstoredstoredstored";
    }
    void amountBoxes()
    {
        QFETCH(double, total);
        QFETCH(QString, boxes);
        Fixture f;
        // Upper-case names in the layout: the program's m1…m8 still find them.
        QStringList names;
        for (int i = 1; i <= 8; ++i)
            names << QStringLiteral("M%1").arg(i);
        const PreparedReport p = f.print(QStringLiteral("箱格式"), names, FillPurpose::DirectPrint, f.note(total));
        QString joined;
        // Joined in box order, so a digit in the wrong box fails just like a wrong digit.
        for (const QString& n : names)
            joined += texts(p, n).join(QString());
        QCOMPARE(joined, boxes);
    }

    void digitString_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("digits");
        // The amount is written with two decimals and the point is removed: 1234.5 becomes 1234.50
        // and then 123450.
        QTest::newRow("one decimal") << 1234.5 << "123450";
        // Nine digits are the limit, counted from the left: 12345678.90 gives 1234567890, and the
        // last digit is cut off.
        QTest::newRow("tenth digit dropped") << 12345678.9 << "123456789";
        // The zero before the point stays, so 0.05 gives three digits and not just 5.
        QTest::newRow("cents") << 0.05 << "005";
    }
    void digitString()
    {
        QFETCH(double, amount);
        QFETCH(QString, digits);
        QCOMPARE(LayoutFill::digitString(amount), digits);
    }

    void companyAndNoteObjects_data()
    {
        // update is an SQL statement run before printing, or empty to keep the fixture's data.
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        QTest::newRow("phone and fax") << ""
                                       << "dhcz"
                                       << "电话: 021-5555 传真: 021-6666";
        // Phone and fax form one text. If either is null or empty, the whole text is blank, so no
        // label is printed without its number.
        QTest::newRow("fax null") << "UPDATE 销货单位 SET 公司传真 = NULL"
                                  << "dhcz"
                                  << "";
        QTest::newRow("phone empty") << "UPDATE 销货单位 SET 公司电话 = ''"
                                     << "dhcz"
                                     << "";
        QTest::newRow("issuer fixed") << ""
                                      << "kdr"
                                      << "张三";
        QTest::newRow("issuer signed in") << "UPDATE 销货单位 SET 打印用户名 = 1"
                                          << "kdr"
                                          << "小王";
        QTest::newRow("deliverer") << ""
                                   << "shr"
                                   << "李四";
        QTest::newRow("remark") << ""
                                << "shdbz"
                                << "货物当面点清";
        // The layout stores this object as gsmc; asking for it in capitals checks that the page
        // lookup ignores case.
        QTest::newRow("company") << ""
                                 << "GSMC"
                                 << "东方贸易有限公司";
        QTest::newRow("number") << ""
                                << "shdno"
                                << "A0009";
        QTest::newRow("date") << ""
                              << "shrq"
                              << "2024年05月07日";
        QTest::newRow("capitals") << ""
                                  << "dxje"
                                  << "人民币贰圆肆角柒分";
        // Stays as stored under an ordinary format name; formatNamesSwitchSpecialObjects has the
        // name that fills it.
        QTest::newRow("english name only for Quenby") << ""
                                                      << "ywmc"
                                                      << "stored";
        // A setting of 3 replaces the two decimals of the layout: 1.23456 prints as 1.235. The
        // next two rows show that 0 and null leave the layout's format in force.
        QTest::newRow("price decimals 3") << "UPDATE 销货单位 SET 小数位数 = 3"
                                          << "memo22"
                                          << "1.235";
        QTest::newRow("price decimals 0 keeps") << "UPDATE 销货单位 SET 小数位数 = 0"
                                                << "memo22"
                                                << "1.23";
        QTest::newRow("price decimals null keeps") << "UPDATE 销货单位 SET 小数位数 = NULL"
                                                   << "memo22"
                                                   << "1.23";
    }
    void companyAndNoteObjects()
    {
        QFETCH(QString, update);
        QFETCH(QString, object);
        QFETCH(QString, expected);
        Fixture f;
        // Only the issuer row contains "= 1". It is rewritten because the spelling of a true value
        // depends on the database in use.
        if (!update.isEmpty())
            f.t->execute(update.replace(QStringLiteral("= 1"), QStringLiteral("= ") + f.t->boolLiteral(true)));
        const PreparedReport p = f.print(QStringLiteral("我的格式"),
                                         {QStringLiteral("dhcz"), QStringLiteral("kdr"), QStringLiteral("shr"),
                                          QStringLiteral("shdbz"), QStringLiteral("gsmc"), QStringLiteral("shdno"),
                                          QStringLiteral("shrq"), QStringLiteral("dxje"), QStringLiteral("ywmc")},
                                         FillPurpose::DirectPrint, f.note());
        QCOMPARE(texts(p, object).value(0), expected);
    }

    void formatNamesSwitchSpecialObjects()
    {
        // Both formats store the same objects, so any difference on the page comes from the format
        // name: the first fills the English name and leaves the barcode, the second does the
        // reverse.
        Fixture f;
        const QStringList names = {QStringLiteral("ywmc"), QStringLiteral("shdbc")};
        const PreparedReport quenby =
            f.print(QStringLiteral("Quenby格式(不打单价)"), names, FillPurpose::DirectPrint, f.note());
        QCOMPARE(texts(quenby, QStringLiteral("ywmc")), QStringList{QStringLiteral("Orient Trading")});
        QCOMPARE(quenby.pages[0].itemsNamed(QStringLiteral("shdbc")).value(0)->barcodeValue, QStringLiteral("0"));
        const PreparedReport palvick =
            f.print(QStringLiteral("Palvick格式"), names, FillPurpose::DirectPrint, f.note());
        QCOMPARE(texts(palvick, QStringLiteral("ywmc")), QStringList{QStringLiteral("stored")});
        QCOMPARE(palvick.pages[0].itemsNamed(QStringLiteral("shdbc")).value(0)->barcodeValue, QStringLiteral("A0007"));
    }

    void priceHidingAndDateParts_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("customerHides");
        QTest::addColumn<bool>("pricesShown");
        QTest::addColumn<QString>("year");
        // Direct print ignores the customer's price setting, and it also leaves the separate date
        // parts unfilled, hence "stored" for the year.
        QTest::newRow("direct print never hides") << false << true << true << "stored";
        // In a preview the date 2024年05月07日 is split up: the year keeps its last two digits, and
        // month and day keep their leading zero.
        QTest::newRow("preview, customer shows") << true << false << true << "24";
        QTest::newRow("preview, customer hides") << true << true << false << "24";
    }
    void priceHidingAndDateParts()
    {
        QFETCH(bool, preview);
        QFETCH(bool, customerHides);
        QFETCH(bool, pricesShown);
        QFETCH(QString, year);
        Fixture f;
        // Mind the direction: true in this column is what hides the prices in a preview, although
        // its name reads the other way round.
        f.t->execute(QStringLiteral("UPDATE cust SET 是否打印单价 = :v"), {{QStringLiteral("v"), customerHides}});
        const PreparedReport p = f.print(QStringLiteral("我的格式"),
                                         {QStringLiteral("memo23"), QStringLiteral("memo29"), QStringLiteral("dxje"),
                                          QStringLiteral("yy"), QStringLiteral("mm"), QStringLiteral("dd")},
                                         preview ? FillPurpose::Preview : FillPurpose::DirectPrint, f.note());
        // Hidden means absent from the page, not blank. memo22 belongs to the line band and the
        // others to the title, so both places are covered; dxje goes too because the amount in
        // words gives away the total.
        for (const char* name : {"memo22", "memo23", "memo29", "dxje"})
            QVERIFY2(texts(p, QString::fromLatin1(name)).isEmpty() != pricesShown, name);
        QCOMPARE(texts(p, QStringLiteral("yy")).value(0), year);
        if (preview) {
            QCOMPARE(texts(p, QStringLiteral("mm")).value(0), QStringLiteral("05"));
            QCOMPARE(texts(p, QStringLiteral("dd")).value(0), QStringLiteral("07"));
        }
    }

    void logoFollowsTheCompanysChoice_data()
    {
        QTest::addColumn<bool>("printLogo");
        QTest::newRow("printed") << true;
        QTest::newRow("hidden") << false;
    }
    void logoFollowsTheCompanysChoice()
    {
        QFETCH(bool, printLogo);
        Fixture f;
        // PNG is lossless, so the one-colour picture must come back with exactly this red.
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        // Saving through the buffer needs it open for writing; the bytes end up in png, which is
        // then bound as the column's value.
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        f.t->execute(QStringLiteral("UPDATE 销货单位 SET 公司图标 = :p, 是否打印标志 = :v"),
                     {{QStringLiteral("p"), png}, {QStringLiteral("v"), printLogo}});
        const PreparedReport p =
            f.print(QStringLiteral("我的格式"), {QStringLiteral("gsbz")}, FillPurpose::DirectPrint, f.note());
        // A logo switched off is not placed at all, so the count is 0 and not an item without an
        // image.
        const QList<const PlacedItem*> items = p.pages[0].itemsNamed(QStringLiteral("gsbz"));
        QCOMPARE(items.size(), printLogo ? 1 : 0);
        if (printLogo) {
            QVERIFY(items[0]->printable);
            QCOMPARE(items[0]->image.pixelColor(4, 4), QColor(Qt::red));
        }
    }

    void linesOfTheCurrentNote()
    {
        // The general layout a new file starts with, filled as direct print fills it.
        Fixture f;
        Report r;
        // WithQuantity keeps lines with a quantity or loose pieces: 螺丝 has 2 and 螺母 has 4 loose,
        // while 垫片 has zero for both and drops out.
        const QString why = NotePrinter(f.t.db(), f.session)
                                .loadDefault(r, f.note(), FillPurpose::DirectPrint, NotePrinter::Lines::WithQuantity);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        PreparedReport p = r.prepare();
        QCOMPARE(p.pages.size(), 1);
        QCOMPARE(texts(p, QStringLiteral("spmc")), (QStringList{QStringLiteral("螺丝"), QStringLiteral("螺母")}));
        QCOMPARE(texts(p, QStringLiteral("khmc")), QStringList{QStringLiteral("华东五金")});
        QCOMPARE(texts(p, QStringLiteral("gsmc")), QStringList{QStringLiteral("东方贸易有限公司")});
        QCOMPARE(texts(p, QStringLiteral("shdno")), QStringList{QStringLiteral("A0009")});
        QCOMPARE(texts(p, QStringLiteral("memo29")), QStringList{QStringLiteral("2.47")});

        // The plain preview shows every working line.
        QVERIFY(NotePrinter(f.t.db(), f.session)
                    .loadDefault(r, f.note(), FillPurpose::Preview, NotePrinter::Lines::All)
                    .isEmpty());
        // The same Report was loaded a second time. Exactly three names must appear, so the second
        // load has to replace the earlier lines and not add to them.
        p = r.prepare();
        QCOMPARE(texts(p, QStringLiteral("spmc")),
                 (QStringList{QStringLiteral("螺丝"), QStringLiteral("垫片"), QStringLiteral("螺母")}));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("storeRow");
        QTest::addColumn<QString>("refusal");
        // With an empty default name the user is told that no default is set; the other rows name
        // the format whose layout is lacking.
        QTest::newRow("no default") << "" << false << NotePrinter::noDefaultText();
        QTest::newRow("not stored") << "别的格式" << false << NotePrinter::noLayoutText(QStringLiteral("别的格式"));
        QTest::newRow("row without layout") << "空格式" << true << NotePrinter::noLayoutText(QStringLiteral("空格式"));
        QTest::newRow("fixed form without layout")
            << "Tolvane送货格式" << true << NotePrinter::noLayoutText(QStringLiteral("Tolvane送货格式"));
    }
    void refusals()
    {
        QFETCH(QString, format);
        QFETCH(bool, storeRow);
        QFETCH(QString, refusal);
        Fixture f;
        LayoutStore store(f.t.db());
        // Saves a row with empty layout data, so the format exists but has nothing to load.
        if (storeRow)
            store.save(format, {});
        // loadDefault() takes no format name; it finds the one set here.
        store.setDefaultFormat(format);
        Report r;
        QCOMPARE(NotePrinter(f.t.db(), f.session)
                     .loadDefault(r, f.note(), FillPurpose::DirectPrint, NotePrinter::Lines::WithQuantity),
                 refusal);
        // As with any refusal, the report must stay unloaded, so that an empty note cannot be
        // printed.
        QVERIFY(!r.isLoaded());
    }
};

QTEST_MAIN(TestLayoutFill)
#include "tst_layoutfill.moc"
