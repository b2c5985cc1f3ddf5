/*
 * Checks the schema a new data file gets and the steps that bring older files up to it. A
 * TestDatabase arrives with the present schema, so the tests of new files read it directly, and
 * those of older files first take parts away or put an old form back, then run migrate or a single
 * step. Further tests insert a few rows and compare views, the search index and the customer list
 * with figures worked out from those rows.
 */
#include "data/Schema.h"
#include "data/SchemaMigrator.h"
#include "data/SchemaSteps.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QSqlRecord>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void everyTableAndFieldIsPresent()
    {
        TestDatabase t;
        // The definitions themselves drive the check, so a table added to them is covered without
        // a change here. It works in one direction: a column that exists in the database but not
        // in the definitions passes.
        for (const TableDef& table : Schema::tables()) {
            QVERIFY2(t->tableExists(table.name), qPrintable(table.name));
            const QStringList actual = t->columns(table.name);
            for (const FieldDef& f : table.fields) {
                // PostgreSQL folds unquoted names to lower case, so a field defined as FatherId
                // may be reported as fatherid.
                const bool found = actual.contains(f.name, Qt::CaseInsensitive);
                QVERIFY2(found, qPrintable(table.name + QLatin1Char('.') + f.name));
            }
        }
    }

    void savedQueriesGiveTheirColumns_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("dd") << "dd" << QStringList{"单据编号", "选择", "合同货号", "商品编号", "名称", "规格型号",
                                                   "单位",     "售价", "数量",     "客户名称", "备注"};
        QTest::newRow("slhj") << "slhj" << QStringList{"单据编号", "数量", "送货数量"};
        QTest::newRow("szkh") << "szkh" << QStringList{"客户名称"};
        QTest::newRow("zje") << "zje" << QStringList{"客户名称", "zje"};
        QTest::newRow("zsk") << "zsk" << QStringList{"客户名称", "zsk"};
        QTest::newRow("thk") << "thk" << QStringList{"客户名称", "thk"};
    }
    void savedQueriesGiveTheirColumns()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, columns);
        TestDatabase t;
        QSqlQuery q = t->query(QStringLiteral("SELECT * FROM ") + view);
        // The column names come with the result itself, so a view without rows can be checked too.
        const QSqlRecord rec = q.record();
        // An equal count together with each expected name found below rules out extra columns;
        // their order is left open.
        QCOMPARE(rec.count(), columns.size());
        for (const QString& c : columns)
            QVERIFY2(rec.indexOf(c) >= 0, qPrintable(view + QLatin1Char('.') + c));
    }

    void receivablesQueriesSumPerCustomer()
    {
        TestDatabase t;
        auto& db = t.db();
        auto note = [&](const char* customer, double total, const char* status) {
            db.insert(
                QStringLiteral("shd"),
                {{"客户名称", QString::fromUtf8(customer)}, {"总金额", total}, {"状态", QString::fromUtf8(status)}},
                QStringLiteral("rid"));
        };
        note("甲", 500, "已打印");
        note("甲", 200, "未打印");
        note("甲", 50, "已作废");
        note("甲", 30, "已收款");
        note("乙", 10, "已签回");
        // A note without a status is owed for, as it counts in the summaries.
        note("甲", 4, "x");
        // The row went in with the marker x, so that this update finds exactly that note and no
        // other.
        db.execute(QStringLiteral("UPDATE shd SET 状态 = NULL WHERE 状态 = 'x'"));
        db.insert(QStringLiteral("sk"), {{"客户名称", "甲"}, {"收款金额", 300}}, QStringLiteral("rid"));
        db.insert(QStringLiteral("sk"), {{"客户名称", "甲"}, {"收款金额", 20}}, QStringLiteral("rid"));
        db.insert(QStringLiteral("thm"), {{"单据编号", "TH1"}, {"客户名称", "甲"}, {"状态", "已更新"}},
                  QStringLiteral("rid"));
        // The amount stands on the line in thd, while customer and status stand in the head in
        // thm; 单据编号 ties them together, and thk has to join the two.
        db.insert(QStringLiteral("thd"), {{"单据编号", "TH1"}, {"金额", 12.5}}, QStringLiteral("ID"));
        db.insert(QStringLiteral("thm"), {{"单据编号", "TH2"}, {"客户名称", "甲"}}, QStringLiteral("rid"));
        db.insert(QStringLiteral("thd"), {{"单据编号", "TH2"}, {"金额", 99}}, QStringLiteral("ID"));

        const QVariantMap who{{QStringLiteral("c"), QStringLiteral("甲")}};
        // 500 + 30 + 4 = 534. The unprinted 200 and the voided 50 are left out, the note without a
        // status counts, and the 10 belong to 乙. Below, the payments give 300 + 20 = 320, and the
        // returns give 12.5, because TH2 with its 99 was not given the status 已更新.
        QCOMPARE(db.scalar(QStringLiteral("SELECT zje FROM zje WHERE 客户名称 = :c"), who).toDouble(), 534.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT zsk FROM zsk WHERE 客户名称 = :c"), who).toDouble(), 320.0);
        QCOMPARE(db.scalar(QStringLiteral("SELECT thk FROM thk WHERE 客户名称 = :c"), who).toDouble(), 12.5);
    }

    // A file made before notes without a status were owed for gets its account queries made again.
    void olderAccountQueriesAreMadeAgain()
    {
        TestDatabase t;
        auto& db = t.db();
        db.execute(QStringLiteral("DROP VIEW zje"));
        // Comparing NULL with <> gives NULL and not true, so this older form drops notes without a
        // status.
        db.execute(QStringLiteral("CREATE VIEW zje AS SELECT 客户名称, SUM(总金额) AS zje FROM shd "
                                  "WHERE 状态 <> '已作废' AND 状态 <> '未打印' GROUP BY 客户名称"));
        db.insert(QStringLiteral("shd"), {{"客户名称", "甲"}, {"总金额", 40}}, QStringLiteral("rid"));
        db.execute(QStringLiteral("UPDATE shd SET 状态 = NULL"));
        // No row passes the filter, so there is no group and the scalar comes back null. This
        // proves that the old view is in place before the step replaces it.
        QVERIFY(db.scalar(QStringLiteral("SELECT zje FROM zje")).isNull());
        // The step is called directly because schema_version still records the latest version, so
        // migrate would have nothing to do.
        SchemaSteps::renewAccountViews(db);
        QCOMPARE(db.scalar(QStringLiteral("SELECT zje FROM zje WHERE 客户名称 = '甲'")).toDouble(), 40.0);
    }

    // A file from before the stock ledger: the upgrade writes one opening row (期初) per product
    // with its stock and cost at that moment, so the ledger adds up to 库存 from the first day;
    // the products' average cost starts at their purchase price.
    void upgradeOpensTheStockLedger()
    {
        TestDatabase t;
        auto& db = t.db();
        db.execute(QStringLiteral("DROP TABLE stock_moves"));
        // The indexes go before the column: SQLite refuses to drop a column that an index still
        // uses.
        db.execute(QStringLiteral("DROP INDEX ix_shdsp_送货单号_商品编号_成本"));
        db.execute(QStringLiteral("DROP INDEX ix_shdsp_商品编号_成本"));
        db.execute(QStringLiteral("ALTER TABLE shdsp DROP COLUMN 成本价"));
        db.execute(QStringLiteral("ALTER TABLE sp DROP COLUMN 平均进价"));
        // schema_version holds one row for each version done, so removing those from 23 on makes
        // migrate take these steps as still to do.
        db.execute(QStringLiteral("DELETE FROM schema_version WHERE version >= 23"));
        // A has both stock and cost, B has no stock, and C has a negative stock and no cost, so
        // null is tried in both fields.
        const struct {
            const char* code;
            QVariant stock;
            QVariant cost;
        } products[] = {{"A", 7.0, 2.0}, {"B", QVariant(), 3.0}, {"C", -4.0, QVariant()}};
        for (const auto& p : products)
            db.insert(QStringLiteral("sp"),
                      {{QStringLiteral("商品编号"), QString::fromUtf8(p.code)},
                       {QStringLiteral("库存"), p.stock},
                       {QStringLiteral("进价"), p.cost}},
                      QStringLiteral("编号"));
        SchemaMigrator::migrate(db);
        QVERIFY(db.columns(QStringLiteral("shdsp")).contains(QStringLiteral("成本价"), Qt::CaseInsensitive));
        QStringList opening;
        // Null is written as a dash, so a missing cost cannot pass for a cost of 0.
        const auto shown = [](const QVariant& v) { return v.isNull() ? QStringLiteral("-") : v.toString(); };
        for (const QVariantMap& r :
             db.rows(QStringLiteral("SELECT m.商品编号, m.数量, m.结存, m.单位成本, m.单据类型, sp.平均进价 "
                                    "FROM stock_moves m JOIN sp ON sp.商品编号 = m.商品编号 ORDER BY m.商品编号")))
            opening << QStringList{r.value(QStringLiteral("商品编号")).toString(),
                                   shown(r.value(QStringLiteral("数量"))), shown(r.value(QStringLiteral("结存"))),
                                   shown(r.value(QStringLiteral("单位成本"))),
                                   shown(r.value(QStringLiteral("单据类型"))),
                                   shown(r.value(QStringLiteral("平均进价")))}
                           .join(QLatin1Char(' '));
        // In order: code, 数量, 结存, 单位成本, 单据类型, 平均进价. B's missing stock opens as 0, while C's
        // missing cost stays null in both cost fields, and its stock of -4 is carried over with
        // its sign.
        QCOMPARE(opening, (QStringList{QStringLiteral("A 7 7 2 期初 2"), QStringLiteral("B 0 0 3 期初 3"),
                                       QStringLiteral("C -4 -4 - 期初 -")}));
    }

    void orderViews()
    {
        TestDatabase t;
        auto& db = t.db();
        db.insert(QStringLiteral("ddm"), {{"单据编号", "DD1"}, {"客户名称", "甲"}}, QStringLiteral("rid"));
        db.insert(QStringLiteral("ddd"), {{"单据编号", "DD1"}, {"商品编号", "A"}, {"数量", 5}, {"送货数量", 2}},
                  QStringLiteral("ID"));
        // This line gives no 送货数量 and must not upset the sum: slhj shows one row for the order,
        // with 5 + 3 = 8 ordered and 2 delivered.
        db.insert(QStringLiteral("ddd"), {{"单据编号", "DD1"}, {"商品编号", "B"}, {"数量", 3}}, QStringLiteral("ID"));
        const auto rows = db.rows(QStringLiteral("SELECT 数量, 送货数量 FROM slhj WHERE 单据编号 = 'DD1'"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("数量")).toDouble(), 8.0);
        QCOMPARE(rows[0].value(QStringLiteral("送货数量")).toDouble(), 2.0);
        // dd has a row for each order line, here two. The customer was written to the head in ddm
        // alone, so the view has to bring it to both lines.
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM dd WHERE 客户名称 = '甲'")).toInt(), 2);
    }

    void newFileHoldsItsFirstRows()
    {
        TestDatabase t;
        for (const QString& table : Schema::singleRowTables()) {
            QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(), 1);
        }
        const auto admin = t->rows(QStringLiteral("SELECT * FROM usertable"));
        QCOMPARE(admin.size(), 1);
        QCOMPARE(admin[0].value(QStringLiteral("用户")).toString(), QStringLiteral("Admin"));
        QCOMPARE(admin[0].value(QStringLiteral("权限")).toString(), QStringLiteral("管理"));
        QVERIFY(admin[0].value(QStringLiteral("密码")).isNull());
        QCOMPARE(t->scalar(QStringLiteral("SELECT 送货单号 FROM djno")).toInt(), 1);
        QCOMPARE(t->scalar(QStringLiteral("SELECT 月天格式 FROM 销货单位")).toString(), QStringLiteral("每月从1开始"));
        // The lists the windows read by name are all there.
        const QStringList lists = t->texts(QStringLiteral("SELECT 资料类别 FROM zllb"));
        // Asks for these names to be present, not for an exact set, so further lists do not break
        // the test.
        for (const char* name : {"仓库", "送货车牌", "开票方式", "发货方式", "付款方式", "业务员", "单位", "颜色"})
            QVERIFY2(lists.contains(QString::fromUtf8(name)), name);
        // Goes through the join on zid, so it fails when the list 单位 is missing and also when its
        // entries carry another list's number.
        const QStringList units = t->texts(QStringLiteral(
            "SELECT distinct ZLMC.名称 FROM zllb INNER JOIN ZLMC ON zllb.zid = ZLMC.ZID WHERE zllb.资料类别 = '单位' "
            "order by ZLMC.名称"));
        QVERIFY(units.contains(QStringLiteral("箱")));
        // New rows take the defaults: FatherId 0, yes/no false.
        t->execute(QStringLiteral("INSERT INTO cust (客户名称) VALUES ('x')"));
        const auto c = t->rows(QStringLiteral("SELECT FatherId, 选择 FROM cust WHERE 客户名称 = 'x'"));
        QCOMPARE(c[0].value(QStringLiteral("FatherId")).toInt(), 0);
        QCOMPARE(c[0].value(QStringLiteral("选择")).toBool(), false);
    }

    void migratingAgainChangesNothing()
    {
        TestDatabase t;
        SchemaMigrator::migrate(t.db());
        QCOMPARE(SchemaMigrator::currentVersion(t.db()), SchemaMigrator::latestVersion());
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM usertable")).toInt(), 1);
        // One row for each version: a step recorded twice would raise this count, and first rows
        // written twice would show as a second user above.
        QCOMPARE(t->scalar(QStringLiteral("SELECT count(*) FROM schema_version")).toInt(),
                 SchemaMigrator::latestVersion());
    }

    void productSearchIndexFollowsTheProducts()
    {
        if (TestDatabase::onPostgres())
            QSKIP("the trigram index is SQLite's");
        TestDatabase t;
        // The double quotes make the text one FTS5 phrase, which a trigram index finds anywhere
        // inside a field. It takes at least three characters, which 不锈钢 and xgl just reach.
        auto hits = [&](const QString& text) {
            return t
                ->scalar(QStringLiteral("SELECT count(*) FROM sp_search WHERE sp_search MATCH :q"),
                         {{QStringLiteral("q"), QLatin1Char('"') + text + QLatin1Char('"')}})
                .toInt();
        };
        t->execute(QStringLiteral(
            "INSERT INTO sp (商品编号, 名称, 拼音码) VALUES ('6901234567892', '不锈钢螺丝钉', 'BXGLSD')"));
        // 1234567 lies in the middle of 6901234567892, where a search by whole words or beginnings
        // would miss it.
        QCOMPARE(hits(QStringLiteral("1234567")), 1);
        QCOMPARE(hits(QStringLiteral("xgl")), 1); // letter case ignored
        t->execute(QStringLiteral("UPDATE sp SET 名称 = '铜螺母' WHERE 商品编号 = '6901234567892'"));
        // The old name has to leave the index as the new one enters; otherwise the product would
        // still be found under a name it no longer has.
        QCOMPARE(hits(QStringLiteral("不锈钢")), 0);
        QCOMPARE(hits(QStringLiteral("铜螺母")), 1);
        t->execute(QStringLiteral("DELETE FROM sp"));
        QCOMPARE(hits(QStringLiteral("1234567")), 0);
    }

    // The records page's customer drop-down reads the names of the notes from a list kept beside
    // them: after every kind of change it holds each name once (whatever its letter case) with
    // how many notes carry it, and nothing for an empty name.
    void noteCustomerListFollowsTheNotes()
    {
        TestDatabase t;
        // Gives the list as name=count. Names are lowered because the test leaves open which
        // spelling, B or b, the list keeps.
        const auto kept = [&] {
            QStringList rows;
            for (const QVariantMap& r :
                 t->rows(QStringLiteral("SELECT 客户名称, 单数 FROM shd_khmc ORDER BY 客户名称")))
                rows << r.value(QStringLiteral("客户名称")).toString().toLower() + QLatin1Char('=')
                            + r.value(QStringLiteral("单数")).toString();
            return rows;
        };
        // Six notes, two entries: A twice, B and b as one name, and nothing for the empty name and
        // NULL.
        t->execute(QStringLiteral("INSERT INTO shd (送货单号, 客户名称) VALUES ('1', 'A'), ('2', 'A'), ('3', 'B'), "
                                  "('4', 'b'), ('5', ''), ('6', NULL)"));
        QCOMPARE(kept(), (QStringList{"a=2", "b=2"}));
        t->execute(QStringLiteral("UPDATE shd SET 客户名称 = 'C' WHERE 送货单号 = '1'"));
        QCOMPARE(kept(), (QStringList{"a=1", "b=2", "c=1"}));
        // Takes the last note away from A, so the entry itself must go and not stay behind as a=0.
        t->execute(QStringLiteral("UPDATE shd SET 客户名称 = '' WHERE 送货单号 = '2'"));
        QCOMPARE(kept(), (QStringList{"b=2", "c=1"}));
        // From no name to a name: notes 5 and 6 start from an empty text and from NULL, and both
        // must be counted in, giving d=2.
        t->execute(QStringLiteral("UPDATE shd SET 客户名称 = 'D' WHERE 送货单号 IN ('5', '6')"));
        // C to c changes the letter case alone, so the count must stay at 1 and not become 0 or 2.
        t->execute(QStringLiteral("UPDATE shd SET 备注 = 'x', 客户名称 = 'c' WHERE 送货单号 = '1'"));
        QCOMPARE(kept(), (QStringList{"b=2", "c=1", "d=2"}));
        // Text comparison ignores case, so this deletes the notes of both B and b, and the entry
        // with its count of 2 goes at once.
        t->execute(QStringLiteral("DELETE FROM shd WHERE 客户名称 = 'B'"));
        QCOMPARE(kept(), (QStringList{"c=1", "d=2"}));

        // The schema step run again on data that has the list makes the same list.
        SchemaSteps::addNoteCustomerList(t.db());
        QCOMPARE(kept(), (QStringList{"c=1", "d=2"}));

        // A restore into a server empties the notes at once (TRUNCATE), which fires no row trigger.
        t->execute(TestDatabase::onPostgres() ? QStringLiteral("TRUNCATE shd") : QStringLiteral("DELETE FROM shd"));
        QCOMPARE(kept(), QStringList());
    }

    void newerFileIsRefused()
    {
        TestDatabase t;
        // Everything else in this file is as it should be, so the refusal can come from the
        // version alone.
        t->execute(QStringLiteral("INSERT INTO schema_version (version) VALUES (999)"));
        try {
            SchemaMigrator::migrate(t.db());
            QFAIL("a file of a newer version was accepted");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("更新版本")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
