/*
 * Runs SpreadsheetImport from a file on disk to the stored rows, and checks the outcome, the
 * message shown and the table contents. run() first asks for the file in a dialog, which
 * ScriptedPrompter answers, while importFile() is given the path. The prompter is never passed to
 * the import but still records its dialogs, so each test creates it before the import and keeps it
 * alive until the checks are done. Every test function works on its own TestDatabase, whereas the
 * temporary directory is shared.
 */
#include "BiffFixture.h"
#include "XlsxFixture.h"
#include "data/Database.h"
#include "masterdata/spreadsheet/SpreadsheetImport.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;
using ostrel::test::XlsxFixture;

namespace {

// Decodes the literals as UTF-8, which the Chinese table, field and header names need.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The customer import of the customer windows.
ImportRequest customerImport()
{
    // Columns given by name alone use that name both as the table field and as the header, and a
    // header missing from the sheet fails the import.
    ImportRequest r;
    r.table = s("cust");
    for (const char* f :
         {"客户编号", "客户名称", "送货地址", "联系人", "联系电话", "手机", "传真", "QQ", "EMAIL", "备注"})
        r.columns.append({s(f)});
    // A row is skipped when its key value is already in the table or came earlier in the file,
    // with letter case ignored.
    r.keyField = s("客户名称");
    r.successMessage = s("导入客户操作成功！");
    return r;
}

// The product import: the sp field names as headers, 商品编号 as the key.
ImportRequest productImport()
{
    ImportRequest r;
    r.table = s("sp");
    for (const char* f : {"商品编号", "名称", "单位", "售价", "库存"})
        r.columns.append({s(f)});
    r.keyField = s("商品编号");
    // The import fills %1 with the number of rows added and %2 with the number skipped.
    r.successMessage = s("商品导入完成：新增 %1 条，跳过 %2 条。");
    return r;
}

QStringList customerHeaders()
{
    // The ten columns of customerImport() in the same order, and one that the import does not know
    // and has to ignore. Tests address cells by position here: 1 is 客户名称 and 7 is QQ.
    return {s("客户编号"), s("客户名称"), s("送货地址"), s("联系人"), s("联系电话"),  s("手机"),
            s("传真"),     s("QQ"),       s("EMAIL"),    s("备注"),   s("不导入的列")};
}

void addCustomer(Database& db, const QString& name)
{
    // 客户编号 is not set, so these customers show up as empty strings when a test lists that field.
    db.insert(s("cust"), {{s("客户名称"), name}, {s("FatherId"), 0}}, s("psid"));
}

// Sorted here: the engines order empty values differently.
QStringList names(Database& db, const QString& table, const QString& field)
{
    // Table and field go into the SQL text as they stand, since bound parameters cannot replace
    // identifiers. Pass fixed names only, never data.
    QStringList values = db.texts(QStringLiteral("SELECT %1 FROM %2").arg(field, table));
    values.sort();
    return values;
}

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    // A failure here leaves only this helper; the calling test continues.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestSpreadsheetImport : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function, and with data before each data row.
    void init() { QVERIFY(m_dir.isValid()); }

    void customersAddedOnceEach();
    void customersFromAnXlsWorkbook();
    void cancelledDialogDoesNothing();
    void failureShowsTheThreeLineMessage_data();
    void failureShowsTheThreeLineMessage();
    void refusedRowKeepsTheRowsBefore_data();
    void refusedRowKeepsTheRowsBefore();
    void refusedRowIsNamedInTheMessage_data();
    void refusedRowIsNamedInTheMessage();
    void productsFromGb18030Csv();
    void orderLinesWithRenamedHeadersAndFixedValues();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Lives as long as the test object, so file names used again, such as 商品.csv, refer to the
    // same file and are overwritten.
    QTemporaryDir m_dir;
};

