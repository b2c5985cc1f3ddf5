#include "printing/LayoutFill.h"

#include "core/StockQuantity.h"
#include "domain/NoteFields.h"
#include "report/DisplayFormat.h"
#include "report/Expression.h"
#include "report/Report.h"

#include <QImage>
#include <QRegularExpression>

namespace ostrel {

namespace {
// The band of a general layout that carries the customer's balance (上次欠款, 累计欠款).
const QString BalanceBand = QStringLiteral("Balance");
// The same figures on a fixed-row form, which has no bands to leave out: captions and values.
const char* const BalanceObjects[] = {"sqqkbt", "sqqk", "ljqkbt", "ljqk"};
} // namespace

// A field the row lacks becomes an empty text. The note number serves twice, as the printed number
// and as the barcode value.
PrintSource PrintSource::ofSavedNote(const QVariantMap& note)
{
    PrintSource s;
    s.number = note.value(QStringLiteral("送货单号")).toString();
    s.barcodeValue = s.number;
    s.dateText = note.value(QStringLiteral("日期")).toString();
    s.amountInWords = note.value(QStringLiteral("大写金额")).toString();
    // A null total stays unset instead of becoming 0, so the amount boxes and mxx are not filled
    // with a zero amount.
    const QVariant total = note.value(QStringLiteral("总金额"));
    if (total.isValid() && !total.isNull())
        s.total = total.toDouble();
    return s;
}

// Names are compared exactly, so one differing character or space sends a format to the general
// family, where no row objects are written.
FormatFamily formatFamily(const QString& name)
{
    if (name == QStringLiteral("Corvane格式(套打)"))
        return FormatFamily::FormA;
    if (name == QStringLiteral("Mirtel格式(套打)"))
        return FormatFamily::FormB;
    if (name == QStringLiteral("Tolvane送货格式") || name == QStringLiteral("Tolvane收据格式"))
        return FormatFamily::FormC;
    return FormatFamily::General;
}

namespace {
// Both names belong to the general family; the one thing this test adds is the ywmc text in
// fillGeneral.
bool isQuenby(const QString& name)
{
    return name == QStringLiteral("Quenby格式") || name == QStringLiteral("Quenby格式(不打单价)");
}

QString twoDecimals(double v)
{
    // Rounded on the decimal value as written (2.675 → 2.68), as the report's own formats do.
    return report::formatDecimal(v, 2, false);
}

// A field of a row as plain text; a null or missing field gives an empty text.
QString fieldText(const QVariantMap& row, const QString& field)
{
    return report::valueToText(row.value(field));
}

} // namespace

// The decimal point is dropped because the form's boxes separate the digits: 85 becomes 8500. Nine
// characters are kept, which holds 1234567.89 in full as 123456789.
QString LayoutFill::digitString(double amount)
{
    return twoDecimals(amount).remove(QLatin1Char('.')).left(9);
}

std::optional<QStringList> LayoutFill::amountBoxes(double total)
{
    // Pre-printed forms use 貳, not the 贰 of the capitals text.
    static const QStringList capitals = {
        QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("貳"), QStringLiteral("叁"), QStringLiteral("肆"),
        QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"), QStringLiteral("捌"), QStringLiteral("玖")};
    // The last two digits are the decimals, so eight digits reach up to 999999.99.
    const QString digits = twoDecimals(total).remove(QLatin1Char('.'));
    // A negative total has no boxes to go in; more than eight digits do not fit.
    if (digits.size() > 8 || digits.startsWith(QLatin1Char('-')))
        return std::nullopt;
    // Zeros fill up from the left so that the last digit lands in the last box: 1234.5 gives
    // 123450, then 零零壹貳叁肆伍零. The minus sign had to be ruled out above, since it has no digit value
    // to index with.
    QStringList boxes(8 - digits.size(), capitals.first());
    for (QChar d : digits)
        boxes << capitals.at(d.digitValue());
    return boxes;
}

// Accepts 1 to 8 decimals, as a number or as text with spaces around it. Null, 0, 9 or other text
// gives an empty result, which fillGeneral takes as "keep the layout's format".
QString LayoutFill::unitPriceFormat(const QVariant& decimals)
{
    bool ok = false;
    const int n = decimals.toString().trimmed().toInt(&ok);
    if (decimals.isNull() || !ok || n < 1 || n > 8)
        return {};
    // arg replaces the lowest-numbered marker, here %1, so the leading %2 survives as part of the
    // format: 3 gives "%2.3n".
    return QStringLiteral("%2.%1n").arg(n);
}

// Both numbers are needed; with just one of them the whole text is empty and dhcz is blanked.
QString LayoutFill::phoneAndFax(const QVariant& phone, const QVariant& fax)
{
    // An empty field counts as missing: "传真: " with nothing after it helps nobody.
    const QString p = phone.toString();
    const QString f = fax.toString();
    if (phone.isNull() || fax.isNull() || p.isEmpty() || f.isEmpty())
        return {};
    return QStringLiteral("电话: ") + p + QStringLiteral(" 传真: ") + f;
}

// Going through a number gives numeric text the same form as a real number; a value that does not
// convert is printed as its own text.
QString LayoutFill::quantityText(const QVariant& v)
{
    const std::optional<double> n = report::toNumber(v);
    return n ? report::valueToText(*n) : report::valueToText(v);
}

QString LayoutFill::twoDecimalText(const QVariant& v)
{
    const std::optional<double> n = report::toNumber(v);
    return n ? twoDecimals(*n) : report::valueToText(v);
}

// A field missing from the company row gives an empty text, and callers write that too, so it
// replaces whatever the layout had.
QString LayoutFill::company(const char* field) const
{
    return m_company.value(QString::fromUtf8(field)).toString();
}

// Switches the object on or off for both screen and paper, but does not load the picture;
// setCompanyBlock does that. Forms A and B do not call setCompanyBlock, so there the flag acts on
// the picture stored in the layout.
void LayoutFill::applyLogo()
{
    if (!m_report.hasObject(QStringLiteral("gsbz")))
        return;
    const bool show = m_company.value(QStringLiteral("是否打印标志")).toBool();
    m_report.setVisible(QStringLiteral("gsbz"), show);
    m_report.setPrintable(QStringLiteral("gsbz"), show);
}

// m1 stands for the whole set: without it none of the boxes is written. A total that does not fit
// leaves all eight as the layout has them, never partly filled.
void LayoutFill::setAmountBoxes(const std::optional<double>& total)
{
    if (!total || !m_report.hasObject(QStringLiteral("m1")))
        return;
    const std::optional<QStringList> boxes = amountBoxes(*total);
    if (!boxes)
        return;
    // amountBoxes returns exactly eight entries, so the index stays in range; entry 0 goes to m1.
    for (int i = 0; i < 8; ++i)
        m_report.setText(QStringLiteral("m%1").arg(i + 1), boxes->at(i));
}

// 2024年05月01日 gives yy 24, mm 05 and dd 01. The pattern is anchored at the start only, so a time
// after the day does no harm, but month and day need two digits: 2024年5月1日 does not match and
// leaves the three objects unchanged.
void LayoutFill::setDateParts(const QString& dateText)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})年(\\d{2})月(\\d{2})日"));
    const QRegularExpressionMatch m = form.match(dateText.trimmed());
    if (!m.hasMatch())
        return;
    m_report.setText(QStringLiteral("yy"), m.captured(1).right(2));
    m_report.setText(QStringLiteral("mm"), m.captured(2));
    m_report.setText(QStringLiteral("dd"), m.captured(3));
}

