#include "data/Database.h"
#include "printing/LabelSheet.h"
#include "printing/ProgramLayouts.h"
#include "report/Report.h"
#include "report/ReportOutput.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using namespace ostrel::report;
using ostrel::test::TestDatabase;

namespace {

// The product row the label tests print. The null 备注 is there on purpose of coverage:
// cellsFollowTheCount demands an empty warning list, so a row with an unset field has to print
// cleanly.
QVariantMap product()
{
    // The expected texts further down are derived from these values: 名称 and 规格型号 join to "螺丝刀 M6",
    // 12.5 prints as "12.50", and 单位 ends up in "元/把". Change them together.
    return {{QStringLiteral("编号"), 7},
            {QStringLiteral("商品编号"), QStringLiteral("SP0042")},
            {QStringLiteral("名称"), QStringLiteral("螺丝刀")},
            {QStringLiteral("规格型号"), QStringLiteral("M6")},
            {QStringLiteral("单位"), QStringLiteral("把")},
            {QStringLiteral("售价"), 12.5},
            {QStringLiteral("备注"), QVariant()}};
}

// The cells whose objects were placed on the page: a cell counts when any of its objects is there.
QList<int> placedCells(const PreparedReport& p)
{
    QList<int> cells;
    // Cells count from 1, as in the object names mc1 and barcode1, so the result compares directly
    // with a list 1..n.
    for (int k = 1; k <= LabelSheet::CellCount; ++k) {
        int placed = 0;
        // value(0) yields a default-constructed page when the report has none, so this counts
        // nothing instead of indexing past the end.
        for (const QString& name : LabelSheet::cellObjects(k))
            placed += p.pages.value(0).itemsNamed(name).size();
        if (placed != 0) {
            // A complete label is five objects. Were only three of cell 4 placed, the result would
            // be {-4}, which equals no list of positive cell numbers, and the failed comparison
            // shows which cell it was.
            if (placed != 5)
                return {-k}; // half a label: report the cell as broken
            cells << k;
        }
    }
    return cells;
}

// Runs a program and returns what it wrote to standard output. The exit code and standard error
// are not looked at, so a caller has to judge by the text alone.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // False here covers a program that could not be started as well as one still running after 60
    // seconds; both give an empty string.
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestLabelSheet : public QObject {
    Q_OBJECT
private slots:
    void cellsFollowTheCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cells");
        // Zero is a valid count, unlike an empty field: the sheet is prepared as one page without
        // labels.
        QTest::newRow("0 hides all") << "0" << 0;
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("7 with blanks") << " 7 " << 7;
        QTest::newRow("leading zeros") << "007" << 7;
        // Full-width digits, as Chinese input methods type them, count like ASCII digits: ２３ is
        // 23.
        QTest::newRow("full-width digits") << QStringLiteral("２３") << 23;
        QTest::newRow("60") << "60" << 60;
        // Counts above a full sheet are cut to 60 rather than refused.
        QTest::newRow("61 prints all") << "61" << 60;
        // Twenty-one digits do not fit a 64-bit integer, so the cut to 60 must also work for
        // numbers that a plain conversion would reject.
        QTest::newRow("huge prints all") << "123456789012345678901" << 60;
    }
    void cellsFollowTheCount()
    {
        QFETCH(QString, text);
        QFETCH(int, cells);
        QTemporaryDir dir;
        const LabelSheet::Count count = LabelSheet::parseCount(text);
        QVERIFY2(count.ok, qPrintable(count.message));
        QCOMPARE(count.cells, cells);

        LabelSheet sheet(ProgramLayouts(dir.path(), {}));
        Report r;
        QString error;
        // This only loads the layout and the product into r; the pages come from r.prepare()
        // below.
        QVERIFY2(sheet.prepare(r, product(), count.cells, &error), qPrintable(error));
        const PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(u'\n')));
        QCOMPARE(p.pages.size(), 1);
        // Labels fill the sheet from cell 1 without gaps, so a count of 7 must give exactly 1 to
        // 7.
        QList<int> expected;
        for (int k = 1; k <= cells; ++k)
            expected << k;
        QCOMPARE(placedCells(p), expected);
        if (cells > 0) {
            // What a label says: name and specification, the code as barcode, the price.
            const PreparedPage& page = p.pages.first();
            QCOMPARE(page.textsOf(QStringLiteral("mc1")), QStringList{QStringLiteral("螺丝刀 M6")});
            // value(0) would be a null pointer if barcode1 were not on the page. An incomplete
            // cell 1 has already ended the test at the comparison above.
            QCOMPARE(page.itemsNamed(QStringLiteral("barcode1")).value(0)->barcodeValue, QStringLiteral("SP0042"));
            // The price is read from the last printed cell, je23 for a count of 23, which shows
            // that product data reaches beyond the first label.
            QCOMPARE(page.textsOf(QStringLiteral("je%1").arg(cells)), QStringList{QStringLiteral("12.50")});
            QCOMPARE(page.textsOf(QStringLiteral("y1")), QStringList{QStringLiteral("元/把")});
        }
    }

    void refusedCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Empty and blank text share a message of their own, so the user is told that the count is
        // missing and not that it is wrong.
        QTest::newRow("empty") << "" << LabelSheet::countMissingMessage();
        QTest::newRow("blanks") << "   " << LabelSheet::countMissingMessage();
        QTest::newRow("negative") << "-1" << LabelSheet::countInvalidMessage();
        QTest::newRow("fraction") << "1.5" << LabelSheet::countInvalidMessage();
        QTest::newRow("text") << "abc" << LabelSheet::countInvalidMessage();
        // Only plain digits are a count: this is refused and not read as 100.
        QTest::newRow("exponent") << "1e2" << LabelSheet::countInvalidMessage();
        // Blanks are dropped around the number but not inside it, so this does not become 12.
        QTest::newRow("two numbers") << "1 2" << LabelSheet::countInvalidMessage();
    }
    void refusedCounts()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        const LabelSheet::Count c = LabelSheet::parseCount(text);
        QVERIFY(!c.ok);
        QCOMPARE(c.message, message);
    }

    // A label's barcode is read back by a scanner as the product code.
    // A long product name and specification stay inside every label, and read in full.
    void longNamesStayInTheirLabels()
    {
        QTemporaryDir dir;
        LabelSheet sheet(ProgramLayouts(dir.path(), {}));
        QVariantMap longProduct = product();
        longProduct[QStringLiteral("名称")] = QStringLiteral("不锈钢加厚防滑内六角圆柱头螺丝刀套装");
        longProduct[QStringLiteral("规格型号")] = QStringLiteral("M6×20 镀锌 100只装");
        longProduct[QStringLiteral("售价")] = 12345.5;
        Report r;
        QVERIFY(sheet.prepare(r, longProduct, 60, nullptr));
        const PreparedReport p = r.prepare();
        QVERIFY(!p.pages.isEmpty());
        int names = 0;
        for (const PlacedItem& it : p.pages.value(0).items) {
            if (it.kind != PlacedItem::Kind::Text || it.text.isEmpty() || it.cells > 0)
                continue;
            const QSizeF need = drawnTextSizeMm(it);
            QVERIFY2(textFitsBox(it), qPrintable(QStringLiteral("%1 \"%2\": needs %3 mm, has %4 mm")
                                                     .arg(it.objectName, it.text)
                                                     .arg(need.width(), 0, 'f', 1)
                                                     .arg(it.rect.width(), 0, 'f', 1)));
            names += it.text.startsWith(longProduct.value(QStringLiteral("名称")).toString());
        }
        QCOMPARE(names, 60);
        if (const QString keep = qEnvironmentVariable("OSTREL_LAYOUT_PNG_DIR"); !keep.isEmpty())
            ReportOutput::writeImages(p, QDir(keep).filePath(QStringLiteral("labels_long.png")), 150);
    }

    // A label's barcode is read back by a scanner as the product code.
    void barcodeScansAsTheProductCode()
    {
        // The check needs the external zbarimg tool. On a machine without it the test is skipped,
        // not failed.
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg is not installed");
        QTemporaryDir dir;
        LabelSheet sheet(ProgramLayouts(dir.path(), {}));
        Report r;
        QVERIFY(sheet.prepare(r, product(), 1, nullptr));
        const PreparedReport p = r.prepare();
        const QString png = dir.filePath(QStringLiteral("labels.png"));
        // zbarimg puts the symbology in front of the decoded value, so the comparison below covers
        // the barcode type as well as the text; trimmed() removes the line end.
        QVERIFY(ReportOutput::writeImages(p, png, 300).ok);
        // One label printed: exactly one symbol on the sheet.
        QCOMPARE(run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png}).trimmed(),
                 QStringLiteral("CODE-128:SP0042"));
    }

    void layoutFileIsWrittenOnceAndKept()
    {
        QTemporaryDir dir;
        const ProgramLayouts layouts(dir.path(), {});
        QCOMPARE(layouts.folder(), QDir(dir.path()).filePath(QStringLiteral("layouts")));
        const QString path = layouts.filePath(ProgramLayouts::labelSheet());
        // Building ProgramLayouts and asking for a path writes nothing; the file appears with
        // ensure().
        QVERIFY(!QFile::exists(path));
        QVERIFY(layouts.ensure(ProgramLayouts::labelSheet()));
        QVERIFY(QFile::exists(path));
        // Both sides are compared as parsed layouts, so differences in JSON formatting would not
        // matter.
        QCOMPARE(Layout::fromFile(path), Layout::fromJson(ProgramLayouts::builtIn(ProgramLayouts::labelSheet()), {}));

        // The user's own layout is what prints afterwards; the built-in copy never overwrites it.
        Layout mine = Layout::fromFile(path);
        // The object is asked for as MC1 here and read as mc1 from the page below, so name lookup
        // has to work across upper and lower case.
        mine.findObject(QStringLiteral("MC1"))->text = QStringLiteral("本店特价");
        QString error;
        // Saving and printing use two separate LabelSheet objects, so the changed text has to
        // travel through the layout that was saved.
        QVERIFY2(LabelSheet(layouts).save(mine.toJson(), &error), qPrintable(error));
        Report r;
        QVERIFY(LabelSheet(layouts).prepare(r, product(), 1, &error));
        QCOMPARE(r.prepare().pages.value(0).textsOf(QStringLiteral("mc1")), QStringList{QStringLiteral("本店特价")});
        // Exactly one file may be left: saving must leave no temporary or backup copy, and using
        // the label layout must not write the others.
        QCOMPARE(QDir(layouts.folder()).entryList(QDir::Files), QStringList{QStringLiteral("sptm.json")});
    }

    void brokenLayoutFileIsNamed()
    {
        QTemporaryDir dir;
        const ProgramLayouts layouts(dir.path(), {});
        // ensure() is not called in this test, so the folder has to be made by hand before the
        // file can be opened for writing.
        QVERIFY(QDir().mkpath(layouts.folder()));
        QFile f(layouts.filePath(ProgramLayouts::labelSheet()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{ not a layout");
        // Closing flushes the text to disk, where prepare() has to find it.
        f.close();
        Report r;
        QString error;
        // A file that cannot be read as a layout is an error. Falling back quietly to the built-in
        // layout would hide from users that their own is not in use.
        QVERIFY(!LabelSheet(layouts).prepare(r, product(), 5, &error));
        QVERIFY2(error.contains(QDir::toNativeSeparators(f.fileName())), qPrintable(error));
        // A failed prepare() leaves the report unloaded, so there is nothing a caller could print
        // by mistake.
        QVERIFY(!r.isLoaded());
    }

    void unusableProgramFolderFallsBackToTheDataFolder()
    {
        QTemporaryDir data;
        // The first folder does not exist, so the layouts have to go below the second one.
        const ProgramLayouts layouts(data.filePath(QStringLiteral("no-such-program-folder")), data.path());
        QCOMPARE(layouts.folder(), QDir(data.path()).filePath(QStringLiteral("layouts")));
        QVERIFY(layouts.ensure(ProgramLayouts::purchaseStatement()));
        QVERIFY(QFile::exists(QDir(data.path()).filePath(QStringLiteral("layouts/jhdzd.json"))));
        QString error;
        // A name without a built-in layout makes ensure() fail, with the missing file's name in
        // the message.
        QVERIFY(!layouts.ensure(QStringLiteral("nosuchlayout"), &error));
        QVERIFY(error.contains(QStringLiteral("nosuchlayout.json")));
    }

    // An installed program (bin/ostrel, read-only) starts the user's copy from the layouts
    // installed in share/ostrel/layouts, not from the built-in one.
    void installedLayoutsAreTheStartingCopy()
    {
        QTemporaryDir prefix, data;
        // The shipped layouts sit beside bin, so they are found from the program folder by going
        // up one level: prefix/bin leads to prefix/share/ostrel/layouts.
        const QString shipped = QDir(prefix.path()).filePath(QStringLiteral("share/ostrel/layouts"));
        QVERIFY(QDir().mkpath(shipped));
        // The title is altered so that the shipped layout differs from the built-in one; with
        // identical contents the final comparison could not tell which was copied.
        const QByteArray own = ProgramLayouts::builtIn(ProgramLayouts::purchaseStatement()).replace("进货对账单", "本店进货对账单");
        QFile f(QDir(shipped).filePath(QStringLiteral("jhdzd.json")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(own) == own.size());
        f.close();
        // bin is never created under the prefix, so the user's copy goes below the data folder.
        const ProgramLayouts layouts(QDir(prefix.path()).filePath(QStringLiteral("bin")), data.path());
        QVERIFY(layouts.ensure(ProgramLayouts::purchaseStatement()));
        QFile copied(layouts.filePath(ProgramLayouts::purchaseStatement()));
        QVERIFY(copied.open(QIODevice::ReadOnly));
        // The copy has to match byte for byte, which also rules out parsing and rewriting it on
        // the way.
        QCOMPARE(copied.readAll(), own);
    }

    // The statements print the rows of their queries, with totals and page numbers.
    void statements_data()
    {
        // source is the name under which the query is bound to the layout; party is the column
        // with the business partner, a supplier for purchases and a customer for returns.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("title");
        QTest::newRow("purchase") << ProgramLayouts::purchaseStatement() << "jhbdst"
                                  << "供应商"
                                  << "进货对账单";
        QTest::newRow("returns") << ProgramLayouts::returnsStatement() << "thbdst"
                                 << "客户名称"
                                 << "退货对账单";
    }
    void statements()
    {
        QFETCH(QString, layout);
        QFETCH(QString, source);
        QFETCH(QString, party);
        QFETCH(QString, title);
        TestDatabase t;
        const bool purchase = source == u"jhbdst";
        const QString head = purchase ? QStringLiteral("purm") : QStringLiteral("thm");
        const QString lines = purchase ? QStringLiteral("purd") : QStringLiteral("thd");
        const QString price = purchase ? QStringLiteral("进价") : QStringLiteral("售价");
        const int documents = 3, linesEach = 15; // 45 lines: more than one landscape page
        for (int d = 1; d <= documents; ++d) {
            // The running number is padded to four digits: d = 1 gives JH2024050001, the number
            // expected first on page one.
            const QString no = (purchase ? QStringLiteral("JH202405") : QStringLiteral("TH202405"))
                               + QStringLiteral("%1").arg(d, 4, 10, QLatin1Char('0'));
            t->insert(head,
                      {{QStringLiteral("单据编号"), no},
                       {QStringLiteral("日期"), QDateTime(QDate(2024, 5, d), QTime(0, 0))},
                       {party, QStringLiteral("华东五金")},
                       {QStringLiteral("仓库名称"), QStringLiteral("总仓")},
                       {QStringLiteral("工号"), QStringLiteral("Admin")}},
                      QStringLiteral("rid"));
            // Line numbering starts again at 1 for the next document, so the product codes repeat
            // and the test counts them instead of expecting distinct ones.
            for (int i = 1; i <= linesEach; ++i)
                t->insert(lines,
                          {{QStringLiteral("单据编号"), no},
                           {QStringLiteral("商品编号"), QStringLiteral("SP%1").arg(i)},
                           {QStringLiteral("名称"), QStringLiteral("螺丝%1").arg(i)},
                           {QStringLiteral("单位"), QStringLiteral("个")},
                           {QStringLiteral("数量"), 2.0},
                           {price, 1.25},
                           {QStringLiteral("金额"), 2.5}},
                          QStringLiteral("ID"));
        }
        // The two joins differ only for a document without lines, which the LEFT JOIN would keep.
        // Here both return 45 rows, sorted by date and finally by line ID, so SP1 of the first
        // document leads. Columns left unset above, such as 折扣, arrive as null and must not cause
        // warnings.
        const QString sql =
            purchase ? QStringLiteral(
                "SELECT purM.日期, purM.单据编号, purM.供应商, purM.仓库名称, purM.工号, purD.商品编号, purD.名称, "
                "purD.规格型号, purD.单位, purD.数量, purD.进价, purD.折扣, purD.金额, purD.类别, purD.产地, purD.备注 "
                "FROM purM LEFT JOIN purD ON purM.单据编号 = purD.单据编号 WHERE (1=1) "
                "ORDER BY purM.日期, purM.供应商, purM.单据编号, purD.ID")
                     : QStringLiteral(
                         "SELECT thm.日期, thm.单据编号, thm.客户名称, thm.仓库名称, thm.工号, thd.商品编号, thd.名称, "
                         "thd.规格型号, thd.单位, thd.数量, thd.售价, thd.折扣, thd.金额, thd.类别, thd.产地, thd.备注 "
                         "FROM thm INNER JOIN thd ON thm.单据编号 = thd.单据编号 WHERE (1=1) "
                         "ORDER BY thm.日期, thm.单据编号, thm.客户名称, thd.ID");
        QSqlQuery q = t->query(sql);

        QTemporaryDir dir;
        Report r;
        QString error;
        QVERIFY2(ProgramLayouts(dir.path(), {}).load(r, layout, &error), qPrintable(error));
        // The layout has to be loaded before this, and the source bound before the references are
        // checked and the pages prepared.
        r.bindSource(DataSource::fromQuery(source, q));
        QCOMPARE(r.checkReferences(), QStringList());
        const PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(u'\n')));
        QCOMPARE(p.pages.size(), 2);
        QStringList codes, dates, parties;
        // Texts are gathered in page order, so first() and last() below mean the first and last
        // printed line of the whole statement.
        for (const PreparedPage& page : p.pages) {
            codes << page.textsOf(QStringLiteral("d5"));
            dates << page.textsOf(QStringLiteral("d1"));
            parties << page.textsOf(QStringLiteral("d3"));
            QCOMPARE(page.textsOf(QStringLiteral("h2")),
                     QStringList{QStringLiteral("单据编号")}); // headers on every page
        }
        QCOMPARE(codes.size(), documents * linesEach);
        QCOMPARE(codes.first(), QStringLiteral("SP1"));
        QCOMPARE(dates.first(), QStringLiteral("2024-05-01"));
        QCOMPARE(dates.last(), QStringLiteral("2024-05-03"));
        QCOMPARE(parties.first(), QStringLiteral("华东五金"));
        QCOMPARE(p.pages.first().textsOf(QStringLiteral("d2")).first(),
                 purchase ? QStringLiteral("JH2024050001") : QStringLiteral("TH2024050001"));
        QCOMPARE(p.pages.first().textsOf(QStringLiteral("bt")), QStringList{title});
        QCOMPARE(p.pages.first().textsOf(QStringLiteral("d10")).first(), QStringLiteral("1.25"));
        // Totals run over all pages, not just the last: 45 lines of 2.0 make 90, and 45 of 2.5
        // make 112.50.
        QCOMPARE(p.pages.last().textsOf(QStringLiteral("hjsl")), QStringList{QStringLiteral("90")});
        QCOMPARE(p.pages.last().textsOf(QStringLiteral("hjje")), QStringList{QStringLiteral("112.50")});
        QCOMPARE(p.pages.last().textsOf(QStringLiteral("ym")), QStringList{QStringLiteral("第 2 页  共 2 页")});
    }
};

// The Q_OBJECT class is defined in a source file, so its moc output has to be included after it;
// the test slots are found through that meta-object.
QTEST_MAIN(TestLabelSheet)
#include "tst_labelsheet.moc"