// Of the six records K01, K02 and K06 are new. K03 repeats a name from the file itself, and K04
// and K05 name customers already in the table. That gives 3 added and 3 skipped.
void TestSpreadsheetImport::customersAddedOnceEach()
{
    TestDatabase t;
    addCustomer(t.db(), s("ABC商贸"));
    addCustomer(t.db(), s("李记's 五金"));
    const QString file = path(s("客户资料.xlsx"));
    {
        XlsxFixture book(file);
        book.sheet(s("客户资料"));
        book.row(0, customerHeaders());
        // The apostrophes in name and address would break any SQL put together by pasting in
        // values. The row is also shorter than the headers; the remaining cells are empty.
        book.row(1, {s("K01"), s("O'Brien 商行"), s("北京路'1'号"), s("老王"), s("010-1234")});
        book.row(2, {s("K02"), s("甲公司")});
        book.number(2, 7, 123456789); // a QQ number typed as a number
        book.row(3, {s("K03"), s("甲公司"), s("第二次出现")});
        book.row(4, {s("K04"), s("abc商贸")});     // already there, other letter case
        book.row(5, {s("K05"), s("李记's 五金")}); // already there, with an apostrophe
        // Eight empty cells bring 忽略 to the eleventh column, the one that is not imported.
        book.row(6, {s("K06"), s("乙公司"), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                     QString(), s("忽略")});
    }
    ScriptedPrompter prompter;
    // Sets the path that the open dialog inside run() will return.
    prompter.answerFile(file);
    SpreadsheetImport import(t.db());
    // The spies have to be connected before run(), or they would miss its signals.
    QSignalSpy started(&import, &SpreadsheetImport::progressStarted);
    QSignalSpy progressed(&import, &SpreadsheetImport::progressed);
    QSignalSpy finished(&import, &SpreadsheetImport::progressFinished);

    const ImportOutcome outcome = import.run(customerImport());

    QCOMPARE(outcome.status, ImportOutcome::Status::Done);
    QCOMPARE(outcome.added, 3);
    QCOMPARE(outcome.skipped, 3);
    // The new file's own customer, the two already there, and the three added.
    QCOMPARE(names(t.db(), s("cust"), s("客户编号")),
             (QStringList{QString(), QString(), QString(), s("K01"), s("K02"), s("K06")}));
    // value(0) gives an empty map when nothing matches, so a missing row fails in the comparisons
    // below instead of reading past the end.
    const QVariantMap obrien =
        t->rows(s("SELECT * FROM cust WHERE 客户名称 = :n"), {{s("n"), s("O'Brien 商行")}}).value(0);
    QCOMPARE(obrien.value(s("送货地址")).toString(), s("北京路'1'号"));
    QCOMPARE(obrien.value(s("联系电话")).toString(), s("010-1234"));
    QCOMPARE(obrien.value(s("FatherId")).toInt(), 0);
    // The numeric cell has to arrive as plain digits, without exponent or decimals.
    QCOMPARE(t->scalar(s("SELECT QQ FROM cust WHERE 客户编号 = 'K02'")).toString(), s("123456789"));
    // The first of the two 甲公司 rows is the one kept.
    QCOMPARE(t->scalar(s("SELECT 送货地址 FROM cust WHERE 客户名称 = '甲公司'")).toString(), QString());

    // Entry 0 is the open dialog, entry 1 the closing message.
    QCOMPARE(prompter.shown().size(), 2);
    const auto& shown = prompter.shown().at(1);
    QCOMPARE(shown.title, s("操作提示"));
    QCOMPARE(shown.text, s("导入客户操作成功！"));
    QCOMPARE(shown.icon, Prompter::Icon::Information);

    QCOMPARE(started.size(), 1);
    // The total and the steps count the records of the file, skipped ones included: six records,
    // six steps, the last one reporting 6.
    QCOMPARE(started.at(0).at(0).toInt(), 6);
    QCOMPARE(progressed.size(), 6);
    QCOMPARE(progressed.last().at(0).toInt(), 6);
    QCOMPARE(finished.size(), 1);
}

void TestSpreadsheetImport::customersFromAnXlsWorkbook()
{
    TestDatabase t;
    addCustomer(t.db(), s("甲公司"));
    ostrel::test::BiffFixture book(s("客户资料"));
    const QStringList headers = customerHeaders();
    for (int c = 0; c < headers.size(); ++c)
        book.text(0, c, headers.at(c));
    // 甲公司 is already in the table and the second O'Brien 商行 repeats the first, so two rows are
    // added and two skipped. The list hides the names() helper for the rest of this test.
    const QStringList names{s("甲公司"), s("O'Brien 商行"), s("乙公司"), s("O'Brien 商行")};
    for (int r = 0; r < names.size(); ++r) {
        book.text(r + 1, 1, names.at(r));
        // Each row gets its own number, from 10000 to 10003, so that the stored value tells which
        // row was imported.
        book.number(r + 1, 7, 10000 + r); // QQ
    }
    const QString file = path(s("客户资料.xls"));
    QVERIFY(book.save(file));
    ScriptedPrompter prompter;
    prompter.answerFile(file);
    SpreadsheetImport import(t.db());

    const ImportOutcome outcome = import.run(customerImport());

    QCOMPARE(outcome.status, ImportOutcome::Status::Done);
    QCOMPARE(outcome.added, 2);
    QCOMPARE(outcome.skipped, 2);
    // 10001 belongs to the first O'Brien 商行 row; 10003 would mean that the repeated row had
    // replaced it.
    QCOMPARE(t->scalar(s("SELECT QQ FROM cust WHERE 客户名称 = :n"), {{s("n"), s("O'Brien 商行")}}).toString(),
             s("10001"));
    QCOMPARE(prompter.lastText(), s("导入客户操作成功！"));
}

