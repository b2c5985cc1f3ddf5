/*
 * Tests the life of trading documents through TradingDocuments: saving, changing, posting,
 * copying, deleting and undoing, and finding them with DocumentSearch and RecordBatch. Most tests
 * run once for each of purchase, return and order, with a DocumentKind supplying the table names,
 * fields and texts to expect. A test usually saves through saveNew, uses the number it returns for
 * the later calls, and then compares headers, lines and stock with what is stored. Each test row
 * gets a fresh TestDatabase, except in the sort order test, whose rows share one that they only
 * read.
 */
#include "core/Rights.h"
#include "data/Database.h"
#include "data/RecordBatch.h"
#include "domain/DocumentKind.h"
#include "domain/DocumentSearch.h"
#include "domain/StockMoves.h"
#include "domain/TradingDocuments.h"
#include "support/TestDatabase.h"

#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace ostrel;
using ostrel::test::TestDatabase;

// Lets a pointer to a kind be a column of the test tables and be fetched with QFETCH. The macro
// has to stand at global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(const ostrel::DocumentKind*)

namespace {
// A fixed day is handed to save and copy instead of the clock's, so numbers such as 2026050001 and
// the stored dates come out the same on whatever day the tests run.
const QDate Today(2026, 5, 14);
const QList<const DocumentKind*> Kinds{&DocumentKind::purchase(), &DocumentKind::returns(), &DocumentKind::order()};

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The name set here is what the tests expect as operator on documents saved without one; the right
// decides who may delete posted documents and undo an approval.
Session user(const QString& right)
{
    Session s;
    s.storedName = QStringLiteral("张三");
    s.right = right;
    return s;
}

void addProduct(Database& db, const QString& code, const QVariant& stock)
{
    db.insert(u("sp"), {{u("商品编号"), code}, {u("库存"), stock}}, u("编号"));
}

// Returns a list because one code can stand on several rows of sp. Comparing the whole list also
// catches a missing or an extra row. An empty stock reads as 0.
QList<double> stocks(Database& db, const QString& code)
{
    QList<double> r;
    for (const QVariantMap& row : db.rows(u("SELECT 库存 FROM sp WHERE 商品编号 = :c ORDER BY 编号"), {{u("c"), code}}))
        r << row.value(u("库存")).toDouble();
    return r;
}

// The price goes under the kind's own price field, since the kinds do not share one name for it.
// The name is built from the code exactly as given, blanks included, which the test for added
// products relies on.
DocumentLine line(const DocumentKind& kind, const QString& code, const QVariant& quantity, const QVariant& price = 2.5)
{
    DocumentLine l;
    l.values = {{u("商品编号"), code}, {u("名称"), code + u("名")}, {u("数量"), quantity}, {kind.priceField, price}};
    return l;
}

// The number stays empty, and that is what makes save create a new document instead of changing a
// stored one.
DocumentHeader header(const QString& party, const QString& warehouse = u("一号仓"))
{
    DocumentHeader h;
    h.date = Today;
    h.party = party;
    h.warehouse = warehouse;
    return h;
}

QString saveNew(TradingDocuments& docs, const QList<DocumentLine>& lines, const QString& party = u("甲"))
{
    // QVERIFY leaves the function without a value when it fails, so it cannot be used in a
    // function that returns a string; a refused save ends the run instead.
    const DocumentResult r = docs.save(header(party), lines, Today);
    if (!r.done)
        qFatal("save refused: %s", qPrintable(r.message));
    return r.number;
}

// Gives each line as code:quantity, such as A:2, in the order that lines returns them, so content
// and order are checked in one comparison.
QStringList lineCodes(const TradingDocuments& docs, const QString& number)
{
    QStringList r;
    for (const DocumentLine& l : docs.lines(number))
        r << l.values.value(u("商品编号")).toString() + QLatin1Char(':') + l.values.value(u("数量")).toString();
    return r;
}

// Adds one row for each kind, named by its number prefix. Test functions that need no other column
// call this as their whole data function.
void addKinds()
{
    QTest::addColumn<const DocumentKind*>("kind");
    for (const DocumentKind* kind : Kinds)
        QTest::newRow(qPrintable(kind->prefix)) << kind;
}
} // namespace

