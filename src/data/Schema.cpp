/*
 * Holds the definitions of the tables and views as data and turns them into SQL for SQLite or
 * PostgreSQL. buildTables() and buildViews() run once, on first use; tables(), views() and table()
 * then hand out the same constant lists, and createStatements() asks columnType() for each field's
 * type in the wanted dialect. The list of tables a reset empties is worked out from the same
 * definitions through their onReset mark. The status conditions live here too, because the views
 * paste them into their text: a view and a query built from the same function pick the same notes.
 */
#include "data/Schema.h"

#include "core/NoteStatus.h"

namespace ostrel {

namespace {

// The size is only recorded in the definition. columnType() does not look at it, so text("单位", 10)
// and text("备注") become columns of the same type and the database cuts or refuses nothing by
// length.
FieldDef text(const char* name, int size = 0)
{
    return {QString::fromUtf8(name), FieldType::Text, size, {}};
}
FieldDef memo(const char* name)
{
    return {QString::fromUtf8(name), FieldType::Memo, 0, {}};
}
FieldDef dbl(const char* name)
{
    return {QString::fromUtf8(name), FieldType::Double, 0, {}};
}
FieldDef money(const char* name)
{
    return {QString::fromUtf8(name), FieldType::Currency, 0, {}};
}
// `def` is SQL text that createStatements() puts after DEFAULT as it stands: integer("FatherId",
// "0") ends as "FatherId INTEGER DEFAULT 0". Left empty, the column has no default and an insert
// that omits it stores NULL.
FieldDef integer(const char* name, const char* def = "")
{
    return {QString::fromUtf8(name), FieldType::Integer, 0, QString::fromUtf8(def)};
}
// Use it once per table: the column type it leads to carries PRIMARY KEY, and a second one would
// make CREATE TABLE fail on both engines.
FieldDef autonum(const char* name)
{
    return {QString::fromUtf8(name), FieldType::AutoNumber, 0, {}};
}
FieldDef yesno(const char* name)
{
    return {QString::fromUtf8(name), FieldType::YesNo, 0, {}};
}
FieldDef datetime(const char* name)
{
    return {QString::fromUtf8(name), FieldType::DateTime, 0, {}};
}
FieldDef picture(const char* name)
{
    return {QString::fromUtf8(name), FieldType::Picture, 0, {}};
}

// Tables without an autonumber of their own get "rid", so every row can be
// addressed for editing on both engines.
FieldDef rowKey()
{
    return autonum("rid");
}

// Appends in the order given, which is also the column order of the created table. `make` takes
// the name alone, so a field needing a size or a default has to be added by itself.
void addAll(QList<FieldDef>& fields, std::initializer_list<const char*> names, FieldDef (*make)(const char*))
{
    for (const char* n : names)
        fields.append(make(n));
}
// text() cannot be passed to addAll() directly: its default argument is not part of its type, so
// the pointer would still expect two parameters.
FieldDef textDefault(const char* n)
{
    return text(n);
}
FieldDef text50(const char* n)
{
    return text(n, 50);
}

QStringList list(std::initializer_list<const char*> names)
{
    QStringList r;
    for (const char* n : names)
        r << QString::fromUtf8(n);
    return r;
}

// The setlm table makes two columns from each label, so a label added, renamed or dropped here
// changes that table's definition twice over.
QStringList lineColumnLabels()
{
    return list({"采购单号", "商品编号", "名称", "产地", "类别", "规格型号", "单位", "数量", "售价", "散数", "散数单价",
                 "折扣", "税率", "含税单价", "税额", "金额", "备注"});
}

// Each block sets onReset itself, because resetTables() decides by that mark alone whether a table
// is emptied. The definitions declare no foreign keys: rows that belong together share a number or
// a name, and deleting one of them leaves the others to the calling code.
QList<TableDef> buildTables()
{
    QList<TableDef> t;

    { // saved delivery notes
        // The third part lists the fields to index. addRecordSearchIndex() creates more indexes on
        // this table under the same ix_shd_… naming and without IF NOT EXISTS, so a field it
        // covers, such as 状态, must not be listed here as well or one of the two statements fails
        // on the taken name.
        TableDef d{QStringLiteral("shd"), {}, list({"送货单号", "客户名称", "日期2"})};
        // SQLite's search index over the notes uses "rid" as its content_rowid, and its triggers
        // copy that value, so this key has to keep its name and stay an integer key. 日期 is text
        // and is what the search and the date order use; 日期2 is the separate date-time column.
        d.fields << rowKey() << text("送货单号", 50) << text("日期") << datetime("日期2");
        // 录入时间 and 签回时间 are text like the rest, so they sort as strings and not as points in time.
        // The search steps name many of these fields in SQL of their own; renaming one here alone
        // would make those statements fail.
        addAll(d.fields, {"客户名称", "客户编号", "送货地址", "联系电话", "手机",     "传真",     "联系人",
                          "订单号码", "送货车牌", "开票方式", "发货方式", "收款方式", "业务员",   "备注",
                          "采购单号", "录入人员", "录入时间", "开单人员", "签回人员", "签回时间", "状态"},
               textDefault);
        d.fields << dbl("总金额") << text("大写金额") << dbl("已收金额") << dbl("欠款金额") << dbl("预存金额");
        addAll(d.fields, {"其它1", "其它2", "其它3"}, textDefault);
        d.fields << yesno("选择");
        d.onReset = OnReset::Emptied;
        // What the customer owed before the note and with it, fixed when it is first counted out.
        d.fields << dbl("上次欠款") << dbl("累计欠款");
        t << d;
    }
    { // lines of saved notes
        TableDef d{QStringLiteral("shdsp"), {}, list({"送货单号", "客户名称", "商品编号"})};
        // The key of a line is spid, which the line search index uses as its rowid; "id" is an
        // ordinary integer that may repeat or be NULL.
        d.fields << autonum("spid") << integer("id") << text("送货单号", 50) << text("客户名称", 250)
                 << text("采购单号", 50) << text("商品编号", 50) << text("名称", 100);
        addAll(d.fields, {"规格型号", "产地", "类别", "单位", "散数单位", "条码"}, text50);
        addAll(d.fields, {"数量", "售价", "折扣", "散数", "单位数量", "税率", "含税单价", "金额"}, dbl);
        // Amounts in one line differ in precision on PostgreSQL: the money() columns round to four
        // decimals, while 售价 and 金额 above are doubles and keep what they are given.
        d.fields << money("散数单价") << money("税额") << text("备注", 200) << text("其它1", 50) << text("其它2", 50)
                 << dbl("其它3") << yesno("选择");
        // The customer order a line was drawn from, so every road that counts the note out delivers on it.
        d.fields << text("单据编号", 50);
        d.onReset = OnReset::Emptied;
        // The unit cost the line's goods left stock at, kept so its profit never follows a later price.
        d.fields << dbl("成本价");
        t << d;
    }
    { // document counters
        TableDef d{QStringLiteral("djno"), {}, {}};
        d.fields << rowKey() << integer("送货单号") << text("送货单日期") << integer("进仓单号") << text("进仓单日期")
                 << integer("退货单号") << text("退货单日期") << integer("订单单号") << text("订单日期")
                 << integer("采购单号");
        d.onReset = OnReset::Kept; // its row stays; the reset sets the counters back itself
        t << d;
    }
    { // customers, a tree by FatherId
        TableDef d{QStringLiteral("cust"), {}, list({"客户名称", "FatherId"})};
        // Numbering of psid starts at 1 on both engines, so the default FatherId of 0 matches no
        // generated customer key.
        d.fields << autonum("psid") << integer("FatherId", "0") << text("客户名称");
        addAll(d.fields,
               {"客户编号", "客户简称", "联系人", "联系电话", "手机", "传真", "QQ", "MSN", "EMAIL", "送货地址", "备注"},
               textDefault);
        d.fields << yesno("是否打印单价");
        addAll(d.fields, {"订单号码", "送货车牌", "开票方式", "发货方式", "收款方式", "业务员"}, textDefault);
        d.fields << dbl("已收金额") << dbl("欠款金额") << yesno("选择");
        d.onReset = OnReset::Emptied;
        t << d;
    }
    { // working lines of the note being entered, per customer
        TableDef d{QStringLiteral("cust_sp"), {}, list({"psid", "客户名称", "商品编号", "单据编号"})};
        // The row key here is id. psid has the name of the key of cust but is a plain integer, so
        // many lines can carry the same value.
        d.fields << autonum("id") << integer("psid") << text("客户名称", 250);
        addAll(d.fields,
               {"采购单号", "商品编号", "规格型号", "产地", "类别", "单位", "散数单位", "条码", "其它1", "其它2"},
               text50);
        d.fields << text("名称", 100) << text("备注", 200);
        addAll(d.fields, {"数量", "售价", "折扣", "散数", "单位数量", "税率", "含税单价", "金额", "其它3"}, dbl);
        d.fields << money("散数单价") << money("税额") << text("单据编号", 50);
        d.onReset = OnReset::Emptied;
        t << d;
    }
    { // products
        TableDef d{QStringLiteral("sp"), {}, list({"商品编号", "名称", "拼音码", "类别"})};
        d.fields << autonum("编号") << text("商品编号");
        addAll(d.fields, {"名称", "规格型号", "单位", "类别", "类别2", "产地", "颜色", "拼音码", "五笔码"},
               textDefault);
        addAll(d.fields, {"单位数量", "进价", "售价", "含税单价", "折扣", "库存", "库存下限", "库存上限"}, dbl);
        d.fields << text("客户名称") << memo("备注") << picture("商品图标") << yesno("选择");
        d.onReset = OnReset::Emptied;
        // The moving-average cost of the stock, set by posted purchases (进价 stays as typed).
        d.fields << dbl("平均进价");
        t << d;
    }
    { // the price a customer was last charged
        TableDef d{QStringLiteral("khdj"), {}, list({"商品编号", "客户名称"})};
        d.fields << rowKey() << text("商品编号") << text("客户编号") << text("客户名称") << dbl("客户价格")
                 << text("备注");
        d.onReset = OnReset::Emptied;
        t << d;
    }
    {
        TableDef d{QStringLiteral("khsp"), {}, {}};
        d.fields << rowKey();
        addAll(d.fields, {"商品编号", "名称", "规格型号", "单位", "产地", "类别", "客户名称", "备注"}, textDefault);
        d.fields << dbl("售价") << yesno("选择");
        d.onReset = OnReset::Emptied;
        t << d;
    }
    { // suppliers
        TableDef d{QStringLiteral("gys"), {}, list({"编号", "名称"})};
        d.fields << rowKey();
        addAll(d.fields, {"编号", "名称", "地址", "电话", "手机", "传真", "QQ", "MSN", "EMAIL"}, textDefault);
        d.fields << yesno("选择");
        d.onReset = OnReset::Emptied;
        t << d;
    }
    {
        TableDef d{QStringLiteral("gysdj"), {}, list({"商品编号"})};
        d.fields << rowKey() << text("商品编号") << text("供应商编号") << text("供应商名称") << text("备注")
                 << dbl("供应商价格");
        d.onReset = OnReset::Emptied;
        t << d;
    }
    { // basic choice lists
        TableDef h{QStringLiteral("zllb"), {}, list({"资料类别"})};
        h.fields << autonum("zid") << text("资料类别");
        h.onReset = OnReset::Kept;
        t << h;
        TableDef e{QStringLiteral("zlmc"), {}, list({"ZID"})};
        e.fields << rowKey() << integer("ZID") << text("名称");
        e.onReset = OnReset::Kept;
        t << e;
    }
    { // purchases
        TableDef h{QStringLiteral("purm"), {}, list({"单据编号"})};
        h.fields << rowKey() << text("单据编号", 50) << datetime("日期") << text("供应商") << text("仓库名称")
                 << text("工号") << text("状态");
        h.onReset = OnReset::Emptied;
        t << h;
        TableDef l{QStringLiteral("purd"), {}, list({"单据编号", "商品编号"})};
        l.fields << autonum("ID") << text("单据编号", 50) << text("商品编号", 50) << text("名称", 50)
                 << text("规格型号", 50) << text("单位", 10) << text("类别", 50) << text("产地", 50) << dbl("数量")
                 << money("进价") << dbl("折扣") << dbl("金额") << text("备注", 100);
        l.onReset = OnReset::Emptied;
        t << l;
    }
    { // returns
        TableDef h{QStringLiteral("thm"), {}, list({"单据编号", "客户名称"})};
        h.fields << rowKey() << text("单据编号", 50) << datetime("日期") << text("客户名称") << text("仓库名称")
                 << text("工号") << text("状态");
        h.onReset = OnReset::Emptied;
        t << h;
        TableDef l{QStringLiteral("thd"), {}, list({"单据编号", "送货单号", "商品编号"})};
        // The types are the reverse of those in ddd: here 售价 is money and 进价 a double, there 进价 is
        // money and 售价 a double. A 售价 of 1.23456 copied from a double column arrives here as
        // 1.2346 on PostgreSQL, so compare such prices with a tolerance.
        l.fields << autonum("ID") << text("单据编号", 50) << text("送货单号") << text("商品编号", 50)
                 << text("名称", 50) << text("规格型号", 50) << text("单位", 10) << text("类别", 50) << text("产地", 50)
                 << dbl("数量") << money("售价") << dbl("进价") << dbl("折扣") << dbl("金额") << text("备注", 100);
        // The loose pieces of a line picked from a delivery note, which come back as they went out.
        l.fields << dbl("散数") << money("散数单价") << dbl("单位数量");
        l.onReset = OnReset::Emptied;
        t << l;
    }
    { // customer orders
        TableDef h{QStringLiteral("ddm"), {}, list({"单据编号", "客户名称"})};
        h.fields << rowKey() << text("单据编号", 50) << datetime("日期") << text("客户名称") << text("仓库名称")
                 << text("工号") << text("审核") << text("状态");
        h.onReset = OnReset::Emptied;
        t << h;
        TableDef l{QStringLiteral("ddd"), {}, list({"单据编号", "商品编号"})};
        l.fields << autonum("ID") << text("单据编号", 50) << yesno("选择") << datetime("订单日期")
                 << datetime("送货日期") << text("合同货号", 100) << text("商品编号", 50) << text("名称", 50)
                 << text("规格型号", 50) << text("单位", 10) << text("类别", 50) << text("产地", 50)
                 << text("纸质", 50);
        addAll(l.fields, {"长", "宽", "高", "平方价", "售价"}, dbl);
        l.fields << money("进价") << dbl("折扣") << dbl("数量") << dbl("送货数量") << dbl("剩余数量") << dbl("金额")
                 << text("备注", 100);
        l.onReset = OnReset::Emptied;
        t << l;
    }
    { // payments received
        TableDef d{QStringLiteral("sk"), {}, list({"客户名称"})};
        d.fields << rowKey() << datetime("日期") << text("客户名称") << dbl("收款金额");
        d.onReset = OnReset::Emptied;
        t << d;
    }
    { // the company record and every option
        TableDef d{QStringLiteral("销货单位"), {}, {}};
        d.fields << rowKey();
        addAll(d.fields,
               {"中文名称", "英文名称", "中文简称", "公司地址", "公司电话", "公司传真", "公司网址", "公司邮箱", "手机",
                "联系人", "qq"},
               textDefault);
        d.fields << picture("公司图标") << yesno("是否打印标志") << text("默认格式") << text("月天格式")
                 << text("自定格式");
        addAll(d.fields,
               {"是否生成单号", "是否删除", "打印用户名", "不显示单价", "标准主题", "是否追加进货商品", "是否追加"},
               yesno);
        d.fields << integer("小数位数") << text("开单人") << text("送货人") << memo("送货单备注")
                 << yesno("是否显示客户") << yesno("打印欠款");
        d.onReset = OnReset::Kept;
        t << d;
    }
    { // users
        TableDef d{QStringLiteral("usertable"), {}, list({"用户"})};
        d.fields << rowKey() << text("用户") << text("密码") << text("职务") << text("权限") << yesno("提示");
        d.onReset = OnReset::Kept;
        t << d;
    }
    { // stored layouts
        TableDef d{QStringLiteral("bbmc"), {}, list({"报表名称"})};
        d.fields << autonum("编号") << text("报表名称", 50) << text("排序", 50) << picture("bc");
        d.onReset = OnReset::Kept;
        t << d;
    }
    { // interface labels
        TableDef d{QStringLiteral("setlm"), {}, {}};
        d.fields << rowKey();
        addAll(d.fields,
               {"客户编号", "发货方式", "送货车牌", "收款方式", "送货地址", "联系电话", "手机", "联系人", "开单人员",
                "业务员", "订单号码", "客户备注"},
               textDefault);
        // One yes/no column per label, false until set because the type brings its own default.
        for (const QString& c : lineColumnLabels()) {
            d.fields << FieldDef{c, FieldType::YesNo, 0, {}};
        }
        // The companion text column is the label plus "s": 数量 is the switch and 数量s its text. The
        // suffix keeps the two names apart in one table, and code that reads the pair has to build
        // the name the same way.
        for (const QString& c : lineColumnLabels()) {
            d.fields << FieldDef{c + QLatin1Char('s'), FieldType::Text, 0, {}};
        }
        d.onReset = OnReset::Kept;
        t << d;
    }
    { // statement print columns
        TableDef d{QStringLiteral("tjdylm"), {}, {}};
        d.fields << rowKey();
        // These columns are NOT NULL and default to false, so a row inserted without values has
        // them all switched off.
        addAll(d.fields,
               {"日期", "送货单号", "客户名称", "月份", "送货车牌", "业务员", "采购单号", "商品编号", "名称",
                "规格型号", "单位", "数量", "单价", "折扣", "金额", "状态", "类别", "备注"},
               yesno);
        d.onReset = OnReset::Kept;
        t << d;
    }
    { // last backup
        TableDef d{QStringLiteral("bktime"), {}, {}};
        d.fields << rowKey() << text("bk_time") << text("bk_path");
        d.onReset = OnReset::Kept;
        t << d;
    }
    { // scratch pick lists
        TableDef d{QStringLiteral("xzcp"), {}, {}};
        d.fields << rowKey() << yesno("选择");
        addAll(
            d.fields,
            {"类别", "类别2", "商品编号", "名称", "规格型号", "单位", "客户名称", "拼音码", "五笔码", "产地", "备注"},
            textDefault);
        d.fields << dbl("售价") << dbl("单位数量");
        d.onReset = OnReset::Emptied;
        t << d;
        TableDef j{QStringLiteral("xzjhcp"), {}, {}};
        j.fields << rowKey() << yesno("选择");
        addAll(j.fields, {"商品编号", "名称", "规格型号", "单位", "供应商名称", "备注"}, textDefault);
        j.fields << dbl("进价");
        j.onReset = OnReset::Emptied;
        t << j;
    }
    { // every print of a delivery note: when, where, by whom, on what, and whether it was printed before
        TableDef d{QStringLiteral("print_log"), {}, list({"送货单号"})};
        d.fields << autonum("id") << text("送货单号", 50) << datetime("打印时间") << text("工作站", 100)
                 << text("操作员", 50) << text("方式", 20) << text("报表格式", 100) << text("打印机") << integer("页数")
                 << yesno("补打");
        d.onReset = OnReset::Emptied;
        t << d;
    }
    { // a typed note number held by the workstation printing it, until its note is saved
        TableDef d{QStringLiteral("note_claims"), {}, {}};
        d.fields << autonum("id") << text("送货单号", 50) << text("工作站", 100) << text("占用者", 200)
                 << datetime("占用时间");
        d.onReset = OnReset::Emptied;
        t << d;
    }
    { // every change of a product's stock: the ledger its 库存 adds up from
        TableDef d{QStringLiteral("stock_moves"), {}, list({"商品编号", "单据编号"})};
        d.fields << autonum("id") << datetime("时间") << text("商品编号") << dbl("数量") << dbl("结存")
                 << dbl("单位成本") << text("单据类型", 20) << text("单据编号", 50) << text("工作站", 100)
                 << text("操作员", 50);
        d.onReset = OnReset::Emptied;
        t << d;
    }
    return t;
}

// No view reads another one, so they can be created in any order once the tables exist.
QList<ViewDef> buildViews()
{
    // Grouped views have rows only for what they find: a customer without an owed note is missing
    // from zje, not listed with 0, and a reader must take the missing row as nothing. dd is an
    // inner join, so an order line whose 单据编号 has no header does not appear. The status conditions
    // become part of the stored view text; after a change to them, a database keeps the former
    // rule until its views are dropped and created again.
    return {
        {QStringLiteral("dd"),
         QStringLiteral("SELECT ddd.单据编号, ddd.选择, ddd.合同货号, ddd.商品编号, ddd.名称, ddd.规格型号, "
                        "ddd.单位, ddd.售价, ddd.数量, ddm.客户名称, ddd.备注 "
                        "FROM ddd INNER JOIN ddm ON ddd.单据编号 = ddm.单据编号")},
        {QStringLiteral("slhj"),
         QStringLiteral("SELECT 单据编号, SUM(数量) AS 数量, SUM(送货数量) AS 送货数量 FROM ddd GROUP BY 单据编号")},
        {QStringLiteral("szkh"), QStringLiteral("SELECT DISTINCT 客户名称 FROM cust WHERE 客户名称 IS NOT NULL")},
        {QStringLiteral("zje"), QStringLiteral("SELECT 客户名称, SUM(总金额) AS zje FROM shd WHERE ")
                                    + Schema::owedNotesCondition() + QStringLiteral(" GROUP BY 客户名称")},
        {QStringLiteral("zsk"), QStringLiteral("SELECT 客户名称, SUM(收款金额) AS zsk FROM sk GROUP BY 客户名称")},
        {QStringLiteral("thk"), QStringLiteral("SELECT thm.客户名称, SUM(thd.金额) AS thk FROM thm INNER JOIN thd "
                                               "ON thm.单据编号 = thd.单据编号 WHERE ")
                                    + Schema::countedReturnsCondition() + QStringLiteral(" GROUP BY thm.客户名称")},
    };
}

} // namespace

// Gives the first autonumber field, which is "rid" for the tables that use rowKey() and their own
// number otherwise (spid for shdsp, 编号 for sp).
QString TableDef::keyField() const
{
    for (const FieldDef& f : fields) {
        if (f.type == FieldType::AutoNumber)
            return f.name;
    }
    // Reached only by a definition without an autonumber; the empty name tells the caller that
    // rows have no key to be addressed by.
    return {};
}

// Ignores case because both engines do so for unquoted column names: on cust, "fatherid" finds
// FatherId.
bool TableDef::hasField(const QString& field) const
{
    for (const FieldDef& f : fields) {
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

namespace Schema {

const QList<TableDef>& tables()
{
    // Built on the first call and never changed afterwards, which is why table() may return
    // pointers into it that stay valid while the program runs.
    static const QList<TableDef> all = buildTables();
    return all;
}

const QList<ViewDef>& views()
{
    static const QList<ViewDef> all = buildViews();
    return all;
}

// Looks through tables() only. Views and the names in derivedTables() are not found, and the
// caller must check for nullptr before using the result.
const TableDef* table(const QString& name)
{
    for (const TableDef& t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

// The switch has no default branch, so a compiler that checks enums can point at a FieldType added
// without a column type here.
QString columnType(const FieldDef& field, Dialect dialect)
{
    const bool lite = dialect == Dialect::SQLite;
    switch (field.type) {
    // The two differ outside ASCII: NOCASE folds only A to Z, while CITEXT lowers by the
    // database's locale. CITEXT comes from an extension, which must be in the database before the
    // first table is created.
    case FieldType::Text:
    case FieldType::Memo:
        // Text compares regardless of ASCII letter case, as users have always searched.
        return lite ? QStringLiteral("TEXT COLLATE NOCASE") : QStringLiteral("CITEXT");
    case FieldType::Double:
        return lite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    // Only PostgreSQL fixes the scale: 1.23456 is stored as 1.2346 there and stays 1.23456 in
    // SQLite's REAL.
    case FieldType::Currency:
        return lite ? QStringLiteral("REAL") : QStringLiteral("NUMERIC(19,4)");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    // AUTOINCREMENT keeps SQLite from handing out the number of a deleted row again. BY DEFAULT
    // lets an insert on the server bring its own key, but such an insert does not move the
    // sequence on, so after copying rows with their keys the sequence has to be set past the
    // highest one.
    case FieldType::AutoNumber:
        return lite ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                    : QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    // SQLite holds 0 or 1, PostgreSQL a real boolean that cannot be compared with an integer, so
    // "选择 = 1" is an error on the server. Bind a bool or use the plain column as the condition.
    case FieldType::YesNo:
        return lite ? QStringLiteral("INTEGER NOT NULL DEFAULT 0") : QStringLiteral("BOOLEAN NOT NULL DEFAULT FALSE");
    // TIMESTAMP(0) rounds to whole seconds, so 10:00:00.6 is read back as 10:00:01. SQLite does
    // not enforce the declared type and keeps the value in the form it was written.
    case FieldType::DateTime:
        return lite ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP(0)");
    case FieldType::Picture:
        return lite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
    }
    return {};
}

// The table's statement comes first and its indexes follow, so run them in order. For zllb that is
// CREATE TABLE zllb (zid …, 资料类别 …) and then CREATE INDEX ix_zllb_资料类别. Names are written
// unquoted, so each must be a valid plain identifier on both engines. Nothing is conditional: an
// existing table or index makes its statement fail.
QStringList createStatements(const TableDef& table, Dialect dialect)
{
    QStringList columns;
    for (const FieldDef& f : table.fields) {
        QString column = f.name + QLatin1Char(' ') + columnType(f, dialect);
        // Yes/no types already contain a DEFAULT; a default value on such a field would add a
        // second one. Here only integer() can set it.
        if (!f.defaultValue.isEmpty())
            column += QStringLiteral(" DEFAULT ") + f.defaultValue;
        columns << column;
    }
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name, columns.join(QStringLiteral(", ")));
    for (const QString& field : table.indexed) {
        statements << QStringLiteral("CREATE INDEX ix_%1_%2 ON %1 (%2)").arg(table.name, field);
    }
    return statements;
}

// PostgreSQL checks the tables and columns when the view is created, SQLite only when it is read,
// so a wrong name in a view can pass unnoticed on SQLite until its first use.
QString createViewStatement(const ViewDef& view)
{
    return QStringLiteral("CREATE VIEW %1 AS %2").arg(view.name, view.select);
}

namespace {
// Voided notes and notes not yet printed are not owed, as the payments window counts them.
const QStringList& notOwedStatuses()
{
    // The one list behind both owedNotesCondition() and isOwedStatus(), so the SQL and the test in
    // memory change together.
    static const QStringList statuses{NoteStatus::Void, NoteStatus::Unprinted};
    return statuses;
}
} // namespace

namespace {
// A note whose status is none of these; a note without a status is none of them.
QString statusNoneOf(const QString& qualifier, const QStringList& statuses)
{
    // Needs at least one status: an empty list would leave "()" in the SQL. The names go between
    // the quotes as they stand, so they must be fixed texts without a quote character.
    QStringList terms;
    for (const QString& s : statuses)
        terms << QStringLiteral("%1状态 <> '%2'").arg(qualifier, s);
    // The IS NULL part is needed because NULL <> 'x' is not true in SQL, and notes without a
    // status would drop out of every total. The qualifier brings its own dot: with "shd." and
    // statuses A and B the result is (shd.状态 IS NULL OR (shd.状态 <> 'A' AND shd.状态 <> 'B')). The
    // outer brackets let a caller join it with AND.
    return QStringLiteral("(%1状态 IS NULL OR (%2))").arg(qualifier, terms.join(QStringLiteral(" AND ")));
}
} // namespace

// Wider than owedNotesCondition(): a note not yet printed is counted here but not owed.
QString countedNotesCondition(const QString& qualifier)
{
    return statusNoneOf(qualifier, {NoteStatus::Void});
}

QString owedNotesCondition(const QString& qualifier)
{
    return statusNoneOf(qualifier, notOwedStatuses());
}

// The same rule for a status already in memory. A status that is not in the list, including one
// added later, counts as owed.
bool isOwedStatus(const QString& status)
{
    return !notOwedStatuses().contains(status);
}

// The table name is part of the text, so the query must use thm without an alias. A return whose
// status is NULL fails the comparison and is left out, the opposite of how notes without a status
// are treated.
QString countedReturnsCondition()
{
    // Returns count once they are posted (the goods are back in stock).
    return QStringLiteral("thm.状态 = '已更新'");
}

// Line tables stand before their headers here (thd before thm, shdsp before shd), and the order is
// the caller's to follow, since no foreign key enforces it. Later tables need only their Emptied
// mark: xzcp, xzjhcp, print_log, note_claims and stock_moves come in through the second loop.
QStringList resetTables()
{
    // The first schema's tables in the order the reset has always emptied them, then every
    // table added since, in schema order.
    const QStringList longStanding{
        QStringLiteral("gysdj"), QStringLiteral("khdj"), QStringLiteral("gys"),  QStringLiteral("sk"),
        QStringLiteral("sp"),    QStringLiteral("thd"),  QStringLiteral("thm"),  QStringLiteral("shdsp"),
        QStringLiteral("shd"),   QStringLiteral("khsp"), QStringLiteral("purd"), QStringLiteral("purm"),
        QStringLiteral("ddd"),   QStringLiteral("ddm"),  QStringLiteral("cust_sp"), QStringLiteral("cust")};
    QStringList emptied;
    for (const QString& name : longStanding) {
        // A name is taken only while the schema still has the table and marks it Emptied, so a
        // table switched to Kept leaves the reset without an edit to the list above.
        if (const TableDef* t = table(name); t && t->onReset == OnReset::Emptied)
            emptied << name;
    }
    for (const TableDef& t : tables()) {
        // contains() compares exactly while table() ignores case, so the names above must be
        // spelled as in the definitions or a table would be listed twice.
        if (t.onReset == OnReset::Emptied && !emptied.contains(t.name))
            emptied << t.name;
    }
    return emptied;
}

// These are not in tables(), so createStatements() is never given them from there and
// resetTables() does not name them. shd_khmc follows shd through its triggers. Not each name
// exists everywhere: on PostgreSQL the note and line searches use indexes on shd and shdsp
// themselves, so check before touching one.
QStringList derivedTables()
{
    // Note and line totals, the notes' customer names, and the trigram search indexes
    // (SQLite keeps each in a table of the same name and a few of its own beside it).
    return {QStringLiteral("shdhj"), QStringLiteral("shd_khmc"), QStringLiteral("sp_search"),
            QStringLiteral("shd_search"), QStringLiteral("shdsp_search")};
}

// Nothing in their definitions limits them to one row; code that writes them has to keep it so.
// All five are marked Kept, so a reset does not empty them.
QStringList singleRowTables()
{
    return {QStringLiteral("djno"), QStringLiteral("销货单位"), QStringLiteral("setlm"), QStringLiteral("tjdylm"),
            QStringLiteral("bktime")};
}

} // namespace Schema

} // namespace ostrel