void TestSpreadsheetImport::cancelledDialogDoesNothing()
{
    TestDatabase t;
    // A new database already holds a customer, so the state before is compared rather than an
    // empty list.
    const QStringList before = names(t.db(), s("cust"), s("客户名称"));
    ScriptedPrompter prompter;
    SpreadsheetImport import(t.db());
    // No file was set on the prompter, which makes the dialog end as cancelled.
    const ImportOutcome outcome = import.run(customerImport());
    QCOMPARE(outcome.status, ImportOutcome::Status::Cancelled);
    // Cancelling is no error: after the open dialog no message follows.
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().at(0).kind, s("openFile"));
    QCOMPARE(names(t.db(), s("cust"), s("客户名称")), before);
}

void TestSpreadsheetImport::failureShowsTheThreeLineMessage_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("sheetName"); // empty: the file is not a workbook at all
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("reason"); // the line below the general text; empty: none

    const QStringList good = customerHeaders();
    // An empty reason means that the user sees the general text alone.
    QTest::newRow("sheet named unlike the file") << s("产品.xlsx") << s("Sheet1") << good << QString();
    QTest::newRow("xls sheet named unlike the file") << s("产品.xls") << s("Sheet1") << good << QString();
    QStringList lacksOne = good;
    lacksOne.removeAll(s("联系电话"));
    QTest::newRow("header missing") << s("客户.xlsx") << s("客户") << lacksOne << s("表格中缺少“联系电话”列。");
    // 名称 does not count as 客户名称, so three headers are missing. The message names them in the order
    // of the request, not of the sheet.
    QTest::newRow("headers missing") << s("客户.xls") << s("客户")
                                     << QStringList{s("客户编号"), s("名称"), s("送货地址"), s("联系人"),
                                                    s("联系电话"), s("手机"), s("传真"),     s("EMAIL")}
                                     << s("表格中缺少“客户名称”、“QQ”、“备注”列。");
    // This row and the next differ in the file ending, so that both workbook readers meet content
    // they cannot read.
    QTest::newRow("not a workbook") << s("客户.xls") << QString() << QStringList() << QString();
    QTest::newRow("damaged xlsx") << s("客户.xlsx") << QString() << QStringList() << QString();
}

void TestSpreadsheetImport::failureShowsTheThreeLineMessage()
{
    QFETCH(QString, fileName);
    QFETCH(QString, sheetName);
    QFETCH(QStringList, headers);
    QFETCH(QString, reason);
    TestDatabase t;
    addCustomer(t.db(), s("老客户"));
    // Taken after 老客户 was added; the same list at the end proves that the failed import left the
    // table alone.
    const QStringList before = names(t.db(), s("cust"), s("客户名称"));
    const QString file = path(fileName);
    if (sheetName.isEmpty()) {
        writeBytes(file, QByteArray("PK\x03\x04 not really a workbook", 30));
    } else if (file.endsWith(QLatin1String(".xls"))) {
        ostrel::test::BiffFixture book(sheetName);
        for (int c = 0; c < headers.size(); ++c)
            book.text(0, c, headers.at(c));
        // A record that could be imported stands below the headers, so an import that wrote rows
        // before checking the headers would be noticed.
        book.text(1, 1, s("新客户"));
        QVERIFY(book.save(file));
    } else {
        XlsxFixture::table(file, sheetName, {headers, {s("K9"), s("新客户"), s("地址")}});
    }
    ScriptedPrompter prompter;
    prompter.answerFile(file);
    SpreadsheetImport import(t.db());

    const ImportOutcome outcome = import.run(customerImport());

    QCOMPARE(outcome.status, ImportOutcome::Status::Failed);
    QCOMPARE(outcome.added, 0);
    // The error text is set for every kind of failure, even when the message gives no specific
    // reason.
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(prompter.shown().size(), 2);
    const auto& shown = prompter.shown().at(1);
    QCOMPARE(shown.title, s("错误提示"));
    const QString general = s("无效的数据文件,\n请检查EXCEL数据格式是否正确\n是否跟要求一致");
    // A reason is set off from the general text by an empty line.
    QCOMPARE(shown.text, reason.isEmpty() ? general : general + s("\n\n") + reason);
    QCOMPARE(shown.icon, Prompter::Icon::Critical);
    QCOMPARE(names(t.db(), s("cust"), s("客户名称")), before);
}

