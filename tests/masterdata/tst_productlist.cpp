/*
 * Runs the product list and the spreadsheet import against a database made anew in every test
 * function and checks the stored rows with SQL. Edits are made in the list's RecordBatch and wait
 * there until save(), whose outcome reports products and prices separately. Stock changes also
 * have to appear in the stock_moves ledger, which must add up to the stock in sp. The import takes
 * its columns and target from ProductList::importRequest() and writes to the same table, so the
 * tests compare its results with those of products added by hand.
 */
#include "data/Database.h"
#include "domain/InputCodes.h"
#include "domain/StockMoves.h"
#include "masterdata/ProductList.h"
#include "masterdata/spreadsheet/BiffFixture.h"
#include "masterdata/spreadsheet/SpreadsheetImport.h"
#include "masterdata/spreadsheet/XlsxFixture.h"
#include "support/ModelRows.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QtTest>

using namespace ostrel;
using ostrel::test::modelRows;
using ostrel::test::ScriptedPrompter;
using ostrel::test::TestDatabase;

namespace {
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A null category leaves its column out of the insert, while an empty one is stored as an empty
// string; the drill-down test needs both kinds. The row goes straight to the table, so no input
// codes are made and no ledger entry is written by the list.
void addProduct(Database& db, const QString& code, const QString& name, const QString& category = {},
                const QString& category2 = {}, const QVariantMap& more = {})
{
    // The extra fields are copied first, so the code and name given as arguments win over the same
    // keys in more.
    QVariantMap v = more;
    v.insert(s("商品编号"), code);
    v.insert(s("名称"), name);
    if (!category.isNull())
        v.insert(s("类别"), category);
    if (!category2.isNull())
        v.insert(s("类别2"), category2);
    db.insert(s("sp"), v, s("编号"));
}

// Covers the rows read so far: with paging, rowCount() does not include pages still to be fetched.
QStringList codes(RecordBatch* model)
{
    QStringList r;
    for (int i = 0; i < model->rowCount(); ++i)
        r << model->value(i, s("商品编号")).toString();
    return r;
}

int count(Database& db, const QString& sql, const QVariantMap& params = {})
{
    return db.scalar(sql, params).toInt();
}
} // namespace

class TestProductList : public QObject {
    Q_OBJECT
private slots:
    // Stock typed in the product list (or brought by an import) is written as a value; the
    // ledger takes the difference with it (调整), so it still adds up to the stock.
    void typedStockGoesIntoTheLedger()
    {
        TestDatabase t;
        addProduct(t.db(), s("A1"), s("甲"));
        // No WHERE is needed, because A1 is the one product in the table.
        t->execute(s("UPDATE sp SET 库存 = 5, 进价 = 2"));
        // The opening entry of 5 makes the ledger agree with the stock before anything is typed.
        t->execute(s("INSERT INTO stock_moves (商品编号, 数量, 结存, 单据类型) VALUES ('A1', 5, 5, '期初')"));
        ProductList list(t.db());
        list.loadAll();
        RecordBatch* m = list.model();
        m->setValue(0, s("库存"), 8.0);
        // addProduct() returns the index of the new row, and the fields are then set through that
        // index.
        const int added = list.addProduct();
        m->setValue(added, s("商品编号"), s("B2"));
        // A new product has no earlier stock, so its whole 12 is the difference to be entered.
        m->setValue(added, s("库存"), 12.0);
        QVERIFY(list.save().productError.isEmpty());
        QStringList typed;
        // Sorting by code fixes the order of the two entries for the comparison; the opening entry
        // is left out by its kind.
        for (const QVariantMap& r : t->rows(s("SELECT 商品编号, 数量, 结存 FROM stock_moves WHERE 单据类型 = '调整' "
                                              "ORDER BY 商品编号")))
            typed << r.value(s("商品编号")).toString() + s(" ") + QString::number(r.value(s("数量")).toDouble()) + s(" ")
                         + QString::number(r.value(s("结存")).toDouble());
        // Written as code, quantity, balance. A1 went from 5 to 8, which gives an entry of 3 with
        // a balance of 8; B2 went from nothing to 12, which gives 12 and 12.
        QCOMPARE(typed, (QStringList{s("A1 3 8"), s("B2 12 12")}));
        // An empty result means that the ledger adds up to the stock for every product.
        QCOMPARE(StockMoves::differences(t.db()).size(), 0);

        // Stock an import wrote, settled for every product afterwards.
        t->execute(s("UPDATE sp SET 库存 = 1 WHERE 商品编号 = 'A1'"));
        // The update above went past the list, so the ledger still says 8 while the stock is 1.
        list.settleImportedStock();
        // The settling entry has to be -7: 5 + 3 - 7 = 1.
        QCOMPARE(t->scalar(s("SELECT SUM(数量) FROM stock_moves WHERE 商品编号 = 'A1'")).toDouble(), 1.0);
        QCOMPARE(StockMoves::differences(t.db()).size(), 0);
    }

