// The layouts a new data file starts with: seeded once under their fixed names, never over a
// user's row; each loads, reads only fields its data sources have, and prepares; the
// delivery forms carry the named objects of their family.
//
// Set OSTREL_LAYOUT_PNG_DIR to a folder to get a preview and a printed image of each layout.
#include "data/Database.h"
#include "data/SchemaSteps.h"
#include "printing/LayoutFill.h"
#include "printing/LayoutStore.h"
#include "printing/NotePrinter.h"
#include "printing/PrintLog.h"
#include "report/Report.h"
#include "report/ReportOutput.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using namespace ostrel::report;
using ostrel::test::TestDatabase;

namespace {

// The order counts: seededOnceWithSortKeysAfterTheGeneralLayout compares the stored names, sorted
// by 排序, with the general layout followed by this list and then documents. everyLayoutPrepares
// also uses membership here to decide whether a layout is filled as a delivery note or bound as a
// document, so a new delivery form has to be added at its sorted place. The general layout is
// deliberately absent and is prepended where a test needs it.
const QStringList deliveryForms = {QStringLiteral("Corvane格式(套打)"), QStringLiteral("Mirtel格式(套打)"),
                                   QStringLiteral("Tolvane送货格式"),   QStringLiteral("Tolvane收据格式"),
                                   QStringLiteral("Quenby格式"),        QStringLiteral("Quenby格式(不打单价)"),
                                   QStringLiteral("Palvick格式")};
// bindDocumentSources tells these apart by name and treats any name it does not list as the
// statement, so a new document needs its own branch there as well as an entry here.
const QStringList documents = {QStringLiteral("入库单"), QStringLiteral("退货单"), QStringLiteral("客户对账单"),
                               QStringLiteral("客户订单")};

// Gives back only what the program wrote to standard output, decoded as UTF-8. The exit code is
// not looked at: a program that does not start yields an empty string, and the caller notices by
// comparing the text.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Blocks for at most 30 seconds, so a hanging program cannot stall the whole test run.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs the whole query and keeps its first row. With no rows, value(0) gives an empty map instead
// of reading past the end. The callers pass no ORDER BY, so they count on the query matching a
// single row.
QVariantMap first(Database& db, const QString& sql)
{
    return db.rows(sql).value(0);
}

// One of everything the layouts read, stored through the real tables so the field names
// the layouts use are checked against the schema.
void addSampleData(Database& db)
{
    // The key of the new customer is kept because the working lines in cust_sp are tied to their
    // customer through psid.
    const qint64 psid = db.insert(QStringLiteral("cust"),
                                  {{QStringLiteral("FatherId"), 0},
                                   {QStringLiteral("客户名称"), QStringLiteral("华东五金")},
                                   {QStringLiteral("送货地址"), QStringLiteral("南京路1号")},
                                   {QStringLiteral("联系电话"), QStringLiteral("021-1234")},
                                   {QStringLiteral("联系人"), QStringLiteral("王经理")},
                                   {QStringLiteral("订单号码"), QStringLiteral("DD-77")},
                                   {QStringLiteral("业务员"), QStringLiteral("小李")}},
                                  QStringLiteral("psid"));
    // Eight names make eight note lines, more than the six or four rows of the fixed-row forms, so
    // those forms have to continue on a second sheet. The first three names are used again for the
    // document lines further down.
    const QStringList names = {QStringLiteral("六角螺丝"), QStringLiteral("平垫片"),     QStringLiteral("弹簧垫圈"),
                               QStringLiteral("膨胀螺栓"), QStringLiteral("不锈钢螺母"), QStringLiteral("自攻钉"),
                               QStringLiteral("铆钉"),     QStringLiteral("木螺丝")};
    // Every line is stored twice, as a working line of the customer in cust_sp and as a line of
    // the saved note in shdsp, so the current and the saved note print the same content.
    // Quantities run 2.5, 3.5 … 9.5, which makes each line recognisable on paper:
    // everyLayoutPrepares works out from the quantity which line landed in which row.
    for (int i = 0; i < names.size(); ++i) {
        const QVariantMap line{{QStringLiteral("客户名称"), QStringLiteral("华东五金")},
                               {QStringLiteral("商品编号"), QStringLiteral("LS-%1").arg(101 + i)},
                               {QStringLiteral("名称"), names.at(i)},
                               {QStringLiteral("规格型号"), QStringLiteral("M%1×%2").arg(6 + i).arg(20 + 5 * i)},
                               {QStringLiteral("单位"), QStringLiteral("盒")},
                               {QStringLiteral("数量"), 2.5 + i},
                               {QStringLiteral("售价"), 12.8 * (i + 1)},
                               {QStringLiteral("金额"), (2.5 + i) * 12.8 * (i + 1)},
                               {QStringLiteral("备注"), i == 0 ? QStringLiteral("加急") : QString()},
                               {QStringLiteral("采购单号"), QStringLiteral("PO-88")}};
        // The two copies differ only in their link: psid ties the working line to the customer,
        // 送货单号 ties the saved line to the note. The saved number must equal the one in the shd row
        // below, because statementRows joins the tables on it.
        QVariantMap working = line;
        working[QStringLiteral("psid")] = psid;
        db.insert(QStringLiteral("cust_sp"), working, QStringLiteral("id"));
        QVariantMap saved = line;
        saved[QStringLiteral("送货单号")] = QStringLiteral("A0008");
        db.insert(QStringLiteral("shdsp"), saved, QStringLiteral("spid"));
    }
    // The only saved note, so a plain SELECT * FROM shd finds it. Its total is a fixed 1234.5 and
    // not the sum of the lines, which is 12.8 × 258 = 3302.40. A layout that prints 1234.50
    // therefore shows the total handed to it, and one that adds up its lines shows something else.
    db.insert(QStringLiteral("shd"),
              {{QStringLiteral("送货单号"), QStringLiteral("A0008")},
               {QStringLiteral("日期"), QStringLiteral("2024年05月07日")},
               {QStringLiteral("日期2"), QDate(2024, 5, 7)},
               {QStringLiteral("客户名称"), QStringLiteral("华东五金")},
               {QStringLiteral("送货地址"), QStringLiteral("南京路1号")},
               {QStringLiteral("联系电话"), QStringLiteral("021-1234")},
               {QStringLiteral("联系人"), QStringLiteral("王经理")},
               {QStringLiteral("状态"), QStringLiteral("已打印")},
               {QStringLiteral("总金额"), 1234.5},
               {QStringLiteral("大写金额"), QStringLiteral("人民币壹仟贰佰叁拾肆圆伍角")}},
              QStringLiteral("rid"));

    const QDate day(2024, 5, 7);
    // One header row for each of the three documents. The document number comes from the first two
    // letters of the table name: purm gives PU2024050001, thm gives TH2024050001 and ddm gives
    // DD2024050001. The detail rows below spell the same numbers out, so both places have to
    // change together.
    for (const char* t : {"purm", "thm", "ddm"}) {
        const QString table = QString::fromLatin1(t);
        QVariantMap h{{QStringLiteral("单据编号"), table.left(2).toUpper() + QStringLiteral("2024050001")},
                      {QStringLiteral("日期"), day},
                      {QStringLiteral("仓库名称"), QStringLiteral("总仓")},
                      {QStringLiteral("工号"), QStringLiteral("小王")}};
        // Only purm names a supplier; the other two headers name a customer. Both the column and
        // the value depend on the table.
        h[table == u"purm" ? QStringLiteral("供应商") : QStringLiteral("客户名称")] =
            table == u"purm" ? QStringLiteral("宁波紧固件厂") : QStringLiteral("华东五金");
        db.insert(table, h, QStringLiteral("rid"));
    }
    // The three detail tables share the columns in l. Each gets its own copy, extended with its
    // document number and the columns that only its own kind of line is given, so nothing from one
    // table leaks into the next insert.
    for (int i = 0; i < 3; ++i) {
        QVariantMap l{{QStringLiteral("商品编号"), QStringLiteral("LS-%1").arg(101 + i)},
                      {QStringLiteral("名称"), names.at(i)},
                      {QStringLiteral("规格型号"), QStringLiteral("M%1").arg(6 + i)},
                      {QStringLiteral("单位"), QStringLiteral("盒")},
                      {QStringLiteral("数量"), 10 + i},
                      {QStringLiteral("金额"), 100.5 * (i + 1)},
                      {QStringLiteral("备注"), QStringLiteral("—")}};
        QVariantMap p = l;
        p[QStringLiteral("单据编号")] = QStringLiteral("PU2024050001");
        p[QStringLiteral("进价")] = 9.5;
        p[QStringLiteral("折扣")] = 95;
        db.insert(QStringLiteral("purd"), p, QStringLiteral("ID"));
        QVariantMap r = l;
        r[QStringLiteral("单据编号")] = QStringLiteral("TH2024050001");
        r[QStringLiteral("送货单号")] = QStringLiteral("A0008");
        r[QStringLiteral("售价")] = 10.05;
        db.insert(QStringLiteral("thd"), r, QStringLiteral("ID"));
        QVariantMap o = l;
        o[QStringLiteral("单据编号")] = QStringLiteral("DD2024050001");
        o[QStringLiteral("合同货号")] = QStringLiteral("HT-5");
        o[QStringLiteral("售价")] = 10.05;
        o[QStringLiteral("送货日期")] = QDate(2024, 5, 20);
        db.insert(QStringLiteral("ddd"), o, QStringLiteral("ID"));
    }
}

// The statement rows as the statement window reads them.
QList<QVariantMap> statementRows(Database& db)
{
    // The LEFT JOIN keeps a note that has no lines: it comes back as one row whose line fields are
    // null. 月份 is selected as a constant empty text, so the rows have a field of that name
    // although it is not read from either table.
    return db.rows(QStringLiteral(
        "SELECT shd.送货单号, shd.客户名称, shd.送货车牌, '' AS 月份, shd.日期2, shd.状态, shd.业务员, shdsp.id, "
        "shdsp.采购单号, shdsp.商品编号, shdsp.名称, shdsp.规格型号, shdsp.类别, shdsp.单位, shdsp.数量, shdsp.售价, "
        "shdsp.折扣, shdsp.金额, shdsp.产地, shdsp.备注 FROM shd LEFT JOIN shdsp ON shd.送货单号 = shdsp.送货单号 "
        "ORDER BY shd.送货单号, shdsp.id"));
}

// addSampleData does not insert into 销货单位. The tests change that table with UPDATE, which would
// touch nothing in an empty table, so they count on the row a new data file already has. Make such
// changes before filling a form, because the row is read at that moment.
QVariantMap companyRow(Database& db)
{
    return first(db, QStringLiteral("SELECT * FROM 销货单位"));
}

// A delivery form filled for the current or the saved note, as the note printer fills it.
void fillDeliveryForm(Database& db, Report& r, const QString& format, bool saved,
                      const QString& number = QStringLiteral("A0008"))
{
    // The note is put together in the order the program needs it: header and lines from the
    // tables, then the fields that come from no table, then the bound sources, and last the fill.
    // The saved note reads shd and shdsp, the current one cust and cust_sp, where the sample
    // customer's name is the search key. A test that renames the customer in cust would find
    // neither header nor lines.
    NoteToPrint n;
    n.kind = saved ? NoteKind::Saved : NoteKind::Current;
    n.header = saved ? first(db, QStringLiteral("SELECT * FROM shd"))
                     : first(db, QStringLiteral("SELECT * FROM cust WHERE 客户名称 = '华东五金'"));
    // The fields the program adds to every note's header row.
    n.header.insert(PrintLog::markField(), QString());
    // Balance switched off and both amounts zero, but the fields have to be in the header all the
    // same: everyLayoutPrepares demands that checkReferences() finds nothing to report. Tests that
    // want a balance call this again on a header of their own.
    NotePrinter::addBalanceFields(n.header, false, 0, 0, false);
    n.lines = saved ? db.rows(QStringLiteral("SELECT * FROM shdsp ORDER BY spid"))
                    : db.rows(QStringLiteral("SELECT * FROM cust_sp WHERE 客户名称 = '华东五金' ORDER BY id"));
    // The note number and the barcode value come from the parameter and not from the header row,
    // so noteNumberBarcodeScans can try numbers that are not stored in any table.
    n.source.number = number;
    n.source.barcodeValue = number;
    n.source.dateText = QStringLiteral("2024年05月07日");
    n.source.amountInWords = QStringLiteral("人民币壹仟贰佰叁拾肆圆伍角");
    n.source.total = 1234.5;
    n.salesman = QStringLiteral("小李");
    // The layouts look their data up under these two names, one for the header and one for the
    // lines. Some tests bind the same name once more after this function returns, with other rows,
    // and count on prepare() reading the later binding.
    r.bindSource(DataSource::fromRows(QStringLiteral("xhbdbst"), {n.header}));
    r.bindSource(DataSource::fromRows(QStringLiteral("sdbst"), n.lines));
    Session session;
    session.storedName = QStringLiteral("小王");
    // The company row and the LayoutFill object are temporaries. They live until the end of this
    // statement, which covers the whole fill() call, so nothing here has to outlast it.
    LayoutFill(r, companyRow(db), session).fill(format, n, FillPurpose::Preview, false);
}

// Binds what the window of the named document would supply: the sources under the names its layout
// reads and the texts the window writes itself. A failing QVERIFY in here leaves only this helper;
// the test is marked as failed and the caller carries on with its next line.
void bindDocumentSources(Database& db, Report& r, const QString& name)
{
    // The windows that print these write the company name into gsmc.
    QVERIFY(r.setText(QStringLiteral("gsmc"), QStringLiteral("东方贸易有限公司")));
    // Runs the query and binds its rows under the source name. Detail queries are ordered by ID so
    // that the lines print in the order in which they were stored.
    const auto bind = [&](const char* source, const QString& sql) {
        r.bindSource(DataSource::fromRows(QString::fromLatin1(source), db.rows(sql)));
    };
    if (name == u"入库单") {
        bind("purmdbt", QStringLiteral("SELECT * FROM purm"));
        bind("purddbt", QStringLiteral("SELECT * FROM purd ORDER BY ID"));
    } else if (name == u"退货单") {
        bind("thmdbt", QStringLiteral("SELECT * FROM thm"));
        bind("thddbt", QStringLiteral("SELECT * FROM thd ORDER BY ID"));
    } else if (name == u"客户订单") {
        bind("ddmdbt", QStringLiteral("SELECT * FROM ddm"));
        bind("ddddbt", QStringLiteral("SELECT * FROM ddd ORDER BY ID"));
    } else {
        // Reached by 客户对账单, the one entry of documents not tested for above. The statement has a
        // single source of joined rows and no header source, so address line, period and customer
        // are written straight into text objects.
        r.bindSource(DataSource::fromRows(QStringLiteral("dzdbdst"), statementRows(db)));
        r.setText(QStringLiteral("dzdh"), QStringLiteral("地址:东方路8号  电话:021-5555  传真:021-6666"));
        r.setText(QStringLiteral("yf"), QStringLiteral("From: 2024-05-01 To: 2024-05-31"));
        r.setText(QStringLiteral("kfmc"), QStringLiteral("华东五金"));
    }
}

// Lists the object names a layout must carry because filling code addresses them by name;
// everyLayoutPrepares asks hasObject() for each before it fills the form. Only presence is
// demanded, so a layout may hold further objects, and an object renamed in a layout file shows up
// here by name.
QStringList familyObjects(FormatFamily family, const QString& format)
{
    // Combines every column name with the row numbers 1 to count. For the columns s and j with a
    // count of 2 the result is s1, s2, j1, j2.
    const auto rows = [](const QStringList& columns, int count) {
        QStringList out;
        for (const QString& c : columns)
            for (int i = 1; i <= count; ++i)
                out << c + QString::number(i);
        return out;
    };
    // The names m1 to m8, which the lists of FormA and FormC require and that of FormB does not.
    const auto boxes = rows({QStringLiteral("m")}, 8);
    switch (family) {
    // Seven columns in six rows add 42 names, d1 to je6, to the single objects and the m boxes.
    // The 6 has to agree with the rows the layout really has, or names are asked for that do not
    // exist.
    case FormatFamily::FormA:
        return QStringList{QStringLiteral("kfmc"), QStringLiteral("shdz"), QStringLiteral("rem"), QStringLiteral("yy"),
                           QStringLiteral("mm"),   QStringLiteral("dd"),   QStringLiteral("mxx"), QStringLiteral("xj"),
                           QStringLiteral("yj"),   QStringLiteral("zp"),   QStringLiteral("rmb"), QStringLiteral("gb"),
                           QStringLiteral("my"),   QStringLiteral("bhs"),  QStringLiteral("ps"),  QStringLiteral("zzs"),
                           QStringLiteral("ts"),   QStringLiteral("sl"),   QStringLiteral("xy"),  QStringLiteral("ym")}
               + boxes
               + rows({QStringLiteral("d"), QStringLiteral("p"), QStringLiteral("g"), QStringLiteral("w"),
                       QStringLiteral("s"), QStringLiteral("j"), QStringLiteral("je")},
                      6);
    // Four rows instead of six, and js takes the place of d among the columns, which makes 28 row
    // names.
    case FormatFamily::FormB:
        return QStringList{QStringLiteral("kfmc"), QStringLiteral("shdz"), QStringLiteral("shdno"),
                           QStringLiteral("shrq"), QStringLiteral("lxr"),  QStringLiteral("lxdh"),
                           QStringLiteral("xslx"), QStringLiteral("dxje"), QStringLiteral("ywy"),
                           QStringLiteral("kdry"), QStringLiteral("mxx"),  QStringLiteral("xy"),
                           QStringLiteral("ym")}
               + rows({QStringLiteral("js"), QStringLiteral("p"), QStringLiteral("g"), QStringLiteral("w"),
                       QStringLiteral("s"), QStringLiteral("j"), QStringLiteral("je")},
                      4);
    case FormatFamily::FormC:
        return QStringList{QStringLiteral("kfmc"), QStringLiteral("shdz"), QStringLiteral("shrq"),
                           QStringLiteral("gsmc"), QStringLiteral("gsdz"), QStringLiteral("dhcz"),
                           QStringLiteral("wz"),   QStringLiteral("gsbz"), QStringLiteral("ddno"),
                           QStringLiteral("mxx"),  QStringLiteral("xy"),   QStringLiteral("ym")}
               + boxes
               + rows({QStringLiteral("d"), QStringLiteral("p"), QStringLiteral("g"), QStringLiteral("w"),
                       QStringLiteral("s"), QStringLiteral("j"), QStringLiteral("je")},
                      6);
    // One family with several formats, so the list depends on the format name: both Quenby formats
    // need ywmc, Palvick needs shdbc, and every format except the one without prices needs memo22,
    // the object discountAndLoosePiecesPrint reads unit prices from. That memo22 is missing from
    // the format without prices is not checked, only not demanded.
    case FormatFamily::General: {
        QStringList out = {QStringLiteral("kdr"),  QStringLiteral("shr"),  QStringLiteral("shdbz"),
                           QStringLiteral("gsmc"), QStringLiteral("gsdz"), QStringLiteral("dhcz"),
                           QStringLiteral("gsbz"), QStringLiteral("shrq"), QStringLiteral("shdno"),
                           QStringLiteral("dxje")};
        if (format.startsWith(QStringLiteral("Quenby")))
            out << QStringLiteral("ywmc");
        if (format == u"Palvick格式")
            out << QStringLiteral("shdbc");
        if (format != u"Quenby格式(不打单价)")
            out << QStringLiteral("memo22");
        return out;
    }
    }
    return {};
}

// Does nothing in a normal run. With the environment variable set it writes three files per call:
// a preview of the first page, the printed pages as images, and a PDF. The name becomes part of
// the file names, so callers choose one that differs between their data rows.
void dumpImages(const PreparedReport& p, const QString& name)
{
    const QString dir = qEnvironmentVariable("OSTREL_LAYOUT_PNG_DIR");
    // The preview asks for page 0, so a report without pages has to leave here.
    if (dir.isEmpty() || p.pages.isEmpty())
        return;
    QDir().mkpath(dir);
    PaintOptions preview;
    // The preview also draws the objects that are not sent to the printer; the print image below
    // does not ask for them. Comparing the two shows what the preprinted paper has to supply.
    preview.includeNonPrintable = true;
    ReportOutput::renderPage(p, 0, 150, preview).save(QDir(dir).filePath(name + QStringLiteral("_preview.png")));
    ReportOutput::writeImages(p, QDir(dir).filePath(name + QStringLiteral("_print.png")), 150); // every page
    ReportOutput::writePdf(p, QDir(dir).filePath(name + QStringLiteral(".pdf")));
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows. Every test creates its own TestDatabase, and a test with data rows does
// so again for each row, so changes to the stored layouts or the sample data never reach another
// test.
class TestDefaultLayouts : public QObject {
    Q_OBJECT
private slots:
    void seededOnceWithSortKeysAfterTheGeneralLayout()
    {
        TestDatabase t;
        // Reads the rows in key order without seeding anything here: the layouts are already in
        // the table when TestDatabase is ready.
        const QList<QVariantMap> rows = t->rows(QStringLiteral("SELECT 报表名称, 排序, bc FROM bbmc ORDER BY 排序"));
        QStringList names;
        QStringList keys;
        for (const QVariantMap& r : rows) {
            names << r.value(QStringLiteral("报表名称")).toString();
            keys << r.value(QStringLiteral("排序")).toString();
            // The name is added to the list before this check, so names.last() is the row being
            // looked at and the failure message tells which layout is empty.
            QVERIFY2(!r.value(QStringLiteral("bc")).toByteArray().isEmpty(), qPrintable(names.last()));
        }
        QCOMPARE(names, QStringList{LayoutStore::generalFormatName()} + deliveryForms + documents);
        QCOMPARE(keys.first(), QStringLiteral("001"));
        // Sorting alone would accept a repeated key: 001, 002, 002 is already in order. The size
        // of the set below finds it, with two distinct keys against three in the list.
        QStringList sorted = keys;
        sorted.sort();
        QCOMPARE(keys, sorted);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        // The general layout stays the default format.
        QCOMPARE(LayoutStore(t.db()).defaultFormat(), LayoutStore::generalFormatName());
    }

    void seedingKeepsTheUsersRows()
    {
        TestDatabase t;
        LayoutStore store(t.db());
        // Prepares the three cases a second seeding can meet: a standard row with the user's
        // content, a standard row that is gone, and an extra row that resembles a standard name.
        // The first must stay, the second must come back, and the third must neither change nor
        // count as the standard row.
        store.save(QStringLiteral("入库单"), QByteArray("mine"));
        t->execute(QStringLiteral("DELETE FROM bbmc WHERE 报表名称 = :n"),
                   {{QStringLiteral("n"), QStringLiteral("退货单")}});
        // A name differing only in letter case is a different format.
        store.save(QStringLiteral("palvick格式"), QByteArray("other"));
        SchemaSteps::seedFixedLayouts(t.db());
        QCOMPARE(store.load(QStringLiteral("入库单")).value_or(QByteArray()), QByteArray("mine"));
        // The seeded layouts are JSON objects, so a leading brace is enough to show that the
        // deleted row was filled from the shipped file again.
        QVERIFY(store.load(QStringLiteral("退货单")).value_or(QByteArray()).startsWith('{'));
        QCOMPARE(store.load(QStringLiteral("palvick格式")).value_or(QByteArray()), QByteArray("other"));
        for (const QString& n : deliveryForms + documents) {
            // Exactly one row per fixed name, so seeding neither skipped nor doubled one. The name
            // condition must respect letter case: palvick格式 is also in the table here, and a
            // comparison ignoring case would count two rows for Palvick格式.
            QCOMPARE(
                t->scalar(QStringLiteral("SELECT COUNT(*) FROM bbmc WHERE ") + LayoutStore::exactNameCondition(t.db()),
                          {{QStringLiteral("n"), n}})
                    .toInt(),
                1);
        }
    }

    void everyLayoutPrepares_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        // Seven delivery forms, each as current and as saved note, and four documents make 18
        // rows. For the documents saved is always false, as it has no meaning there.
        for (const QString& n : deliveryForms) {
            QTest::newRow(qPrintable(n + QStringLiteral(" current"))) << n << false;
            QTest::newRow(qPrintable(n + QStringLiteral(" saved"))) << n << true;
        }
        for (const QString& n : documents)
            QTest::newRow(qPrintable(n)) << n << false;
    }
    void everyLayoutPrepares()
    {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        TestDatabase t;
        addSampleData(t.db());
        // Gives the company row real values, so that names, address, telephone and remark are
        // drawn with content. It has to run before the form is filled, because companyRow is read
        // during the fill.
        t->execute(
            QStringLiteral("UPDATE 销货单位 SET 中文名称 = '东方贸易有限公司', 英文名称 = 'Orient Trading Co., Ltd.', "
                           "公司地址 = '上海市东方路8号', 公司电话 = '021-5555', 公司传真 = '021-6666', "
                           "公司网址 = 'www.orient.cn', 开单人 = '张三', 送货人 = '李四', "
                           "送货单备注 = '货物当面点清，如有质量问题请于三日内提出。'"));
        const std::optional<QByteArray> bytes = LayoutStore(t.db()).load(name);
        QVERIFY(bytes);
        Report r;
        QVERIFY2(r.loadFromData(*bytes, name), qPrintable(r.errorString()));
        // Layout expressions can call LTU, so it has to be known to the report before prepare().
        // This one hands its first argument back as text; called without arguments it gives an
        // empty string, because value(0) of an empty list is an invalid QVariant.
        r.registerFunction(QStringLiteral("LTU"),
                           [](const QVariantList& a) { return QVariant(a.value(0).toString()); });

        // The family is worked out for the documents as well, since the page count and the
        // fixed-row checks below use it for every row of this test.
        const FormatFamily family = formatFamily(name);
        if (deliveryForms.contains(name)) {
            for (const QString& o : familyObjects(family, name))
                QVERIFY2(r.hasObject(o), qPrintable(o));
            fillDeliveryForm(t.db(), r, name, saved);
        } else {
            bindDocumentSources(t.db(), r, name);
        }
        // Runs after the sources are bound, because a field reference can only be checked against
        // the fields its source has, and before prepare(), so that a wrong field name is reported
        // as such and not as an odd page.
        QVERIFY2(r.checkReferences().isEmpty(), qPrintable(r.checkReferences().join(u'\n')));
        const PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(u'\n')));
        // The eight sample lines take a second sheet of a fixed-row form.
        QCOMPARE(p.pages.size(), LayoutFill::sheetCount(family, 8));
        dumpImages(p, name + (saved ? QStringLiteral("_saved") : QString()));