void TestSpreadsheetImport::refusedRowKeepsTheRowsBefore_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("badRow"); // from 1
    QTest::newRow("third of five") << 5 << 3;
    // Row 1100 comes late enough that earlier rows have been committed by then. Both those and the
    // ones still waiting in the open transaction have to be kept.
    QTest::newRow("after rows already committed") << 1203 << 1100;
}

void TestSpreadsheetImport::refusedRowKeepsTheRowsBefore()
{
    QFETCH(int, rows);
    QFETCH(int, badRow);
    TestDatabase t;
    QByteArray csv = "商品编号,名称,单位,售价,库存\n";
    for (int r = 1; r <= rows; ++r) {
        // For r = 3 and badRow = 3 this gives "P3,品名3,个,十元,". The price is the only bad value, and
        // the stock is left empty.
        csv += QStringLiteral("P%1,品名%1,个,%2,\n").arg(r).arg(r == badRow ? s("十元") : s("10.5")).toUtf8();
    }
    const QString file = path(s("商品.csv"));
    writeBytes(file, csv);
    ScriptedPrompter prompter;
    SpreadsheetImport import(t.db());
    QSignalSpy finished(&import, &SpreadsheetImport::progressFinished);

    const ImportOutcome outcome = import.importFile(file, productImport());

    QCOMPARE(outcome.status, ImportOutcome::Status::Failed);
    // Everything before the bad row stays: with row 3 of 5 refused, two rows are added and stored.
    QCOMPARE(outcome.added, badRow - 1);
    QCOMPARE(t->scalar(s("SELECT count(*) FROM sp")).toInt(), badRow - 1);
    // The numbers start at 1 in the empty table, so a highest number equal to the count means that
    // there are no gaps.
    QCOMPARE(t->scalar(s("SELECT max(编号) FROM sp")).toInt(), badRow - 1);
    QCOMPARE(t->scalar(s("SELECT count(*) FROM sp WHERE 商品编号 = :c"), {{s("c"), QStringLiteral("P%1").arg(badRow)}})
                 .toInt(),
             0);
    // The failure must not leave a transaction open, or later work on this connection would become
    // part of it.
    QCOMPARE(t.db().transactionDepth(), 0);
    // Rows count from 1 with the header as row 1, so record 3 is in row 4.
    QCOMPARE(outcome.row, badRow + 1); // under the header row
    QCOMPARE(
        prompter.lastText(),
        SpreadsheetImport::failureText()
            + QStringLiteral("\n\n第%1行“售价”列的“十元”不是数字。\n此行之前已导入 %2 行；此行和后面的行没有导入。")
                  .arg(badRow + 1)
                  .arg(badRow - 1));
    // Sent after a failure too, so that a progress display can rely on it to close.
    QCOMPARE(finished.size(), 1);
}