void LayoutFill::fillGeneral(const QString& formatName, const PrintSource& source, FillPurpose purpose,
                             bool customerHidesPrices)
{
    report::Report& r = m_report;
    r.setText(QStringLiteral("kdr"), issuer());
    r.setText(QStringLiteral("shr"), company("送货人"));
    r.setText(QStringLiteral("shdbz"), company("送货单备注"));
    const QString priceFormat = unitPriceFormat(m_company.value(QStringLiteral("小数位数")));
    if (!priceFormat.isEmpty())
        r.setDisplayFormat(QStringLiteral("memo22"), priceFormat);

    if (purpose == FillPurpose::Preview) {
        if (customerHidesPrices) {
            for (const char* name : {"memo22", "memo23", "memo29", "dxje", "ssdj"})
                r.setVisible(QString::fromLatin1(name), false);
        }
        if (r.hasObject(QStringLiteral("yy")))
            setDateParts(source.dateText);
    }

    setCompanyBlock();
    if (isQuenby(formatName))
        r.setText(QStringLiteral("ywmc"), company("英文名称"));
    r.setText(QStringLiteral("yx"), company("公司邮箱"));
    r.setText(QStringLiteral("sj"), company("手机"));
    r.setText(QStringLiteral("lxr"), company("联系人"));
    r.setText(QStringLiteral("qq"), company("qq"));

    r.setText(QStringLiteral("shrq"), source.dateText);
    r.setText(QStringLiteral("shdno"), source.number);
    r.setText(QStringLiteral("dxje"), source.amountInWords);
    // The note-number barcode (signed copies are scanned back): on the barcode format, and on
    // any layout whose barcode is left empty for it; a barcode the layout gives a value keeps it.
    const report::LayoutObject* barcode = r.findObject(QStringLiteral("shdbc"));
    if (formatName == QStringLiteral("Palvick格式") || (barcode && barcode->text.isEmpty()))
        r.setBarcodeValue(QStringLiteral("shdbc"), source.barcodeValue);
    // The balance row prints only when the company asks for it; without it its space goes too.
    r.setBandVisible(BalanceBand, m_company.value(QStringLiteral("打印欠款")).toBool());
    setAmountBoxes(source.total);
}

