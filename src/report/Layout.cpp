/*
 * Turns report layouts into JSON and back, and looks up bands and objects in a loaded layout.
 * Loading runs from file to bytes to a parsed document, which a Reader checks from the top down:
 * header, page, bands, then the objects in each band. The first problem throws a LayoutError, so a
 * caller gets either a complete layout or none. Saving builds the JSON tree and leaves out many
 * values that equal what the Reader assumes for a missing key, so a default has to be changed on
 * both sides together. The name tables serve both directions.
 */
#include "report/Layout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSet>

namespace ostrel::report {

// The base class gets the finished text as UTF-8 for what(), while the two parts are also kept for
// message(). Both values go in through one arg call, so a "%2" inside a path stays as it stands.
LayoutError::LayoutError(const QString& source, const QString& reason)
    : std::runtime_error(QStringLiteral("Layout %1: %2").arg(source, reason).toStdString()),
      m_source(source),
      m_reason(reason)
{
}

// Rebuilds the text from the stored parts as a QString, so callers need not convert what() back
// from UTF-8.
QString LayoutError::message() const
{
    return QStringLiteral("Layout %1: %2").arg(m_source, m_reason);
}

// Changes only A to Z, so "Ä" and "ä" stay different. The loop edits a copy, and the caller's
// string is untouched.
QString asciiLower(const QString& s)
{
    QString out = s;
    for (QChar& c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

bool equalsIgnoringAsciiCase(const QString& a, const QString& b)
{
    // Lowering ASCII letters never changes the length, so a difference in size settles the answer
    // without building two lowered copies.
    if (a.size() != b.size())
        return false;
    return asciiLower(a) == asciiLower(b);
}

// The paper area left inside the margins, in millimetres: a page 210 wide with margins of 10 and
// 15 leaves 185. Margins that are too large give a zero or negative size, which Reader::layout
// tests for to refuse the page.
QRectF PageSetup::contentRectMm() const
{
    return QRectF(marginLeftMm, marginTopMm, pageWidthMm() - marginLeftMm - marginRightMm,
                  pageHeightMm() - marginTopMm - marginBottomMm);
}

namespace {

struct NamePair {
    BandKind kind;
    const char* name;
};
// These names are what layout files contain, so changing one makes existing files fail to load. A
// kind without a row here would be saved with an empty type, which the reader then refuses.
constexpr NamePair bandNames[] = {
    {BandKind::ReportTitle, "reportTitle"},   {BandKind::PageHeader, "pageHeader"},
    {BandKind::ColumnHeader, "columnHeader"}, {BandKind::MasterData, "masterData"},
    {BandKind::MasterFooter, "masterFooter"}, {BandKind::Summary, "summary"},
    {BandKind::PageFooter, "pageFooter"},     {BandKind::Overlay, "overlay"},
};

struct BarcodePair {
    BarcodeType type;
    const char* name;
};
// Code matching one of these names when loading ignores ASCII case, unlike the band and object
// type names, so "QR" and "qr" both load. Saving writes the spelling given here.
constexpr BarcodePair barcodeNames[] = {
    {BarcodeType::Code128, "code128"},
    {BarcodeType::Ean13, "ean13"},
    {BarcodeType::Code39, "code39"},
    {BarcodeType::QrCode, "qr"},
};

struct KindPair {
    ObjectKind kind;
    const char* name;
};
// Used by Reader::object and objectToJson. A kind without a row would be saved with no "type" key
// and come back as a text object, because that is the reader's default.
constexpr KindPair objectKinds[] = {
    {ObjectKind::Text, "text"}, {ObjectKind::Picture, "picture"},     {ObjectKind::Barcode, "barcode"},
    {ObjectKind::Line, "line"}, {ObjectKind::Rectangle, "rectangle"},
};

// The words must match those Reader::object compares against, since the two lists are written out
// separately. The switch has no default, which lets a compiler warn when a new enum value is not
// handled.
QString hAlignName(HAlign a)
{
    switch (a) {
    case HAlign::Left:
        return QStringLiteral("left");
    case HAlign::Center:
        return QStringLiteral("center");
    case HAlign::Right:
        return QStringLiteral("right");
    case HAlign::Justify:
        return QStringLiteral("justify");
    }
    return {};
}

QString vAlignName(VAlign a)
{
    switch (a) {
    case VAlign::Top:
        return QStringLiteral("top");
    case VAlign::Center:
        return QStringLiteral("center");
    case VAlign::Bottom:
        return QStringLiteral("bottom");
    }
    return {};
}

// Opaque colours become #rrggbb; others put the alpha first, so red with alpha 128 becomes
// #80ff0000. An invalid colour becomes empty text, which Reader::color turns back into an invalid
// colour.
QString colorText(const QColor& c)
{
    if (!c.isValid())
        return {};
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// Reads one layout; every failure throws with a path-like location inside the document.
class Reader {
public:
    explicit Reader(QString source) : m_source(std::move(source)) {}

    // Because this never returns, code after a failed check can rely on the value, as where an
    // optional is dereferenced right after its test. An empty place leaves out the prefix, for
    // problems that concern the whole document.
    [[noreturn]] void fail(const QString& where, const QString& what) const
    {
        throw LayoutError(m_source, where.isEmpty() ? what : QStringLiteral("%1: %2").arg(where, what));
    }

    // A missing key and an explicit null both give the default. Text is not converted: "5" in
    // quotes is an error.
    double number(const QJsonObject& o, const char* key, double def, const QString& where) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isDouble())
            fail(where, QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
        return v.toDouble();
    }

    // Zero is allowed here; callers that need a positive size, such as the paper, test for it
    // themselves.
    double length(const QJsonObject& o, const char* key, double def, const QString& where) const
    {
        const double v = number(o, key, def, where);
        if (v < 0)
            fail(where, QStringLiteral("\"%1\" must not be negative").arg(QLatin1String(key)));
        return v;
    }

    bool boolean(const QJsonObject& o, const char* key, bool def, const QString& where) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isBool())
            fail(where, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return v.toBool();
    }

    QString string(const QJsonObject& o, const char* key, const QString& where, const QString& def = {}) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return def;
        if (!v.isString())
            fail(where, QStringLiteral("\"%1\" must be text").arg(QLatin1String(key)));
        return v.toString();
    }

    QColor color(const QJsonObject& o, const char* key, const QColor& def, const QString& where) const
    {
        // The control character stands for "key absent", so that absence and empty text can be
        // told apart: a missing or null key gives the default, while "" means no colour at all.
        const QString s = string(o, key, where, QStringLiteral("\x01"));
        if (s == QStringLiteral("\x01"))
            return def;
        if (s.isEmpty())
            return {};
        QColor c = QColor::fromString(s);
        if (!c.isValid())
            fail(where, QStringLiteral("\"%1\" is not a colour: %2").arg(QLatin1String(key), s));
        return c;
    }

    QByteArray base64(const QJsonObject& o, const char* key, const QString& where) const
    {
        const QString s = string(o, key, where);
        if (s.isEmpty())
            return {};
        // Decoding stops with an error at the first character outside the base64 alphabet, instead
        // of skipping it and returning damaged data. Characters outside Latin-1 become "?" in the
        // conversion and are refused the same way.
        auto r = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            fail(where, QStringLiteral("\"%1\" is not base64 data").arg(QLatin1String(key)));
        return *r;
    }

    FontSpec font(const QJsonObject& o, const QString& where) const
    {
        // Starts from the defaults of FontSpec, so a font object that gives only "bold" keeps the
        // default family and size. objectToJson compares with the same defaults to decide whether
        // a font is written.
        FontSpec f;
        f.family = string(o, "family", where, f.family);
        f.sizePt = number(o, "size", f.sizePt, where);
        if (f.sizePt <= 0)
            fail(where, QStringLiteral("font size must be positive"));
        f.bold = boolean(o, "bold", false, where);
        f.italic = boolean(o, "italic", false, where);
        f.underline = boolean(o, "underline", false, where);
        return f;
    }

    LayoutObject object(const QJsonObject& o, const QString& where) const
    {
        LayoutObject obj;
        obj.name = string(o, "name", where);
        // From here on messages carry the object's name if it has one, for instance: band "Lines"
        // "Total1". Only a bad "name" itself is reported under the band alone.
        const QString at = obj.name.isEmpty() ? where : QStringLiteral("%1 \"%2\"").arg(where, obj.name);
        // A missing type means text, but a type that is present must match a table entry exactly,
        // including case.
        const QString kind = string(o, "type", at, QStringLiteral("text"));
        bool known = false;
        for (const auto& k : objectKinds) {
            if (kind == QLatin1String(k.name)) {
                obj.kind = k.kind;
                known = true;
            }
        }
        if (!known)
            fail(at, QStringLiteral("unknown object type \"%1\"").arg(kind));
        // The position may be negative, while width and height may not.
        obj.rect =
            QRectF(number(o, "x", 0, at), number(o, "y", 0, at), length(o, "width", 0, at), length(o, "height", 0, at));
        obj.text = string(o, "text", at);
        // A font that is present must be an object, so even an explicit null is refused here,
        // unlike the simple values, where null counts as absent.
        if (o.contains(QLatin1String("font"))) {
            if (!o.value(QLatin1String("font")).isObject())
                fail(at, QStringLiteral("\"font\" must be an object"));
            obj.font = font(o.value(QLatin1String("font")).toObject(), at);
        }
        // Text defaults to black and the background to an invalid colour, meaning none.
        // objectToJson omits exactly these two cases.
        obj.color = color(o, "color", Qt::black, at);
        obj.background = color(o, "background", QColor(), at);
        if (o.contains(QLatin1String("frame"))) {
            const QJsonObject f = o.value(QLatin1String("frame")).toObject();
            obj.frame.left = boolean(f, "left", false, at);
            obj.frame.top = boolean(f, "top", false, at);
            obj.frame.right = boolean(f, "right", false, at);
            obj.frame.bottom = boolean(f, "bottom", false, at);
            obj.frame.widthMm = length(f, "width", obj.frame.widthMm, at);
            obj.frame.color = color(f, "color", Qt::black, at);
        }
        const QString ha = string(o, "hAlign", at, QStringLiteral("left"));
        if (ha == u"left")
            obj.hAlign = HAlign::Left;
        else if (ha == u"center")
            obj.hAlign = HAlign::Center;
        else if (ha == u"right")
            obj.hAlign = HAlign::Right;
        else if (ha == u"justify")
            obj.hAlign = HAlign::Justify;
        else
            fail(at, QStringLiteral("unknown hAlign \"%1\"").arg(ha));
        const QString va = string(o, "vAlign", at, QStringLiteral("top"));
        if (va == u"top")
            obj.vAlign = VAlign::Top;
        else if (va == u"center")
            obj.vAlign = VAlign::Center;
        else if (va == u"bottom")
            obj.vAlign = VAlign::Bottom;
        else
            fail(at, QStringLiteral("unknown vAlign \"%1\"").arg(va));
        obj.wordWrap = boolean(o, "wordWrap", false, at);
        obj.cells = o.value(u"cells").toInt(0);
        if (obj.cells < 0 || obj.cells > 64)
            fail(at, QStringLiteral("cells must be 0 to 64"));
        obj.visible = boolean(o, "visible", true, at);
        obj.printable = boolean(o, "printable", true, at);
        obj.displayFormat = string(o, "format", at);
        obj.lineWidthMm = length(o, "lineWidth", obj.lineWidthMm, at);
        obj.picture = base64(o, "picture", at);
        obj.keepAspect = boolean(o, "keepAspect", true, at);
        // Barcode settings are read for barcode objects only, so an unknown "barcodeType" on
        // another kind of object raises no error.
        if (obj.kind == ObjectKind::Barcode) {
            const QString bt = string(o, "barcodeType", at, QStringLiteral("code128"));
            auto t = barcodeTypeFromName(bt);
            if (!t)
                fail(at, QStringLiteral("unknown barcode type \"%1\"").arg(bt));
            obj.barcodeType = *t;
            obj.barcodeShowText = boolean(o, "showText", true, at);
        }
        return obj;
    }

    Band band(const QJsonObject& o, int index) const
    {
        Band b;
        // The third argument is the place for error messages, not a default name: a band without a
        // name keeps an empty one. Positions count from 1 for the reader of the message, so index
        // 0 is reported as "band 1".
        b.name = string(o, "name", QStringLiteral("band %1").arg(index + 1));
        const QString where =
            b.name.isEmpty() ? QStringLiteral("band %1").arg(index + 1) : QStringLiteral("band \"%1\"").arg(b.name);
        // Bands have no default type. A missing one is read as empty text, which matches no table
        // entry and is refused.
        const QString type = string(o, "type", where);
        auto kind = bandKindFromName(type);
        if (!kind)
            fail(where, QStringLiteral("unknown band type \"%1\"").arg(type));
        b.kind = *kind;
        b.heightMm = length(o, "height", b.heightMm, where);
        b.source = string(o, "source", where);
        b.canGrow = boolean(o, "canGrow", false, where);
        // The fraction is cut off before the range check, so 2.9 counts as 2 rows.
        b.fixedRows = int(number(o, "fixedRows", 0, where));
        // Bounds keep a mistyped number from producing millions of blank rows or cells.
        if (b.fixedRows < 0 || b.fixedRows > 1000)
            fail(where, QStringLiteral("\"fixedRows\" must be between 0 and 1000"));
        b.columns = int(number(o, "columns", 1, where));
        if (b.columns < 1 || b.columns > 100)
            fail(where, QStringLiteral("\"columns\" must be between 1 and 100"));
        b.columnWidthMm = length(o, "columnWidth", 0, where);
        b.columnGapMm = length(o, "columnGap", 0, where);
        // A band without this key has no objects, since an undefined value converts to an empty
        // array. Anything else that is not a list is refused, null included.
        const QJsonValue objs = o.value(QLatin1String("objects"));
        if (!objs.isUndefined() && !objs.isArray())
            fail(where, QStringLiteral("\"objects\" must be a list"));
        for (const QJsonValue& v : objs.toArray()) {
            if (!v.isObject())
                fail(where, QStringLiteral("every object must be a JSON object"));
            b.objects.append(object(v.toObject(), where));
        }
        return b;
    }

    // The checks go from general to specific: valid JSON, an object at the top, the format tag,
    // then the version. Nothing of the content is read before all four pass, so a foreign file is
    // reported as such and not as a layout with odd values.
    Layout layout(const QByteArray& bytes) const
    {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
        if (err.error != QJsonParseError::NoError)
            fail({}, QStringLiteral("not valid JSON (%1 at offset %2)").arg(err.errorString()).arg(err.offset));
        if (!doc.isObject())
            fail({}, QStringLiteral("not a report layout (the document is not a JSON object)"));
        const QJsonObject root = doc.object();
        if (root.value(QLatin1String("format")).toString() != QLatin1String(Layout::FormatTag))
            fail({}, QStringLiteral("not a report layout of this program (format tag \"%1\" missing)")
                         .arg(QLatin1String(Layout::FormatTag)));
        const QJsonValue ver = root.value(QLatin1String("version"));
        if (!ver.isDouble())
            fail({}, QStringLiteral("format version missing"));
        // toInt gives 0 for a number that is not whole, so a version such as 1.5 falls below 1 and
        // is refused too. Raising Layout::FormatVersion widens the accepted range without dropping
        // older files.
        if (ver.toInt() < 1 || ver.toInt() > Layout::FormatVersion)
            fail({}, QStringLiteral("format version %1 is not supported (this program reads up to %2)")
                         .arg(ver.toInt())
                         .arg(Layout::FormatVersion));

        Layout l;
        l.name = string(root, "name", {});
        const QJsonObject p = root.value(QLatin1String("page")).toObject();
        const QString pw = QStringLiteral("page");
        l.page.widthMm = length(p, "width", l.page.widthMm, pw);
        l.page.heightMm = length(p, "height", l.page.heightMm, pw);
        // length() lets zero through, but paper needs a real size.
        if (l.page.widthMm <= 0 || l.page.heightMm <= 0)
            fail(pw, QStringLiteral("paper size must be positive"));
        const QString orient = string(p, "orientation", pw, QStringLiteral("portrait"));
        if (orient != u"portrait" && orient != u"landscape")
            fail(pw, QStringLiteral("orientation must be portrait or landscape"));
        l.page.landscape = orient == u"landscape";
        const QJsonObject m = p.value(QLatin1String("margins")).toObject();
        l.page.marginLeftMm = length(m, "left", l.page.marginLeftMm, pw);
        l.page.marginTopMm = length(m, "top", l.page.marginTopMm, pw);
        l.page.marginRightMm = length(m, "right", l.page.marginRightMm, pw);
        l.page.marginBottomMm = length(m, "bottom", l.page.marginBottomMm, pw);
        // Tested only after size, orientation and margins are all set, because the content area is
        // worked out from the page as a whole. On paper 100 wide, margins of 50 and 50 leave 0 and
        // are refused.
        if (l.page.contentRectMm().width() <= 0 || l.page.contentRectMm().height() <= 0)
            fail(pw, QStringLiteral("margins leave no room on the paper"));
        l.page.copies = int(number(p, "copies", 1, pw));
        if (l.page.copies < 1)
            fail(pw, QStringLiteral("copies must be at least 1"));
        l.page.printerName = string(p, "printer", pw);
        l.page.background = base64(p, "background", pw);

        const QJsonValue bands = root.value(QLatin1String("bands"));
        if (!bands.isUndefined() && !bands.isArray())
            fail({}, QStringLiteral("\"bands\" must be a list"));
        const QJsonArray arr = bands.toArray();
        for (int i = 0; i < arr.size(); ++i) {
            if (!arr.at(i).isObject())
                fail(QStringLiteral("band %1").arg(i + 1), QStringLiteral("must be a JSON object"));
            l.bands.append(band(arr.at(i).toObject(), i));
        }

        // Object names must be unique across the whole layout, not just within a band, and
        // "Total1" clashes with "total1". findObject compares the same way and returns the first
        // match, so a second holder of a name could never be found. Unnamed objects may occur any
        // number of times.
        QSet<QString> names;
        for (const Band& b : std::as_const(l.bands)) {
            for (const LayoutObject& o : b.objects) {
                if (o.name.isEmpty())
                    continue;
                const QString key = asciiLower(o.name);
                if (names.contains(key))
                    fail({}, QStringLiteral("object name \"%1\" is used twice").arg(o.name));
                names.insert(key);
            }
        }
        return l;
    }

private:
    QString m_source;
};

// Name, type and rectangle are written for every object; most other keys appear only when they
// differ from the default. Such a key must keep the same default in Reader::object, or a saved
// object would load with a different value.
QJsonObject objectToJson(const LayoutObject& o)
{
    QJsonObject j;
    j[u"name"] = o.name;
    for (const auto& k : objectKinds)
        if (k.kind == o.kind)
            j[u"type"] = QLatin1String(k.name);
    j[u"x"] = o.rect.x();
    j[u"y"] = o.rect.y();
    j[u"width"] = o.rect.width();
    j[u"height"] = o.rect.height();
    if (!o.text.isEmpty())
        j[u"text"] = o.text;
    const FontSpec def;
    if (!(o.font == def)) {
        QJsonObject f;
        f[u"family"] = o.font.family;
        f[u"size"] = o.font.sizePt;
        if (o.font.bold)
            f[u"bold"] = true;
        if (o.font.italic)
            f[u"italic"] = true;
        if (o.font.underline)
            f[u"underline"] = true;
        j[u"font"] = f;
    }
    if (o.color != QColor(Qt::black))
        j[u"color"] = colorText(o.color);
    if (o.background.isValid())
        j[u"background"] = colorText(o.background);
    // One changed field writes the whole frame, all six values, so the result does not depend on
    // which of them differ.
    if (!(o.frame == Frame{})) {
        QJsonObject f;
        f[u"left"] = o.frame.left;
        f[u"top"] = o.frame.top;
        f[u"right"] = o.frame.right;
        f[u"bottom"] = o.frame.bottom;
        f[u"width"] = o.frame.widthMm;
        f[u"color"] = colorText(o.frame.color);
        j[u"frame"] = f;
    }
    if (o.hAlign != HAlign::Left)
        j[u"hAlign"] = hAlignName(o.hAlign);
    if (o.vAlign != VAlign::Top)
        j[u"vAlign"] = vAlignName(o.vAlign);
    if (o.wordWrap)
        j[u"wordWrap"] = true;
    if (o.cells > 0)
        j[u"cells"] = o.cells;
    if (!o.visible)
        j[u"visible"] = false;
    if (!o.printable)
        j[u"printable"] = false;
    if (!o.displayFormat.isEmpty())
        j[u"format"] = o.displayFormat;
    // Written for these two kinds even when it equals the default.
    if (o.kind == ObjectKind::Line || o.kind == ObjectKind::Rectangle)
        j[u"lineWidth"] = o.lineWidthMm;
    // JSON has no type for raw bytes, so the picture travels as base64 text, which Reader::base64
    // decodes.
    if (!o.picture.isEmpty())
        j[u"picture"] = QString::fromLatin1(o.picture.toBase64());
    if (o.kind == ObjectKind::Picture && !o.keepAspect)
        j[u"keepAspect"] = false;
    if (o.kind == ObjectKind::Barcode) {
        j[u"barcodeType"] = barcodeTypeName(o.barcodeType);
        j[u"showText"] = o.barcodeShowText;
    }
    return j;
}

} // namespace

// The source is used only as a label in error messages; nothing is opened under that name.
Layout Layout::fromJson(const QByteArray& bytes, const QString& source)
{
    return Reader(source).layout(bytes);
}

Layout Layout::fromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw LayoutError(path, QStringLiteral("cannot be opened (%1)").arg(f.errorString()));
    return fromJson(f.readAll(), path);
}

