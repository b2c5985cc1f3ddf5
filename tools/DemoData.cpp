/*
 * Fills an empty trading database with generated goods, customers, delivery notes, orders,
 * purchases and payments, and moves such a file into another database under a mark. fill() runs
 * one Generator inside one transaction, and makeFile() wraps that for a new file. Products and
 * customers are written first and kept in memory, because the later steps refer to them by index
 * and copy their texts into document rows. All random choices come from one seeded engine, so
 * adding, removing or reordering a draw changes everything generated after it. The word tables
 * serve the generator as well as the lookups for pinyin codes, product words and name characters.
 */
#include "DemoData.h"

#include "data/Database.h"
#include "data/Transaction.h"
#include "maintenance/DataTransfer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace ostrel {

namespace {

// Pinyin initials of every character the product names use. No character here
// has a second reading that would change its initial in these words.
struct InitialRow {
    char initial;
    const char16_t* characters;
};
// A product name holding a character that is absent here gets no pinyin code at all, so a new
// brand, adjective or noun needs its characters added in the matching row.
constexpr InitialRow initialTable[] = {
    {'A', u"安"},
    {'B', u"百宝白不扳笔本办保把饼"},
    {'C', u"成春纯插池次醋茶"},
    {'D', u"达东镀垫钉冻电灯订刀袋大"},
    {'F', u"丰方福富发飞防阀粉"},
    {'G', u"广国光钢管关公干"},
    {'H', u"华宏恒海花红合厚黑环"},
    {'J', u"金佳家加节精记件夹机剪胶巾洁级酱圾"},
    {'K', u"开孔口矿"},
    {'L', u"龙立联利兰蓝螺料垃"},
    {'M', u"美民明母门棉毛米面"},
    {'N', u"牛能"},
    {'P', u"片泡品"},
    {'Q', u"青钳铅泉"},
    {'S', u"顺松三双丝锁塑水色书手食散"},
    {'T', u"泰通天铜铁头透拖桶套特糖"},
    {'W', u"旺万五弯文"},
    {'X', u"鑫新星信兴雪喜锈锌线性洗"},
    {'Y', u"永源鹰云友元页用圆一衣优有油叶"},
    {'Z', u"质子座珠罩纸装"},
};

const QHash<char16_t, char>& initials()
{
    // Built once on first use and shared by all later calls. If a character stood in two rows, the
    // later row would win, because insert() replaces the earlier value.
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> t;
        for (const InitialRow& row : initialTable) {
            // Each character string ends at its terminating zero. Stepping by one char16_t is
            // enough because every character in the table fits in a single UTF-16 unit.
            for (const char16_t* c = row.characters; *c; ++c)
                t.insert(*c, row.initial);
        }
        return t;
    }();
    return table;
}

// Group, company and supplier names pick brands by position, so changing the order or length of
// this list changes those names and the point at which combinations start to repeat.
const char16_t* const brands[] = {
    u"金龙", u"华丰", u"永泰", u"宏达", u"鑫源", u"恒通", u"东方", u"海天", u"美佳", u"天成", u"新星", u"安达", u"立信",
    u"佳美", u"联华", u"广源", u"福星", u"富民", u"顺发", u"兴旺", u"百利", u"万家", u"国泰", u"宝丰", u"明光", u"春兰",
    u"雪花", u"金鹰", u"红星", u"蓝天", u"白云", u"青松", u"飞鹰", u"三友", u"双喜", u"开元", u"金牛"};

struct Noun {
    const char16_t* name;
    const char16_t* unit;
    std::vector<const char16_t*> specs; // 规格型号 that fit this kind of goods
};

// The price range applies to every noun of the category, while unit and specs belong to the single
// noun, so products() picks the noun before it picks a spec.
struct Category {
    const char16_t* name;
    std::vector<const char16_t*> adjectives;
    std::vector<Noun> nouns;
    double lowPrice;
    double highPrice;
    bool weighed; // quantities may have halves
};

// products() walks these entries in rotation. Six categories against the cycle of five used for
// codes and unit quantities share no factor, so every category gets goods of each kind; a count
// divisible by five would tie each category to one kind.
const std::vector<Category>& categories()
{
    static const std::vector<Category> all = {
        {u"五金",
         {u"不锈钢", u"镀锌", u"纯铜", u"加厚", u"铁质"},
         {{u"螺丝", u"包", {u"M4×20", u"M6×30", u"M8×40", u"M10×50"}},
          {u"螺母", u"包", {u"M4", u"M6", u"M8", u"M10"}},
          {u"垫片", u"包", {u"M6", u"M8", u"M10", u"M12"}},
          {u"合页", u"个", {u"3寸", u"4寸", u"5寸"}},
          {u"门锁", u"把", {u"50mm", u"60mm", u"70mm"}},
          {u"钉子", u"盒", {u"2.5cm", u"5cm", u"7.5cm"}},
          {u"扳手", u"把", {u"8寸", u"10寸", u"12寸"}},
          {u"钳子", u"把", {u"6寸", u"8寸"}}},
         1.5,
         85.0,
         false},
        {u"水暖",
         {u"铜质", u"塑料", u"加厚", u"防冻", u"不锈钢"},
         {{u"水管", u"根", {u"DN15", u"DN20", u"DN25", u"4分", u"6分"}},
          {u"弯头", u"个", {u"DN15", u"DN20", u"4分", u"6分"}},
          {u"阀门", u"个", {u"DN15", u"DN20", u"DN25"}},
          {u"三通", u"个", {u"4分", u"6分", u"1寸"}},
          {u"水龙头", u"个", {u"4分", u"单冷", u"冷热"}}},
         2.0,
         160.0,
         false},
        {u"电工",
         {u"防水", u"节能", u"家用", u"白色", u"五孔"},
         {{u"插座", u"个", {u"10A", u"16A"}},
          {u"开关", u"个", {u"单开", u"双开", u"三开"}},
          {u"电线", u"卷", {u"1.5平方", u"2.5平方", u"4平方"}},
          {u"灯泡", u"只", {u"5W", u"9W", u"12W", u"18W"}},
          {u"电池", u"节", {u"5号", u"7号", u"1号"}},
          {u"灯管", u"支", {u"0.6米", u"1.2米"}}},
         1.2,
         320.0,
         false},
        {u"文具",
         {u"蓝色", u"黑色", u"红色", u"透明", u"精品", u"办公"},
         {{u"笔记本", u"本", {u"A5", u"B5", u"16K"}},
          {u"文件夹", u"个", {u"A4", u"F4"}},
          {u"订书机", u"台", {u"12号", u"24/6"}},
          {u"剪刀", u"把", {u"17cm", u"21cm"}},
          {u"胶水", u"瓶", {u"50ml", u"125ml"}},
          {u"圆珠笔", u"支", {u"0.5mm", u"0.7mm"}},
          {u"铅笔", u"支", {u"HB", u"2B"}}},
         0.8,
         45.0,
         false},
        {u"日用",
         {u"纯棉", u"加厚", u"家用", u"环保", u"一次性"},
         {{u"拖把", u"把", {u"1.2米", u"1.5米"}},
          {u"水桶", u"个", {u"10L", u"15L", u"20L"}},
          {u"毛巾", u"条", {u"34×72cm", u"70×140cm"}},
          {u"手套", u"双", {u"大号", u"中号"}},
          {u"口罩", u"包", {u"10只装", u"50只装"}},
          {u"纸巾", u"包", {u"3层", u"4层"}},
          {u"洗洁精", u"瓶", {u"500g", u"1.5kg"}},
          {u"洗衣粉", u"袋", {u"500g", u"1.7kg", u"3kg"}},
          {u"垃圾袋", u"卷", {u"45×50cm", u"60×80cm"}}},
         2.5,
         60.0,
         false},
        {u"食品",
         {u"特级", u"优质", u"精品", u"有机", u"散装"},
         {{u"酱油", u"瓶", {u"500ml", u"1.9L"}},
          {u"食醋", u"瓶", {u"500ml", u"800ml"}},
          {u"大米", u"千克", {u"5kg", u"10kg", u"25kg"}},
          {u"面粉", u"千克", {u"2.5kg", u"5kg", u"25kg"}},
          {u"食用油", u"桶", {u"1.8L", u"5L"}},
          {u"矿泉水", u"箱", {u"550ml×24", u"380ml×24"}},
          {u"饼干", u"盒", {u"200g", u"500g"}},
          {u"茶叶", u"千克", {u"250g", u"500g"}},
          {u"白糖", u"千克", {u"400g", u"1kg"}}},
         3.0,
         240.0,
         true},
    };
    return all;
}