class TestTradingDocuments : public QObject {
    Q_OBJECT
private slots:
    void browsePagesFollowEverySortOrder_data()
    {
        QTest::addColumn<int>("kind"); // 0 purchases, 1 orders
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        for (int k = 0; k < 2; ++k) {
            const DocumentKind& kind = k == 0 ? DocumentKind::purchase() : DocumentKind::order();
            // The fields come from DocumentSearch itself, so a field added there is tested in both
            // directions without a change here.
            for (const QString& f : DocumentSearch::fields(kind)) {
                for (bool descending : {false, true})
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1 %2 %3")
                            .arg(kind.headerTable, f, descending ? QStringLiteral("desc") : QStringLiteral("asc"))))
                        << k << f << descending;
            }
        }
    }
    void browsePagesFollowEverySortOrder()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(bool, descending);
        const DocumentKind& k = kind == 0 ? DocumentKind::purchase() : DocumentKind::order();
        // Built by whichever row runs first. Sharing works because the test only reads after that;
        // a row that wrote to it would change the results of the later ones.
        static TestDatabase* shared = nullptr; // one fixture for the whole table
        if (!shared) {
            shared = new TestDatabase;
            // Ties and empty values in every field, numbers not in key order.
            for (const DocumentKind* each : {&DocumentKind::purchase(), &DocumentKind::order()}) {
                // The numbers run D0, D5, D3, D1, D6, D4, D2: each occurs once, but not in the
                // order of insertion. The other fields repeat one or two values and are empty in
                // some rows, so a sort by them alone leaves the order open.
                for (int i = 0; i < 7; ++i) {
                    const QVariant tie = i % 2 ? QVariant(u("同")) : QVariant();
                    QVariantMap row{{u("单据编号"), u("D%1").arg((i * 5) % 7)},
                                    {u("日期"), i % 3 ? QVariant(QDate(2024, 5, 1 + i % 2)) : QVariant()},
                                    {each->partyField, tie},
                                    {u("仓库名称"), tie},
                                    {u("工号"), i < 3 ? QVariant(u("A")) : QVariant()},
                                    {u("状态"), i % 3 ? QVariant(u("已更新")) : QVariant()}};
                    // Only a kind that lists 审核 among its fields has the column filled; naming it
                    // for another kind could make the insert fail.
                    if (DocumentSearch::fields(*each).contains(u("审核")))
                        row.insert(u("审核"), i % 2 ? QVariant(u("是")) : QVariant());
                    shared->db().insert(each->headerTable, row, u("rid"));
                }
            }
        }
        Database& db = shared->db();
        // An empty text and false for the fourth argument leave the list unfiltered, so all seven
        // rows take part.
        const DocumentStatement s =
            DocumentSearch::statement(db, k, {}, false, field, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        // Loads the list with the given page size, fetches to the end and returns the row keys in
        // list order. A row skipped or repeated where two pages meet shows up as a different key
        // list.
        const auto keys = [&](int pageSize) {
            RecordBatch list(db, s.table, u("rid"), DocumentSearch::fields(k));
            list.setPageSize(pageSize);
            list.load(s.where, s.order, s.params);
            list.fetchAll();
            QStringList r;
            for (int row = 0; row < list.rowCount(); ++row)
                r << list.key(row).toString();
            return r;
        };
        const QStringList whole = keys(0);
        // Guards the comparison below: without it, lists that were all empty would agree with each
        // other and pass.
        QCOMPARE(whole.size(), 7);
        for (int pageSize : {1, 2, 5})
            QCOMPARE(keys(pageSize), whole);
    }

    void saveNewThenModify_data() { addKinds(); }
    void saveNewThenModify()
    {
        QFETCH(const DocumentKind*, kind);
        TestDatabase t;
        TradingDocuments docs(t.db(), user(Right::Operate), *kind);
        // Date and operator are left unset on purpose, so that save has to fill them in. The quote
        // in the party's name must come back unchanged.
        DocumentHeader h;
        h.party = u("O'Brien 公司");
        h.warehouse = u("一号仓");
        const DocumentResult saved = docs.save(h, {line(*kind, u("A"), 2), line(*kind, u("B"), 3)}, Today);
        QVERIFY(saved.done);
        QCOMPARE(saved.message, kind->savedText);
        // The number is the prefix, the year and month of the day passed in, and a four digit
        // count, so the first document of May 2026 ends in 2026050001.
        QCOMPARE(saved.number, kind->prefix + u("2026050001"));
        const DocumentHeader stored = *docs.header(saved.number);
        QCOMPARE(stored.date, Today);             // a new document is dated today
        QCOMPARE(stored.operatorName, u("张三")); // by the signed-in user
        QCOMPARE(stored.party, h.party);
        QVERIFY(stored.state.isEmpty());
        QCOMPARE(lineCodes(docs, saved.number), (QStringList{u("A:2"), u("B:3")}));

        // The delivery side's quantities on an order line are not the window's to write.
        t->execute(u("UPDATE %1 SET 备注 = 'x' WHERE 商品编号 = 'A'").arg(kind->lineTable));
        if (kind->id == DocumentKind::Id::Order)
            t->execute(u("UPDATE ddd SET 送货数量 = 1, 剩余数量 = 1 WHERE 商品编号 = 'A'"));

        // Read again after the direct updates, so the remark x is among the values sent back. One
        // save then has to do three things: change A from 2 to 7, delete B and add C.
        QList<DocumentLine> lines = docs.lines(saved.number);
        lines[0].values.insert(u("数量"), 7);
        lines[0].values.insert(u("送货数量"), 99); // not a field the save writes
        lines.removeAt(1);
        lines << line(*kind, u("C"), 1);
        // The copy keeps the stored number, which tells save to change that document.
        DocumentHeader changed = stored;
        changed.warehouse = u("二号仓");
        const DocumentResult modified = docs.save(changed, lines, Today);
        QVERIFY(modified.done);
        QCOMPARE(modified.number, saved.number);
        QCOMPARE(docs.header(saved.number)->warehouse, u("二号仓"));
        QCOMPARE(lineCodes(docs, saved.number), (QStringList{u("A:7"), u("C:1")}));
        QCOMPARE(docs.lines(saved.number).first().values.value(u("备注")).toString(), u("x"));
        // The value is still the 1 written directly, neither the 99 sent with the line nor empty.
        // So the stored row was updated without touching this column.
        if (kind->id == DocumentKind::Id::Order)
            QCOMPARE(t->scalar(u("SELECT 送货数量 FROM ddd WHERE 商品编号 = 'A'")).toDouble(), 1.0);
        // A second header here would mean that the change had been saved as a new document.
        QCOMPARE(t->scalar(u("SELECT count(*) FROM %1").arg(kind->headerTable)).toInt(), 1);
    }

    void emptyLinesAreNotStoredAndCodesTrimmed_data() { addKinds(); }
    void emptyLinesAreNotStoredAndCodesTrimmed()
    {
        QFETCH(const DocumentKind*, kind);
        TestDatabase t;
        TradingDocuments docs(t.db(), user(Right::Operate), *kind);
        DocumentLine blank;
        // A code made of blanks, an empty quantity and an empty remark count together as an empty
        // line, just like a line with no values at all.
        blank.values = {{u("商品编号"), u("  ")}, {u("数量"), QVariant()}, {u("备注"), u("")}};
        const QString number = saveNew(docs, {line(*kind, u(" A1 "), 2), DocumentLine{}, blank});
        QCOMPARE(lineCodes(docs, number), QStringList{u("A1:2")});
        // A stored line emptied on screen goes at the next save.
        QList<DocumentLine> lines = docs.lines(number);
        // Only the values are replaced, so the line still stands for the stored row and save can
        // tell which row to delete. Building a new DocumentLine here would test something else.
        lines[0].values = {{u("商品编号"), QVariant()}, {u("名称"), u("")}, {u("数量"), QVariant()}};
        lines << line(*kind, u("B2\t"), 1);
        QVERIFY(docs.save(*docs.header(number), lines, Today).done);
        QCOMPARE(lineCodes(docs, number), QStringList{u("B2:1")});
        // Nothing left to post.
        lines = docs.lines(number);
        // Clearing the last line leaves a header without lines. Saving such a document is allowed;
        // only posting it is refused, and its state stays open.
        lines[0].values = {};
        QVERIFY(docs.save(*docs.header(number), lines, Today).done);
        const DocumentResult r = docs.post(number);
        QVERIFY(!r.done);
        QCOMPARE(r.message, TradingDocuments::noLinesText(*kind));
        QVERIFY(!docs.isDone(number));
    }

    void aPostedDocumentIsNotChanged_data() { addKinds(); }
    void aPostedDocumentIsNotChanged()
    {
        QFETCH(const DocumentKind*, kind);
        TestDatabase t;
        // The highest right is used, so the refusal below comes from the document's state and not
        // from a lack of rights.
        TradingDocuments docs(t.db(), user(Right::Manage), *kind);
        const QString number = saveNew(docs, {line(*kind, u("A"), 2)});
        QVERIFY(docs.post(number).done);
        QVERIFY(docs.isDone(number));
        QList<DocumentLine> lines = docs.lines(number);
        lines[0].values.insert(u("数量"), 9);
        DocumentHeader h = *docs.header(number);
        h.party = u("乙");
        // Header and lines are both changed before the refused save, and both are checked
        // afterwards: a refusal must not leave half of the changes behind.
        const DocumentResult r = docs.save(h, lines, Today);
        QVERIFY(!r.done);
        QCOMPARE(r.message, kind->lockedText);
        QCOMPARE(docs.header(number)->party, u("甲"));
        QCOMPARE(lineCodes(docs, number), QStringList{u("A:2")});

        // A document deleted meanwhile on another workstation is not brought back by a save.
        DocumentHeader gone = header(u("甲"));
        // A number that is not in the table must not fall back to creating a document. The save is
        // refused and no header XX1 appears.
        gone.number = u("XX1");
        QCOMPARE(docs.save(gone, lines, Today).message, TradingDocuments::missingText());
        QVERIFY(!docs.header(u("XX1")));
    }

    void purchasesAddProductsSpLacks_data()
    {
        // The products column lists the codes in sp after the save, in the order they were added.
        // Only a purchase with the option set may add N1 and N2.
        QTest::addColumn<const DocumentKind*>("kind");
        QTest::addColumn<bool>("option");
        QTest::addColumn<QStringList>("products");
        const QStringList before{u("K1")};
        QTest::newRow("purchase, option set")
            << &DocumentKind::purchase() << true << QStringList{u("K1"), u("N1"), u("N2")};
        QTest::newRow("purchase, option not set") << &DocumentKind::purchase() << false << before;
        QTest::newRow("return, option set") << &DocumentKind::returns() << true << before;
        QTest::newRow("order, option set") << &DocumentKind::order() << true << before;
    }
    void purchasesAddProductsSpLacks()
    {
        QFETCH(const DocumentKind*, kind);
        QFETCH(bool, option);
        QFETCH(QStringList, products);
        TestDatabase t;
        // The option is a column of 销货单位, and the boolean is written as the database in use spells
        // it.
        t->execute(u("UPDATE 销货单位 SET 是否追加进货商品 = ") + t->boolLiteral(option));
        addProduct(t.db(), u("K1"), 0);
        TradingDocuments docs(t.db(), user(Right::Operate), *kind);
        // N1 comes twice, first with a stray blank, yet must be added only once. The first line
        // supplies the new product's data, so the price is 4.5 and not the 2.5 of the second.
        DocumentLine unknown = line(*kind, u("N1 "), 1, 4.5); // a stray blank: found and stored trimmed
        unknown.values.insert(u("单位"), u("箱"));
        unknown.values.insert(u("规格型号"), u("大"));
        // This line has a name and a quantity but no code. It is not empty, yet it must not create
        // a product.
        DocumentLine noCode = line(*kind, {}, 1);
        noCode.values.insert(u("商品编号"), QVariant());
        const QString number =
            saveNew(docs, {line(*kind, u("k1"), 1), unknown, line(*kind, u("N1"), 2), noCode, line(*kind, u("N2"), 1)});
        // K1 was already there and the document says k1; no extra row appears, because codes are
        // matched without regard to letter case.
        QCOMPARE(t->texts(u("SELECT 商品编号 FROM sp ORDER BY 编号")), products);
        // Holds only for the purchase with the option set; in the other rows there is no new
        // product to look at.
        if (products.contains(u("N1"))) {
            const QVariantMap n1 =
                t->rows(u("SELECT 名称, 单位, 规格型号, 进价, 拼音码 FROM sp WHERE 商品编号 = 'N1'")).value(0);
            // Only the code was trimmed: the name was built from the code with its blank, so the
            // blank stays in the middle of it.
            QCOMPARE(n1.value(u("名称")).toString(), u("N1 名"));
            QCOMPARE(n1.value(u("单位")).toString(), u("箱"));
            QCOMPARE(n1.value(u("规格型号")).toString(), u("大"));
            QCOMPARE(n1.value(u("进价")).toDouble(), 4.5);
            QCOMPARE(n1.value(u("拼音码")).toString(), u("N1M")); // made from the name, as for one added by hand
            // Saving again adds nothing twice.
            QVERIFY(docs.save(*docs.header(number), docs.lines(number), Today).done);
            QCOMPARE(t->texts(u("SELECT 商品编号 FROM sp ORDER BY 编号")), products);
        }
    }

    void copy_data() { addKinds(); }
    void copy()
    {
        QFETCH(const DocumentKind*, kind);
        TestDatabase t;
        addProduct(t.db(), u("A"), 0);
        TradingDocuments docs(t.db(), user(Right::Operate), *kind);
        DocumentLine full = line(*kind, u("A"), 3, 0.375);
        const QStringList every{u("名称"), u("规格型号"), u("单位"), u("类别"), u("产地"), u("备注")};
        // Gives each text field a value that contains its own name, so a value copied into the
        // wrong field would not go unnoticed.
        for (const QString& f : every)
            full.values.insert(f, f + u("值"));
        full.values.insert(u("折扣"), 80.0);
        // This equals 3 × 0.375 × 80 / 100 and differs from the plain product, 1.125. The copy's
        // amount therefore shows whether it was taken over (0.9) or worked out again (1.12).
        full.values.insert(u("金额"), 0.9);
        // Some fields exist only for certain kinds, so they are filled only where the kind lists
        // them among its line fields.
        if (kind->lineFields.contains(u("送货单号")))
            full.values.insert(u("送货单号"), u("2024050001"));
        if (kind->lineFields.contains(u("合同货号"))) {
            full.values.insert(u("合同货号"), u("HT-1"));
            full.values.insert(u("纸质"), u("牛卡"));
            full.values.insert(u("长"), 1.5);
        }
        const QString source = saveNew(docs, {full, line(*kind, u("B"), 1)}, u("甲"));
        // The source is posted first, so that a state wrongly carried over would show, and so that
        // its stock movement is already done before the copy is made.
        QVERIFY(docs.post(source).done);

        // Another user and a later day make it visible that operator and date come from the one
        // who copies, while party and warehouse come from the source.
        Session other = user(Right::Operate);
        other.storedName = u("李四");
        const QDate later = Today.addDays(3);
        const DocumentResult r = TradingDocuments(t.db(), other, *kind).copy(source, later);
        QVERIFY(r.done);
        QCOMPARE(r.message, kind->copiedText);
        // The copy is dated three days later but in the same month, so it takes the next number of
        // that month.
        QCOMPARE(r.number, kind->prefix + u("2026050002"));
        const DocumentHeader h = *docs.header(r.number);
        QVERIFY(h.state.isEmpty()); // not posted, whatever the source's state
        QCOMPARE(h.date, later);
        QCOMPARE(h.operatorName, u("李四"));
        QCOMPARE(h.party, u("甲"));
        QCOMPARE(h.warehouse, u("一号仓"));

        const QList<DocumentLine> copied = docs.lines(r.number);
        QCOMPARE(copied.size(), 2);
        const QVariantMap c = copied.first().values;
        for (const QString& field : kind->lineFields) {
            const QVariant original = docs.lines(source).first().values.value(field);
            if (field == u("金额"))
                continue;
            // Every line field falls on one side: those listed as copied must equal the source,
            // the rest must be empty. The amount is left out of the loop because it follows a rule
            // of its own.
            if (kind->copiedLineFields.contains(field))
                QVERIFY2(c.value(field) == original, qPrintable(field));
            else
                QVERIFY2(c.value(field).isNull(), qPrintable(field));
        }
        // Purchases and returns take the amount over; an order works it out to the cent.
        QCOMPARE(c.value(u("金额")).toDouble(), kind->id == DocumentKind::Id::Order ? 1.12 : 0.9);
        // Posting the source added 3 once for the kinds that move stock. A copy that moved stock
        // too would make it 6.
        QCOMPARE(stocks(t.db(), u("A")), QList<double>{kind->movesStock ? 3.0 : 0.0}); // the copy moved nothing
    }

    void deleting_data()
    {
        QTest::addColumn<const DocumentKind*>("kind");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("allowed");
        for (const DocumentKind* kind : Kinds) {
            // An open document may be deleted with any of these three rights, a posted one only
            // with Right::Manage. That gives six rows for each kind.
            for (const QString& right : {Right::Manage, Right::Finance, Right::Operate}) {
                QTest::addRow("%s, %s, open", qPrintable(kind->prefix), qPrintable(right))
                    << kind << right << false << true;
                QTest::addRow("%s, %s, done", qPrintable(kind->prefix), qPrintable(right))
                    << kind << right << true << (right == Right::Manage);
            }
        }
    }
    void deleting()
    {
        QFETCH(const DocumentKind*, kind);
        QFETCH(QString, right);
        QFETCH(bool, posted);
        QFETCH(bool, allowed);
        TestDatabase t;
        addProduct(t.db(), u("A"), 10);
        TradingDocuments docs(t.db(), user(right), *kind);
        const QString number = saveNew(docs, {line(*kind, u("A"), 4)});
        // A second document with the same product shows whether a deletion reaches beyond the
        // lines of its own number.
        const QString other = saveNew(docs, {line(*kind, u("A"), 1)});
        if (posted)
            QVERIFY(docs.post(number).done);
        // Read after posting, so it already includes the posted quantity. The stock must still be
        // the same once the document is deleted.
        const double stockBefore = stocks(t.db(), u("A")).value(0);

        // The check changes nothing: it gives either a refusal or the question to put to the user.
        const DeleteCheck check = docs.checkDelete(number);
        QCOMPARE(check.allowed(), allowed);
        if (!allowed) {
            QCOMPARE(check.refusal, kind->deleteRefusedText);
        } else {
            QVERIFY(check.question.startsWith(kind->deleteQuestionText));
            // A posted purchase or return is deleted with its stock effect kept, and the question says so.
            QCOMPARE(check.question.contains(TradingDocuments::stockStaysText()), posted && kind->movesStock);
        }
        // Called even when the check has refused, because remove must apply the rule itself and
        // not rely on the caller having asked first.
        const DocumentResult r = docs.remove(number);
        QCOMPARE(r.done, allowed);
        QCOMPARE(r.done ? QString() : r.message, allowed ? QString() : kind->deleteRefusedText);
        QCOMPARE(docs.header(number).has_value(), !allowed);
        QCOMPARE(docs.lines(number).isEmpty(), allowed);
        QCOMPARE(lineCodes(docs, other), QStringList{u("A:1")}); // the other document untouched
        QCOMPARE(stocks(t.db(), u("A")).value(0), stockBefore);
        // A second call fails in every row: the document is either gone by now or still refused.
        QCOMPARE(docs.remove(number).done, false);
    }

    void posting_data()
    {
        // Lines are "code:quantity" ("code:" has no quantity); products "code=stock" ("code=" empty stock).
        QTest::addColumn<const DocumentKind*>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("products");
        QTest::addColumn<QStringList>("after");
        const DocumentKind* p = &DocumentKind::purchase();
        const DocumentKind* r = &DocumentKind::returns();
        const DocumentKind* o = &DocumentKind::order();
        QTest::newRow("purchase adds") << p << QStringList{u("A:5")} << QStringList{u("A=10")}
                                       << QStringList{u("A=15")};
        // An empty stock counts as 0, and a negative quantity is a correction that may take the
        // stock below zero.
        QTest::newRow("−2 on empty stock")
            << p << QStringList{u("A:-2")} << QStringList{u("A=")} << QStringList{u("A=-2")};
        QTest::newRow("a line without quantity")
            << p << QStringList{u("A:")} << QStringList{u("A=10")} << QStringList{u("A=10")};
        // The full 3 is added to each row with the code, not shared between them: 1 becomes 4 and
        // the empty one becomes 3.
        QTest::newRow("a code twice in sp raises both")
            << p << QStringList{u("A:3")} << QStringList{u("A=1"), u("A=")} << QStringList{u("A=4"), u("A=3")};
        QTest::newRow("two lines of one product") << p << QStringList{u("A:3"), u("B:1"), u("A:2")}
                                                  << QStringList{u("A=0"), u("B=0")} << QStringList{u("A=5"), u("B=1")};
        // A code that sp does not have moves nothing, but it does not stop the posting either.
        QTest::newRow("a code sp lacks") << p << QStringList{u("Z:3")} << QStringList{u("A=1")}
                                         << QStringList{u("A=1")};
        // A return raises the stock just as a purchase does: 10 + 3 = 13.
        QTest::newRow("return puts back")
            << r << QStringList{u("A:3")} << QStringList{u("A=10")} << QStringList{u("A=13")};
        QTest::newRow("order moves nothing")
            << o << QStringList{u("A:3")} << QStringList{u("A=10")} << QStringList{u("A=10")};
    }
    void posting()
    {
        QFETCH(const DocumentKind*, kind);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, products);
        QFETCH(QStringList, after);
        TestDatabase t;
        // With the option on, saving the purchase would add the unknown code Z to sp, and the row
        // about a code sp lacks would test nothing.
        t->execute(u("UPDATE 销货单位 SET 是否追加进货商品 = ") + t->boolLiteral(false));
        for (const QString& p : products) {
            const QStringList cs = p.split(QLatin1Char('='));
            // An empty part after the equals sign becomes a null stock, not 0, so the case of an
            // empty stock is really stored as empty.
            addProduct(t.db(), cs[0], cs[1].isEmpty() ? QVariant() : QVariant(cs[1].toDouble()));
        }
        TradingDocuments docs(t.db(), user(Right::Operate), *kind);
        QList<DocumentLine> documentLines;
        for (const QString& l : lines) {
            const QStringList cq = l.split(QLatin1Char(':'));
            documentLines << line(*kind, cq[0], cq[1].isEmpty() ? QVariant() : QVariant(cq[1].toDouble()));
        }
        const QString number = saveNew(docs, documentLines);

        const DocumentResult posted = docs.post(number);
        QVERIFY(posted.done);
        QCOMPARE(posted.message, kind->doneText);
        QCOMPARE(docs.header(number)->state, kind->doneState);
        // The stock is turned back into the notation of the test table, with a null written as
        // nothing after the equals sign. That keeps empty and 0 apart, which the stocks helper
        // does not.
        QStringList stock;
        for (const QVariantMap& row : t->rows(u("SELECT 商品编号, 库存 FROM sp ORDER BY 编号")))
            stock << row.value(u("商品编号")).toString() + QLatin1Char('=')
                         + (row.value(u("库存")).isNull() ? QString()
                                                          : QString::number(row.value(u("库存")).toDouble()));
        QCOMPARE(stock, after);

        // Once only.
        const DocumentResult again = docs.post(number);
        QVERIFY(!again.done);
        QCOMPARE(again.message, kind->doneAgainText);
        // Reads the stock a second time: a refused posting must leave it at the same values, not
        // add the quantities again.
        QStringList stillStock;
        for (const QVariantMap& row : t->rows(u("SELECT 商品编号, 库存 FROM sp ORDER BY 编号")))
            stillStock << row.value(u("商品编号")).toString() + QLatin1Char('=')
                              + (row.value(u("库存")).isNull() ? QString()
                                                               : QString::number(row.value(u("库存")).toDouble()));
        QCOMPARE(stillStock, after);
        QCOMPARE(docs.post(u("NO-SUCH")).message, TradingDocuments::missingText());
    }

    void twoWorkstationsPostOnce_data() { addKinds(); }
    void twoWorkstationsPostOnce()
    {
        QFETCH(const DocumentKind*, kind);
        TestDatabase t;
        addProduct(t.db(), u("A"), 10);
        // saveNew takes a non-const reference, to which a temporary cannot bind. Dereferencing the
        // unique_ptr gives an object it accepts, which lives until the end of the statement.
        const QString number =
            saveNew(*std::make_unique<TradingDocuments>(t.db(), user(Right::Operate), *kind), {line(*kind, u("A"), 5)});
        // Each thread releases ready once its connection is open and then waits on go. Both are
        // let go together, so their calls to post come as close to each other as possible.
        QSemaphore ready;
        QSemaphore go;
        int done[2] = {0, 0};
        QString failures[2];
        auto workstation = [&](int i) {
            // The index is captured by value because it is a parameter that ends with the outer
            // call. The rest is captured by reference, and each thread writes only its own element
            // of done and failures.
            return QThread::create([&, i] {
                try {
                    std::unique_ptr<Database> db = t.openSecond();
                    TradingDocuments docs(*db, user(Right::Operate), *kind);
                    ready.release();
                    go.acquire();
                    done[i] = docs.post(number).done ? 1 : 0;
                } catch (const std::exception& e) {
                    // If opening the connection fails, the main thread would otherwise wait
                    // forever for the second release. The text is kept and checked once both
                    // threads have ended.
                    ready.release();
                    failures[i] = QString::fromUtf8(e.what());
                }
            });
        };
        std::unique_ptr<QThread> a(workstation(0));
        std::unique_ptr<QThread> b(workstation(1));
        a->start();
        b->start();
        ready.acquire(2);
        go.release(2);
        // The results are read only after both threads have finished, so no lock is needed around
        // the two arrays.
        QVERIFY(a->wait(30000));
        QVERIFY(b->wait(30000));
        QVERIFY2(failures[0].isEmpty() && failures[1].isEmpty(), qPrintable(failures[0] + failures[1]));
        // Exactly one of the two may succeed. Had both posted, a purchase or return would have
        // taken the stock to 20 instead of 15.
        QCOMPARE(done[0] + done[1], 1);
        QCOMPARE(stocks(t.db(), u("A")), QList<double>{kind->movesStock ? 15.0 : 10.0});
    }

    void undoingAnApproval_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("message");
        // An empty message stands for success: the test derives from it whether the undo has to
        // work.
        QTest::newRow("管理") << Right::Manage << QString();
        QTest::newRow("财务") << Right::Finance << u("要管理员才可以反审核！");
        QTest::newRow("操作") << Right::Operate << u("要管理员才可以反审核！");
    }
    void undoingAnApproval()
    {
        QFETCH(QString, right);
        QFETCH(QString, message);
        TestDatabase t;
        TradingDocuments docs(t.db(), user(right), DocumentKind::order());
        const QString number = saveNew(docs, {line(DocumentKind::order(), u("A"), 1)});
        QCOMPARE(docs.post(number).message, u("客户订单已审核!"));
        QCOMPARE(docs.post(number).message, u("此客户订单已审核,不能再审核!"));
        const DocumentResult r = docs.undo(number);
        QCOMPARE(r.done, message.isEmpty());
        QCOMPARE(r.message, message);
        // The approval has gone exactly when undo reports success; after a refusal the order stays
        // approved.
        QCOMPARE(docs.isDone(number), !r.done);
        if (r.done) {
            // Open again: it can be changed and approved once more.
            QVERIFY(docs.save(*docs.header(number), {line(DocumentKind::order(), u("B"), 2)}, Today).done);
            QVERIFY(docs.post(number).done);
        }
        // Purchases and returns have no way back.
        TradingDocuments purchases(t.db(), user(Right::Manage), DocumentKind::purchase());
        const QString p = saveNew(purchases, {line(DocumentKind::purchase(), u("A"), 1)});
        QVERIFY(purchases.post(p).done);
        QVERIFY(!purchases.undo(p).done);
        QVERIFY(purchases.isDone(p));
    }

    // Three documents: 1 Acme (一号仓, 张三, today, posted), 2 O'Brien (二号仓,
    // 李四, 2026-04-30), 3 甲_乙 (一号仓, 张三, today). Expected: their positions in the list.
    // Each posted purchase averages its price into the product's cost (平均进价): weighted by the
    // stock it finds, its own price when there is no stock (or less than none), unchanged by a
    // correction or a line without a price. 进价 stays as typed; the ledger rows carry the price.
    // A document is lines "quantity@price" joined by "+" ("@" alone: no price).
    void movingAverageCost_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QVariant>("average");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QList<double>>("averages"); // after each document
        // 10 in stock at 5 and 10 bought at 7 give (50 + 70) / 20 = 6. The next 20 at 9 meet 20 at
        // 6, which gives (120 + 180) / 40 = 7.5.
        QTest::newRow("weighted") << 10.0 << QVariant(5.0) << QStringList{u("10@7"), u("20@9")}
                                  << QList<double>{6.0, 7.5};
        QTest::newRow("no stock: the price") << 0.0 << QVariant(5.0) << QStringList{u("4@8")} << QList<double>{8.0};
        // With −3 in stock the first purchase sets the cost to its own price, 8, and leaves 2.
        // Then 2 at 8 and 2 at 4 average to 6.
        QTest::newRow("negative stock: the price")
            << -3.0 << QVariant(5.0) << QStringList{u("5@8"), u("2@4")} << QList<double>{8.0, 6.0};
        // The correction takes the stock from 10 to 8 and leaves the cost at 5. The next purchase
        // weighs against those 8: (40 + 64) / 16 = 6.5.
        QTest::newRow("a correction leaves it")
            << 10.0 << QVariant(5.0) << QStringList{u("-2@9"), u("8@8")} << QList<double>{5.0, 6.5};
        // The stock goes from 2 to −2 with the cost still 5, so the following purchase finds less
        // than none and its price of 11 applies alone.
        QTest::newRow("a correction past zero, then the price")
            << 2.0 << QVariant(5.0) << QStringList{u("-4@5"), u("3@11")} << QList<double>{5.0, 11.0};
        // The lines count together: (12 + 20) / 4 = 8.
        QTest::newRow("two lines of one product") << 0.0 << QVariant(5.0) << QStringList{u("2@6+2@10")}
                                                  << QList<double>{8.0};
        // Every row starts with a 进价 of 4. With no average stored, the 10 in stock count at 4, and
        // (40 + 60) / 20 = 5.
        QTest::newRow("no average yet: 进价 is the cost so far")
            << 10.0 << QVariant() << QStringList{u("10@6")} << QList<double>{5.0};
        QTest::newRow("a line without a price") << 10.0 << QVariant(5.0) << QStringList{u("10@")}
                                                << QList<double>{5.0};
    }
    void movingAverageCost()
    {
        QFETCH(double, stock);
        QFETCH(QVariant, average);
        QFETCH(QStringList, documents);
        QFETCH(QList<double>, averages);
        TestDatabase t;
        t->insert(u("sp"), {{u("商品编号"), u("A")}, {u("库存"), stock}, {u("进价"), 4.0}, {u("平均进价"), average}},
                  u("编号"));
        // The opening stock also needs a row in the ledger; otherwise the comparison of ledger and
        // stock at the end would report the initial quantity as a difference.
        t->insert(u("stock_moves"), {{u("商品编号"), u("A")}, {u("数量"), stock}, {u("单据类型"), u("期初")}}, u("id"));
        TradingDocuments docs(t.db(), user(Right::Operate), DocumentKind::purchase());
        for (qsizetype d = 0; d < documents.size(); ++d) {
            QList<DocumentLine> lines;
            for (const QString& l : documents.at(d).split(u'+')) {
                const QStringList qp = l.split(u'@');
                lines << line(DocumentKind::purchase(), u("A"), qp[0].toDouble(),
                              qp[1].isEmpty() ? QVariant() : QVariant(qp[1].toDouble()));
            }
            // Each document is posted before the next one is saved, because its average and stock
            // are the starting point for the next calculation.
            const QString number = saveNew(docs, lines);
            QVERIFY(docs.post(number).done);
            const QVariantMap p = t->rows(u("SELECT 库存, 进价, 平均进价 FROM sp")).value(0);
            // Averages are quotients of doubles, so they are compared within a small tolerance
            // instead of exactly.
            QVERIFY2(qAbs(p.value(u("平均进价")).toDouble() - averages.at(d)) < 1e-9,
                     qPrintable(QStringLiteral("after %1: %2").arg(documents.at(d), p.value(u("平均进价")).toString())));
            QCOMPARE(p.value(u("进价")).toDouble(), 4.0);
            // The document's ledger row: what it moved, the stock after it and what it paid a unit.
            const QVariantMap move =
                t->rows(u("SELECT 数量, 结存, 单位成本, 单据类型 FROM stock_moves WHERE 单据编号 = :n"), {{u("n"), number}})
                    .value(0);
            QCOMPARE(move.value(u("单据类型")).toString(), u("进货单"));
            QCOMPARE(move.value(u("结存")).toDouble(), p.value(u("库存")).toDouble());
            double quantity = 0;
            double paid = 0;
            // Works out the quantity and the money of the whole document, as it has one ledger row
            // for the product even with two lines: 2 at 6 and 2 at 10 give 4 at a unit cost of 8.
            for (const DocumentLine& l : lines) {
                quantity += l.values.value(u("数量")).toDouble();
                paid += l.values.value(u("数量")).toDouble() * l.values.value(u("进价")).toDouble();
            }
            QCOMPARE(move.value(u("数量")).toDouble(), quantity);
            // Without a price the ledger must hold no unit cost, since 0 would claim that the
            // goods were free. Looking at the first line is enough, as the unpriced case has just
            // one.
            if (lines.first().values.value(u("进价")).isNull())
                QVERIFY(move.value(u("单位成本")).isNull());
            else
                QCOMPARE(move.value(u("单位成本")).toDouble(), paid / quantity);
        }
        // After all postings, the ledger rows and the stock in sp must agree, so no difference is
        // left to report.
        QCOMPARE(StockMoves::differenceTexts(StockMoves::differences(t.db())), QStringList());
    }

    void browse_data()
    {
        QTest::addColumn<const DocumentKind*>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("listed");
        // The numbers in listed are positions counted from 1 in the documents that browse creates,
        // in the order they must appear. The same cases run for all three kinds.
        const struct {
            const char* name;
            const char* text;
            QList<int> listed;
        } cases[] = {
            {"empty lists all", "", {1, 2, 3}},
            {"party, letter case ignored", "acme", {1}},
            {"warehouse", "二号", {2}},
            {"operator", "李", {2}},
            {"state", "已", {1}},
            {"number", "0003", {3}},
            {"date", "2026-04", {2}},
            {"a quote is only text", "O'B", {2}},
            {"a typed wildcard stays one", "甲_", {3}},
            {"nothing", "无此单据", {}},
        };
        for (const DocumentKind* kind : Kinds) {
            for (const auto& c : cases)
                QTest::addRow("%s: %s", qPrintable(kind->prefix), c.name) << kind << u(c.text) << c.listed;
        }
    }
    void browse()
    {
        QFETCH(const DocumentKind*, kind);
        QFETCH(QString, text);
        QFETCH(QList<int>, listed);
        TestDatabase t;
        QStringList numbers;
        const struct {
            const char* party;
            const char* warehouse;
            const char* user;
            QDate date;
        } docs[] = {{"Acme 公司", "一号仓", "张三", Today},
                    {"O'Brien", "二号仓", "李四", QDate(2026, 4, 30)},
                    {"甲_乙", "一号仓", "张三", Today}};
        TradingDocuments documents(t.db(), user(Right::Operate), *kind);
        for (const auto& d : docs) {
            DocumentHeader h = header(u(d.party), u(d.warehouse));
            // An operator already given in the header is kept: the signed-in user is 张三, but the
            // second document must be found under 李四.
            h.operatorName = u(d.user);
            h.date = d.date;
            numbers << documents.save(h, {line(*kind, u("A"), 1)}, Today).number;
        }
        // Only the first document is posted, which is why a search for a piece of the state finds
        // that one alone.
        QVERIFY(documents.post(numbers[0]).done);

        QStringList expected;
        for (int i : listed)
            expected << numbers[i - 1];
        // The one statement drives both ways of reading below, the direct page call and the
        // RecordBatch, so they have to agree on filter and order.
        const DocumentStatement s = DocumentSearch::statement(t.db(), *kind, text);
        QStringList found;
        // The empty row means from the beginning, and the limit of 100 is well above the three
        // documents, so this is the complete result.
        const QList<QVariantMap> whole = DocumentSearch::page(t.db(), *kind, s, {}, 100);
        for (const QVariantMap& row : whole)
            found << row.value(u("单据编号")).toString();
        QCOMPARE(found, expected);

        // Read a page at a time: the list holds one page until it is scrolled.
        RecordBatch list(t.db(), s.table, u("rid"), DocumentSearch::fields(*kind));
        list.setPageSize(1);
        list.load(s.where, s.order, s.params);
        // With a page size of 1 the first load may hold one row at most, and more may be fetched
        // only if a second match exists.
        QCOMPARE(list.rowCount(), std::min<int>(1, int(expected.size())));
        QCOMPARE(list.canFetchMore(), expected.size() > 1);
        list.fetchAll();
        QStringList paged;
        for (int row = 0; row < list.rowCount(); ++row)
            paged << list.value(row, u("单据编号")).toString();
        QCOMPARE(paged, expected);
        if (!whole.isEmpty()) {
            // Passing a row asks for what comes after it: the page following the first hit starts
            // with the second one, or is empty when there was just one.
            const QList<QVariantMap> second = DocumentSearch::page(t.db(), *kind, s, whole.first(), 1);
            QCOMPARE(second.size(), expected.size() > 1 ? 1 : 0);
            if (!second.isEmpty())
                QCOMPARE(second.first().value(u("单据编号")).toString(), expected.at(1));
        }
    }

    void ordersWithQuantityToDeliver_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("any text") << QString() << QList<int>{2};
        QTest::newRow("with a text") << u("一号") << QList<int>{};
    }
    void ordersWithQuantityToDeliver()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, listed);
        TestDatabase t;
        const DocumentKind& kind = DocumentKind::order();
        TradingDocuments orders(t.db(), user(Right::Operate), kind);
        // 1: all delivered; 2: 送货数量 empty; 3: no lines.
        const QString delivered = saveNew(orders, {line(kind, u("A"), 5)});
        const QString open = saveNew(orders, {line(kind, u("A"), 5)});
        saveNew(orders, {});
        // The first order has 5 of 5 delivered and must drop out. The second keeps an empty 送货数量,
        // which has to count as nothing delivered; a plain comparison with a null would lose it.
        t->execute(u("UPDATE ddd SET 送货数量 = 5 WHERE 单据编号 = :n"), {{u("n"), delivered}});
        // Moves the only order still open to another warehouse. A search for 一号 then matches only
        // orders with nothing to deliver, so the empty result shows that text and filter must both
        // hold.
        t->execute(u("UPDATE ddm SET 仓库名称 = '二号仓' WHERE 单据编号 = :n"), {{u("n"), open}});
        const QStringList numbers{delivered, open};
        QStringList expected;
        for (int i : listed)
            expected << numbers[i - 1];
        // The fourth argument limits the list to orders with something left to deliver.
        const DocumentStatement s = DocumentSearch::statement(t.db(), kind, text, true);
        QStringList found;
        for (const QVariantMap& row : DocumentSearch::page(t.db(), kind, s, {}, 100))
            found << row.value(u("单据编号")).toString();
        QCOMPARE(found, expected);
    }
};

// These tests show no windows, so the main function without a GUI application is enough.
QTEST_GUILESS_MAIN(TestTradingDocuments)
#include "tst_tradingdocuments.moc"
