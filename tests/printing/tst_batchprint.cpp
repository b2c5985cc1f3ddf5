/*
 * Runs batches of delivery notes against a test database and checks what reached the printer, the
 * note status, the stock and the print log. Each test builds its own Fixture, which stores three
 * notes and a small layout, and hands BatchPrint a callback in place of a printer. The callback
 * reads the finished page back by object name, and its return value decides whether the note
 * counts as printed. The last two tests use layouts that come with the data file, and the final
 * one writes real PDF files.
 */
#include "data/Database.h"
#include "printing/BatchPrint.h"
#include "printing/LayoutStore.h"
#include "printing/PrinterSettings.h"
#include "report/Layout.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {

// The number, date parts and capitals in the title; one row per line with name and quantity.
QByteArray noteLayout()
{
    using namespace report;
    // Object and source names are the link between the layout and the code around it: the fill
    // finds shdno, yy and the others by name, and recorder() reads them back by the same names. A
    // rename must be made on both sides.
    Layout l;
    Band title;
    title.name = QStringLiteral("Title");
    title.kind = BandKind::ReportTitle;
    title.heightMm = 30;
    double y = 0;
    for (const char* n : {"shdno", "shrq", "dxje", "yy", "mm", "dd", "gsmc", "khmc", "bdbj"}) {
        LayoutObject o;
        o.name = QString::fromLatin1(n);
        o.rect = QRectF(0, y, 80, 3.5);
        // Comparing with a QByteArray compares the characters; two plain C strings would compare
        // addresses. khmc and bdbj are evaluated from the note's header row, while the others hold
        // the word "stored", which turns up in a comparison if the fill did not replace it.
        o.text = n == QByteArray("khmc")   ? QStringLiteral("[xhbdbst.\"客户名称\"]")
                 : n == QByteArray("bdbj") ? QStringLiteral("[xhbdbst.\"补打标记\"]")
                                           : QStringLiteral("stored");
        title.objects << o;
        y += 3.5;
    }
    Band lines;
    lines.name = QStringLiteral("Lines");
    // Printed once for each row of sdbst, so textsOf("line") gives one entry per note line, in the
    // order of the rows.
    lines.kind = BandKind::MasterData;
    lines.source = QStringLiteral("sdbst");
    lines.heightMm = 5;
    LayoutObject line;
    line.name = QStringLiteral("line");
    line.rect = QRectF(0, 0, 80, 5);
    // Joining name and quantity lets one comparison check both, along with the line order: A件1
    // with quantity 2 prints as A件1×2.
    line.text = QStringLiteral("[sdbst.\"名称\"]×[sdbst.\"数量\"]");
    lines.objects << line;
    l.bands << title << lines;
    return l.toJson();
}

// Plain text copied out of one page, so it stays usable after the report passed to the callback is
// gone. dateParts is yy, mm and dd joined: 2024年05月07日 becomes 240507.
struct Printout {
    QString number;
    QString customer;
    QString dateParts;
    QStringList lines;
    QString mark; // the reprint mark
};

// Keeps the database, the session and the record of printouts together for the length of one test.
// The callback from recorder() holds a pointer to this object, so the Fixture must stay in place
// and outlive each BatchPrint that uses it.
struct Fixture {
    TestDatabase t;
    Session session;
    // Note number to rid, filled by note() and read by ticked().
    QHash<QString, qint64> keys;
    QList<Printout> printed;
    QString failOn; // the printer refuses this note

