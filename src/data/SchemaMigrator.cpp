#include "data/SchemaMigrator.h"

#include "data/Database.h"
#include "data/Schema.h"
#include "data/SchemaSteps.h"
#include "data/Transaction.h"
#include "data/UniqueNumbers.h"

#include <QFile>

#include <functional>

// The default layouts are compiled into a library of their own (resources/layouts);
// referencing its initialiser keeps the linker from dropping it from a static build.
static void loadDefaultLayoutResources()
{
    Q_INIT_RESOURCE(default_layouts);
}

namespace ostrel {

namespace {

void createEverything(Database& db)
{
    for (const TableDef& t : Schema::tables()) {
        for (const QString& sql : Schema::createStatements(t, db.dialect()))
            db.execute(sql);
    }
    for (const ViewDef& v : Schema::views())
        db.execute(Schema::createViewStatement(v));
}

void seedFirstRows(Database& db)
{
    const QVariant no(false);
    const QVariant yes(true);

    db.insert(QStringLiteral("djno"),
              {{QStringLiteral("送货单号"), 1},
               {QStringLiteral("进仓单号"), 0},
               {QStringLiteral("退货单号"), 0},
               {QStringLiteral("订单单号"), 0},
               {QStringLiteral("采购单号"), 0}},
              QStringLiteral("rid"));

    db.insert(QStringLiteral("销货单位"),
              {{QStringLiteral("中文名称"), QStringLiteral("本公司名称")},
               {QStringLiteral("中文简称"), QStringLiteral("本公司")},
               {QStringLiteral("月天格式"), QStringLiteral("每月从1开始")},
               {QStringLiteral("是否生成单号"), no},
               {QStringLiteral("是否删除"), yes},
               {QStringLiteral("打印用户名"), no},
               {QStringLiteral("不显示单价"), no},
               {QStringLiteral("标准主题"), no},
               {QStringLiteral("是否追加进货商品"), yes},
               {QStringLiteral("是否追加"), no},
               {QStringLiteral("是否打印标志"), no},
               {QStringLiteral("小数位数"), 2},
               {QStringLiteral("是否显示客户"), yes}},
              QStringLiteral("rid"));

    // Every line column shown, no renamed captions.
    QVariantMap labels;
    const TableDef* setlm = Schema::table(QStringLiteral("setlm"));
    for (const FieldDef& f : setlm->fields) {
        if (f.type == FieldType::YesNo)
            labels.insert(f.name, yes);
    }
    db.insert(QStringLiteral("setlm"), labels, QStringLiteral("rid"));

    QVariantMap columns;
    for (const FieldDef& f : Schema::table(QStringLiteral("tjdylm"))->fields) {
        if (f.type == FieldType::YesNo)
            columns.insert(f.name, yes);
    }
    db.insert(QStringLiteral("tjdylm"), columns, QStringLiteral("rid"));

    db.insert(QStringLiteral("bktime"), {}, QStringLiteral("rid"));

    // The first user: Admin, with every right and no password yet.
    db.insert(QStringLiteral("usertable"),
              {{QStringLiteral("用户"), QStringLiteral("Admin")},
               {QStringLiteral("职务"), QStringLiteral("系统管理员")},
               {QStringLiteral("权限"), QStringLiteral("管理")},
               {QStringLiteral("提示"), no}},
              QStringLiteral("rid"));

    // The basic lists the windows look up by name, with a few common units.
    const QStringList lists = {QStringLiteral("送货车牌"), QStringLiteral("开票方式"), QStringLiteral("发货方式"),
                               QStringLiteral("付款方式"), QStringLiteral("业务员"),   QStringLiteral("单位"),
                               QStringLiteral("颜色"),     QStringLiteral("仓库")};
    const QHash<QString, QStringList> entries = {
        {QStringLiteral("单位"),
         {QStringLiteral("个"), QStringLiteral("件"), QStringLiteral("箱"), QStringLiteral("包"), QStringLiteral("瓶"),
          QStringLiteral("只"), QStringLiteral("套"), QStringLiteral("米"), QStringLiteral("千克")}},
        {QStringLiteral("开票方式"),
         {QStringLiteral("不开票"), QStringLiteral("普通发票"), QStringLiteral("增值税发票")}},
        {QStringLiteral("发货方式"),
         {QStringLiteral("送货上门"), QStringLiteral("客户自提"), QStringLiteral("物流托运")}},
        {QStringLiteral("付款方式"), {QStringLiteral("现金"), QStringLiteral("月结"), QStringLiteral("转账")}},
        {QStringLiteral("仓库"), {QStringLiteral("总仓")}},
    };
    for (const QString& name : lists) {
        const qint64 zid =
            db.insert(QStringLiteral("zllb"), {{QStringLiteral("资料类别"), name}}, QStringLiteral("zid"));
        for (const QString& entry : entries.value(name))
            db.insert(QStringLiteral("zlmc"), {{QStringLiteral("ZID"), zid}, {QStringLiteral("名称"), entry}},
                      QStringLiteral("rid"));
    }

    // One top-level customer so the tree is never empty on a new file.
    db.insert(QStringLiteral("cust"),
              {{QStringLiteral("FatherId"), 0}, {QStringLiteral("客户名称"), QStringLiteral("客户名称")}},
              QStringLiteral("psid"));
}

// A trigram index over the searched product texts, so that a scanned code or
// a search is answered without reading every product (SQLite only).
void createProductSearchIndex(Database& db, const QStringList& columns)
{
    SchemaSteps::createTrigramIndex(db, QStringLiteral("sp_search"), QStringLiteral("sp"), QStringLiteral("编号"),
                                    columns);
}

void addProductSearchIndex(Database& db)
{
    if (db.isSQLite())
        createProductSearchIndex(db, {QStringLiteral("商品编号"), QStringLiteral("名称"), QStringLiteral("拼音码"),
                                      QStringLiteral("五笔码")});
}

// The product window searches categories, specifications and units as well.
void widenProductSearchIndex(Database& db)
{
    if (!db.isSQLite())
        return;
    for (const char* trigger : {"sp_search_ai", "sp_search_ad", "sp_search_au"})
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + QString::fromLatin1(trigger));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS sp_search"));
    createProductSearchIndex(db, {QStringLiteral("商品编号"), QStringLiteral("名称"), QStringLiteral("拼音码"),
                                  QStringLiteral("五笔码"), QStringLiteral("类别"), QStringLiteral("规格型号"),
                                  QStringLiteral("单位")});
}

// The general delivery-note layout a data file starts with, made the default
// format unless the company already chose one. A row of that name the user
// already has is kept as it is.
void seedGeneralLayout(Database& db)
{
    loadDefaultLayoutResources();
    const QString name = QStringLiteral("通用格式");
    QFile file(QStringLiteral(":/default-layouts/general.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("程序缺少默认报表格式“%1”。").arg(name));
    const QByteArray layout = file.readAll();

    const QVariantMap byName{{QStringLiteral("n"), name}};
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM bbmc WHERE 报表名称 = :n"), byName).toInt() == 0) {
        db.insert(QStringLiteral("bbmc"),
                  {{QStringLiteral("报表名称"), name},
                   {QStringLiteral("排序"), QStringLiteral("001")},
                   {QStringLiteral("bc"), layout}},
                  QStringLiteral("编号"));
    }
    db.execute(QStringLiteral("UPDATE 销货单位 SET 默认格式 = :n WHERE 默认格式 IS NULL OR 默认格式 = ''"), byName);
}

struct Step {
    int version;
    std::function<void(Database&)> apply;
};

const QList<Step>& steps()
{
    static const QList<Step> all = {
        {1,
         [](Database& db) {
             createEverything(db);
             seedFirstRows(db);
         }},
        {2, addProductSearchIndex},
        {3, widenProductSearchIndex},
        {4, seedGeneralLayout},
        {5, SchemaSteps::addRecordSearchIndex},
        {6, SchemaSteps::seedFixedLayouts},
        {7, SchemaSteps::renewDigitBoxForms},
        {8, SchemaSteps::renewOrderLayout},
        {9, SchemaSteps::addAccountIndexes},
        {10, SchemaSteps::renewStatementLayout},
        {11, SchemaSteps::addSummaryIndexes},
        {12, SchemaSteps::addNoteCustomerList},
        {13, SchemaSteps::sharpenTrigramStatistics},
        {14, SchemaSteps::addStockAlarmIndexes},
        {15, SchemaSteps::addPriceHistoryIndex},
        {16, SchemaSteps::addPrintLog},
        {17, SchemaSteps::addBalanceSetting},
        {18, SchemaSteps::renewGeneralLayout},
        {19, SchemaSteps::addCustomerNoteOrderIndex},
        {20, SchemaSteps::addNoteSearchTextIndex},
        {21, SchemaSteps::addOrderAndLoosePieceFields},
        {22, SchemaSteps::renewAccountViews},
        {23, SchemaSteps::addNoteClaims},
        {24, SchemaSteps::addNoteBalanceColumns},
        {25, SchemaSteps::renewContinuedForms},
        {26, SchemaSteps::addStockLedger},
        {27, SchemaSteps::renewReprintAndBalanceLayouts},
    };
    return all;
}

} // namespace

int SchemaMigrator::latestVersion()
{
    return steps().constLast().version;
}

int SchemaMigrator::currentVersion(const Database& db)
{
    if (!db.tableExists(QStringLiteral("schema_version"))) {
        // Any of our tables without the version table means a file we did not make.
        const QStringList present = db.connection().tables(QSql::Tables);
        for (const QString& t : present) {
            if (!t.startsWith(QLatin1String("sqlite_"))) {
                throw DbError(
                    QStringLiteral("数据文件“%1”不是本程序的数据库（缺少版本信息）。").arg(db.settings().describe()));
            }
        }
        return 0;
    }
    return db.scalar(QStringLiteral("SELECT MAX(version) FROM schema_version")).toInt();
}

void SchemaMigrator::migrate(Database& db)
{
    // Check first: a file that is not ours, or made by a newer version, is refused
    // before anything in it is changed.
    const int current = currentVersion(db);
    if (current > latestVersion()) {
        throw DbError(QStringLiteral("数据文件“%1”由更新版本的程序建立（版本 %2），请升级本程序。")
                          .arg(db.settings().describe())
                          .arg(current));
    }
    if (db.dialect() == Dialect::PostgreSQL)
        db.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
    else
        db.useWriteAheadLog();

    for (const Step& step : steps()) {
        if (step.version <= current)
            continue;
        Transaction tx(db);
        if (step.version == 1)
            db.execute(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"));
        step.apply(db);
        db.execute(QStringLiteral("INSERT INTO schema_version (version) VALUES (:v)"),
                   {{QStringLiteral("v"), step.version}});
        tx.commit();
    }
    // Not a numbered step: a file with repeated numbers gets its index once they are resolved.
    UniqueNumbers::ensure(db);
}

} // namespace ostrel