const char16_t* const origins[] = {u"广东佛山", u"广东东莞", u"浙江义乌", u"浙江宁波", u"江苏苏州", u"山东青岛",
                                   u"福建厦门", u"上海",     u"天津",     u"湖北武汉", u"四川成都", u"河北沧州"};
// Every entry must be exactly two characters long: customers() gets a shop's city back by cutting
// the first two characters from its company's name.
const char16_t* const cities[] = {u"广州", u"深圳", u"东莞", u"佛山", u"中山", u"珠海", u"惠州", u"江门",
                                  u"汕头", u"湛江", u"上海", u"北京", u"杭州", u"南京", u"苏州", u"宁波",
                                  u"厦门", u"福州", u"长沙", u"武汉", u"成都", u"重庆", u"南宁", u"昆明",
                                  u"贵阳", u"郑州", u"济南", u"青岛", u"天津", u"合肥"};
const char16_t* const trades[] = {u"五金",     u"建材", u"水电", u"文具", u"百货", u"超市",
                                  u"酒店用品", u"粮油", u"日杂", u"装饰", u"机电", u"贸易"};
const char16_t* const districts[] = {u"天河", u"越秀", u"海珠", u"荔湾",   u"白云", u"黄埔", u"番禺",
                                     u"花都", u"南沙", u"从化", u"增城",   u"城东", u"城西", u"城南",
                                     u"城北", u"新区", u"高新", u"开发区", u"中心", u"站前"};
const char16_t* const surnames[] = {u"张", u"王", u"李", u"赵", u"陈", u"刘", u"杨", u"黄", u"周", u"吴",
                                    u"徐", u"孙", u"马", u"朱", u"胡", u"林", u"郭", u"何", u"高", u"罗"};
const char16_t* const givenNames[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"强",   u"磊",   u"军", u"洋",   u"勇",
                                      u"艳", u"杰", u"涛", u"明", u"超", u"秀英", u"建国", u"丽", u"志强", u"海燕"};
// The lists drawn on for document rows are also read one by one in nameCharacters(); a new list
// has to be added there too, or its characters are left out of that result.
const char16_t* const plates[] = {u"粤A·3K521", u"粤A·7H096", u"粤B·2C118", u"粤S·6D730", u"粤E·1F882"};
const char16_t* const issuers[] = {u"Admin", u"陈丽", u"王芳", u"李明"};
const char16_t* const salesmen[] = {u"张伟", u"刘洋", u"黄勇", u"周杰", u"吴涛"};
const char16_t* const invoicing[] = {u"不开票", u"普通发票", u"增值税发票"};
const char16_t* const shipping[] = {u"送货上门", u"客户自提", u"物流托运"};
const char16_t* const paying[] = {u"现金", u"月结", u"转账"};

// Takes the array by reference, so passing a plain pointer does not compile instead of giving a
// wrong count. The int result suits uniform(), which works with int bounds.
template <typename T, std::size_t N> constexpr int countOf(const T (&)[N])
{
    return int(N);
}

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

double round2(double v)
{
    return std::nearbyint(v * 100.0) / 100.0; // the default rounding mode sends halves to even
}

// Four is a minimum width, not a limit: 7 gives 0007, but 12345 stays 12345. At scale 1 there are
// about 411 notes a day, so a full month runs past 9999 and its numbers grow a fifth digit.
QString pad4(qint64 n)
{
    return QString::number(n).rightJustified(4, QLatin1Char('0'));
}

// Rounds to the nearest whole count and then applies the floor. With a base of 200 and a scale of
// 0.001 the product is 0.2, which rounds to 0, and a minimum of 3 makes it 3.
qint64 scaled(double base, double scale, qint64 minimum)
{
    return std::max<qint64>(minimum, std::llround(base * scale));
}