    Fixture()
    {
        // The two names differ on purpose of the log check, which expects 小王, the entered name, as
        // the 操作员.
        session.storedName = QStringLiteral("Admin");
        session.enteredName = QStringLiteral("小王");
        t->execute(QStringLiteral("UPDATE 销货单位 SET 中文名称 = '东方贸易有限公司'"));
        // Saved first and then named as the default, so the default format points at a stored
        // layout.
        LayoutStore(t.db()).save(QStringLiteral("批量测试格式"), noteLayout());
        LayoutStore(t.db()).setDefaultFormat(QStringLiteral("批量测试格式"));
        product(QStringLiteral("A"), 100.0);
        product(QStringLiteral("B"), QVariant()); // no stock recorded yet: counts as 0
        // Counting out 0001 and 0003 takes 2 and 1 from A and 3 and 1 from B, so the stock ends at
        // 97 and -4. The 5 of note 0002 must stay out of that sum because the note is already 已打印.
        note(QStringLiteral("0001"), QStringLiteral("未打印"),
             {{QStringLiteral("A"), 2.0}, {QStringLiteral("B"), 3.0}});
        note(QStringLiteral("0002"), QStringLiteral("已打印"), {{QStringLiteral("A"), 5.0}});
        // Has product A twice, once without a quantity: that line must still appear on paper while
        // it takes nothing from the stock.
        note(QStringLiteral("0003"), QStringLiteral("未打印"),
             {{QStringLiteral("A"), 1.0}, {QStringLiteral("A"), QVariant()}, {QStringLiteral("B"), 1.0}});
    }
    void product(const QString& code, const QVariant& stock)
    {
        t->insert(QStringLiteral("sp"),
                  {{QStringLiteral("商品编号"), code}, {QStringLiteral("名称"), code}, {QStringLiteral("库存"), stock}},
                  QStringLiteral("编号"));
    }
    void note(const QString& number, const QString& status, const QList<QPair<QString, QVariant>>& lines)
    {
        // BatchPrint is given row keys, not note numbers, so the key returned by insert() is kept
        // for ticked().
        keys.insert(number, t->insert(QStringLiteral("shd"),
                                      {{QStringLiteral("送货单号"), number},
                                       {QStringLiteral("客户名称"), QStringLiteral("客户") + number},
                                       {QStringLiteral("状态"), status},
                                       {QStringLiteral("日期"), QStringLiteral("2024年05月07日")},
                                       {QStringLiteral("总金额"), 12.5},
                                       {QStringLiteral("大写金额"), QStringLiteral("人民币壹拾贰圆伍角")}},
                                      QStringLiteral("rid")));
        // Numbering the lines within the note gives repeated products distinct names: note 0003
        // gets A件1, A件2 and B件3.
        int i = 0;
        for (const auto& [code, qty] : lines)
            t->insert(QStringLiteral("shdsp"),
                      {{QStringLiteral("送货单号"), number},
                       {QStringLiteral("商品编号"), code},
                       {QStringLiteral("名称"), QStringLiteral("%1件%2").arg(code).arg(++i)},
                       {QStringLiteral("数量"), qty}},
                      QStringLiteral("spid"));
    }
    // Builds the callback that plays the printer. It reads the named objects of the first page
    // into a Printout, then either refuses the note or records it and reports success.
    BatchPrint::Printer recorder()
    {
        return [this](const report::PreparedReport& r, const QString& job) {
            report::OutputResult out;
            const report::PreparedPage& page = r.pages.first();
            // value(0) gives an empty string when the page lacks an object, so a missing object
            // ends in a failed comparison and not in a crash.
            Printout p{page.textsOf(QStringLiteral("shdno")).value(0), page.textsOf(QStringLiteral("khmc")).value(0),
                       page.textsOf(QStringLiteral("yy")).value(0) + page.textsOf(QStringLiteral("mm")).value(0)
                           + page.textsOf(QStringLiteral("dd")).value(0),
                       page.textsOf(QStringLiteral("line")), page.textsOf(QStringLiteral("bdbj")).value(0)};
            // A wrong job title is refused like a jam, so a run that completes has also proved its
            // titles, such as 送货单0001. Returning before the append keeps refused notes out of
            // printed.
            if (job != QStringLiteral("送货单") + p.number || p.number == failOn) {
                out.ok = false;
                out.error = QStringLiteral("卡纸");
                return out;
            }
            printed << p;
            // The printer name and page count set here are what the log test later expects to find
            // in print_log.
            out.printer = QStringLiteral("办公室打印机");
            out.pages = int(r.pages.size());
            return out;
        };
    }
    // Keeps the order given, so a test can tick notes out of number order. A number missing from
    // keys gives 0, not an error.
    QList<qint64> ticked(const QStringList& numbers) const
    {
        QList<qint64> k;
        for (const QString& n : numbers)
            k << keys.value(n);
        return k;
    }
    QString status(const QString& number)
    {
        return t->scalar(QStringLiteral("SELECT 状态 FROM shd WHERE 送货单号 = :n"), {{QStringLiteral("n"), number}})
            .toString();
    }
    // Returned as a QVariant so that a caller can tell an empty stock (NULL) from a stock of 0.
    QVariant stock(const QString& code)
    {
        return t->scalar(QStringLiteral("SELECT 库存 FROM sp WHERE 商品编号 = :c"), {{QStringLiteral("c"), code}});
    }
    QStringList numbersPrinted() const
    {
        QStringList n;
        for (const Printout& p : printed)
            n << p.number;
        return n;
    }
};