// The format tag and version go in first because the reader refuses a document without them.
// QJsonObject keeps its keys sorted, so the order of the assignments here has no effect on the
// saved text.
QJsonObject Layout::toJsonObject() const
{
    QJsonObject root;
    root[u"format"] = QLatin1String(FormatTag);
    root[u"version"] = FormatVersion;
    if (!name.isEmpty())
        root[u"name"] = name;
    QJsonObject p;
    p[u"width"] = page.widthMm;
    p[u"height"] = page.heightMm;
    p[u"orientation"] = page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait");
    QJsonObject margins;
    margins[u"left"] = page.marginLeftMm;
    margins[u"top"] = page.marginTopMm;
    margins[u"right"] = page.marginRightMm;
    margins[u"bottom"] = page.marginBottomMm;
    p[u"margins"] = margins;
    p[u"copies"] = page.copies;
    if (!page.printerName.isEmpty())
        p[u"printer"] = page.printerName;
    if (!page.background.isEmpty())
        p[u"background"] = QString::fromLatin1(page.background.toBase64());
    root[u"page"] = p;
    QJsonArray bandArr;
    for (const Band& b : bands) {
        QJsonObject jb;
        jb[u"name"] = b.name;
        jb[u"type"] = bandKindName(b.kind);
        jb[u"height"] = b.heightMm;
        if (b.canGrow)
            jb[u"canGrow"] = true;
        // Source, blank rows and columns are written for master bands only. Column width and gap
        // follow only when there is more than one column; a single column is what the reader
        // assumes.
        if (b.kind == BandKind::MasterData) {
            jb[u"source"] = b.source;
            if (b.fixedRows > 0)
                jb[u"fixedRows"] = b.fixedRows;
            if (b.columns > 1) {
                jb[u"columns"] = b.columns;
                jb[u"columnWidth"] = b.columnWidthMm;
                jb[u"columnGap"] = b.columnGapMm;
            }
        }
        QJsonArray objs;
        for (const LayoutObject& o : b.objects)
            objs.append(objectToJson(o));
        jb[u"objects"] = objs;
        bandArr.append(jb);
    }
    root[u"bands"] = bandArr;
    return root;
}