// One prepared INSERT, bound by position row after row.
class Inserter {
public:
    // Table and column names are put into the text, since SQL placeholders stand only for values;
    // they must come from the program itself. Two columns give VALUES (?,?), one placeholder for
    // each name.
    Inserter(const Database& db, const QString& table, const QStringList& columns)
        : m_sql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, columns.join(QLatin1Char(',')),
                         QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')))),
          m_query(db.prepare(m_sql)),
          m_columns(int(columns.size()))
    {
    }
    // Binds the next position and returns the inserter, so a whole row can be written as one
    // chain. Values have to follow the column list given to the constructor; nothing checks that a
    // value meets its intended column. A null QVariant stores NULL.
    Inserter& operator<<(const QVariant& value)
    {
        m_query.bindValue(m_next++, value);
        return *this;
    }
    // Writes the bound values and starts again at the first position. The assertion on the number
    // of values works in debug builds only. A failed insert throws DbError, which nothing in
    // Generator catches, so it ends the run before fill() commits.
    void row()
    {
        Q_ASSERT(m_next == m_columns);
        if (!m_query.exec())
            throw DbError(m_query.lastError().databaseText().isEmpty() ? m_query.lastError().text()
                                                                       : m_query.lastError().databaseText(),
                          m_sql);
        m_next = 0;
    }

private:
    // Must stay declared before m_query: members are initialised in declaration order, and the
    // query is prepared from this text. It is also kept for the error report in row().
    QString m_sql;
    QSqlQuery m_query;
    int m_columns;
    int m_next = 0;
};

QStringList cols(std::initializer_list<const char16_t*> names)
{
    QStringList r;
    for (const char16_t* n : names)
        r << s(n);
    return r;
}

// What later documents need to know about an article. Lines on notes, orders and purchases copy
// these texts from memory, so the database is not read back for each line.
struct Product {
    QString code, name, spec, unit, category, origin, barcode;
    double price = 0;
    double cost = 0;
    // Stays a null QVariant for four products in five and is then stored as NULL, both with the
    // product and on note lines.
    QVariant unitQuantity;
    bool weighed = false;
};

// The position in m_customers fixes the key: the customer at index n was stored with psid
// m_psidBase + 1 + n.
struct Customer {
    QString name, code, address, phone, mobile, contact;
};

// Meant for a single run: the vectors, price maps and totals only grow and are not reset. It holds
// references to the database and the options, so both must outlive it.
class Generator {
public:
    Generator(Database& db, const DemoDataOptions& options)
        : m_db(db), m_options(options), m_rng(options.seed), m_planned(DemoData::plannedCounts(options.scale))
    {
    }

    // The order of steps is fixed by what they share. Prices need products and customers, notes()
    // reads the price tables, orders, purchases and payments pick from the same vectors, and
    // counters() needs the last number of each document kind.
    DemoDataCounts run()
    {
        QElapsedTimer clock;
        clock.start();
        checkEmpty();
        products();
        report(QStringLiteral("商品 %1 条").arg(m_done.products), clock);
        customers();
        report(QStringLiteral("客户 %1 个").arg(m_done.customers), clock);
        customerPrices();
        report(QStringLiteral("客户单价 %1 条").arg(m_done.customerPrices), clock);
        notes(clock);
        orders();
        report(QStringLiteral("订单 %1 张，%2 行").arg(m_done.orders).arg(m_done.orderLines), clock);
        purchases();
        report(QStringLiteral("进货单 %1 张，%2 行").arg(m_done.purchases).arg(m_done.purchaseLines), clock);
        payments();
        report(QStringLiteral("收款 %1 笔").arg(m_done.payments), clock);
        counters();
        return m_done;
    }

private:
    // The time shown is the total since run() began, not the length of one step: 12345 ms is
    // printed as 12.3. Without a progress callback nothing is formatted.
    void report(const QString& text, const QElapsedTimer& clock) const
    {
        if (m_options.progress)
            m_options.progress(QStringLiteral("%1  (%2 秒)").arg(text).arg(clock.elapsed() / 1000.0, 0, 'f', 1));
    }

    // Both ends are included, which is why callers pass size - 1 for an index. The bounds must
    // satisfy lo <= hi, so the list picked from must not be empty.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng); }
    template <typename T, std::size_t N> QString pick(const T (&list)[N]) { return s(list[uniform(0, int(N) - 1)]); }
    // Popular items first: a few products and customers carry most of the trade.
    int skewed(int count) { return std::min(count - 1, int(std::pow(unit(), 2.0) * count)); }