// The dash makes pdftotext write to standard output. If the program does not start, the result is
// empty and the caller's contains() checks fail.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestBatchPrint : public QObject {
    Q_OBJECT
private slots:
    // Ticks the notes out of order and expects them printed by number, with only the two 未打印 ones
    // counted out of the stock; a second run over two of them must leave the stock alone.
    void printsInNumberOrderAndCountsOutOnlyUnprinted()
    {
        Fixture f;
        QList<int> seen;
        BatchPrint batch(f.t.db(), f.session, f.recorder());
        const auto r = batch.run(f.ticked({QStringLiteral("0003"), QStringLiteral("0001"), QStringLiteral("0002")}),
                                 [&](int done, int total, const QString&) {
                                     // Progress is reported before each note and once more after
                                     // the last, hence 0, 1, 2, 3 for three notes. Any total other
                                     // than 3 answers false, which cancels the run and fails
                                     // complete().
                                     seen << done;
                                     return total == 3;
                                 });
        QVERIFY(r.complete());
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3}));
        QCOMPARE(f.numbersPrinted(),
                 (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
        QCOMPARE(r.printedNumbers, f.numbersPrinted());
        // All three notes were printed, but 0002 had been counted out before this run.
        QCOMPARE(r.counted, 2);
        // Each page is filled from its own note: header, lines in spid order, date parts.
        QCOMPARE(f.printed.at(0).customer, QStringLiteral("客户0001"));
        QCOMPARE(f.printed.at(0).lines, (QStringList{QStringLiteral("A件1×2"), QStringLiteral("B件2×3")}));
        QCOMPARE(f.printed.at(1).lines, (QStringList{QStringLiteral("A件1×5")}));
        QCOMPARE(f.printed.at(2).lines.size(), 3);
        QCOMPARE(f.printed.at(2).dateParts, QStringLiteral("240507"));

        QCOMPARE(f.status(QStringLiteral("0001")), QStringLiteral("已打印"));
        QCOMPARE(f.status(QStringLiteral("0002")), QStringLiteral("已打印"));
        QCOMPARE(f.status(QStringLiteral("0003")), QStringLiteral("已打印"));
        QCOMPARE(f.stock(QStringLiteral("A")).toDouble(), 97.0); // 0002 was out already; an empty 数量 moves nothing
        QCOMPARE(f.stock(QStringLiteral("B")).toDouble(), -4.0); // empty stock counted as 0

        // Printed again: the pages come out again, the stock stays.
        f.printed.clear();
        // A fresh BatchPrint knows nothing of the first run, so what keeps the stock still must
        // come from the database.
        const auto again = BatchPrint(f.t.db(), f.session, f.recorder())
                               .run(f.ticked({QStringLiteral("0002"), QStringLiteral("0001")}));
        QVERIFY(again.complete());
        QCOMPARE(again.counted, 0);
        QCOMPARE(f.numbersPrinted(), (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
        QCOMPARE(f.stock(QStringLiteral("A")).toDouble(), 97.0);
        QCOMPARE(f.stock(QStringLiteral("B")).toDouble(), -4.0);
    }

    // A note's status and stock may change only after its printout succeeded, and a failure ends
    // the run: 0001 stays done, 0002 is untouched and 0003 is not tried.
    void failedPrintStopsAndLeavesThatNoteAlone()
    {
        Fixture f;
        // The fixture stores 0002 as 已打印. Without this reset, a status wrongly set after the
        // failed print would go unnoticed.
        f.t->execute(QStringLiteral("UPDATE shd SET 状态 = '未打印' WHERE 送货单号 = '0002'"));
        f.failOn = QStringLiteral("0002");
        const auto r = BatchPrint(f.t.db(), f.session, f.recorder())
                           .run(f.ticked({QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
        QVERIFY(!r.complete());
        QCOMPARE(r.failedNumber, QStringLiteral("0002"));
        QCOMPARE(r.error, BatchPrint::failedText(QStringLiteral("0002"), QStringLiteral("卡纸")));
        // printed holds row keys, while printedNumbers holds the note numbers.
        QCOMPARE(r.printed, f.ticked({QStringLiteral("0001")}));
        QCOMPARE(f.numbersPrinted(), QStringList{QStringLiteral("0001")});
        QCOMPARE(f.status(QStringLiteral("0001")), QStringLiteral("已打印"));
        QCOMPARE(f.status(QStringLiteral("0002")), QStringLiteral("未打印"));
        QCOMPARE(f.status(QStringLiteral("0003")), QStringLiteral("未打印"));
        QCOMPARE(f.stock(QStringLiteral("A")).toDouble(), 98.0); // 0001 only
        // Empty stock counts as 0, less the 3 of note 0001.
        QCOMPARE(f.stock(QStringLiteral("B")).toDouble(), -3.0);
    }

    void logsEachPrintAndMarksOnlyReprints()
    {
        Fixture f;
        f.failOn = QStringLiteral("0003");
        // Flattens each log row into one string, in order of id. It queries anew on each call, so
        // the same lambda serves before and after the second run.
        const auto log = [&f] {
            QStringList rows;
            for (const QVariantMap& r :
                 f.t->rows(QStringLiteral("SELECT 送货单号, 方式, 报表格式, 打印机, 页数, 操作员, 补打 FROM print_log "
                                          "ORDER BY id")))
                rows << QStringList{r.value(QStringLiteral("送货单号")).toString(),
                                    r.value(QStringLiteral("方式")).toString(),
                                    r.value(QStringLiteral("报表格式")).toString(),
                                    r.value(QStringLiteral("打印机")).toString(),
                                    r.value(QStringLiteral("页数")).toString(),
                                    r.value(QStringLiteral("操作员")).toString(),
                                    r.value(QStringLiteral("补打")).toBool() ? QStringLiteral("补打")
                                                                             : QStringLiteral("首次")}
                            .join(QLatin1Char('|'));
            return rows;
        };
        // 0001 is 未打印, 0002 was printed before the log was kept, 0003 fails at the printer.
        BatchPrint(f.t.db(), f.session, f.recorder())
            .run(f.ticked({QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
        QCOMPARE(f.printed.size(), 2);
        QCOMPARE(f.printed.at(0).mark, QString());
        // Note 0002 has no log row yet, so its 已打印 status alone must be enough to make this a
        // reprint.
        QCOMPARE(f.printed.at(1).mark, QStringLiteral("补打"));
        // Two rows for three ticked notes: the refused 0003 leaves no entry.
        QCOMPARE(log(), (QStringList{QStringLiteral("0001|批量打印|批量测试格式|办公室打印机|1|小王|首次"),
                                     QStringLiteral("0002|批量打印|批量测试格式|办公室打印机|1|小王|补打")}));

        // Printed again: a reprint on paper and in the log.
        f.printed.clear();
        BatchPrint(f.t.db(), f.session, f.recorder()).run(f.ticked({QStringLiteral("0001")}));
        QCOMPARE(f.printed.value(0).mark, QStringLiteral("补打"));
        QCOMPARE(log().size(), 3);
        QVERIFY(log().constLast().endsWith(QStringLiteral("|补打")));
    }

    void cancelStopsBetweenNotes()
    {
        Fixture f;
        // The callback answers true at done 0 and false at done 1, so 0001 goes through
        // completely, stock included, and 0003 is not begun.
        const auto r = BatchPrint(f.t.db(), f.session, f.recorder())
                           .run(f.ticked({QStringLiteral("0001"), QStringLiteral("0003")}),
                                [](int done, int, const QString&) { return done < 1; });
        QVERIFY(r.cancelled);
        QCOMPARE(f.numbersPrinted(), QStringList{QStringLiteral("0001")});
        QCOMPARE(f.status(QStringLiteral("0003")), QStringLiteral("未打印"));
        QCOMPARE(f.stock(QStringLiteral("A")).toDouble(), 98.0);
    }

    // Each row is one way for the default format to be unusable; stored says whether the layout
    // bytes are saved under that name first.
    void noUsableDefaultFormatChangesNothing_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("layout");
        QTest::addColumn<bool>("stored");
        QTest::newRow("no default format") << "" << QByteArray() << false;
        QTest::newRow("format not stored") << "别处的格式" << QByteArray() << false;
        QTest::newRow("format without a layout") << "空格式" << QByteArray() << true;
        QTest::newRow("unreadable layout") << "坏格式" << QByteArray("{not a layout") << true;
    }
    void noUsableDefaultFormatChangesNothing()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, layout);
        QFETCH(bool, stored);
        Fixture f;
        if (stored)
            LayoutStore(f.t.db()).save(format, layout);
        // Written straight into the table, so the case does not depend on which names
        // setDefaultFormat() accepts.
        f.t->execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = :n"), {{QStringLiteral("n"), format}});
        BatchPrint batch(f.t.db(), f.session, f.recorder());
        // check() is asked before the run, and run() must then refuse with the very same text.
        const QString why = batch.check();
        QVERIFY(!why.isEmpty());
        bool asked = false;
        const auto r =
            batch.run(f.ticked({QStringLiteral("0001"), QStringLiteral("0003")}), [&](int, int, const QString&) {
                // Stays false only if the refusal comes before the first progress call.
                asked = true;
                return true;
            });
        QCOMPARE(r.refusal, why);
        QVERIFY(!asked);
        QVERIFY(f.printed.isEmpty());
        QCOMPARE(f.status(QStringLiteral("0001")), QStringLiteral("未打印"));
        QCOMPARE(f.stock(QStringLiteral("A")).toDouble(), 100.0);
        // Still NULL: even the step from empty to 0 must not have happened.
        QVERIFY(f.stock(QStringLiteral("B")).isNull());
    }

    // Uses a form with numbered row objects p1, p2, p3 instead of a repeating band, and checks
    // that each note's lines land in them from the top.
    void fixedRowFormGetsTheNoteRows()
    {
        Fixture f;
        const QString format = QStringLiteral("Tolvane送货格式");
        QVERIFY(LayoutStore(f.t.db()).load(format).value_or(QByteArray()).size() > 0);
        LayoutStore(f.t.db()).setDefaultFormat(format);
        QStringList rows;
        const auto r = BatchPrint(f.t.db(), f.session, [&](const report::PreparedReport& p, const QString&) {
                           const report::PreparedPage& page = p.pages.first();
                           // Rows joined with bars make an unused one visible: note 0001 has two
                           // lines and gives "A件1|B件2|", with nothing after the last bar.
                           rows << page.textsOf(QStringLiteral("p1")).value(0) + QLatin1Char('|')
                                       + page.textsOf(QStringLiteral("p2")).value(0) + QLatin1Char('|')
                                       + page.textsOf(QStringLiteral("p3")).value(0);
                           // A default OutputResult counts as success, so the run goes on.
                           return report::OutputResult{};
                       }).run(f.ticked({QStringLiteral("0003"), QStringLiteral("0001")}));
        QVERIFY2(r.complete(), qPrintable(r.error + r.refusal));
        QCOMPARE(rows, (QStringList{QStringLiteral("A件1|B件2|"), QStringLiteral("A件1|A件2|B件3")}));
        QCOMPARE(f.status(QStringLiteral("0003")), QStringLiteral("已打印"));
    }

    // Sends two notes through the real WorkstationPrinter into a temporary folder and reads the
    // first PDF back as text.
    void pdfFolderOnTheGeneralLayout()
    {
        Fixture f;
        LayoutStore(f.t.db()).setDefaultFormat(LayoutStore::generalFormatName());
        QTemporaryDir dir;
        PrinterSettings s;
        s.target = PrinterSettings::Target::PdfFolder;
        s.pdfFolder = dir.path();
        const WorkstationPrinter printer(s);
        const auto r = BatchPrint(f.t.db(), f.session, [&](const report::PreparedReport& p, const QString& job) {
                           return printer.print(p, job);
                       }).run(f.ticked({QStringLiteral("0001"), QStringLiteral("0003")}));
        QVERIFY2(r.complete(), qPrintable(r.error + r.refusal));
        // Sorting by name puts the file of note 0001 first, which the checks below rely on.
        const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        QVERIFY(files.first().startsWith(QStringLiteral("送货单0001_")));
        QCOMPARE(f.status(QStringLiteral("0003")), QStringLiteral("已打印"));
        // Placed after the file and status checks, so those still run on a machine without
        // pdftotext; only the reading of the text is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        const QString text = pdfText(dir.filePath(files.first()));
        QVERIFY2(text.contains(QStringLiteral("0001")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("B件2")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("东方贸易有限公司")), qPrintable(text));
    }
};

// Supplies main() with an application object. The moc file included after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBatchPrint)
#include "tst_batchprint.moc"
