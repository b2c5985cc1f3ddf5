#include "core/ChineseAmount.h"
#include "data/SchemaMigrator.h"
#include "printing/LayoutStore.h"
#include "report/Report.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace ostrel;
using namespace ostrel::report;
using ostrel::test::TestDatabase;

class TestLayoutStore : public QObject {
    Q_OBJECT
private slots:
    void newFileStartsWithTheGeneralLayoutAsDefault()
    {
        // Declared before the store, so it is destroyed after it: the store works on this
        // database's connection.
        TestDatabase t;
        LayoutStore store(t.db());
        // value(0) gives an empty string for an empty list, so a missing layout fails the
        // comparison instead of reading out of bounds.
        QCOMPARE(store.names().value(0), LayoutStore::generalFormatName());
        QCOMPARE(store.defaultFormat(), LayoutStore::generalFormatName());
        const std::optional<QByteArray> bytes = store.load(LayoutStore::generalFormatName());
        // Both halves are needed: a format can exist and still hold no bytes, as the saving test
        // shows with 空格式.
        QVERIFY(bytes && !bytes->isEmpty());
        const Layout layout = Layout::fromJson(*bytes, LayoutStore::generalFormatName());
        QCOMPARE(layout.page.widthMm, 241.0);
        // The named objects the program fills, and the columns the price hiding reaches.
        for (const char* name : {"gsmc", "gsdz", "dhcz", "gsbz", "shrq", "shdno", "dxje", "kdr", "shr", "shdbz",
                                 "memo22", "memo23", "memo29"})
            QVERIFY2(layout.findObject(QString::fromLatin1(name)), name);
    }