    // Refuses to run on a file that is in use, before any row is written. A table with at least
    // one row stops the run with an exception that names it.
    void checkEmpty()
    {
        for (const char* table : {"sp", "shd", "shdsp", "khdj", "ddm", "purm", "sk"}) {
            if (m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toLongLong() > 0)
                throw std::invalid_argument(
                    QStringLiteral("数据文件里已有业务数据（表 %1），演示数据只写入空的数据文件。")
                        .arg(QLatin1String(table))
                        .toStdString());
        }
        // A new file carries one placeholder customer; anything more is someone's data.
        const QList<QVariantMap> existing = m_db.rows(QStringLiteral("SELECT 客户名称 FROM cust"));
        // Both an empty table and a single placeholder row pass. The placeholder is recognised by
        // its name being the same text as the column title; one row with another name counts as
        // real data.
        if (existing.size() > 1
            || (existing.size() == 1
                && existing.first().value(QStringLiteral("客户名称")).toString() != QStringLiteral("客户名称")))
            throw std::invalid_argument(std::string("数据文件里已有客户资料，演示数据只写入空的数据文件。"));
        // New customers number on from the placeholder, as the autonumber would.
        m_psidBase = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(psid), 0) FROM cust")).toLongLong();
        // The highest psid has to be read before this delete. If the placeholder held psid 1, the
        // first generated customer gets 2; with no row at all the base is 0 and numbering starts
        // at 1.
        m_db.execute(QStringLiteral("DELETE FROM cust"));
    }

    // Writes the goods and keeps a copy of each in m_products under the same index. Barcodes do
    // not repeat because the step 7919 shares no factor with the modulus 9999999999: products 0
    // and 1 start from 690000012345 and 690000020264, before the check digit is added.
    void products()
    {
        const auto& cats = categories();
        Inserter ins(m_db, QStringLiteral("sp"),
                     cols({u"商品编号", u"名称", u"规格型号", u"单位", u"类别", u"类别2", u"产地", u"拼音码",
                           u"单位数量", u"进价", u"售价", u"库存", u"库存下限", u"库存上限"}));
        m_products.reserve(m_planned.products);
        for (qint64 i = 0; i < m_planned.products; ++i) {
            const Category& cat = cats[i % cats.size()];
            const Noun& noun = cat.nouns[uniform(0, int(cat.nouns.size()) - 1)];
            Product p;
            const QString adjective = s(cat.adjectives[uniform(0, int(cat.adjectives.size()) - 1)]);
            p.name = s(brands[uniform(0, countOf(brands) - 1)]) + adjective + s(noun.name);
            p.spec = s(noun.specs[uniform(0, int(noun.specs.size()) - 1)]);
            p.unit = s(noun.unit);
            p.category = s(cat.name);
            p.origin = pick(origins);
            p.weighed = cat.weighed;
            // Barcodes from the Chinese range 690-699, one per product.
            p.barcode = DemoData::ean13(690000000000LL + (i * 7919 + 12345) % 9999999999LL);
            // Most goods are sold by barcode; the rest by the shop's own code.
            p.code = (i % 5 < 3) ? p.barcode : QStringLiteral("SP%1").arg(i + 1, 6, 10, QLatin1Char('0'));
            // Squaring the draw pushes most prices towards the low end. For a range of 1.5 to
            // 85.0, a draw of 0.5 gives 1.5 + 83.5 * 0.25 = 22.375, stored as 22.38.
            p.price = round2(cat.lowPrice + (cat.highPrice - cat.lowPrice) * std::pow(unit(), 2.0));
            // The purchase price lies between 65% and 90% of the sale price, so the list price
            // leaves a margin on every article.
            p.cost = round2(p.price * (0.65 + 0.25 * unit()));
            // One product in five has a unit quantity. These are among those carrying a shop code
            // instead of a barcode as code: index 4 is SP000005.
            if (i % 5 == 4)
                p.unitQuantity = double(QList<int>{6, 12, 24, 50}.at(uniform(0, 3)));
            const QString category2 = adjective;
            // The chain follows the column list above value by value. A name without a complete
            // set of initials gets a null string here and does not stop the run.
            ins << p.code << p.name << p.spec << p.unit << p.category << category2 << p.origin
                << DemoData::pinyinInitials(p.name).value_or(QString()) << p.unitQuantity << p.cost << p.price
                << double(uniform(0, 500)) << 10.0 << 1000.0;
            ins.row();
            // The product is moved away only after its row has been written; p must not be used
            // past this point.
            m_products.push_back(std::move(p));
        }
        m_done.products = qint64(m_products.size());
    }

    QString person() { return pick(surnames) + pick(givenNames); }
    QString mobile() { return QStringLiteral("13%1").arg(uniform(100000000, 999999999)); }
    QString phone() { return QStringLiteral("0%1-%2").arg(uniform(20, 29)).arg(uniform(32000000, 89999999)); }

    // Builds a tree of groups, companies and shops linked by FatherId. The levels must be added in
    // this order without gaps, because parent keys are computed from positions and not read back
    // from the table.
    void customers()
    {
        const qint64 total = m_planned.customers;
        // A total of 10000 splits into 100 groups, 1000 companies and 8900 shops; the smallest
        // planned total of 12 gives 1, 1 and 10. At least one group and one company are needed,
        // since both counts serve as divisors below.
        const qint64 groups = std::max<qint64>(1, total / 100);
        const qint64 companies = std::max<qint64>(1, std::min(total - groups, total / 10));
        const qint64 shops = total - groups - companies;
        Inserter ins(m_db, QStringLiteral("cust"),
                     cols({u"psid", u"FatherId", u"客户名称", u"客户编号", u"客户简称", u"联系人", u"联系电话", u"手机",
                           u"送货地址", u"是否打印单价"}));
        QList<QString> companyStems;
        const int nc = countOf(cities), nb = countOf(brands), nt = countOf(trades);
        // Stores one customer in memory and in the table. The code is formed before the push, so
        // the first customer is KH00001, while psid is formed after it from the new size; both
        // therefore count from one.
        auto add = [&](qint64 fatherId, const QString& name, const QString& shortName, const QString& city) {
            Customer c;
            c.name = name;
            c.code = QStringLiteral("KH%1").arg(m_customers.size() + 1, 5, 10, QLatin1Char('0'));
            c.contact = person();
            c.phone = phone();
            c.mobile = mobile();
            c.address = city + pick(districts) + QStringLiteral("区") + pick(brands)
                        + QStringLiteral("路%1号").arg(uniform(1, 399));
            m_customers.push_back(c);
            const qint64 psid = m_psidBase + qint64(m_customers.size());
            ins << psid << fatherId << c.name << c.code << shortName << c.contact << c.phone << c.mobile << c.address
                << (uniform(0, 19) == 0);
            ins.row();
        };
        // Top level: trading groups, one per city and brand.
        for (qint64 g = 0; g < groups; ++g) {
            const QString city = s(cities[g % nc]);
            // Adding g / nc shifts the brand each time the cities start over. Without the shift,
            // groups 0 and 1110 would still be the first to clash, but the brands would follow the
            // cities in a plain diagonal; now city 0 meets brand 0, then brand 31.
            const QString brand = s(brands[(g / nc + g) % nb]);
            add(0, city + brand + QStringLiteral("集团"), brand, city);
        }
        // Second level: companies; the stride spreads them over city, brand and trade without repeats.
        for (qint64 k = 0; k < companies; ++k) {
            // There are 30 * 37 * 12 = 13320 combinations, and 7919 shares no factor with that
            // number, so the first 13320 companies all differ. The index is then taken apart into
            // city, brand and trade by remainder and division.
            const qint64 combo = (k * 7919) % (qint64(nc) * nb * nt);
            const QString city = s(cities[combo % nc]);
            const QString brand = s(brands[(combo / nc) % nb]);
            const QString trade = s(trades[combo / (qint64(nc) * nb)]);
            const QString stem = city + brand + trade;
            companyStems << stem;
            // The parent is a group, and group keys start at m_psidBase + 1. Companies go round
            // the groups in turn: with 100 groups, companies 0 and 100 share the first one.
            add(m_psidBase + 1 + k % groups, stem + QStringLiteral("有限公司"), brand + trade, city);
        }
        // Third level: the companies' shops, named after their district and a number.
        for (qint64 k = 0; k < shops; ++k) {
            // Shops are dealt out to the companies in turn, and nth counts the shops a company
            // already has. The first 20 take one district each; from nth = 20 the districts start
            // over with the number 2 behind them, which keeps the names distinct.
            const qint64 company = k % companies;
            const qint64 nth = k / companies;
            const QString stem = companyStems[company];
            const QString name =
                stem + s(districts[nth % countOf(districts)])
                + (nth < countOf(districts) ? QString() : QString::number(nth / countOf(districts) + 1))
                + QStringLiteral("店");
            // Company keys follow directly after all group keys, hence the offset by groups.
            add(m_psidBase + 1 + groups + company, name, QString(), stem.left(2));
        }
        m_done.customers = qint64(m_customers.size());
        // PostgreSQL's identity does not see explicit keys; move it past them.
        if (!m_db.isSQLite())
            m_db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('cust', 'psid'), MAX(psid)) FROM cust"));
    }

    // Packs the pair into one hash key, customer in the upper 32 bits and product in the lower.
    // Customer 2 with product 5 gives 2 * 4294967296 + 5 = 8589934597, so different pairs cannot
    // collide.
    static quint64 priceKey(int customer, int product) { return (quint64(customer) << 32) | quint32(product); }

    // Gives customers their own prices and records them twice: by pair for looking up a price, and
    // as a product list per customer for picking articles in notes().
    void customerPrices()
    {
        Inserter ins(m_db, QStringLiteral("khdj"), cols({u"商品编号", u"客户编号", u"客户名称", u"客户价格"}));
        const int customers = int(m_customers.size());
        // Makes a list for every customer, even those who end up with no special price, because
        // notes() indexes this vector by customer without checking.
        m_pricedProducts.resize(customers);
        for (qint64 i = 0; i < m_planned.customerPrices; ++i) {
            const int c = int(i % customers);
            // skewed() squares a draw below 1, so a draw of 0.5 over 100 products lands on index
            // 25: half of all picks fall in the first quarter of the list.
            const int p = skewed(int(m_products.size()));
            const quint64 key = priceKey(c, p);
            // A repeated pair is skipped, not drawn again. The number written can therefore be
            // lower than planned, and m_done counts only the rows that exist.
            if (m_customerPrice.contains(key))
                continue;
            const double price = round2(m_products[p].price * (0.88 + 0.1 * unit()));
            m_customerPrice.insert(key, price);
            m_pricedProducts[c].push_back(p);
            ins << m_products[p].code << m_customers[c].code << m_customers[c].name << price;
            ins.row();
            ++m_done.customerPrices;
        }
    }

    // A signed copy comes back a few days after the note, and never after today.
    QDate signBackDay(const QDate& saved) { return std::min(saved.addDays(uniform(1, 5)), m_options.today); }

    // One draw from 0 to 99 is compared with rising limits, so each share is the gap between
    // neighbours. For a recent note, 35 in 100 are 未打印 and 75 - 35 = 40 are 已打印. A note exactly 20
    // days old already uses the second set, where a draw of 60 gives 已过账.
    QString status(int daysAgo)
    {
        // Recent notes are still on their way; old ones are mostly settled.
        const int r = uniform(0, 99);
        if (daysAgo < 20) {
            if (r < 35)
                return QStringLiteral("未打印");
            if (r < 75)
                return QStringLiteral("已打印");
            if (r < 92)
                return QStringLiteral("已签回");
            if (r < 96)
                return QStringLiteral("外发单");
            return QStringLiteral("已作废");
        }
        if (r < 2)
            return QStringLiteral("未打印");
        if (r < 10)
            return QStringLiteral("已打印");
        if (r < 25)
            return QStringLiteral("已签回");
        if (r < 55)
            return QStringLiteral("已收款");
        if (r < 90)
            return QStringLiteral("已过账");
        if (r < 96)
            return QStringLiteral("外发单");
        return QStringLiteral("已作废");
    }

    // Writes the notes in date order over two years, with their lines. The lines go in before the
    // note's own row, because the total and everything derived from it are known only after the
    // last line.
    void notes(const QElapsedTimer& clock)
    {
        Inserter head(m_db, QStringLiteral("shd"),
                      cols({u"送货单号", u"日期",   u"日期2",    u"客户名称", u"客户编号", u"送货地址",
                            u"联系电话", u"手机",   u"联系人",   u"送货车牌", u"开票方式", u"发货方式",
                            u"收款方式", u"业务员", u"录入人员", u"录入时间", u"开单人员", u"签回人员",
                            u"签回时间", u"状态",   u"总金额",   u"已收金额", u"欠款金额"}));
        Inserter line(m_db, QStringLiteral("shdsp"),
                      cols({u"id", u"送货单号", u"客户名称", u"商品编号", u"名称", u"规格型号", u"产地", u"类别",
                            u"单位", u"条码", u"数量", u"售价", u"单位数量", u"金额"}));
        const qint64 notes = m_planned.notes;
        const int days = 730;
        // Subtracting days - 1 makes both ends count: the offsets below run from 0 to 729, so no
        // note is saved after today.
        const QDate first = m_options.today.addDays(-(days - 1));
        const int customers = int(m_customers.size());
        QString monthPrefix;
        qint64 sequence = 0;
        int previousLines = 0;
        qint64 lineId = 0;
        for (qint64 i = 0; i < notes; ++i) {
            const QDate saved = first.addDays(int(i * days / notes));
            const QString prefix = saved.toString(QStringLiteral("yyyyMM"));
            // Numbers start again at 0001 each month. This relies on the dates never going
            // backwards; notes in mixed order would return to an earlier month and repeat its
            // numbers.
            if (prefix != monthPrefix) {
                monthPrefix = prefix;
                sequence = 0;
            }
            const QString number = prefix + pad4(++sequence);
            // Pairs of notes share ten lines, so the average is exactly five.
            const int lines = (i % 2 == 0 && i + 1 < notes) ? uniform(1, 9) : (i % 2 == 1 ? 10 - previousLines : 5);
            // An odd note takes what its even partner left of ten: 3 lines are followed by 7. When
            // the number of notes is odd, the last one has no partner and gets 5, so the lines add
            // up to five times the notes, as plannedCounts() says.
            previousLines = lines;

            const int c = skewed(customers);
            const Customer& customer = m_customers[c];
            double total = 0;
            for (int l = 0; l < lines; ++l) {
                const std::vector<int>& priced = m_pricedProducts[c];
                // About half the lines come from the customer's own price list. The empty check
                // must stay first, as uniform() cannot draw from an empty range.
                const int p = (!priced.empty() && uniform(0, 1) == 0) ? priced[uniform(0, int(priced.size()) - 1)]
                                                                      : skewed(int(m_products.size()));
                const Product& product = m_products[p];
                // The customer's price applies whichever way the product was picked; without an
                // entry the list price is used.
                const double price = m_customerPrice.value(priceKey(c, p), product.price);
                // About a quarter of the lines for weighed goods end in a half, such as 12.5; all
                // other quantities are whole.
                const double quantity = product.weighed && uniform(0, 3) == 0 ? uniform(1, 80) + 0.5 : uniform(1, 60);
                const double amount = round2(quantity * price);
                total += amount;
                line << ++lineId << number << customer.name << product.code << product.name << product.spec
                     << product.origin << product.category << product.unit << product.barcode << quantity << price
                     << product.unitQuantity << amount;
                line.row();
            }
            // The amounts are already rounded, but adding them as doubles leaves tiny remainders,
            // which this removes before the total is stored.
            total = round2(total);

            const int daysAgo = int(saved.daysTo(m_options.today));
            const QString state = status(daysAgo);
            // Paid and posted notes count as signed back too, so a note with a received amount
            // also has a person and a day for its return.
            const bool signedBack = state == QStringLiteral("已签回") || state == QStringLiteral("已收款")
                                    || state == QStringLiteral("已过账");
            const bool paid = state == QStringLiteral("已收款") || state == QStringLiteral("已过账");
            const QDate delivered = uniform(0, 4) == 0 ? saved.addDays(1) : saved;
            const QString savedAt = QStringLiteral("%1 %2:%3:%4")
                                        .arg(saved.toString(QStringLiteral("yyyy-MM-dd")))
                                        .arg(uniform(8, 18), 2, 10, QLatin1Char('0'))
                                        .arg(uniform(0, 59), 2, 10, QLatin1Char('0'))
                                        .arg(uniform(0, 59), 2, 10, QLatin1Char('0'));
            // The delivery day is written as Chinese text and the saving day through toStorage().
            // Fields that do not apply to the state stay NULL: the return data on unsigned notes
            // and the received amount on unpaid ones.
            head << number << delivered.toString(QStringLiteral("yyyy年MM月dd日")) << m_db.toStorage(saved)
                 << customer.name << customer.code << customer.address << customer.phone << customer.mobile
                 << customer.contact << pick(plates) << pick(invoicing) << pick(shipping) << pick(paying)
                 << pick(salesmen) << QStringLiteral("Admin") << savedAt << pick(issuers)
                 << (signedBack ? QVariant(pick(issuers)) : QVariant())
                 << (signedBack ? QVariant(signBackDay(saved).toString(QStringLiteral("yyyy-MM-dd"))) : QVariant())
                 << state << total << (paid ? QVariant(total) : QVariant()) << QVariant();
            head.row();
            ++m_done.notes;
            m_done.lines += lines;
            // Reports after each tenth, for 300000 notes every 30000th. The lower bound of 1 keeps
            // the remainder from dividing by zero if there are fewer than ten notes.
            if ((i + 1) % std::max<qint64>(1, notes / 10) == 0)
                report(QStringLiteral("送货单 %1/%2，明细 %3 行").arg(i + 1).arg(notes).arg(m_done.lines), clock);
        }
        m_lastNotePrefix = monthPrefix;
        m_lastNoteSequence = sequence;
    }

    // Spreads the orders over the last 365 days, numbered by month like the notes but with a DD
    // prefix. Each head row is written before its lines.
    void orders()
    {
        Inserter head(m_db, QStringLiteral("ddm"),
                      cols({u"单据编号", u"日期", u"客户名称", u"仓库名称", u"工号", u"审核", u"状态"}));
        Inserter line(m_db, QStringLiteral("ddd"),
                      cols({u"单据编号", u"订单日期", u"送货日期", u"合同货号", u"商品编号", u"名称", u"规格型号",
                            u"单位", u"类别", u"产地", u"售价", u"数量", u"送货数量", u"剩余数量", u"金额"}));
        const qint64 orders = m_planned.orders;
        const int days = 365;
        QString monthPrefix;
        qint64 sequence = 0;
        for (qint64 i = 0; i < orders; ++i) {
            const QDate date = m_options.today.addDays(-(days - 1) + int(i * days / orders));
            const QString prefix = date.toString(QStringLiteral("yyyyMM"));
            if (prefix != monthPrefix) {
                monthPrefix = prefix;
                sequence = 0;
            }
            const QString number = QStringLiteral("DD") + prefix + pad4(++sequence);
            const int c = skewed(int(m_customers.size()));
            // Orders older than 60 days are finished: approved, completed and delivered in full,
            // leaving 0 open. Newer ones may have any part delivered, and delivered plus remaining
            // gives the ordered quantity in both cases.
            const bool old = date.daysTo(m_options.today) > 60;
            head << number << m_db.toStorage(date) << m_customers[c].name << QStringLiteral("总仓")
                 << QStringLiteral("Admin") << (old || uniform(0, 1) ? QVariant(QStringLiteral("已审核")) : QVariant())
                 << (old ? QVariant(QStringLiteral("已完成")) : QVariant());
            head.row();
            ++m_done.orders;
            const int lines = uniform(1, 6);
            for (int l = 0; l < lines; ++l) {
                const Product& p = m_products[skewed(int(m_products.size()))];
                const double quantity = uniform(10, 500);
                const double delivered = old ? quantity : double(uniform(0, int(quantity)));
                line << number << m_db.toStorage(date) << m_db.toStorage(date.addDays(uniform(3, 20)))
                     << QStringLiteral("HT%1-%2").arg(i + 1).arg(l + 1) << p.code << p.name << p.spec << p.unit
                     << p.category << p.origin << p.price << quantity << delivered << quantity - delivered
                     << round2(quantity * p.price);
                line.row();
                ++m_done.orderLines;
            }
        }
        m_lastOrderPrefix = monthPrefix;
        m_lastOrderSequence = sequence;
    }

    // Writes the suppliers first, since each purchase draws one by name, then two years of
    // purchases valued at the product's cost and not its sale price.
    void purchases()
    {
        Inserter supplier(m_db, QStringLiteral("gys"), cols({u"编号", u"名称", u"地址", u"电话", u"手机"}));
        QStringList suppliers;
        for (qint64 i = 0; i < m_planned.suppliers; ++i) {
            const QString name = s(origins[i % countOf(origins)])
                                 + s(brands[(i / countOf(origins) + i) % countOf(brands)])
                                 + QStringLiteral("实业有限公司");
            // The 12 origins and 37 brands give 444 different names. From index 444 on the index
            // itself is appended, so names stay distinct at larger scales.
            const QString uniqueName =
                i < qint64(countOf(origins)) * countOf(brands) ? name : name + QString::number(i);
            suppliers << uniqueName;
            supplier << QStringLiteral("GYS%1").arg(i + 1, 4, 10, QLatin1Char('0')) << uniqueName
                     << s(origins[i % countOf(origins)]) + QStringLiteral("工业园%1号").arg(uniform(1, 99)) << phone()
                     << mobile();
            supplier.row();
            ++m_done.suppliers;
        }
        Inserter head(m_db, QStringLiteral("purm"),
                      cols({u"单据编号", u"日期", u"供应商", u"仓库名称", u"工号", u"状态"}));
        Inserter line(m_db, QStringLiteral("purd"),
                      cols({u"单据编号", u"商品编号", u"名称", u"规格型号", u"单位", u"类别", u"产地", u"数量", u"进价",
                            u"金额"}));
        const qint64 purchases = m_planned.purchases;
        const int days = 730;
        QString monthPrefix;
        qint64 sequence = 0;
        for (qint64 i = 0; i < purchases; ++i) {
            const QDate date = m_options.today.addDays(-(days - 1) + int(i * days / purchases));
            const QString prefix = date.toString(QStringLiteral("yyyyMM"));
            if (prefix != monthPrefix) {
                monthPrefix = prefix;
                sequence = 0;
            }
            const QString number = QStringLiteral("JH") + prefix + pad4(++sequence);
            // Purchases more than a week old are all posted. For newer ones a draw decides, and it
            // is made only then because the left side settles the older cases.
            const bool posted = date.daysTo(m_options.today) > 7 || uniform(0, 1);
            head << number << m_db.toStorage(date) << suppliers[uniform(0, int(suppliers.size()) - 1)]
                 << QStringLiteral("总仓") << QStringLiteral("Admin")
                 << (posted ? QVariant(QStringLiteral("已更新")) : QVariant());
            head.row();
            ++m_done.purchases;
            const int lines = uniform(3, 12);
            for (int l = 0; l < lines; ++l) {
                const Product& p = m_products[skewed(int(m_products.size()))];
                const double quantity = uniform(20, 1000);
                line << number << p.code << p.name << p.spec << p.unit << p.category << p.origin << quantity << p.cost
                     << round2(quantity * p.cost);
                line.row();
                ++m_done.purchaseLines;
            }
        }
        m_lastPurchasePrefix = monthPrefix;
        m_lastPurchaseSequence = sequence;
    }

    void payments()
    {
        Inserter ins(m_db, QStringLiteral("sk"), cols({u"日期", u"客户名称", u"收款金额"}));
        const qint64 payments = m_planned.payments;
        for (qint64 i = 0; i < payments; ++i) {
            // The offset runs from 0 to 729, so payments start 729 days back and end no later than
            // today. Each names a customer but is not matched to a note.
            const QDate date = m_options.today.addDays(-729 + int(i * 730 / payments));
            ins << m_db.toStorage(date) << m_customers[skewed(int(m_customers.size()))].name
                << double(uniform(5, 2000)) * 10.0;
            ins.row();
            ++m_done.payments;
        }
    }

    void counters()
    {
        // The counters continue where the demo documents stop, so the next note
        // entered this month follows the last demo note.
        const QString thisMonth = m_options.today.toString(QStringLiteral("yyyyMM"));
        // A last number counts only if it belongs to the current month. With three orders the
        // newest lies 121 days back, so its number is ignored and the counter starts from 0.
        auto next = [&](const QString& prefix, qint64 last) { return prefix == thisMonth ? last : 0; };
        // The note counter is stored as the next number, the other two as the last one used: after
        // note 41 and order 7 of this month, 42 and 7 are written.
        m_db.execute(
            QStringLiteral("UPDATE djno SET 送货单号 = :sh, 送货单日期 = :shm, 订单单号 = :dd, 订单日期 = :ddm, "
                           "进仓单号 = :jh, 进仓单日期 = :jhm"),
            {{QStringLiteral("sh"), next(m_lastNotePrefix, m_lastNoteSequence) + 1},
             {QStringLiteral("shm"), thisMonth},
             {QStringLiteral("dd"), next(m_lastOrderPrefix, m_lastOrderSequence)},
             {QStringLiteral("ddm"), thisMonth},
             {QStringLiteral("jh"), next(m_lastPurchasePrefix, m_lastPurchaseSequence)},
             {QStringLiteral("jhm"), thisMonth}});
    }

    Database& m_db;
    const DemoDataOptions& m_options;
    std::mt19937 m_rng;
    // The plan sets how far the loops run; m_done below counts what was really written and is what
    // callers get. They differ where pairs are skipped or line counts are drawn.
    DemoDataCounts m_planned;
    DemoDataCounts m_done;
    std::vector<Product> m_products;
    std::vector<Customer> m_customers;
    qint64 m_psidBase = 0;
    QHash<quint64, double> m_customerPrice;
    // Indexed by customer, holding indexes into m_products without duplicates.
    std::vector<std::vector<int>> m_pricedProducts;
    QString m_lastNotePrefix, m_lastOrderPrefix, m_lastPurchasePrefix;
    qint64 m_lastNoteSequence = 0, m_lastOrderSequence = 0, m_lastPurchaseSequence = 0;
};

} // namespace