        // A fixed-row form shows its first lines in its rows, the next ones on the next sheet,
        // with the sheet numbers and the total on the last sheet.
        if (const int rows = LayoutFill::rowCount(family)) {
            // Row k of the first sheet holds quantity 1.5 + k, and the second sheet goes on with
            // the next line. With six rows s1 reads 2.5 and s6 reads 7.5, and s1 of the second
            // sheet reads 8.5. With four rows s4 reads 5.5 and the second sheet starts at 6.5. A
            // skipped or repeated line at the sheet change would shift these numbers.
            QCOMPARE(p.pages[0].textsOf(QStringLiteral("s1")), QStringList{QStringLiteral("2.5")});
            QCOMPARE(p.pages[0].textsOf(QStringLiteral("s%1").arg(rows)), QStringList{QString::number(1.5 + rows)});
            QCOMPARE(p.pages[1].textsOf(QStringLiteral("s1")), QStringList{QString::number(2.5 + rows)});
            // The total object is placed on the first sheet too, but with empty text. That is why
            // one empty string is expected here and not an empty list, which would mean that the
            // object was not placed at all.
            QCOMPARE(p.pages[0].textsOf(QStringLiteral("mxx")), QStringList{QString()});
            QCOMPARE(p.pages[1].textsOf(QStringLiteral("mxx")), QStringList{QStringLiteral("￥1234.50")});
            QCOMPARE(p.pages[0].textsOf(QStringLiteral("ym")), QStringList{QStringLiteral("第1页 共2页")});
            QCOMPARE(p.pages[1].textsOf(QStringLiteral("xy")), QStringList{QStringLiteral("续页")});
        }
    }

    // The amount of each row of the digit-box forms is laid one digit per box: the amount
    // spans exactly the nine boxes of its row.
    void amountsFillTheirDigitBoxes_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* n : {"Corvane格式(套打)", "Tolvane送货格式", "Tolvane收据格式"})
            QTest::newRow(n) << QString::fromUtf8(n);
    }
    void amountsFillTheirDigitBoxes()
    {
        QFETCH(QString, name);
        TestDatabase t;
        addSampleData(t.db());
        Report r;
        // A layout missing from the table becomes empty bytes, so the optional is never read
        // without a value.
        QVERIFY(r.loadFromData(LayoutStore(t.db()).load(name).value_or(QByteArray()), name));
        fillDeliveryForm(t.db(), r, name, true);
        // The page is held by value because the report returned by prepare() is a temporary and is
        // gone after this line. The item pointers used below refer to this copy.
        const PreparedPage page = r.prepare().pages.value(0);
        for (int i = 1; i <= 6; ++i) {
            const QList<const PlacedItem*> je = page.itemsNamed(QStringLiteral("je%1").arg(i));
            QCOMPARE(je.size(), 1);
            // The text must be set in nine cells, one for each digit box. With any other number
            // the digits would not line up with the boxes, even if the object had the right width.
            QCOMPARE(je.first()->cells, 9);
            QVERIFY(!je.first()->text.isEmpty());
            // The box row is found by position, not by name: it is the rectangle around the centre
            // of the amount. If several rectangles contain that point, the last one in the item
            // list is taken.
            const QPointF centre = je.first()->rect.center();
            const PlacedItem* row = nullptr;
            for (const PlacedItem& it : page.items)
                if (it.kind == PlacedItem::Kind::Rectangle && it.rect.contains(centre))
                    row = &it;
            QVERIFY(row);
            // Both edges have to match within 0.05 mm. Nine cells share the width of the object
            // equally, so an object wider or narrower than its row would push the digits further
            // off their boxes with each cell.
            QVERIFY2(std::abs(row->rect.left() - je.first()->rect.left()) < 0.05
                         && std::abs(row->rect.right() - je.first()->rect.right()) < 0.05,
                     qPrintable(QStringLiteral("je%1").arg(i)));
        }
    }

    // A data file made by the earlier version gets the renewed forms where its rows are
    // still as shipped; an edited row, or a row whose name differs in letter case, stays.
    void renewalTouchesOnlyRowsAsShipped()
    {
        TestDatabase t;
        // Gives empty bytes when the resource cannot be opened. Each superseded layout is
        // therefore checked for being non-empty before it is saved; otherwise a mistyped file name
        // would store an empty row and the test would say nothing about renewal.
        const auto resource = [](const QString& file) {
            QFile f(QStringLiteral(":/default-layouts/") + file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray oldA = resource(QStringLiteral("superseded/form_a_1.json"));
        const QByteArray oldDelivery = resource(QStringLiteral("superseded/form_c_delivery_1.json"));
        const QByteArray oldReceipt = resource(QStringLiteral("superseded/form_c_receipt_1.json"));
        QVERIFY(!oldA.isEmpty() && !oldDelivery.isEmpty() && !oldReceipt.isEmpty());
        QByteArray edited = oldDelivery;
        edited.replace("送货人:", "提货人:");
        // Proves that the replacement found its text. If it had not, this row would still be
        // exactly as shipped and would rightly be renewed, which is the opposite of what it is
        // here to show.
        QVERIFY(edited != oldDelivery);
        LayoutStore store(t.db());
        // A new TestDatabase already holds the current layouts. Saving the superseded bytes over
        // them puts the rows back into the state the renewal step looks for.
        store.save(QStringLiteral("Corvane格式(套打)"), oldA);
        store.save(QStringLiteral("Tolvane送货格式"), edited);
        store.save(QStringLiteral("Tolvane收据格式"), oldReceipt);
        store.save(QStringLiteral("corvane格式(套打)"), oldA);

        SchemaSteps::renewDigitBoxForms(t.db());
        // The result is compared with the present layout file. Corvane格式(套打) is tried from three
        // superseded states in this test, and every step is expected to lead straight to
        // form_a.json and not to the state that came next.
        QCOMPARE(store.load(QStringLiteral("Corvane格式(套打)")).value_or(QByteArray()),
                 resource(QStringLiteral("form_a.json")));
        QCOMPARE(store.load(QStringLiteral("Tolvane收据格式")).value_or(QByteArray()),
                 resource(QStringLiteral("form_c_receipt.json")));
        QCOMPARE(store.load(QStringLiteral("Tolvane送货格式")).value_or(QByteArray()), edited);
        QCOMPARE(store.load(QStringLiteral("corvane格式(套打)")).value_or(QByteArray()), oldA);
        // Without this difference the comparison for Corvane格式(套打) would also pass if the step did
        // nothing. The later blocks make the same check before they save the superseded layout.
        QVERIFY(oldA != resource(QStringLiteral("form_a.json")));

        const QByteArray oldOrder = resource(QStringLiteral("superseded/customer_order_1.json"));
        QVERIFY(!oldOrder.isEmpty() && oldOrder != resource(QStringLiteral("customer_order.json")));
        store.save(QStringLiteral("客户订单"), oldOrder);
        SchemaSteps::renewOrderLayout(t.db());
        QCOMPARE(store.load(QStringLiteral("客户订单")).value_or(QByteArray()),
                 resource(QStringLiteral("customer_order.json")));

        const QByteArray oldStatement = resource(QStringLiteral("superseded/customer_statement_1.json"));
        QVERIFY(!oldStatement.isEmpty() && oldStatement != resource(QStringLiteral("customer_statement.json")));
        store.save(QStringLiteral("客户对账单"), oldStatement);
        SchemaSteps::renewStatementLayout(t.db());
        QCOMPARE(store.load(QStringLiteral("客户对账单")).value_or(QByteArray()),
                 resource(QStringLiteral("customer_statement.json")));

        // The fixed-row forms as shipped before gain the sheet marks.
        for (const auto& [name, file, shipped] :
             {std::tuple{"Corvane格式(套打)", "form_a.json", "superseded/form_a_2.json"},
              std::tuple{"Mirtel格式(套打)", "form_b.json", "superseded/form_b_1.json"},
              std::tuple{"Tolvane收据格式", "form_c_receipt.json", "superseded/form_c_receipt_2.json"}}) {
            // The names contain Chinese characters and are decoded as UTF-8; the file names are
            // plain ASCII, for which fromLatin1 is enough.
            const QByteArray old = resource(QString::fromLatin1(shipped));
            QVERIFY(!old.isEmpty() && old != resource(QString::fromLatin1(file)));
            store.save(QString::fromUtf8(name), old);
        }
        // Run only after all superseded rows are in place, since a single call has to deal with
        // several layouts.
        SchemaSteps::renewContinuedForms(t.db());
        QCOMPARE(store.load(QStringLiteral("Mirtel格式(套打)")).value_or(QByteArray()),
                 resource(QStringLiteral("form_b.json")));
        QCOMPARE(store.load(QStringLiteral("Corvane格式(套打)")).value_or(QByteArray()),
                 resource(QStringLiteral("form_a.json")));
        // The edited row stays in the table through all the steps and is compared again after this
        // one, so a later step that ignored the user's changes would be noticed too.
        QCOMPARE(store.load(QStringLiteral("Tolvane送货格式")).value_or(QByteArray()), edited);

        // The delivery layouts as shipped before gain the reprint mark and the balance.
        for (const auto& [name, file, shipped] :
             {std::tuple{"通用格式", "general.json", "superseded/general_2.json"},
              std::tuple{"Corvane格式(套打)", "form_a.json", "superseded/form_a_3.json"},
              std::tuple{"Mirtel格式(套打)", "form_b.json", "superseded/form_b_2.json"},
              std::tuple{"Quenby格式", "quenby.json", "superseded/quenby_1.json"},
              std::tuple{"Palvick格式", "palvick.json", "superseded/palvick_1.json"}}) {
            const QByteArray old = resource(QString::fromLatin1(shipped));
            QVERIFY(!old.isEmpty() && old != resource(QString::fromLatin1(file)));
            store.save(QString::fromUtf8(name), old);
        }
        SchemaSteps::renewReprintAndBalanceLayouts(t.db());
        for (const auto& [name, file] : {std::pair{"通用格式", "general.json"}, std::pair{"Corvane格式(套打)", "form_a.json"}, std::pair{"Mirtel格式(套打)", "form_b.json"},
                                         std::pair{"Quenby格式", "quenby.json"}, std::pair{"Palvick格式", "palvick.json"}})
            QCOMPARE(store.load(QString::fromUtf8(name)).value_or(QByteArray()), resource(QString::fromLatin1(file)));
        QCOMPARE(store.load(QStringLiteral("Tolvane送货格式")).value_or(QByteArray()), edited);

        // The general layout has two superseded states with a step for each: general_2.json was
        // renewed by the step above, the older general_1.json needs this one. Saving it now
        // replaces the row that has just been renewed.
        const QByteArray oldGeneral = resource(QStringLiteral("superseded/general_1.json"));
        QVERIFY(!oldGeneral.isEmpty() && oldGeneral != resource(QStringLiteral("general.json")));
        store.save(QStringLiteral("通用格式"), oldGeneral);
        SchemaSteps::renewGeneralLayout(t.db());
        QCOMPARE(store.load(QStringLiteral("通用格式")).value_or(QByteArray()),
                 resource(QStringLiteral("general.json")));
    }

    // A row on paper multiplies out: with a discount or loose pieces on the note, the general
    // layouts print 折扣 and 散数/散数单价; a note without them prints a table without those
    // columns and without a gap where they were.
    void discountAndLoosePiecesPrint_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("discount");
        QTest::addColumn<bool>("loose");
        // Three formats with all four combinations of discount and loose pieces, 12 rows in all.
        for (const char* f : {"通用格式", "Quenby格式", "Palvick格式"}) {
            QTest::addRow("%s both", f) << QString::fromUtf8(f) << true << true;
            QTest::addRow("%s discount", f) << QString::fromUtf8(f) << true << false;
            QTest::addRow("%s loose", f) << QString::fromUtf8(f) << false << true;
            QTest::addRow("%s neither", f) << QString::fromUtf8(f) << false << false;
        }
    }
    void discountAndLoosePiecesPrint()
    {
        QFETCH(QString, format);
        QFETCH(bool, discount);
        QFETCH(bool, loose);
        TestDatabase t;
        addSampleData(t.db());
        Report r;
        QVERIFY(r.loadFromData(LayoutStore(t.db()).load(format).value_or(QByteArray()), format));
        r.registerFunction(QStringLiteral("LTU"), [](const QVariantList&) { return QVariant(QStringLiteral("零圆整")); });
        // 30 × 72.00 at 95% with 6 pieces × 3.00; 10 × 68.50 in full; −2 × 598.00 taken back.
        QList<QVariantMap> lines = {
            {{QStringLiteral("名称"), QStringLiteral("六角螺丝")}, {QStringLiteral("数量"), 30.0},
             {QStringLiteral("售价"), 72.0}, {QStringLiteral("折扣"), discount ? QVariant(95.0) : QVariant()},
             {QStringLiteral("散数"), loose ? QVariant(6.0) : QVariant()}, {QStringLiteral("散数单价"), 3.0}},
            {{QStringLiteral("名称"), QStringLiteral("平垫片")}, {QStringLiteral("数量"), 10.0},
             {QStringLiteral("售价"), 68.5}, {QStringLiteral("折扣"), 100.0}},
            {{QStringLiteral("名称"), QStringLiteral("弹簧垫圈")}, {QStringLiteral("数量"), -2.0},
             {QStringLiteral("售价"), 598.0}}};
        // Works out the amount the program would have stored. The first line makes 30 × 72 + 6 × 3
        // = 2178, and 95% of that is 2069.10. Without the discount it stays 2178, without the
        // pieces it is 2052.00. A missing quantity of pieces reads as 0 and adds nothing. The
        // lines are copied into the note only after this loop, so that the copy has the amounts.
        for (QVariantMap& l : lines) {
            const double full = l.value(QStringLiteral("数量")).toDouble() * l.value(QStringLiteral("售价")).toDouble()
                                + l.value(QStringLiteral("散数")).toDouble() * l.value(QStringLiteral("散数单价")).toDouble();
            const QVariant d = l.value(QStringLiteral("折扣"));
            // No discount value means the full price. Read as a number it would be 0 and turn the
            // amount into 0, so null has to be told apart first.
            l.insert(QStringLiteral("金额"), d.isNull() ? full : full * d.toDouble() / 100);
        }
        NoteToPrint n;
        n.kind = NoteKind::Saved;
        n.lines = lines;
        n.header = first(t.db(), QStringLiteral("SELECT * FROM shd"));
        n.header.insert(PrintLog::markField(), QString());
        NotePrinter::addBalanceFields(n.header, false, 0, 0, false);
        r.bindSource(DataSource::fromRows(QStringLiteral("xhbdbst"), {n.header}));
        // The column list of the real table goes along because these hand-made rows hold only a
        // few fields. The layouts read others as well, and through the list those are known to the
        // source although no row has a value for them.
        r.bindSource(DataSource::fromRows(QStringLiteral("sdbst"), lines, t->columns(QStringLiteral("shdsp"))));
        LayoutFill(r, companyRow(t.db()), Session{}).fill(format, n, FillPurpose::Preview, false);
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pages.size(), 1);
        const PreparedPage& page = p.pages.first();
        dumpImages(p, QStringLiteral("columns_%1%2_%3").arg(int(discount)).arg(int(loose)).arg(qHash(format)));

        // A value in the column is not enough to make it print. The second line has 折扣 100 in
        // every data row, and the first line keeps its 散数单价 of 3.00 even when it has no pieces.
        // The captions still have to be absent when the note has no real discount or no loose
        // pieces.
        QCOMPARE(page.textsOf(QStringLiteral("zkbt")).size(), discount ? 1 : 0);
        QCOMPARE(page.textsOf(QStringLiteral("ssslbt")).size(), loose ? 1 : 0);
        QCOMPARE(page.textsOf(QStringLiteral("ssdjbt")).size(), loose ? 1 : 0);
        const auto number = [](const QString& text) { return QString(text).remove(u',').toDouble(); };
        const QStringList qty = page.textsOf(QStringLiteral("sl"));
        const QStringList price = page.textsOf(QStringLiteral("memo22"));
        const QStringList amount = page.textsOf(QStringLiteral("memo23"));
        const QStringList pieces = page.textsOf(QStringLiteral("sssl"));
        const QStringList piecePrice = page.textsOf(QStringLiteral("ssdj"));
        const QStringList rate = page.textsOf(QStringLiteral("zk"));
        QCOMPARE(amount.size(), 3);
        // An optional column that is printed has a text for all three lines, blank where a line
        // has no value. That keeps the lists the same length, so index i means the same line in
        // each of them.
        QCOMPARE(pieces.size(), loose ? 3 : 0);
        QCOMPARE(rate.size(), discount ? 3 : 0);
        for (int i = 0; i < 3; ++i) {
            double row = number(qty.at(i)) * number(price.at(i));
            if (loose)
                row += number(pieces.at(i)) * number(piecePrice.at(i));
            // A blank rate means full price. Calculating with it would multiply the row by 0.
            if (discount && !rate.at(i).isEmpty())
                row = row * number(rate.at(i)) / 100;
            // The row is worked out from what stands on the paper, as a customer would do it: 30 ×
            // 72.00 + 6 × 3.00, times 95, divided by 100, must give the printed 2,069.10. The
            // tolerance is half a cent, so an amount that is off by one cent fails.
            QVERIFY2(qAbs(row - number(amount.at(i))) < 0.005,
                     qPrintable(QStringLiteral("row %1 reads %2, makes %3").arg(i + 1).arg(amount.at(i)).arg(row)));
        }
        // The captions of the columns printed tile the row from edge to edge.
        const auto header = [&](const QString& name) {
            for (const PlacedItem& item : page.items)
                if (item.objectName == name)
                    return item.rect;
            return QRectF();
        };
        // The caption hhbt serves as the reference for the header row. Other captions end in bt
        // too, such as sqqkbt of the balance, so only objects with the same top edge and height
        // are collected.
        const double top = header(QStringLiteral("hhbt")).top();
        QList<QRectF> row;
        for (const PlacedItem& item : page.items)
            if (item.objectName.endsWith(QStringLiteral("bt")) && std::abs(item.rect.top() - top) < 0.01
                && item.rect.height() == header(QStringLiteral("hhbt")).height())
                row << item.rect;
        // Sorted from left to right, because the order of the items on the page says nothing about
        // their position.
        std::sort(row.begin(), row.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        QVERIFY(!row.isEmpty());
        for (int i = 1; i < row.size(); ++i)
            QVERIFY2(std::abs(row.at(i).left() - row.at(i - 1).right()) < 0.01,
                     qPrintable(QStringLiteral("gap before caption %1").arg(i)));
        // Together with the gap check this shows that the header is 225 mm wide with and without
        // the optional columns: the remaining columns take over the space of those left out.
        QVERIFY(std::abs(row.constLast().right() - row.constFirst().left() - 225) < 0.01);
    }

    // A reprint says so on every delivery layout, and the balance prints on each of them when
    // the company asks for it (and on none when it does not).
    void reprintMarkAndBalanceOnEveryLayout_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("balance");
        for (const char* f : {"通用格式", "Corvane格式(套打)", "Mirtel格式(套打)", "Tolvane送货格式", "Tolvane收据格式",
                              "Quenby格式", "Quenby格式(不打单价)", "Palvick格式"}) {
            // Eight layouts, each with the balance on and off, make 16 rows.
            QTest::addRow("%s balance on", f) << QString::fromUtf8(f) << true;
            QTest::addRow("%s balance off", f) << QString::fromUtf8(f) << false;
        }
    }
    void reprintMarkAndBalanceOnEveryLayout()
    {
        QFETCH(QString, format);
        QFETCH(bool, balance);
        TestDatabase t;
        addSampleData(t.db());
        // The flag has to be stored before fillDeliveryForm, which reads the company row. It must
        // also agree with the value passed to addBalanceFields below, because the company setting
        // and the header fields are supplied separately.
        t->execute(QStringLiteral("UPDATE 销货单位 SET 打印欠款 = ") + t->boolLiteral(balance));
        Report r;
        QVERIFY(r.loadFromData(LayoutStore(t.db()).load(format).value_or(QByteArray()), format));
        r.registerFunction(QStringLiteral("LTU"), [](const QVariantList&) { return QVariant(QStringLiteral("零圆整")); });
        // Fills the form as a first print without a balance. The header built below, with the
        // reprint mark and the balance, then takes the place of the header source; the lines stay
        // as they were bound here.
        fillDeliveryForm(t.db(), r, format, true);
        QVariantMap header = first(t.db(), QStringLiteral("SELECT * FROM shd"));
        header.insert(PrintLog::markField(), PrintLog::markText());
        // Previous balance 1200.50 plus this note's 1234.50 makes 2435.00, which is what the
        // checks below expect as the accumulated balance.
        NotePrinter::addBalanceFields(header, balance, 1200.5, 1234.5, false);
        r.bindSource(DataSource::fromRows(QStringLiteral("xhbdbst"), {header}));
        const PreparedReport p = r.prepare();
        QVERIFY(!p.pages.isEmpty());
        if (balance)
            dumpImages(p, QStringLiteral("reprint_") + QString::number(qHash(format)));
        const PreparedPage& last = p.pages.constLast();
        // The fixed-row forms have two sheets here, and the mark must be on each one exactly once.
        // The balance is looked for on the last sheet only.
        for (const PreparedPage& page : p.pages)
            QCOMPARE(page.textsOf(QStringLiteral("bdbj")), QStringList{QStringLiteral("补打")});
        if (balance) {
            QCOMPARE(last.textsOf(QStringLiteral("sqqkbt")), QStringList{QStringLiteral("上次欠款:")});
            QCOMPARE(last.textsOf(QStringLiteral("sqqk")), QStringList{QStringLiteral("1,200.50")});
            QCOMPARE(last.textsOf(QStringLiteral("ljqk")), QStringList{QStringLiteral("2,435.00")});
        } else {
            // With the balance off the objects must not be placed at all. An empty list is
            // expected, where a placed object with blank text would give a list with one empty
            // string.
            QVERIFY(last.textsOf(QStringLiteral("sqqkbt")).isEmpty());
            QVERIFY(last.textsOf(QStringLiteral("sqqk")).isEmpty());
            QVERIFY(last.textsOf(QStringLiteral("ljqk")).isEmpty());
        }
    }

    // However many lines a note has, and however long their names, the last sheet of a general
    // layout carries at least its last line with 合计, the capitals and the balance.
    void totalsKeepTheLastLine_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("nameLength"); // characters of each product name
        for (const char* f : {"通用格式", "Quenby格式", "Palvick格式"}) {
            QTest::addRow("%s short names", f) << QString::fromUtf8(f) << 4;
            QTest::addRow("%s long names", f) << QString::fromUtf8(f) << 30;
        }
    }
    void totalsKeepTheLastLine()
    {
        QFETCH(QString, format);
        QFETCH(int, nameLength);
        TestDatabase t;
        addSampleData(t.db());
        t->execute(QStringLiteral("UPDATE 销货单位 SET 打印欠款 = ") + t->boolLiteral(true));
        // Read once for all 30 note lengths; the Report is created anew for each, because filling
        // and binding change it.
        const QByteArray bytes = LayoutStore(t.db()).load(format).value_or(QByteArray());
        // Going through every length from 1 to 30 moves the end of the lines across the page
        // bottom step by step, so the lengths at which only the totals would be carried over are
        // among them. Long names wrap and make rows higher, which moves those points.
        for (int n = 1; n <= 30; ++n) {
            Report r;
            QVERIFY(r.loadFromData(bytes, format));
            r.registerFunction(QStringLiteral("LTU"), [](const QVariantList&) { return QVariant(QStringLiteral("零圆整")); });
            fillDeliveryForm(t.db(), r, format, true);
            QList<QVariantMap> lines;
            for (int i = 1; i <= n; ++i)
                lines.append({{QStringLiteral("名称"), QString(nameLength, u'螺') + QString::number(i)},
                              {QStringLiteral("数量"), 1.0},
                              {QStringLiteral("售价"), 2.0},
                              {QStringLiteral("金额"), 2.0}});
            // Replaces the lines bound by fillDeliveryForm with the n lines of this round. The
            // table columns are passed along for the fields these short rows do not have.
            r.bindSource(DataSource::fromRows(QStringLiteral("sdbst"), lines, t->columns(QStringLiteral("shdsp"))));
            const PreparedReport p = r.prepare();
            // Counts the product names over all pages. The sum must be n, so no line is lost or
            // printed twice when the page break moves.
            int printed = 0;
            for (const PreparedPage& page : p.pages)
                printed += int(page.textsOf(QStringLiteral("spmc")).size());
            QCOMPARE(printed, n);
            const PreparedPage& last = p.pages.constLast();
            const QString what = QStringLiteral("%1 lines on %2 pages").arg(n).arg(p.pages.size());
            QVERIFY2(last.textsOf(QStringLiteral("spmc")).size() >= 1, qPrintable(what));
            QVERIFY2(last.textsOf(QStringLiteral("spbhbt")).size() == 1, qPrintable(what)); // column header
            // Every line is worth 2.00, so 15 lines must give 30.00. The note itself still carries
            // a total of 1234.5, so this also shows that the figure is added up from the lines.
            QCOMPARE(last.textsOf(QStringLiteral("memo29")), QStringList{QStringLiteral("%1.00").arg(2 * n)});
            QCOMPARE(last.textsOf(QStringLiteral("dxje")).size(), 1);
            // The balance is demanded only where the layout has an object for it.
            if (r.hasObject(QStringLiteral("sqqk")))
                QCOMPARE(last.textsOf(QStringLiteral("sqqk")).size(), 1);
            // One picture is enough for looking at: a long note in the general layout. Without the
            // condition every round would write the files again.
            if (n == 15 && nameLength == 30 && format == u"通用格式")
                dumpImages(p, QStringLiteral("general_15_long"));
        }
    }

    // No text is cut off on any delivery layout, however long: every drawn text stays inside
    // its object's box (it wraps or takes a smaller font), and reads in full.
    void longTextsStayInTheirBoxes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("product");
        const QString customer = QStringLiteral("华东五金机电设备批发有限公司第二分公司营业部");
        const QString address = QStringLiteral("广东省广州市天河区天河北路三百八十五号太古汇写字楼二座二十八楼二八零八室（东门进）");
        const QString product = QStringLiteral("不锈钢加厚防滑内六角圆柱头螺丝带弹簧垫圈和平垫片");
        for (const QString& f : QStringList{LayoutStore::generalFormatName()} + deliveryForms) {
            for (const bool saved : {false, true}) {
                const QString row = f + (saved ? QStringLiteral(" saved") : QStringLiteral(" current"));
                // An empty string means that the sample value stays as it is. The first kind of
                // row lengthens only the address, the second all three texts. With eight layouts,
                // current and saved, that makes 32 rows.
                QTest::newRow(qPrintable(row + QStringLiteral(" address"))) << f << saved << QString() << address << QString();
                QTest::newRow(qPrintable(row + QStringLiteral(" all long"))) << f << saved << customer << address << product;
            }
        }
    }
    void longTextsStayInTheirBoxes()
    {
        QFETCH(QString, format);
        QFETCH(bool, saved);
        QFETCH(QString, customer);
        QFETCH(QString, address);
        QFETCH(QString, product);
        TestDatabase t;
        addSampleData(t.db());
        t->execute(QStringLiteral("UPDATE 销货单位 SET 中文名称 = '东方贸易有限公司', 公司地址 = '上海市东方路8号'"));
        const QVariantMap values{{QStringLiteral("a"), address}};
        // The address is changed in both tables, as cust supplies the header of the current note
        // and shd that of the saved one; the product name below is changed in both line tables for
        // the same reason.
        t->execute(QStringLiteral("UPDATE cust SET 送货地址 = :a"), values);
        t->execute(QStringLiteral("UPDATE shd SET 送货地址 = :a"), values);
        if (!product.isEmpty()) {
            const QVariantMap p{{QStringLiteral("p"), product}};
            t->execute(QStringLiteral("UPDATE cust_sp SET 名称 = :p"), p);
            t->execute(QStringLiteral("UPDATE shdsp SET 名称 = :p"), p);
        }
        if (!customer.isEmpty()) {
            // The header row only: the lines still find the note under its short name.
            const QVariantMap c{{QStringLiteral("c"), customer}};
            t->execute(QStringLiteral("UPDATE shd SET 客户名称 = :c"), c);
        }
        Report r;
        QVERIFY(r.loadFromData(LayoutStore(t.db()).load(format).value_or(QByteArray()), format));
        fillDeliveryForm(t.db(), r, format, saved);
        const PreparedReport p = r.prepare();
        QVERIFY(!p.pages.isEmpty());
        dumpImages(p, QStringLiteral("long_") + QString(QTest::currentDataTag()).replace(u' ', u'_'));
        bool addressShown = false;
        // Starts as true when the row has no long product, since there is then nothing to look
        // for.
        bool productShown = product.isEmpty();
        for (const PreparedPage& page : p.pages) {
            for (const PlacedItem& it : page.items) {
                // Texts laid out in cells are passed over, because their characters are placed one
                // per box and not as running text; amountsFillTheirDigitBoxes deals with those.
                if (it.kind != PlacedItem::Kind::Text || it.text.isEmpty() || it.cells > 0)
                    continue;
                const QSizeF need = drawnTextSizeMm(it);
                QVERIFY2(textFitsBox(it), qPrintable(QStringLiteral("%1 \"%2\": needs %3 × %4 mm, has %5 × %6 mm")
                                                         .arg(it.objectName, it.text)
                                                         .arg(need.width(), 0, 'f', 1)
                                                         .arg(need.height(), 0, 'f', 1)
                                                         .arg(it.rect.width(), 0, 'f', 1)
                                                         .arg(it.rect.height(), 0, 'f', 1)));
                // The address must be the complete text of one object, so a shortened one does not
                // count. For the product it is enough that the text starts with it, which lets a
                // layout print something after the name in the same object.
                addressShown = addressShown || it.text == address;
                productShown = productShown || it.text.startsWith(product);
            }
        }
        QVERIFY(addressShown);
        QVERIFY(productShown);
    }

    // A statement total of a million or more is printed whole, in its box.
    void largeStatementTotalIsWhole()
    {
        TestDatabase t;
        addSampleData(t.db());
        // Eight lines of 125000.25 make 1,000,002.00, just over a million. The cents and the zeros
        // in between would show a rounded or shortened figure.
        t->execute(QStringLiteral("UPDATE shdsp SET 金额 = 125000.25"));
        const QString name = QStringLiteral("客户对账单");
        Report r;
        QVERIFY(r.loadFromData(LayoutStore(t.db()).load(name).value_or(QByteArray()), name));
        r.registerFunction(QStringLiteral("LTU"), [](const QVariantList& a) { return QVariant(a.value(0).toString()); });
        bindDocumentSources(t.db(), r, name);
        const PreparedReport p = r.prepare();
        dumpImages(p, QStringLiteral("statement_million"));
        const QList<const PlacedItem*> total = p.pages.last().itemsNamed(QStringLiteral("v29"));
        QCOMPARE(total.size(), 1);
        QCOMPARE(total.first()->text, QStringLiteral("1,000,002.00"));
        QVERIFY2(textFitsBox(*total.first()), qPrintable(QString::number(drawnTextSizeMm(*total.first()).width())));
        // A figure broken over two lines could still fit its box, so fitting alone is not enough:
        // the total must not be set to wrap.
        QVERIFY(!total.first()->wordWrap);
    }

    // The barcode of the note-number format scans as the note number, a long one included.
    // The general layout carries it too, for scanning signed copies back.
    void noteNumberBarcodeScans_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("dpi");
        // Two layouts with six numbers each make 12 rows, from five characters to 22.
        for (const char* format : {"Palvick格式", "通用格式"}) {
            const QString f = QString::fromUtf8(format);
            QTest::addRow("%s short", format) << f << "A0008" << 300;
            QTest::addRow("%s date prefix", format) << f << "202405070123" << 300;
            QTest::addRow("%s custom prefix", format) << f << "XS-2024-0123" << 300;
            // Long numbers on a 150 dpi printer: the bars keep their width, the symbol widens.
            QTest::addRow("%s 10 characters at 150 dpi", format) << f << "XS24-05-07" << 150;
            QTest::addRow("%s 15 characters at 150 dpi", format) << f << "XS-20240507-A12" << 150;
            QTest::addRow("%s 22 characters at 150 dpi", format) << f << "SH-KH0015-20240507-012" << 150;
        }
    }
    void noteNumberBarcodeScans()
    {
        QFETCH(QString, format);
        QFETCH(QString, number);
        QFETCH(int, dpi);
        // The scan needs an external program. Where it is not installed the test is reported as
        // skipped and not as failed.
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg is not installed");
        TestDatabase t;
        addSampleData(t.db());
        Report r;
        QVERIFY(r.loadFromData(LayoutStore(t.db()).load(format).value_or(QByteArray()), format));
        fillDeliveryForm(t.db(), r, format, true, number);
        const PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(u'\n')));
        const PlacedItem* barcode = p.pages[0].itemsNamed(QStringLiteral("shdbc")).value(0);
        QCOMPARE(barcode->barcodeValue, number);
        double narrowest = 1e9;
        for (const QRectF& bar : barcode->barcode.bars)
            narrowest = std::min(narrowest, bar.width());
        // The bars may not get thinner than 0.25 mm, however long the number is. One dot is about
        // 0.17 mm at 150 dpi and 0.08 mm at 300 dpi, so such a bar is roughly one and a half or
        // three dots wide. The tiny allowance covers rounding in the calculation.
        QVERIFY2(narrowest >= 0.25 - 1e-6, qPrintable(QString::number(narrowest)));
        // Since the symbol widens with the number, it also has to be shown that it does not run
        // off the left or right edge of the paper.
        QVERIFY(barcode->rect.left() >= 0 && barcode->rect.right() <= p.pages[0].widthMm);
        // The folder and the image in it are removed when the test function ends, also when a
        // check fails.
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("note.png"));
        QVERIFY(ReportOutput::writeImages(p, png, dpi).ok);
        if (const QString keep = qEnvironmentVariable("OSTREL_LAYOUT_PNG_DIR"); !keep.isEmpty())
            QFile::copy(png, QDir(keep).filePath(QStringLiteral("barcode_%1.png").arg(number)));
        // For a symbol it can read, zbarimg prints the type, a colon and the content, for example
        // CODE-128:A0008 and a line break, which trimmed() takes off. If nothing is read the
        // output is empty, and a second symbol would add a line; both fail the comparison.
        QCOMPARE(run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}).trimmed(),
                 QStringLiteral("CODE-128:") + number);
    }
};

// Supplies main(), which sets up the application object and runs the slots of the class. The class
// with Q_OBJECT is declared in a .cpp file, so the generated moc source has to be included after
// it.
QTEST_MAIN(TestDefaultLayouts)
#include "tst_defaultlayouts.moc"