void TestSpreadsheetImport::refusedRowIsNamedInTheMessage_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<bool>("orderLines"); // the order import (renamed headers) instead of the product import
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("kept"); // codes in the table afterwards

    QTest::newRow("text in a number column")
        << QByteArray("商品编号,名称,单位,售价,库存\nP1,一,个,1,2\nP2,二,个,3,两箱\nP3,三,个,4,5\n") << false
        << s("第3行“库存”列的“两箱”不是数字。\n此行之前已导入 1 行；此行和后面的行没有导入。") << QStringList{s("P1")};
    QTest::newRow("row number as the spreadsheet shows it, blank rows counted")
        << QByteArray("商品编号,名称,单位,售价,库存\nP1,一,个,1,2\n,,,,\n\nP2,二,个,约3元,\n") << false
        << s("第5行“售价”列的“约3元”不是数字。\n此行之前已导入 1 行；此行和后面的行没有导入。") << QStringList{s("P1")};
    // The second P1 in row 3 is skipped, so P1 and P2 make two imported rows and one skipped
    // before row 5.
    QTest::newRow("skipped rows before are told apart")
        << QByteArray("商品编号,名称,单位,售价,库存\nP1,一,个,1,\nP1,又一,个,1,\nP2,二,个,1,\nP3,三,个,x,\n") << false
        << s("第5行“售价”列的“x”不是数字。\n此行之前已导入 2 行（跳过已有的 1 行）；此行和后面的行没有导入。")
        << QStringList{s("P1"), s("P2")};
    // The field is 数量, but the user knows the column as 订单数量, and that is the name the message
    // must use.
    QTest::newRow("the sheet's header, not the field")
        << QByteArray("订单日期,商品编号,名称,订单数量,单价,备注\n2024-05-06,A1,甲,4,2,\n2024-05-06,A2,乙,四,2,\n")
        << true << s("第3行“订单数量”列的“四”不是数字。\n此行之前已导入 1 行；此行和后面的行没有导入。")
        << QStringList{s("A1")};
    // The very first record is refused, so the message reports 0 rows and the table stays empty.
    QTest::newRow("text in a date column")
        << QByteArray("订单日期,商品编号,名称,订单数量,单价,备注\n下周一,A1,甲,4,2,\n") << true
        << s("第2行“订单日期”列的“下周一”不是日期。\n此行之前已导入 0 行；此行和后面的行没有导入。") << QStringList{};
}

void TestSpreadsheetImport::refusedRowIsNamedInTheMessage()
{
    QFETCH(QByteArray, csv);
    QFETCH(bool, orderLines);
    QFETCH(QString, reason);
    QFETCH(QStringList, kept);
    TestDatabase t;
    const QString file = path(orderLines ? s("订单产品.csv") : s("商品.csv"));
    writeBytes(file, csv);
    ImportRequest request = productImport();
    if (orderLines) {
        // Starts from an empty request so that the product import's key field and success message
        // do not carry over.
        request = ImportRequest{};
        request.table = s("ddd");
        // An empty second entry means that the header equals the field name; 数量 and 售价 are read
        // from 订单数量 and 单价 instead.
        request.columns = {{s("订单日期"), {}, true},        {s("商品编号"), {}, true},    {s("名称"), {}, true},
                           {s("数量"), s("订单数量"), true}, {s("售价"), s("单价"), true}, {s("备注"), {}, true}};
        request.fixedValues = {{s("单据编号"), s("DD0001")}};
    }
    ScriptedPrompter prompter;

    const ImportOutcome outcome = SpreadsheetImport(t.db()).importFile(file, request);

    QCOMPARE(outcome.status, ImportOutcome::Status::Failed);
    // The outcome carries only the specific reason; the message puts the general failure text
    // before it.
    QCOMPARE(outcome.reason, reason);
    // importFile() opens no file dialog, so the error message is the only entry.
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().at(0).title, s("错误提示"));
    QCOMPARE(prompter.lastText(), SpreadsheetImport::failureText() + s("\n\n") + reason);
    QCOMPARE(names(t.db(), orderLines ? s("ddd") : s("sp"), s("商品编号")), kept);
}