// Turns the scale into row counts with a floor for each kind, so that even a tiny scale yields a
// usable set: at 0.0001 there are 20 products, 12 customers and 30 notes.
DemoDataCounts DemoData::plannedCounts(double scale)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // scale <= 0 would let NaN through.
    if (!(scale > 0))
        throw std::invalid_argument("scale must be positive");
    DemoDataCounts c;
    c.products = scaled(100000, scale, 20);
    c.customers = scaled(10000, scale, 12);
    c.customerPrices = scaled(50000, scale, 10);
    c.notes = scaled(300000, scale, 10);
    c.lines = c.notes * 5;
    c.orders = scaled(5000, scale, 3);
    c.orderLines = 0; // 1 to 6 per order
    c.suppliers = scaled(200, scale, 3);
    c.purchases = scaled(3000, scale, 3);
    c.purchaseLines = 0; // 3 to 12 per purchase
    c.payments = scaled(20000, scale, 5);
    return c;
}

// Commits only after the whole run has succeeded. An exception from a check or an insert leaves
// before commit() and reaches the caller.
DemoDataCounts DemoData::fill(Database& db, const DemoDataOptions& options)
{
    plannedCounts(options.scale); // rejects a bad scale before anything is written
    Transaction tx(db);
    Generator generator(db, options);
    const DemoDataCounts done = generator.run();
    tx.commit();
    return done;
}