    void generalLayoutPrintsLinesTotalsAndCapitals()
    {
        TestDatabase t;
        Report r;
        QVERIFY(r.loadFromData(*LayoutStore(t.db()).load(LayoutStore::generalFormatName()), QStringLiteral("test")));
        r.registerFunction(QStringLiteral("LTU"), layoutCapitals);
        // Fields left null print empty; the layout refers to no field these sources lack.
        r.bindSource(
            DataSource::fromRows(QStringLiteral("xhbdbst"),
                                 {{{QStringLiteral("客户名称"), QStringLiteral("华东五金")},
                                   {QStringLiteral("送货地址"), QStringLiteral("南京路1号")}}},
                                 // The fields the program adds to every note's header row.
                                 {QStringLiteral("联系电话"), QStringLiteral("联系人"), QStringLiteral("订单号码"),
                                  QStringLiteral("补打标记"), QStringLiteral("上次欠款"), QStringLiteral("累计欠款")}));
        QList<QVariantMap> lines;
        lines << QVariantMap{{QStringLiteral("名称"), QStringLiteral("螺丝")},
                             {QStringLiteral("数量"), 2.5},
                             {QStringLiteral("售价"), 1234.5},
                             {QStringLiteral("金额"), 3086.25}}
              << QVariantMap{{QStringLiteral("名称"), QStringLiteral("螺母")},
                             {QStringLiteral("数量"), 10},
                             {QStringLiteral("售价"), 0.5},
                             {QStringLiteral("金额"), 5.0}};
        r.bindSource(DataSource::fromRows(
            QStringLiteral("sdbst"), lines,
            {QStringLiteral("商品编号"), QStringLiteral("规格型号"), QStringLiteral("单位"), QStringLiteral("备注"),
             QStringLiteral("折扣"), QStringLiteral("散数"), QStringLiteral("散数单价")}));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pages.size(), 1);
        QCOMPARE(p.pages[0].widthMm, 241.0);
        const PreparedPage& page = p.pages[0];
        QCOMPARE(page.textsOf(QStringLiteral("khmc")), QStringList{QStringLiteral("华东五金")});
        QCOMPARE(page.textsOf(QStringLiteral("spmc")), (QStringList{QStringLiteral("螺丝"), QStringLiteral("螺母")}));
        QCOMPARE(page.textsOf(QStringLiteral("memo22")),
                 (QStringList{QStringLiteral("1,234.50"), QStringLiteral("0.50")}));
        QCOMPARE(page.textsOf(QStringLiteral("sl")), (QStringList{QStringLiteral("2.5"), QStringLiteral("10")}));
        QCOMPARE(page.textsOf(QStringLiteral("memo29")), QStringList{QStringLiteral("3,091.25")});
        QCOMPARE(page.textsOf(QStringLiteral("dxje")), QStringList{chineseCapitals(3091.25)});
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(QLatin1Char('\n'))));
    }

    void saveReplacesOrAddsAndLoadIsExact()
    {
        TestDatabase t;
        LayoutStore store(t.db());
        store.save(QStringLiteral("我的格式"), QByteArray("one"));
        store.save(QStringLiteral("Another"), QByteArray("two"));
        store.save(QStringLiteral("我的格式"), QByteArray("three"));
        // New names sort after the layouts a new file starts with.
        QCOMPARE(store.names().value(0), LayoutStore::generalFormatName());
        // Saving 我的格式 a second time kept its place: it still stands before Another, although its
        // last save came later.
        QCOMPARE(store.names().mid(store.names().size() - 2),
                 (QStringList{QStringLiteral("我的格式"), QStringLiteral("Another")}));
        QCOMPARE(store.load(QStringLiteral("我的格式")), std::optional<QByteArray>(QByteArray("three")));
        QCOMPARE(store.load(QStringLiteral("Another")), std::optional<QByteArray>(QByteArray("two")));
        // An unknown name gives an empty optional, which callers can tell apart from a format that
        // exists without content.
        QVERIFY(!store.load(QStringLiteral("另一个")).has_value());
        // Names differing only in letter case are different formats.
        QVERIFY(!store.load(QStringLiteral("another")).has_value());
        QVERIFY(!store.contains(QStringLiteral("ANOTHER")));
        store.save(QStringLiteral("another"), QByteArray("four"));
        QCOMPARE(store.load(QStringLiteral("Another")), std::optional<QByteArray>(QByteArray("two")));
        QCOMPARE(store.load(QStringLiteral("another")), std::optional<QByteArray>(QByteArray("four")));
        // A row without a layout is there, but empty.
        t->execute(QStringLiteral("INSERT INTO bbmc (报表名称, 排序) VALUES ('空格式', '000')"));
        // This row was inserted last but is listed first, because its 排序 of '000' sorts ahead of
        // the others. The list follows that column, not the order of insertion.
        QCOMPARE(store.names().first(), QStringLiteral("空格式"));
        QVERIFY(store.load(QStringLiteral("空格式")).has_value());
        QVERIFY(store.load(QStringLiteral("空格式"))->isEmpty());
    }

    void defaultFormatIsStored()
    {
        TestDatabase t;
        LayoutStore store(t.db());
        store.setDefaultFormat(QStringLiteral("我的格式"));
        // Read through a second store object, so the value must come from the database and not
        // from a member of the first. No layout of this name was saved, and the default is
        // accepted all the same.
        QCOMPARE(LayoutStore(t.db()).defaultFormat(), QStringLiteral("我的格式"));
    }

    void migrationKeepsTheUsersChoices()
    {
        // A file that already had the step's work done by hand: running the step again
        // (as on a file one version older) keeps the user's default and layout.
        TestDatabase t;
        LayoutStore store(t.db());
        store.save(LayoutStore::generalFormatName(), QByteArray("mine"));
        store.setDefaultFormat(QStringLiteral("Corvane格式(套打)"));
        // Without its newest version row the file counts as one step older, so migrate() runs the
        // last step again over data that already has that step's results.
        t->execute(QStringLiteral("DELETE FROM schema_version WHERE version = :v"),
                   {{QStringLiteral("v"), SchemaMigrator::latestVersion()}});
        SchemaMigrator::migrate(t.db());
        QCOMPARE(store.load(LayoutStore::generalFormatName()), std::optional<QByteArray>(QByteArray("mine")));
        // The count catches a step that inserts the general layout again beside the user's own
        // row, which the load above might not reveal.
        QCOMPARE(store.names().count(LayoutStore::generalFormatName()), 1);
        QCOMPARE(store.defaultFormat(), QStringLiteral("Corvane格式(套打)"));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the slots have no meta-object code.
QTEST_MAIN(TestLayoutStore)
#include "tst_layoutstore.moc"