    void searchMatchesAnyTextFieldInEntryOrder_data()
    {
        // The products are entered as X9, P-A2, P-A1, B7, and the expected codes follow that
        // order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Case is ignored, and P-A2 comes first because it was entered before P-A1.
        QTest::newRow("code, other case") << "p-a" << QStringList{"P-A2", "P-A1"};
        QTest::newRow("name") << "螺丝" << QStringList{"X9", "P-A2"};
        QTest::newRow("category") << "五金" << QStringList{"P-A2", "P-A1"};
        QTest::newRow("specification") << "M8" << QStringList{"X9"};
        QTest::newRow("unit") << "箱" << QStringList{"B7"};
        // lsd is found inside the stored code CLSD, so a part of the code is enough. P-A2 is also
        // a 螺丝刀, but it was inserted directly and has no code to find.
        QTest::newRow("phonetic code") << "lsd" << QStringList{"X9"};
        QTest::newRow("shape code") << "qqq" << QStringList{"B7"};
        // The apostrophe has to reach the query as plain text; pasted into the SQL, it would end
        // the string early.
        QTest::newRow("apostrophe") << "O'Neil" << QStringList{"B7"};
        // The trailing blank is part of the text searched for, and no field contains 螺丝 followed
        // by a blank.
        QTest::newRow("not trimmed") << "螺丝 " << QStringList{};
        QTest::newRow("nothing") << "不存在" << QStringList{};
    }
    void searchMatchesAnyTextFieldInEntryOrder()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TestDatabase t;
        // Entered in this order; the search lists by entry (编号), the full list by code.
        addProduct(t.db(), s("X9"), s("长螺丝"), {}, {}, {{s("规格型号"), s("M8x40")}, {s("拼音码"), s("CLSD")}});
        addProduct(t.db(), s("P-A2"), s("螺丝刀"), s("五金"));
        addProduct(t.db(), s("P-A1"), s("扳手"), s("五金"));
        addProduct(t.db(), s("B7"), s("O'Neil 胶水"), {}, {}, {{s("单位"), s("箱")}, {s("五笔码"), s("QQQ")}});
        ProductList list(t.db());
        list.loadAll();
        // The full list is sorted by code, which differs from the order of entry, so a search that
        // kept this order would be noticed.
        QCOMPARE(codes(list.model()), (QStringList{"B7", "P-A1", "P-A2", "X9"}));
        list.search(text);
        QCOMPARE(codes(list.model()), expected);
    }

    // The choice lists match the chosen category exactly, while the filter on the product list
    // takes any category that contains the text. Products 4 and 3 tell the two rules apart.
    void drillDownFillsExactlyAndFiltersByContainment()
    {
        TestDatabase t;
        addProduct(t.db(), s("1"), s("甲"), s("五金"), s("螺丝"));
        addProduct(t.db(), s("2"), s("乙"), s("五金"), s("螺丝"));
        addProduct(t.db(), s("3"), s("乙"), s("五金"), s("工具"));
        addProduct(t.db(), s("4"), s("丙"), s("五金配件"), s("螺丝钉"));
        // An empty category here and a missing one in the next product: neither may turn up as a
        // choice.
        addProduct(t.db(), s("5"), s("丁"), s(""), s(""));
        addProduct(t.db(), s("6"), s("戊"));
        ProductList list(t.db());
        QCOMPARE(list.categories(), (QStringList{"五金", "五金配件"}));
        // 螺丝钉 belongs to 五金配件, so it is absent: the list of subcategories goes by the exact
        // category.
        QCOMPARE(list.subcategories(s("五金")), (QStringList{"工具", "螺丝"}));
        // Products 1 and 2 match. The second 乙 is filed under 工具, and 丙 under 五金配件.
        QCOMPARE(list.names(s("五金"), s("螺丝")), (QStringList{"乙", "甲"}));

        // Product 4 is included because 五金配件 contains 五金; products 5 and 6 have no category text
        // to match.
        list.filterByCategory(s("五金"));
        QCOMPARE(codes(list.model()), (QStringList{"1", "2", "3", "4"}));
        // Product 3 drops out with 工具, while product 4 stays, because 螺丝钉 contains 螺丝.
        list.filterByCategory(s("五金"), s("螺丝"));
        QCOMPARE(codes(list.model()), (QStringList{"1", "2", "4"}));
        // The name narrows the list to product 2; the other 乙, product 3, was already excluded by
        // its subcategory.
        list.filterByCategory(s("五金"), s("螺丝"), s("乙"));
        QCOMPARE(codes(list.model()), QStringList{"2"});
    }

    void longListIsReadAPageAtATime()
    {
        TestDatabase t;
        {
            // The statement is prepared once for all rows, and the block ends its life before the
            // list starts to read.
            QSqlQuery insert = t->prepare(s("INSERT INTO sp (商品编号, 名称, 备注) VALUES (:c, :n, :m)"));
            // Two full pages and 17 more rows make three pages. The numbers are padded to five
            // digits, so that sorting the codes as text gives the order in which they were made.
            for (int i = 0; i < 2 * ProductList::PageSize + 17; ++i)
                t->exec(insert, {{s("c"), s("C%1").arg(i, 5, 10, QLatin1Char('0'))},
                                 {s("n"), s("品%1").arg(i)},
                                 {s("m"), s("说明%1").arg(i)}});
        }
        ProductList list(t.db());
        list.loadAll();
        RecordBatch* m = list.model();
        // Loading reads one page, and the rest waits for fetchMore() or fetchAll().
        QCOMPARE(m->rowCount(), ProductList::PageSize);
        QVERIFY(m->canFetchMore());

        // A product deleted and one added before the next page is read: no row twice, none lost.
        list.removeProduct(3);
        const int added = list.addProduct();
        // C00000a sorts between C00000 and C00001, within the page already read. Reading on must
        // not bring it a second time.
        m->setValue(added, s("商品编号"), s("C00000a"));
        QVERIFY(list.save().productError.isEmpty());
        m->fetchAll();
        QVERIFY(!m->canFetchMore());
        QStringList got = codes(m);
        // One product went and one came, so the total is what it was at the start.
        QCOMPARE(got.size(), 2 * ProductList::PageSize + 17);
        // A set drops repeats, so equal sizes mean that no code occurs twice.
        QCOMPARE(QSet<QString>(got.begin(), got.end()).size(), got.size());
        QVERIFY(!got.contains(s("C00003")));

        // Memo and picture come for one row when asked, and are written with the row.
        const int five = int(got.indexOf(s("C00005")));
        QCOMPARE(list.remark(five), s("说明5"));
        list.setRemark(five, s("新说明"));
        // The length is given because the bytes are data and not text: one byte for \x89 and nine
        // for the rest make 10.
        list.setPicture(five, QByteArray("\x89PNG-bytes", 10));
        // A memo or picture set for a row has to count as a pending change, or a caller could
        // leave without saving it.
        QVERIFY(list.hasPendingChanges());
        QVERIFY(list.save().productError.isEmpty());
        QCOMPARE(t->scalar(s("SELECT 备注 FROM sp WHERE 商品编号 = 'C00005'")).toString(), s("新说明"));
        QCOMPARE(t->scalar(s("SELECT 商品图标 FROM sp WHERE 商品编号 = 'C00005'")).toByteArray(),
                 QByteArray("\x89PNG-bytes", 10));
        list.clearPicture(five);
        QVERIFY(list.save().productError.isEmpty());
        // A cleared picture is stored as NULL and not as an empty value.
        QVERIFY(t->scalar(s("SELECT 商品图标 FROM sp WHERE 商品编号 = 'C00005'")).isNull());
    }

    void pagesAddUpToTheWholeList_data()
    {
        QTest::addColumn<int>("how"); // 0 every product, 1 a search, 2 a category
        QTest::addColumn<QString>("text");
        QTest::newRow("every product, by code") << 0 << QString();
        QTest::newRow("search of two characters") << 1 << s("螺丝");
        QTest::newRow("search of three characters") << 1 << s("螺丝钉");
        QTest::newRow("category") << 2 << s("五金");
    }
    // However the products are asked for, reading them in small pages must give the same rows in
    // the same order as reading them at once.
    void pagesAddUpToTheWholeList()
    {
        QFETCH(int, how);
        QFETCH(QString, text);
        TestDatabase t;
        // Codes repeated and missing, keys not in code order.
        const char* codes[] = {"B", nullptr, "A", "B", nullptr, "A", "C"};
        int i = 0;
        for (const char* code : codes) {
            // A null pointer in the array becomes a NULL code. The names and the category are
            // chosen so that every query in the data table finds all seven products.
            t->insert(s("sp"),
                      {{s("商品编号"), code ? QVariant(s(code)) : QVariant()},
                       {s("名称"), s("螺丝钉%1").arg(i++)},
                       {s("类别"), s("五金")}},
                      s("编号"));
        }
        // Builds a new list for every page size, so that no row or reading position is carried
        // over from the run before.
        const auto rows = [&](int pageSize) {
            ProductList list(t.db());
            // The page size has to be set before loading, because the load already reads the first
            // page.
            list.model()->setPageSize(pageSize);
            if (how == 0)
                list.loadAll();
            else if (how == 1)
                list.search(text);
            else
                list.filterByCategory(text, QString(), QString());
            return modelRows(*list.model());
        };
        // Page size 0 turns paging off, which gives the result the paged runs are measured
        // against.
        const QStringList whole = rows(0);
        QCOMPARE(whole.size(), int(std::size(codes)));
        // Seven rows make seven, four and two pages. With one row to a page, a page ends between
        // the two products that share a code and between the two that have none, so the code alone
        // cannot mark where to go on.
        for (int pageSize : {1, 2, 5})
            QCOMPARE(rows(pageSize), whole);
    }

    // Removing a product here only marks it until save(), unlike CustomerList::remove(), which
    // acts at once. Its customer and supplier prices stay in their tables.
    void deletingWaitsForSaveAndLeavesThePrices()
    {
        TestDatabase t;
        addProduct(t.db(), s("A"), s("甲"));
        addProduct(t.db(), s("B"), s("乙"));
        t->execute(s("INSERT INTO khdj (商品编号, 客户名称, 客户价格) VALUES ('A', '客户', 5)"));
        t->execute(s("INSERT INTO gysdj (商品编号, 供应商名称) VALUES ('A', '供应')"));
        ProductList list(t.db());
        list.loadAll();
        list.removeProduct(0);
        // Both products are still stored, because nothing has been saved yet.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp")), 2);
        QVERIFY(list.save().productError.isEmpty());
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp WHERE 商品编号 = 'A'")), 0);
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM khdj WHERE 商品编号 = 'A'")), 1);
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM gysdj WHERE 商品编号 = 'A'")), 1);

        // Returns how many products were removed; B is the one left. No save() follows, so this
        // works on the table directly.
        QCOMPARE(list.removeAllProducts(), 1);
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp")), 0);
    }

    void pricesFollowTheCurrentProductAndEditsAreNotDropped()
    {
        TestDatabase t;
        addProduct(t.db(), s("A"), s("甲"));
        addProduct(t.db(), s("B"), s("乙"));
        // K2 is entered before K1, so that the check below shows the prices sorted by customer
        // code and not by entry.
        t->execute(s("INSERT INTO khdj (商品编号, 客户编号, 客户名称, 客户价格) VALUES ('A', 'K2', '二', 5), ('A', "
                     "'K1', '一', 6), ('B', 'K1', '一', 7)"));
        ProductList list(t.db());
        list.loadAll();
        list.showPricesOf(0);
        // The same batch is refilled when another product is shown, so this pointer stays good for
        // the rest of the test.
        RecordBatch* prices = list.customerPrices();
        QCOMPARE(prices->rowCount(), 2);
        QCOMPARE(prices->value(0, s("客户编号")).toString(), s("K1"));
        prices->setValue(0, s("客户价格"), 6.5);
        // The new price gets a customer name but no product code; the list has to fill in the code
        // of the product on show.
        const int row = prices->appendRow();
        prices->setValue(row, s("客户名称"), s("三"));

        list.showPricesOf(1); // moving on writes what was typed for A
        QCOMPARE(prices->rowCount(), 1);
        QCOMPARE(t->scalar(s("SELECT 客户价格 FROM khdj WHERE 商品编号 = 'A' AND 客户编号 = 'K1'")).toDouble(), 6.5);
        // The row is found under A, so it was written for the product it was typed for and not for
        // the one moved to.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM khdj WHERE 商品编号 = 'A' AND 客户名称 = '三'")), 1);

        // Product B is on show and has one price, so one is removed.
        QCOMPARE(list.removeAllCustomerPrices(), 1);
        QCOMPARE(prices->rowCount(), 0);
        // A keeps its three prices: K1, K2 and the one added for 三. Removing all of them means all
        // those of the current product.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM khdj WHERE 商品编号 = 'A'")), 3);
    }

    // Prices and products are saved separately, so a failure in one must not hold back the other,
    // and the outcome has to tell which one failed.
    void aRefusedPriceWriteStillWritesTheProducts()
    {
        TestDatabase t;
        addProduct(t.db(), s("A"), s("甲"));
        ProductList list(t.db());
        list.loadAll();
        list.showPricesOf(0);
        const int row = list.customerPrices()->appendRow();
        list.customerPrices()->setValue(row, s("客户名称"), s("一"));
        list.customerPrices()->setValue(row + 0, s("客户价格"), s("不是数字"));
        list.model()->setValue(0, s("名称"), s("甲改"));
        // Make the price write fail: the table is gone.
        t->execute(s("ALTER TABLE khdj RENAME TO khdj_old"));
        const ProductList::SaveOutcome o = list.save();
        // The table gets its name back before the checks, since they count its rows.
        t->execute(s("ALTER TABLE khdj_old RENAME TO khdj"));
        QVERIFY(o.pricesFailed);
        QVERIFY(o.productError.isEmpty());
        QCOMPARE(t->scalar(s("SELECT 名称 FROM sp")).toString(), s("甲改"));
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM khdj")), 0);
        QVERIFY(list.customerPrices()->hasPendingChanges()); // kept, to be written again
    }

    void importAddsNewCodesOnce_data()
    {
        QTest::addColumn<QString>("extension");
        // The same rows are written in both file formats and must give the same result.
        QTest::newRow("xls") << "xls";
        QTest::newRow("xlsx") << "xlsx";
    }
    void importAddsNewCodesOnce()
    {
        QFETCH(QString, extension);
        TestDatabase t;
        addProduct(t.db(), s("OLD"), s("已有"));
        QStringList headers;
        // The headings come from the import request itself, so the test file keeps up with its
        // list of columns.
        for (const ImportColumn& c : ProductList::importRequest({}).columns)
            headers << c.field;
        QCOMPARE(headers.first(), s("类别"));
        // Builds a full-width row with three cells filled in by heading; the others stay empty.
        auto rowFor = [&](const QString& code, const QString& name, const QString& price) {
            QStringList r;
            for (const QString& h : headers)
                r << (h == s("商品编号") ? code : h == s("名称") ? name : h == s("售价") ? price : QString());
            return r;
        };
        // Four data rows: N1 is new, old differs from the stored OLD only in case, N2 is new but
        // has no price, and N1 comes a second time.
        const QList<QStringList> rows{headers, rowFor(s("N1"), s("新一"), s("12.5")),
                                      rowFor(s("old"), s("重复"), s("1")), rowFor(s("N2"), s("O'Hara 新二"), s("")),
                                      rowFor(s("N1"), s("再次"), s("3"))};
        const QString file = t.folder() + s("/产品.") + extension;
        if (extension == s("xlsx")) {
            test::XlsxFixture::table(file, s("产品"), rows);
        } else {
            test::BiffFixture book(s("产品"));
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < rows[r].size(); ++c) {
                    // Empty cells are left out of the file, so the reader has to cope with cells
                    // that are not there.
                    if (rows[r][c].isEmpty())
                        continue;
                    bool isNumber = false;
                    const double v = rows[r][c].toDouble(&isNumber);
                    // Only prices below the heading row become number cells; everything else is
                    // text, as the heading itself must be.
                    if (r > 0 && isNumber && headers[c] == s("售价"))
                        book.number(r, c, v);
                    else
                        book.text(r, c, rows[r][c]);
                }
            QVERIFY(book.save(file));
        }
        ScriptedPrompter prompter;
        const ImportOutcome o = SpreadsheetImport(t.db()).importFile(file, ProductList::importRequest(t.folder()));
        QCOMPARE(o.status, ImportOutcome::Status::Done);
        QCOMPARE(o.added, 2);
        // The skipped rows are old, which is already in the table, and the second N1, which the
        // import itself had just added.
        QCOMPARE(o.skipped, 2);
        QCOMPARE(prompter.lastText(), s("导入商品操作成功！\n新增 2 个商品，跳过 2 个已存在的商品编号。"));
        QCOMPARE(t->scalar(s("SELECT 售价 FROM sp WHERE 商品编号 = 'N1'")).toDouble(), 12.5);
        // The first row for a code wins; the name 再次 from the later row is not taken over.
        QCOMPARE(t->scalar(s("SELECT 名称 FROM sp WHERE 商品编号 = 'N1'")).toString(), s("新一"));
        // An empty price cell is stored as NULL and not as 0, which would be a real price.
        QVERIFY(t->scalar(s("SELECT 售价 FROM sp WHERE 商品编号 = 'N2'")).isNull());
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp")), 3);
    }

    void importReadsTheColumnsThereAndRefusesRowsWithoutACode_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("reason");    // empty: the import is done
        QTest::addColumn<QStringList>("codes"); // in the table afterwards, besides OLD

        // The columns are neither complete nor in any full set: those in the file are read, and
        // the rest of the product stays unset.
        QTest::newRow("only some columns")
            << QByteArray("商品编号,名称,售价\nN1,新一,12.5\nN2,新二,\n") << QString() << QStringList{s("N1"), s("N2")};
        // Without the code column no row can be told apart, so the import fails before adding
        // anything and gives no line number.
        QTest::newRow("code column missing")
            << QByteArray("名称,售价\n新一,12.5\n") << s("表格中缺少“商品编号”列。") << QStringList{};
        QTest::newRow("a row without a code")
            << QByteArray("商品编号,名称,售价\nN1,新一,1\n  ,没有编号,2\nN3,新三,3\n")
            << s("第3行：商品编号不能为空！\n此行之前已导入 1 行；此行和后面的行没有导入。") << QStringList{s("N1")};
    }
    void importReadsTheColumnsThereAndRefusesRowsWithoutACode()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, reason);
        QFETCH(QStringList, codes);
        TestDatabase t;
        addProduct(t.db(), s("OLD"), s("已有"));
        const QString file = t.folder() + s("/产品.csv");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(csv);
        }
        ScriptedPrompter prompter;
        const ImportOutcome o = SpreadsheetImport(t.db()).importFile(file, ProductList::importRequest(t.folder()));
        // One message for a whole import, whether it succeeds or fails.
        QCOMPARE(prompter.shown().size(), 1);
        // An empty reason marks the data rows whose import has to succeed.
        if (reason.isEmpty()) {
            QCOMPARE(o.status, ImportOutcome::Status::Done);
            QCOMPARE(prompter.shown().last().title, s("操作提示"));
            QCOMPARE(t->scalar(s("SELECT 售价 FROM sp WHERE 商品编号 = 'N1'")).toDouble(), 12.5);
            // The file has no stock column, so the stock is left NULL and not set to 0.
            QVERIFY(t->scalar(s("SELECT 库存 FROM sp WHERE 商品编号 = 'N1'")).isNull());
        } else {
            QCOMPARE(o.status, ImportOutcome::Status::Failed);
            QCOMPARE(prompter.shown().last().title, s("错误提示"));
            QCOMPARE(prompter.lastText(), SpreadsheetImport::failureText() + s("\n\n") + reason);
        }
        QStringList stored = t->texts(s("SELECT 商品编号 FROM sp WHERE 商品编号 <> 'OLD' ORDER BY 商品编号"));
        QCOMPARE(stored, codes);
    }

    // Codes are made from the name where nobody typed one, and follow a changed name
    // unless they were typed by hand; an imported product gets them as one added here.
    void inputCodesFollowTheNameUnlessTyped()
    {
        TestDatabase t;
        const InputCodes& made = InputCodes::installed();
        // Reads one field of one product. The field name is put into the text because a column
        // cannot be bound, while the code is bound as :c.
        const auto stored = [&](const char* code, const char* field) {
            return t->scalar(s("SELECT %1 FROM sp WHERE 商品编号 = :c").arg(s(field)), {{s("c"), s(code)}}).toString();
        };
        ProductList list(t.db());
        list.loadAll();
        RecordBatch* m = list.model();
        int r = list.addProduct();
        m->setValue(r, s("商品编号"), s("P1"));
        m->setValue(r, s("名称"), s("螺丝刀"));
        r = list.addProduct();
        m->setValue(r, s("商品编号"), s("P2"));
        m->setValue(r, s("名称"), s("合页"));
        // This code is typed by hand, which the list has to remember across the save and the
        // reload below.
        m->setValue(r, s("拼音码"), s("HEYE"));
        QVERIFY(list.save().productError.isEmpty());
        // Made from the first letters of the syllables: 螺丝刀 gives LSD. The other code is compared
        // with what InputCodes itself makes.
        QCOMPARE(stored("P1", "拼音码"), s("LSD"));
        QCOMPARE(stored("P1", "五笔码"), made.wubi(s("螺丝刀")));
        QCOMPARE(stored("P2", "拼音码"), s("HEYE"));

        // Renamed: the made code follows, the typed one stays.
        list.loadAll();
        // The order by code is checked first, because the lines below address P1 as row 0 and P2
        // as row 1.
        QCOMPARE(codes(m), (QStringList{s("P1"), s("P2")}));
        m->setValue(0, s("名称"), s("十字螺丝刀"));
        m->setValue(1, s("名称"), s("不锈钢合页"));
        QVERIFY(list.save().productError.isEmpty());
        // The new name has two more characters in front, and the made code grows with it from LSD
        // to SZLSD.
        QCOMPARE(stored("P1", "拼音码"), s("SZLSD"));
        QCOMPARE(stored("P1", "五笔码"), made.wubi(s("十字螺丝刀")));
        QCOMPARE(stored("P2", "拼音码"), s("HEYE"));
        // The two codes are judged separately: P2 keeps its typed 拼音码, while its 五笔码 was made and
        // therefore follows the name.
        QCOMPARE(stored("P2", "五笔码"), made.wubi(s("不锈钢合页")));

        const QString file = t.folder() + s("/产品.csv");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // N1 leaves the code empty and N2 brings one, which covers both cases for imported
            // products.
            f.write("商品编号,名称,拼音码\nN1,螺丝刀,\nN2,合页,HY1\n");
        }
        ScriptedPrompter prompter;
        QCOMPARE(SpreadsheetImport(t.db()).importFile(file, ProductList::importRequest(t.folder())).status,
                 ImportOutcome::Status::Done);
        QCOMPARE(stored("N1", "拼音码"), s("LSD"));
        QCOMPARE(stored("N2", "拼音码"), s("HY1"));
        // A code given in one column does not stop the other from being made.
        QCOMPARE(stored("N2", "五笔码"), made.wubi(s("合页")));
    }

    void importOfASheetNamedOtherwiseChangesNothing()
    {
        TestDatabase t;
        addProduct(t.db(), s("OLD"), s("已有"));
        QStringList headers;
        for (const ImportColumn& c : ProductList::importRequest({}).columns)
            headers << c.field;
        // The sheet is called Sheet1, while the import tests that succeed with a workbook name
        // theirs 产品.
        test::BiffFixture book(s("Sheet1"));
        for (int c = 0; c < headers.size(); ++c)
            book.text(0, c, headers[c]);
        // One filled row below the headings, so that there is something an import could have
        // added.
        book.text(1, 3, s("N1"));
        const QString file = t.folder() + s("/产品.xls");
        QVERIFY(book.save(file));
        ScriptedPrompter prompter;
        const ImportOutcome o = SpreadsheetImport(t.db()).importFile(file, ProductList::importRequest(t.folder()));
        QCOMPARE(o.status, ImportOutcome::Status::Failed);
        QCOMPARE(prompter.shown().size(), 1);
        // The general failure text stands alone, with no line number or reason after it.
        QCOMPARE(prompter.lastText(), SpreadsheetImport::failureText());
        QCOMPARE(prompter.shown().last().title, s("错误提示"));
        // The product OLD is still the only one in the table.
        QCOMPARE(count(t.db(), s("SELECT count(*) FROM sp")), 1);
    }
};

QTEST_MAIN(TestProductList)
#include "tst_productlist.moc"