DemoDataCounts DemoData::makeFile(const QString& file, const DemoDataOptions& options)
{
    const std::unique_ptr<Database> db = SQLiteCopy::openForLoad(file);
    // Must finish before the journal mode is changed below, because SQLite cannot leave
    // write-ahead logging while a transaction is open.
    const DemoDataCounts counts = fill(*db, options);
    // One self-contained file: no write-ahead log beside it when it is copied.
    db->scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
    if (options.progress)
        options.progress(QStringLiteral("统计信息…"));
    // Runs after all rows are in, so the planner statistics stored in the file describe the final
    // contents.
    db->execute(QStringLiteral("ANALYZE"));
    return counts;
}

// Returns an empty string on success and the error text otherwise. The mark is written only after
// the move has succeeded, so its presence tells that the load reached its end.
QString DemoData::loadMarked(const QString& file, Database& to, const QString& mark, const CopyProgress& progress)
{
    if (const QString problem = DataTransfer::moveInto(file, to, progress); !problem.isEmpty())
        return problem;
    try {
        Transaction tx(to);
        if (!to.tableExists(QStringLiteral("demo_mark")))
            to.execute(QStringLiteral("CREATE TABLE demo_mark (mark TEXT NOT NULL)"));
        // Clearing the table first leaves exactly one row, which isMarked() depends on.
        to.execute(QStringLiteral("DELETE FROM demo_mark"));
        to.execute(QStringLiteral("INSERT INTO demo_mark (mark) VALUES (:mark)"), {{QStringLiteral("mark"), mark}});
        tx.commit();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

// The table check comes first, so a database that was never marked gives false without a query on
// a missing table. Two rows, or another text, also give false.
bool DemoData::isMarked(const Database& db, const QString& mark)
{
    return db.tableExists(QStringLiteral("demo_mark"))
           && db.texts(QStringLiteral("SELECT mark FROM demo_mark")) == QStringList{mark};
}

CopyProgress DemoData::tenths(const std::function<void(const QString&)>& say)
{
    // The last step reported lives inside the returned callback, starting at -1 so that 0% is
    // announced. With a total of 200, 19 done says nothing new and 20 says 10%. A count that falls
    // back is announced again.
    return [say, last = -1](int done, int total) mutable {
        if (total <= 0)
            return; // a check going on
        // Widened before multiplying, since done * 10 would overflow an int above 214748364.
        const int tenth = int(qint64(done) * 10 / total);
        if (tenth != last)
            say(QStringLiteral("%1%").arg(tenth * 10));
        last = tenth;
    };
}

// Letters and digits from ASCII are kept in upper case and other ASCII is dropped, so 金龙 a4 gives
// JLA4. One unknown character beyond ASCII voids the whole result, while an empty text gives an
// empty code.
std::optional<QString> DemoData::pinyinInitials(QStringView text)
{
    QString code;
    code.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 128) {
            if (c.isLetterOrNumber())
                code += c.toUpper();
            continue;
        }
        const char initial = initials().value(c.unicode(), 0);
        if (!initial)
            return std::nullopt;
        code += QLatin1Char(initial);
    }
    return code;
}