void TestSpreadsheetImport::productsFromGb18030Csv()
{
    TestDatabase t;
    // Already in the table when the import runs, so the file's P-001 row is skipped and the name
    // 旧品 survives.
    t->insert(s("sp"), {{s("商品编号"), s("P-001")}, {s("名称"), s("旧品")}}, s("编号"));
    // Covers a comma inside quotes, an empty stock, single quotes that are plain text, and a price
    // with a thousands separator, which itself needs quotes because of its comma.
    const QString text = s("商品编号,名称,单位,售价,库存\n"
                           "P-001,重复的,个,1,1\n"
                           "p-002,\"螺丝 M3, 不锈钢\",盒,12.5,\n"
                           "P-003,'引号'垫片,包,\"1,250.75\",30\n");
    QStringEncoder gb("GB18030");
    const QString file = path(s("商品.csv"));
    writeBytes(file, gb(text));
    ScriptedPrompter prompter;
    SpreadsheetImport import(t.db());

    const ImportOutcome outcome = import.importFile(file, productImport());

    QCOMPARE(outcome.status, ImportOutcome::Status::Done);
    // P-001 is skipped, p-002 and P-003 are added: 2 and 1 in the placeholders.
    QCOMPARE(prompter.lastText(), s("商品导入完成：新增 2 条，跳过 1 条。"));
    const QList<QVariantMap> rows = t->rows(s("SELECT 商品编号, 名称, 单位, 售价, 库存 FROM sp ORDER BY 编号"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).value(s("名称")).toString(), s("旧品"));
    QCOMPARE(rows.at(1).value(s("名称")).toString(), s("螺丝 M3, 不锈钢"));
    QCOMPARE(rows.at(1).value(s("售价")).toDouble(), 12.5);
    // An empty cell leaves the field NULL instead of storing 0.
    QVERIFY(rows.at(1).value(s("库存")).isNull());
    QCOMPARE(rows.at(2).value(s("名称")).toString(), s("'引号'垫片"));
    // "1,250.75" has to lose its thousands separator before it is a number.
    QCOMPARE(rows.at(2).value(s("售价")).toDouble(), 1250.75);
    QCOMPARE(rows.at(2).value(s("库存")).toDouble(), 30.0);
    // Stored as numbers, so sums and comparisons work.
    QCOMPARE(t->scalar(s("SELECT count(*) FROM sp WHERE 售价 > 100")).toInt(), 1);
}

void TestSpreadsheetImport::orderLinesWithRenamedHeadersAndFixedValues()
{
    TestDatabase t;
    const QString file = path(s("订单产品.xlsx"));
    {
        XlsxFixture book(file);
        book.sheet(s("订单产品"));
        book.row(0, {s("订单日期"), s("商品编号"), s("名称"), s("订单数量"), s("单价"), s("备注")});
        // The date is written first; the empty string that opens the following row() call must
        // leave this cell as it is.
        book.dateTime(1, 0, QDateTime(QDate(2024, 5, 6), QTime()), "yyyy/m/d");
        book.row(1, {QString(), s("A1"), s("甲品")});
        book.number(1, 3, 4);
        book.number(1, 4, 2.5);
        // Repeats A1 on purpose, with no date, quantity or price.
        book.row(2, {QString(), s("A1"), s("甲品"), QString(), QString(), s("再来一行")});
    }
    // No key field is set, so rows are not checked for duplicates and an order may hold the same
    // product twice.
    ImportRequest r;
    r.table = s("ddd");
    r.columns = {{s("订单日期"), {}, true},        {s("商品编号"), {}, true},    {s("名称"), {}, true},
                 {s("数量"), s("订单数量"), true}, {s("售价"), s("单价"), true}, {s("备注"), {}, true}};
    // A value that does not come from the sheet: the import writes it into the rows it adds.
    r.fixedValues = {{s("单据编号"), s("DD0001")}};
    r.successMessage = s("客户订单产品已导入！");
    ScriptedPrompter prompter;
    SpreadsheetImport import(t.db());

    const ImportOutcome outcome = import.importFile(file, r);

    QCOMPARE(outcome.status, ImportOutcome::Status::Done);
    QCOMPARE(outcome.added, 2); // no duplicate rule: both lines
    QCOMPARE(prompter.lastText(), s("客户订单产品已导入！"));
    // Sorting by ID returns the lines in the order in which they were inserted, which the row
    // indexes below rely on.
    const QList<QVariantMap> rows = t->rows(s("SELECT * FROM ddd ORDER BY ID"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(s("单据编号")).toString(), s("DD0001"));
    // The cell's yyyy/m/d format plays no part; the field has to give back the real date.
    QCOMPARE(rows.at(0).value(s("订单日期")).toDate(), QDate(2024, 5, 6));
    QCOMPARE(rows.at(0).value(s("数量")).toDouble(), 4.0);
    QCOMPARE(rows.at(0).value(s("售价")).toDouble(), 2.5);
    QVERIFY(rows.at(0).value(s("备注")).isNull()); // empty cells leave the field alone
    QVERIFY(rows.at(1).value(s("数量")).isNull());
    QCOMPARE(rows.at(1).value(s("备注")).toString(), s("再来一行"));
}

// Starts a QCoreApplication, so no display is needed; dialogs are answered by the scripted
// prompter.
QTEST_GUILESS_MAIN(TestSpreadsheetImport)
#include "tst_spreadsheetimport.moc"