namespace {
bool setAndNot(const QVariant& v, double plain)
{
    const std::optional<double> n = report::toNumber(v);
    return n && *n != plain;
}
} // namespace

// 散数 with 散数单价 and 折扣 print only where a line of the note has them; a column left out
// gives its room to the product name, so the row stays one table across the page.
void LayoutFill::hideUnusedColumns(const QList<QVariantMap>& lines)
{
    report::Report& r = m_report;
    const report::LayoutObject* name = r.findObject(QStringLiteral("spmc"));
    if (!name)
        return;
    bool loose = false;
    bool discount = false;
    for (const QVariantMap& l : lines) {
        loose = loose || setAndNot(l.value(QStringLiteral("散数")), 0);
        discount = discount || setAndNot(l.value(QStringLiteral("折扣")), 100); // 100 charges in full
    }
    QStringList hidden;
    if (!discount)
        hidden << QStringLiteral("zk");
    if (!loose)
        hidden << QStringLiteral("ssdj") << QStringLiteral("sssl");

    // The row's bands, with each object's place as it will print.
    QHash<QString, QRectF> rects;
    for (const report::Band& b : r.layout().bands) {
        if (b.kind != report::BandKind::ColumnHeader && b.kind != report::BandKind::MasterData
            && b.kind != report::BandKind::MasterFooter)
            continue;
        for (const report::LayoutObject& o : b.objects)
            if (!o.name.isEmpty())
                rects.insert(o.name, o.rect);
    }
    constexpr double eps = 0.01;
    // From the right, so each column is taken out of the table as it stands.
    for (const QString& column : hidden) {
        const report::LayoutObject* cell = r.findObject(column);
        if (!cell || !rects.contains(cell->name))
            continue;
        const double h0 = rects.value(cell->name).left();
        const double h1 = rects.value(cell->name).right();
        const double w = h1 - h0;
        const double a = rects.value(name->name).left();
        const double b = rects.value(name->name).right();
        if (h0 < b - eps)
            continue; // only columns right of the name give it room
        for (auto it = rects.begin(); it != rects.end(); ++it) {
            QRectF& q = it.value();
            const bool inColumn = std::abs(q.left() - h0) < eps && std::abs(q.right() - h1) < eps;
            if (inColumn) {
                r.setVisible(it.key(), false);
                q.setWidth(0);
                continue;
            }
            if (q.left() <= a + eps && q.right() >= b - eps && q.right() <= h0 + eps)
                q.setRight(q.right() + w); // spans the name: 合计, the capitals caption
            else if (q.left() >= b - eps && q.right() <= h0 + eps)
                q.translate(w, 0); // between the name and the column
            else if (q.left() >= b - eps && q.left() < h0 - eps && q.right() > h0 + eps)
                q.setLeft(q.left() + w); // starts before the column, ends beyond it
            else
                continue;
            r.setGeometry(it.key(), q);
        }
    }
}

// The name typed at sign-in wins; the stored one is used when nothing was typed.
QString LayoutFill::signedInName() const
{
    return m_session.enteredName.isEmpty() ? m_session.storedName : m_session.enteredName;
}