QByteArray Layout::toJson() const
{
    return QJsonDocument(toJsonObject()).toJson(QJsonDocument::Indented);
}

bool Layout::saveToFile(const QString& path, QString* error) const
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so after a
    // failure an earlier file at this path is still intact. The conditions run in order, so a
    // failed open skips the write and a failed write skips the commit.
    if (!f.open(QIODevice::WriteOnly) || f.write(toJson()) < 0 || !f.commit()) {
        // The caller may pass null when only success or failure matters.
        if (error)
            *error = QStringLiteral("Layout %1: cannot be written (%2)").arg(path, f.errorString());
        return false;
    }
    return true;
}

// Shares the search with the overload below, which changes no object's content, and hands the
// result back as const.
const LayoutObject* Layout::findObject(const QString& name) const
{
    return const_cast<Layout*>(this)->findObject(name);
}

// The pointer leads into this layout's own band and object lists. It must not be kept after either
// list is changed or the layout is destroyed.
LayoutObject* Layout::findObject(const QString& name)
{
    // Unnamed objects are legal, so without this test an empty name would return the first of
    // them.
    if (name.isEmpty())
        return nullptr;
    const QString key = asciiLower(name);
    for (Band& b : bands)
        for (LayoutObject& o : b.objects)
            if (o.name.size() == key.size() && asciiLower(o.name) == key)
                return &o;
    return nullptr;
}