// Words used by several categories, such as 加厚, appear once for each of them; callers get the list
// with its repeats.
QStringList DemoData::productWords()
{
    QStringList words;
    for (const char16_t* b : brands)
        words << s(b);
    for (const Category& c : categories()) {
        for (const char16_t* a : c.adjectives)
            words << s(a);
        for (const Noun& n : c.nouns)
            words << s(n.name);
    }
    return words;
}

QString DemoData::nameCharacters()
{
    QStringList parts;
    // Generic so that it accepts the fixed arrays as well as the vectors inside a category.
    const auto add = [&](const auto& list) {
        for (const char16_t* t : list)
            parts << s(t);
    };
    add(brands);
    add(origins);
    add(cities);
    add(trades);
    add(districts);
    add(surnames);
    add(givenNames);
    add(plates);
    add(issuers);
    add(salesmen);
    add(invoicing);
    add(shipping);
    add(paying);
    for (const Category& c : categories()) {
        parts << s(c.name);
        add(c.adjectives);
        for (const Noun& n : c.nouns) {
            parts << s(n.name) << s(n.unit);
            add(n.specs);
        }
    }
    // The fixed words customers, their shops, addresses and suppliers are named with.
    parts << QStringLiteral("集团有限公司店区路号实业工业园");
    // The set removes repeats and keeps the characters in code point order, so the result does not
    // depend on the order of the word lists. Whole code points are collected, and spaces and
    // control characters are left out.
    std::set<char32_t> seen;
    for (const QString& p : parts)
        for (const char32_t c : p.toUcs4())
            if (c > 0x20)
                seen.insert(c);
    QString out;
    for (const char32_t c : seen)
        out += QString::fromUcs4(&c, 1);
    return out;
}

// Shorter numbers are padded with zeros on the left, and of longer ones only the last twelve
// digits count.
QString DemoData::ean13(qint64 twelveDigits)
{
    const QString digits = QString::number(twelveDigits).rightJustified(12, QLatin1Char('0')).right(12);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += digits[i].digitValue() * (i % 2 == 0 ? 1 : 3);
    // For 690000012345 the weighted sum is 12 + 3 * 18 = 66, so the check digit is 4. The outer
    // remainder turns 10 into 0 when the sum is already a multiple of ten.
    return digits + QString::number((10 - sum % 10) % 10);
}

} // namespace ostrel