// A company setting chooses between the signed-in user and the fixed name in the company row. kdry
// on form B bypasses this choice and takes signedInName directly.
QString LayoutFill::issuer() const
{
    return m_company.value(QStringLiteral("打印用户名")).toBool() ? signedInName() : company("开单人");
}

// gsmc, gsdz, dhcz, wz and the logo picture: the company block shared by the general
// family and form C.
void LayoutFill::setCompanyBlock()
{
    report::Report& r = m_report;
    r.setText(QStringLiteral("gsmc"), company("中文名称"));
    r.setText(QStringLiteral("gsdz"), company("公司地址"));
    r.setText(QStringLiteral("dhcz"),
              phoneAndFax(m_company.value(QStringLiteral("公司电话")), m_company.value(QStringLiteral("公司传真"))));
    // Without logo data the layout keeps its own picture. Whether it shows is decided by
    // applyLogo, which fill runs earlier and which this does not undo.
    const QByteArray logo = m_company.value(QStringLiteral("公司图标")).toByteArray();
    if (!logo.isEmpty())
        r.setPicture(QStringLiteral("gsbz"), QImage::fromData(logo));
    r.setText(QStringLiteral("wz"), company("公司网址"));
}

// A total of 1234.5 prints as ￥1234.50. Without a total mxx is left alone: blank on forms B and C,
// which clear it first, and the layout's own text on form A.
void LayoutFill::setTotalText(const NoteToPrint& note)
{
    if (note.source.total)
        m_report.setText(QStringLiteral("mxx"), QStringLiteral("￥") + twoDecimals(*note.source.total));
}

// Column "p" with 4 rows empties p1 to p4. It has to run before the lines and the total are
// written, or it would wipe them.
void LayoutFill::clearRows(const QStringList& columns, int rows)
{
    for (const QString& column : columns) {
        for (int i = 1; i <= rows; ++i)
            m_report.setText(column + QString::number(i), QString());
    }
    m_report.setText(QStringLiteral("mxx"), QString());
}

int LayoutFill::rowCount(FormatFamily family)
{
    switch (family) {
    case FormatFamily::FormA:
    case FormatFamily::FormC:
        return 6;
    case FormatFamily::FormB:
        return 4;
    case FormatFamily::General:
        // The general family has no row objects, and the 0 below makes printedLines return an
        // empty list for it.
        break;
    }
    return 0;
}

int LayoutFill::sheetCount(FormatFamily family, int lines)
{
    const int rows = rowCount(family);
    return rows == 0 ? 1 : std::max(1, (lines + rows - 1) / rows);
}

QString LayoutFill::sheetsQuestion(const QString& formatName, int sheets)
{
    if (sheets <= 1)
        return {};
    return QStringLiteral("“%1”每张只能印%2行，这张送货单要打印%3张（后面几张印“续页”，合计在最后一张）。\n"
                          "请放好%3张纸，是否打印？")
        .arg(formatName)
        .arg(rowCount(formatFamily(formatName)))
        .arg(sheets);
}

// The lines that go into the rows: the current note prints only lines with a quantity or
// loose pieces, whatever the caller's list holds; every one of them, sheet after sheet.
QList<QVariantMap> LayoutFill::printedLines(const NoteToPrint& note) const
{
    QList<QVariantMap> out;
    for (const QVariantMap& line : note.lines) {
        if (note.kind == NoteKind::Current
            && !lineHasQuantity(storedNumber(line.value(NoteField::Quantity)), storedNumber(line.value(NoteField::Loose))))
            continue;
        out << line;
    }
    return out;
}

// Unit, quantity, price and the amount as a digit string under its boxes: the
// same on the forms that have them.
void LayoutFill::setRowAmounts(int sheet, const QString& row, const QVariantMap& line)
{
    put(sheet, QStringLiteral("w") + row, fieldText(line, QStringLiteral("单位")));
    put(sheet, QStringLiteral("s") + row, quantityText(line.value(QStringLiteral("数量"))));
    put(sheet, QStringLiteral("j") + row, twoDecimalText(line.value(QStringLiteral("售价"))));
    const std::optional<double> amount = report::toNumber(line.value(QStringLiteral("金额")));
    put(sheet, QStringLiteral("je") + row, amount ? digitString(*amount) : QString());
}

void LayoutFill::startSheets(FormatFamily family, int lines)
{
    m_sheets = QList<QHash<QString, QString>>(sheetCount(family, lines));
}

void LayoutFill::put(int sheet, const QString& name, const QString& text)
{
    m_sheets[sheet].insert(name, text);
}