// Band names are not checked for duplicates on loading; the first match in layout order wins. An
// empty name is not refused here, so it finds the first unnamed band.
const Band* Layout::findBand(const QString& name) const
{
    for (const Band& b : bands)
        if (equalsIgnoringAsciiCase(b.name, name))
            return &b;
    return nullptr;
}

// Tries prefix1, prefix2 and so on until one is free: with "Text1" and "text2" present, the prefix
// "Text" gives "Text3". Gaps are filled, and the loop ends because a layout holds a finite number
// of objects. The name is not reserved, so a second call returns the same one until an object
// carrying it has been added.
QString Layout::uniqueObjectName(const QString& prefix) const
{
    for (int i = 1;; ++i) {
        const QString candidate = prefix + QString::number(i);
        if (!findObject(candidate))
            return candidate;
    }
}

QString bandKindName(BandKind k)
{
    for (const auto& p : bandNames)
        if (p.kind == k)
            return QLatin1String(p.name);
    return {};
}

// The comparison is exact, so "pageheader" is not recognised; the caller decides what an empty
// result means, and Reader::band treats it as an error.
std::optional<BandKind> bandKindFromName(const QString& s)
{
    for (const auto& p : bandNames)
        if (s == QLatin1String(p.name))
            return p.kind;
    return std::nullopt;
}

QString barcodeTypeName(BarcodeType t)
{
    for (const auto& p : barcodeNames)
        if (p.type == t)
            return QLatin1String(p.name);
    return {};
}

std::optional<BarcodeType> barcodeTypeFromName(const QString& s)
{
    for (const auto& p : barcodeNames)
        if (equalsIgnoringAsciiCase(s, QLatin1String(p.name)))
            return p.type;
    return std::nullopt;
}

} // namespace ostrel::report