void LayoutFill::finishSheets(bool amountInWords)
{
    const int sheets = int(m_sheets.size());
    for (int k = 0; k < sheets; ++k) {
        if (sheets > 1)
            put(k, QStringLiteral("ym"), QStringLiteral("第%1页 共%2页").arg(k + 1).arg(sheets));
        if (k > 0)
            put(k, QStringLiteral("xy"), QStringLiteral("续页"));
        if (k == sheets - 1)
            break;
        put(k, QStringLiteral("mxx"), QString());
        // The balance goes with the total, on the last sheet.
        for (const char* name : BalanceObjects)
            put(k, QString::fromLatin1(name), QString());
        if (amountInWords)
            put(k, QStringLiteral("dxje"), QString());
        if (m_report.hasObject(QStringLiteral("m1")))
            for (int i = 1; i <= 8; ++i)
                put(k, QStringLiteral("m%1").arg(i), QString());
    }
    m_report.setSheetTexts(m_sheets);
}

void LayoutFill::fillFormA(const NoteToPrint& note)
{
    report::Report& r = m_report;
    const QVariantMap& h = note.header;
    r.setText(QStringLiteral("kfmc"), fieldText(h, QStringLiteral("客户名称")));
    r.setText(QStringLiteral("shdz"), fieldText(h, QStringLiteral("送货地址")));
    if (note.kind == NoteKind::Current)
        r.setText(QStringLiteral("rem"), fieldText(h, QStringLiteral("备注")));
    setDateParts(note.source.dateText);

    const QList<QVariantMap> lines = printedLines(note);
    const int rows = rowCount(FormatFamily::FormA);
    startSheets(FormatFamily::FormA, int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantMap& l = lines.at(i);
        const int sheet = i / rows;
        const QString n = QString::number(i % rows + 1);
        put(sheet, QStringLiteral("d") + n, fieldText(l, QStringLiteral("采购单号")));
        put(sheet, QStringLiteral("p") + n, fieldText(l, QStringLiteral("名称")));
        put(sheet, QStringLiteral("g") + n, fieldText(l, QStringLiteral("规格型号")));
        setRowAmounts(sheet, n, l);
    }

    setAmountBoxes(note.source.total);
    setTotalText(note);
    // The ticks and fixed terms the form asks to be marked on every note.
    for (const char* mark : {"xj", "yj", "zp", "rmb", "gb", "my", "bhs", "ps", "zzs"})
        r.setText(QString::fromLatin1(mark), QStringLiteral("√"));
    r.setText(QStringLiteral("ts"), QStringLiteral("30"));
    r.setText(QStringLiteral("sl"), QStringLiteral("17%"));
    finishSheets(false);
}

void LayoutFill::fillFormB(const NoteToPrint& note)
{
    report::Report& r = m_report;
    const QVariantMap& h = note.header;
    const int rows = rowCount(FormatFamily::FormB);
    clearRows({QStringLiteral("js"), QStringLiteral("p"), QStringLiteral("g"), QStringLiteral("w"), QStringLiteral("s"),
               QStringLiteral("j"), QStringLiteral("je")},
              rows);

    r.setText(QStringLiteral("kfmc"), fieldText(h, QStringLiteral("客户名称")));
    r.setText(QStringLiteral("shdz"), fieldText(h, QStringLiteral("送货地址")));
    r.setText(QStringLiteral("shdno"), note.source.barcodeValue);
    r.setText(QStringLiteral("shrq"), note.source.dateText);
    r.setText(QStringLiteral("lxdh"), fieldText(h, QStringLiteral("联系电话")));
    if (note.kind == NoteKind::Current) {
        r.setText(QStringLiteral("lxr"), fieldText(h, QStringLiteral("联系人")));
    } else {
        // The saved note keeps the contact and the kind of sale in its spare fields; a null
        // one leaves the form's own text.
        if (!h.value(QStringLiteral("其它1")).isNull())
            r.setText(QStringLiteral("lxr"), fieldText(h, QStringLiteral("其它1")));
        if (!h.value(QStringLiteral("其它2")).isNull())
            r.setText(QStringLiteral("xslx"), fieldText(h, QStringLiteral("其它2")));
    }

    const QList<QVariantMap> lines = printedLines(note);
    startSheets(FormatFamily::FormB, int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantMap& l = lines.at(i);
        const int sheet = i / rows;
        const QString n = QString::number(i % rows + 1);
        put(sheet, QStringLiteral("js") + n, quantityText(l.value(QStringLiteral("散数"))));
        put(sheet, QStringLiteral("p") + n, fieldText(l, QStringLiteral("名称")));
        put(sheet, QStringLiteral("g") + n, fieldText(l, QStringLiteral("规格型号")));
        put(sheet, QStringLiteral("w") + n, fieldText(l, QStringLiteral("单位")));
        put(sheet, QStringLiteral("s") + n, quantityText(l.value(QStringLiteral("数量"))));
        put(sheet, QStringLiteral("j") + n, twoDecimalText(l.value(QStringLiteral("售价"))));
        put(sheet, QStringLiteral("je") + n, twoDecimalText(l.value(QStringLiteral("金额"))));
    }

    r.setText(QStringLiteral("dxje"), note.source.amountInWords);
    setTotalText(note);
    r.setText(QStringLiteral("ywy"), note.salesman);
    r.setText(QStringLiteral("kdry"), signedInName());
    finishSheets(true);
}

void LayoutFill::fillFormC(const NoteToPrint& note)
{
    report::Report& r = m_report;
    const QVariantMap& h = note.header;
    const bool current = note.kind == NoteKind::Current;
    const int rows = rowCount(FormatFamily::FormC);
    clearRows({QStringLiteral("d"), QStringLiteral("p"), QStringLiteral("g"), QStringLiteral("w"), QStringLiteral("s"),
               QStringLiteral("j"), QStringLiteral("je")},
              rows);

    r.setText(QStringLiteral("kfmc"), fieldText(h, QStringLiteral("客户名称")));
    r.setText(QStringLiteral("shdz"), fieldText(h, QStringLiteral("送货地址")));
    r.setText(QStringLiteral("shrq"), note.source.dateText);
    setCompanyBlock();
    if (current)
        r.setText(QStringLiteral("ddno"), fieldText(h, QStringLiteral("订单号码")));
    else if (!h.value(QStringLiteral("其它1")).isNull())
        r.setText(QStringLiteral("ddno"), fieldText(h, QStringLiteral("其它1")));

    const QList<QVariantMap> lines = printedLines(note);
    startSheets(FormatFamily::FormC, int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        const QVariantMap& l = lines.at(i);
        const int sheet = i / rows;
        const QString n = QString::number(i % rows + 1);
        const QString name = fieldText(l, QStringLiteral("名称"));
        const QString spec = fieldText(l, QStringLiteral("规格型号"));
        QString product = name;
        if (current) {
            // The entry grid has no room for both, so the form joins them: 螺丝 / M6.
            if (!name.isEmpty() && !spec.isEmpty())
                product = name + QStringLiteral(" / ") + spec;
            else if (name.isEmpty())
                product = spec;
        }
        put(sheet, QStringLiteral("d") + n, fieldText(l, QStringLiteral("商品编号")));
        put(sheet, QStringLiteral("p") + n, product);
        put(sheet, QStringLiteral("g") + n, current ? fieldText(l, QStringLiteral("备注")) : spec);
        setRowAmounts(sheet, n, l);
    }

    setAmountBoxes(note.source.total);
    setTotalText(note);
    finishSheets(false);
}

void LayoutFill::fill(const QString& formatName, const NoteToPrint& note, FillPurpose purpose, bool customerHidesPrices)
{
    const FormatFamily family = formatFamily(formatName);
    if (purpose == FillPurpose::DirectPrint || family == FormatFamily::General || family == FormatFamily::FormC)
        applyLogo();
    if (family != FormatFamily::General) {
        // A form has no band to leave out: its balance objects print only when the company asks.
        const bool balance = m_company.value(QStringLiteral("打印欠款")).toBool();
        for (const char* name : BalanceObjects)
            m_report.setVisible(QString::fromLatin1(name), balance);
    }
    switch (family) {
    case FormatFamily::General:
        fillGeneral(formatName, note.source, purpose, customerHidesPrices);
        hideUnusedColumns(printedLines(note));
        break;
    case FormatFamily::FormA:
        fillFormA(note);
        break;
    case FormatFamily::FormB:
        fillFormB(note);
        break;
    case FormatFamily::FormC:
        fillFormC(note);
        break;
    }
}

} // namespace ostrel
