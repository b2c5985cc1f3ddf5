/*
 * Turns a banded layout plus bound data sources into finished pages of placed items. Calls on
 * Report only record state: the layout, per-object overrides, hidden bands, sheet texts, sources
 * and functions. prepare() applies that state to a copy of the layout and hands it to an Engine,
 * which walks the bands, evaluates their texts row by row and places the results page by page.
 * While it evaluates an expression, the Engine is also called back for fields, variables and
 * aggregates, so its row, line and page state must be set before any text is rendered. A layout
 * must be loaded before overrides are set, since loading drops them. The check functions at the
 * end examine the loaded layout without producing pages.
 */
#include "report/Report.h"

#include "report/Barcode.h"

#include <QBuffer>
#include <QDate>
#include <QSet>
#include <QTime>

#include <cmath>

namespace ostrel::report {

// The pointers refer to elements of this page's own item list, so they hold only while the page
// lives and its items are not added to or removed. One name can match several items, since a band
// placed for ten rows yields its objects ten times.
QList<const PlacedItem*> PreparedPage::itemsNamed(const QString& name) const
{
    QList<const PlacedItem*> out;
    for (const PlacedItem& it : items)
        if (equalsIgnoringAsciiCase(it.objectName, name))
            out.append(&it);
    return out;
}

// Keeps placement order, so for an object on a data band the texts come out in the order of the
// printed rows. Items that carry no text contribute an empty string, which keeps the positions in
// step with itemsNamed().
QStringList PreparedPage::textsOf(const QString& name) const
{
    QStringList out;
    for (const PlacedItem* it : itemsNamed(name))
        out.append(it->text);
    return out;
}

Report::Report() = default;

// Failure is reported through the return value and m_error. Only LayoutError is caught; other
// exceptions pass to the caller. After a failed load no layout remains, not even the one loaded
// before.
bool Report::loadFromData(const QByteArray& bytes, const QString& sourceName)
{
    try {
        Layout l = Layout::fromJson(bytes, sourceName);
        setLayout(l);
        return true;
    } catch (const LayoutError& e) {
        // Must come before the message is stored, because clear() empties m_error.
        clear();
        m_error = e.message();
        return false;
    }
}

bool Report::loadFromFile(const QString& path)
{
    try {
        Layout l = Layout::fromFile(path);
        setLayout(l);
        return true;
    } catch (const LayoutError& e) {
        clear();
        m_error = e.message();
        return false;
    }
}

// Every successful load ends here. The clear() first drops overrides, hidden bands and sheet
// texts, which are keyed by object and band names of the previous layout. Bound sources and
// registered functions stay.
void Report::setLayout(const Layout& layout)
{
    clear();
    m_layout = layout;
    m_loaded = true;
}

// Sets the layout state back to "nothing loaded". m_sources and m_functions are left alone, so a
// program can bind its data once and load several layouts in turn.
void Report::clear()
{
    m_layout = Layout();
    m_loaded = false;
    m_error.clear();
    clearOverrides();
}

// Also forgets hidden bands and sheet texts, so the next prepare() shows the layout as it was
// loaded.
void Report::clearOverrides()
{
    m_overrides.clear();
    m_pictureOverrides.clear();
    m_hiddenBands.clear();
    m_sheets.clear();
}

// Each entry of the list becomes one full run of the layout in prepare(). An empty list means a
// single run without sheet texts.
void Report::setSheetTexts(const QList<QHash<QString, QString>>& sheets)
{
    m_sheets.clear();
    for (const QHash<QString, QString>& sheet : sheets) {
        QHash<QString, QString> lower;
        // Keys are lowered here because prepareSheet() looks them up by lowered object name. Two
        // keys that differ only in case collapse into one entry, and the one visited last is kept.
        for (auto it = sheet.cbegin(); it != sheet.cend(); ++it)
            lower.insert(asciiLower(it.key()), it.value());
        m_sheets.append(lower);
    }
}

// Hiding is recorded by name and applied when the layout is copied for a run. m_layout keeps the
// band, so a hidden band is still found here and can be shown again.
bool Report::setBandVisible(const QString& name, bool visible)
{
    const QString key = asciiLower(name);
    const bool found = std::any_of(m_layout.bands.cbegin(), m_layout.bands.cend(),
                                   [&key](const Band& b) { return asciiLower(b.name) == key; });
    if (!found)
        return false;
    if (visible)
        m_hiddenBands.remove(key);
    else
        m_hiddenBands.insert(key);
    return true;
}

bool Report::hasObject(const QString& name) const
{
    return m_layout.findObject(name) != nullptr;
}

const LayoutObject* Report::findObject(const QString& name) const
{
    return m_layout.findObject(name);
}

// Shared gate of the setters: an unknown name gives null, which they return as false. A known name
// gets an entry in m_overrides, created empty on first use. The pointer goes into the hash, so it
// must be used before another entry is inserted.
Report::Override* Report::overrideFor(const QString& name)
{
    if (!m_layout.findObject(name))
        return nullptr;
    return &m_overrides[asciiLower(name)];
}

bool Report::setText(const QString& name, const QString& text)
{
    Override* o = overrideFor(name);
    if (o)
        o->text = text;
    return o;
}

// The image is kept in its own map, yet the call to overrideFor() is needed for more than the name
// check: it creates the m_overrides entry without which effectiveLayout() would skip the object
// before it looks for a picture.
bool Report::setPicture(const QString& name, const QImage& picture)
{
    Override* o = overrideFor(name);
    if (o)
        m_pictureOverrides.insert(asciiLower(name), picture);
    return o;
}

bool Report::setVisible(const QString& name, bool visible)
{
    Override* o = overrideFor(name);
    if (o)
        o->visible = visible;
    return o;
}

// The rectangle is relative to the band, in millimetres like the band heights; placeBand() shifts
// it to the position where the band lands.
bool Report::setGeometry(const QString& name, const QRectF& rect)
{
    Override* o = overrideFor(name);
    if (o)
        o->rect = rect;
    return o;
}

bool Report::setPrintable(const QString& name, bool printable)
{
    Override* o = overrideFor(name);
    if (o)
        o->printable = printable;
    return o;
}

// The format is applied when a template is rendered. Text set through setText() or a sheet is
// shown as given and does not pass through it.
bool Report::setDisplayFormat(const QString& name, const QString& format)
{
    Override* o = overrideFor(name);
    if (o)
        o->format = format;
    return o;
}

// Kept apart from the text override. Both end up in the object's text, and the barcode value is
// applied later, so it wins when both are set.
bool Report::setBarcodeValue(const QString& name, const QString& value)
{
    Override* o = overrideFor(name);
    if (o)
        o->barcodeValue = value;
    return o;
}

// Builds a standalone layout with overrides merged in and hidden bands removed, leaving m_layout
// untouched. Unlike prepareSheet(), it does not merge sheet texts, and it writes pictures into the
// layout as bytes instead of passing images alongside it.
Layout Report::effectiveLayout() const
{
    Layout l = m_layout;
    l.bands.removeIf([this](const Band& b) { return m_hiddenBands.contains(asciiLower(b.name)); });
    for (Band& b : l.bands) {
        for (LayoutObject& obj : b.objects) {
            const auto it = m_overrides.constFind(asciiLower(obj.name));
            if (it == m_overrides.cend())
                continue;
            if (it->text)
                obj.text = *it->text;
            if (it->barcodeValue)
                obj.text = *it->barcodeValue;
            if (it->visible)
                obj.visible = *it->visible;
            if (it->printable)
                obj.printable = *it->printable;
            if (it->format)
                obj.displayFormat = *it->format;
            if (it->rect)
                obj.rect = *it->rect;
            const auto pic = m_pictureOverrides.constFind(asciiLower(obj.name));
            if (pic != m_pictureOverrides.cend()) {
                // The buffer writes straight into the copied object's byte array, so the old bytes
                // are cleared before it is opened. PNG is lossless, so the picture set by the
                // program keeps its pixels.
                QBuffer buf(&obj.picture);
                obj.picture.clear();
                buf.open(QIODevice::WriteOnly);
                pic->save(&buf, "PNG");
            }
        }
    }
    return l;
}

// Unbinding first keeps at most one source per name, ignoring ASCII case. Binding a name again
// therefore replaces the data and moves that source to the end of the list.
void Report::bindSource(const DataSource& source)
{
    unbindSource(source.name());
    m_sources.append(source);
}

void Report::unbindSource(const QString& name)
{
    m_sources.removeIf([&](const DataSource& s) { return equalsIgnoringAsciiCase(s.name(), name); });
}

// The pointer refers into m_sources, so do not keep it across bindSource() or unbindSource().
const DataSource* Report::source(const QString& name) const
{
    for (const DataSource& s : m_sources)
        if (equalsIgnoringAsciiCase(s.name(), name))
            return &s;
    return nullptr;
}

QStringList Report::sourceNames() const
{
    QStringList out;
    for (const DataSource& s : m_sources)
        out.append(s.name());
    return out;
}

// The name is stored lowered, to match the lookup in Engine::callFunction(). Registering a name
// again replaces the earlier function.
void Report::registerFunction(const QString& name, ReportFunction fn)
{
    m_functions.insert(asciiLower(name), std::move(fn));
}

namespace {

// Slack for comparing millimetre positions. Heights are summed as doubles, and without it a band
// that fits exactly could be sent to the next page by a rounding error.
constexpr double eps = 1e-6;

// Lays one report out. Implements the expression context: which row each source is on, which
// page is being filled, which rows of a band have been placed on it.
class Engine : public EvalContext {
public:
    // The layout, sources and functions are borrowed and must outlive the Engine. The layout must
    // also stay unchanged during a run, because bands and objects are identified by their
    // addresses in m_pageRows and m_images.
    struct Inputs {
        const Layout* layout;
        const QList<DataSource>* sources;
        const QHash<QString, ReportFunction>* functions;
        QSet<QString> literalTexts;      // ASCII-lower names whose text is shown as given
        QHash<QString, QImage> pictures; // ASCII-lower name -> picture set at run time
    };

    // A totalPages of 0 means the count is not known yet. Footer heights are summed from the
    // design here, so each page reserves the same strip for them; a footer that grows beyond it is
    // cut at the content's bottom.
    Engine(const Inputs& in, int totalPages) : m_in(in), m_totalPages(totalPages)
    {
        m_content = in.layout->page.contentRectMm();
        for (const Band& b : in.layout->bands)
            if (b.kind == BandKind::PageFooter)
                m_footerHeight += b.heightMm;
    }

    // Good for one run per Engine: pages, row state and warnings build up in members, and the
    // pages are moved out at the end. A second pass needs a new Engine.
    PreparedReport run()
    {
        PreparedReport out;
        out.page = m_in.layout->page;
        const QList<Band>& bands = m_in.layout->bands;

        // The flag is up during the first startPage() only, so title bands print on page one and
        // not on the pages that follow.
        m_title = true;
        startPage();
        m_title = false;

        for (int i = 0; i < bands.size(); ++i) {
            const Band& b = bands.at(i);
            if (b.kind != BandKind::MasterData)
                continue;
            // A master band owns the footers between it and the next master band, whatever other
            // kinds stand in between. With bands M1, F1, F2, M2, F3, M1 gets F1 and F2 and M2 gets
            // F3.
            QList<const Band*> footers;
            for (int j = i + 1; j < bands.size() && bands.at(j).kind != BandKind::MasterData; ++j)
                if (bands.at(j).kind == BandKind::MasterFooter)
                    footers.append(&bands.at(j));
            runMaster(b, footers);
        }
        // Footers placed before any master band belong to the first one; with no master they print once.
        bool sawMaster = false;
        for (const Band& b : bands) {
            if (b.kind == BandKind::MasterData)
                sawMaster = true;
            if (b.kind == BandKind::MasterFooter && !sawMaster && !hasMaster())
                placeFlowBand(b);
        }
        for (const Band& b : bands)
            if (b.kind == BandKind::Summary)
                placeFlowBand(b);
        // newPage() closes a page when the next one opens, so the last page has to be closed here
        // or it would lack its footers and overlays.
        finishPage();

        out.pages = std::move(m_pages);
        out.warnings = m_warnings;
        return out;
    }

    // Meaningful after run(), when the templates in use have been parsed and evaluated.
    bool usesTotalPages() const { return m_usesTotalPages; }

    // --- EvalContext ---------------------------------------------------------------------
    QVariant field(const QString& sourceName, const QString& fieldName, bool* ok) override
    {
        const int si = sourceIndex(sourceName);
        if (si < 0) {
            warn(QStringLiteral("unknown data source \"%1\"").arg(sourceName));
            *ok = false;
            return {};
        }
        const DataSource& s = m_in.sources->at(si);
        const int fi = s.fieldIndex(fieldName);
        if (fi < 0) {
            warn(QStringLiteral("unknown field \"%1\" in data source \"%2\"").arg(fieldName, s.name()));
            *ok = false;
            return {};
        }
        // The row set by the Engine takes precedence. A source that is not being walked at the
        // moment answers from its own current row.
        const auto row = m_rowOf.constFind(si);
        return s.value(row != m_rowOf.cend() ? *row : s.currentRow(), fi);
    }

    QVariant variable(const QString& name) override
    {
        const QString key = asciiLower(name);
        // The page being filled is already in m_pages, so the size of the list is its one-based
        // number.
        if (key == u"page#")
            return double(m_pages.size());
        if (key == u"totalpages#") {
            // Raises the flag that makes prepareSheet() run again. While the total is unknown, the
            // count so far stands in; that is already right for a report of a single page.
            m_usesTotalPages = true;
            return double(m_totalPages > 0 ? m_totalPages : m_pages.size());
        }
        // m_line is 0 on blank padding rows and outside the data rows, and the name then reads as
        // null instead of showing a zero.
        if (key == u"line#")
            return m_line > 0 ? QVariant(double(m_line)) : QVariant();
        if (key == u"date")
            return QDate::currentDate();
        if (key == u"time")
            return QTime::currentTime();
        warn(QStringLiteral("unknown name \"%1\"").arg(name));
        return {};
    }

    QVariant callFunction(const QString& name, const QVariantList& args, bool* found) override
    {
        const auto it = m_in.functions->constFind(asciiLower(name));
        *found = it != m_in.functions->cend();
        // A name registered with an empty function counts as found but yields an empty value,
        // because calling an empty function object is not allowed.
        if (!*found || !*it)
            return {};
        return (*it)(args);
    }

    // Evaluates the argument once per row by moving the source's row in m_rowOf, then puts the row
    // back. If toNumber() gives 3, nothing and 5 for three rows, then SUM is 8, COUNT 2, AVG 4,
    // MIN 3 and MAX 5, while COUNT without an argument is 3.
    QVariant aggregate(const QString& kind, const ExprNode* arg, const QString& bandName) override
    {
        const Band* band = nullptr;
        if (!bandName.isEmpty()) {
            band = m_in.layout->findBand(bandName);
            if (!band || band->kind != BandKind::MasterData) {
                warn(QStringLiteral("%1: no data band named \"%2\"").arg(kind, bandName));
                return {};
            }
        } else {
            // Without a band name the aggregate covers the master band being run. That includes
            // its footers, since runMaster() resets m_currentMaster after they are placed.
            // Elsewhere it covers the first master band.
            band = m_currentMaster ? m_currentMaster : firstMaster();
        }
        if (!band)
            return {};
        const int si = sourceIndex(band->source);
        QList<int> rows;
        // In a page footer the aggregate spans only the rows placed on this page, which gives page
        // subtotals. Anywhere else it spans every row of the source, however many have been
        // printed so far.
        if (m_inPageFooter) {
            rows = m_pageRows.value(band);
        } else if (si >= 0) {
            const int n = m_in.sources->at(si).rowCount();
            rows.reserve(n);
            for (int r = 0; r < n; ++r)
                rows.append(r);
        }
        // Has to be answered before the check for a missing source, because counting rows needs no
        // field access.
        if (kind == u"COUNT" && !arg)
            return double(rows.size());
        if (si < 0)
            return {};
        // The aggregate may be evaluated in the middle of a data row. Without the save and
        // restore, the texts evaluated after it would read the last row of the source. If no row
        // was set, the entry is removed so that field() falls back to the source's current row.
        const bool hadRow = m_rowOf.contains(si);
        const int savedRow = m_rowOf.value(si);
        double sum = 0, best = 0;
        int count = 0;
        for (int r : rows) {
            m_rowOf[si] = r;
            const auto v = toNumber(evaluateNode(arg, *this));
            if (!v)
                continue;
            // The first number always becomes the starting value, so the initial 0 never takes
            // part. Otherwise MIN over 4 and 7 would come out as 0.
            if (count == 0 || (kind == u"MIN" && *v < best) || (kind == u"MAX" && *v > best))
                best = *v;
            sum += *v;
            ++count;
        }
        if (hadRow)
            m_rowOf[si] = savedRow;
        else
            m_rowOf.remove(si);
        if (kind == u"COUNT")
            return double(count);
        if (kind == u"SUM")
            return sum;
        // SUM and COUNT of no numbers are 0 and have returned above. The remaining kinds have no
        // value then, and this also guards the division for AVG.
        if (count == 0)
            return {};
        if (kind == u"AVG")
            return sum / count;
        return best;
    }

    // The same expression is evaluated for many rows, so each message is kept once. The set
    // answers the lookup and the list keeps the order of first appearance.
    void warn(const QString& message) override
    {
        if (!m_warningSet.contains(message)) {
            m_warningSet.insert(message);
            m_warnings.append(message);
        }
    }

private:
    // One visible object with its rendered text. obj points into the layout, which therefore has
    // to outlive the list.
    struct Content {
        const LayoutObject* obj;
        QString text;
    };

    int sourceIndex(const QString& name) const
    {
        for (int i = 0; i < m_in.sources->size(); ++i)
            if (equalsIgnoringAsciiCase(m_in.sources->at(i).name(), name))
                return i;
        return -1;
    }

    bool hasMaster() const { return firstMaster() != nullptr; }
    const Band* firstMaster() const
    {
        for (const Band& b : m_in.layout->bands)
            if (b.kind == BandKind::MasterData)
                return &b;
        return nullptr;
    }

    // Parses each distinct text once per run, since a data band renders the same text for every
    // row. The reference points into the hash and may be invalidated by the next insertion, so
    // callers use it at once.
    const TextTemplate& templateFor(const QString& text)
    {
        auto it = m_templates.find(text);
        if (it == m_templates.end()) {
            it = m_templates.insert(text, TextTemplate::parse(text));
            if (it->usesTotalPages())
                m_usesTotalPages = true;
        }
        return *it;
    }

    double pageBottom() const { return m_content.bottom() - m_footerHeight; }
    // True when nothing has been placed below the headers. Page breaks depend on it: a band taller
    // than the page would otherwise keep failing to fit and leave an empty page behind; on a fresh
    // page it is placed and clipped instead.
    bool pageIsFresh() const { return m_y <= m_bodyTop + eps; }

    // Appends the page before placing anything, because placeBand() writes to the last page and
    // the page number is the list's size. m_y moves down past title, page headers and column
    // headers, in that order.
    void startPage()
    {
        PreparedPage p;
        p.widthMm = m_in.layout->page.pageWidthMm();
        p.heightMm = m_in.layout->page.pageHeightMm();
        m_pages.append(p);
        m_y = m_content.top();
        // Page footers aggregate over this map, so it must start empty on each page, after
        // finishPage() has used it for the previous one.
        m_pageRows.clear();
        if (m_title) {
            for (const Band& b : m_in.layout->bands)
                if (b.kind == BandKind::ReportTitle)
                    m_y += placeBand(b, m_content.left(), m_y, b.heightMm, pageBottom() - m_y);
        }
        for (const Band& b : m_in.layout->bands)
            if (b.kind == BandKind::PageHeader)
                m_y += placeBand(b, m_content.left(), m_y, b.heightMm, pageBottom() - m_y);
        // Column headers repeat on pages that continue a master band's rows. On the first page no
        // master is running yet, and runMaster() places them itself.
        if (m_currentMaster && m_columnHeaders)
            placeColumnHeaders();
        m_bodyTop = m_y;
    }

    void placeColumnHeaders()
    {
        for (const Band& b : m_in.layout->bands)
            if (b.kind == BandKind::ColumnHeader)
                m_y += placeBand(b, m_content.left(), m_y, b.heightMm, pageBottom() - m_y);
    }

    // Needs to run before the next page is appended, while the last page is still the one being
    // closed. The footers start at pageBottom(), the top of the strip reserved for them,
    // regardless of where the body ended.
    void finishPage()
    {
        m_inPageFooter = true;
        double y = pageBottom();
        for (const Band& b : m_in.layout->bands) {
            if (b.kind == BandKind::PageFooter)
                y += placeBand(b, m_content.left(), y, b.heightMm, m_content.bottom() - y);
        }
        m_inPageFooter = false;
        // Overlays cover the content area from its top, do not move m_y and come last in the
        // page's item list. The footer flag is down again by now, so their aggregates cover the
        // whole source.
        for (const Band& b : m_in.layout->bands)
            if (b.kind == BandKind::Overlay)
                placeBand(b, m_content.left(), m_content.top(), b.heightMm, m_content.height());
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // Bands outside the data rows (master footer, summary): start a new page when they do not fit.
    void placeFlowBand(const Band& b)
    {
        // This evaluation only measures. placeBand() evaluates again after a possible page break,
        // so a page number in the band is that of the page it lands on.
        const double h = bandHeight(b, evaluate(b));
        if (m_y + h > pageBottom() + eps && !pageIsFresh())
            newPage();
        m_y += placeBand(b, m_content.left(), m_y, h, pageBottom() - m_y);
    }

    // Renders texts for the row, line and page state in force at the moment of the call. Invisible
    // objects are dropped here, so they neither print nor make the band grow. Pictures get no text
    // here; their data is read in placeBand().
    QList<Content> evaluate(const Band& b)
    {
        QList<Content> out;
        out.reserve(b.objects.size());
        for (const LayoutObject& o : b.objects) {
            if (!o.visible)
                continue;
            Content c{&o, {}};
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) {
                // Literal texts bypass the template, so brackets in them stay as typed and the
                // display format is not applied.
                if (m_in.literalTexts.contains(asciiLower(o.name)))
                    c.text = o.text;
                else
                    c.text =
                        templateFor(o.text).render(*this, o.kind == ObjectKind::Text ? o.displayFormat : QString());
            }
            out.append(c);
        }
        return out;
    }

    // Height of a band with these contents: grows for word-wrapped texts when the band may grow.
    double bandHeight(const Band& b, const QList<Content>& contents) const
    {
        double h = b.heightMm;
        if (!b.canGrow)
            return h;
        for (const Content& c : contents) {
            const LayoutObject& o = *c.obj;
            if (o.kind != ObjectKind::Text || !o.wordWrap || c.text.isEmpty())
                continue;
            const double need = wrappedTextHeightMm(c.text, o.font, o.rect.width()) + 0.5;
            // The space designed below the text is kept. Take a band 10 mm high with a text at y
            // 2, height 6: if the text needs 9.5 mm, the band becomes 2 + 9.5 + 2 = 13.5 mm. The
            // tallest demand among the band's texts decides.
            if (need > o.rect.height())
                h = std::max(h, o.rect.y() + need + std::max(0.0, b.heightMm - o.rect.bottom()));
        }
        return h;
    }

    // Places the band's objects at (x, y); returns the height used (clipped to `room`).
    double placeBand(const Band& b, double x, double y, double height, double room,
                     const QList<Content>* precomputed = nullptr)
    {
        QList<Content> local;
        if (!precomputed) {
            local = evaluate(b);
            height = bandHeight(b, local);
            precomputed = &local;
        }
        // The room may be zero or negative when headers have used up the page; the height used
        // never drops below 0, so callers adding it to m_y cannot move upwards.
        const double used = std::max(0.0, std::min(height, room));
        const double clipBottom = y + used;
        const double grow = height - b.heightMm;
        // This reference is valid only while no page is appended, so nothing called from here may
        // start a new page.
        PreparedPage& page = m_pages.last();
        for (const Content& c : *precomputed) {
            const LayoutObject& o = *c.obj;
            QRectF r = o.rect.translated(x, y);
            // Objects reaching the band's bottom stretch with it, so a row's cells stay aligned.
            if (grow > eps
                && (std::fabs(o.rect.bottom() - b.heightMm) < 0.3 || (o.wordWrap && o.kind == ObjectKind::Text)))
                r.setBottom(std::min(r.bottom() + grow, y + height));
            // Drops objects that begin below the visible part of the band. Those of zero height
            // are exempt, otherwise a horizontal line lying exactly on the band's bottom edge
            // would vanish.
            if (r.top() >= clipBottom - eps && o.rect.height() > 0)
                continue;
            // An object that crosses the cut is shortened before its text is fitted or its barcode
            // built, so both work with the box that really prints.
            if (r.bottom() > clipBottom)
                r.setBottom(clipBottom);

            PlacedItem it;
            it.objectName = o.name;
            it.rect = r;
            it.printable = o.printable;
            it.color = o.color;
            it.background = o.background;
            it.frame = o.frame;
            it.font = o.font;
            it.hAlign = o.hAlign;
            it.vAlign = o.vAlign;
            it.wordWrap = o.wordWrap;
            it.cells = o.cells;
            it.lineWidthMm = o.lineWidthMm;
            switch (o.kind) {
            case ObjectKind::Text:
                it.kind = PlacedItem::Kind::Text;
                it.text = c.text;
                // Needs the final box, text, font and wrapping in place, so it comes after those
                // assignments.
                fitTextToBox(it);
                break;
            case ObjectKind::Picture: {
                it.kind = PlacedItem::Kind::Picture;
                it.keepAspect = o.keepAspect;
                const auto pic = m_in.pictures.constFind(asciiLower(o.name));
                // Order of precedence: a picture set at run time, then one bound to data through
                // the object's text, then the one stored in the layout.
                if (pic != m_in.pictures.cend()) {
                    it.image = *pic;
                } else if (!o.text.isEmpty()) {
                    // A picture bound to data: the field holds image bytes (a logo stored in a row).
                    const QVariant v = templateFor(o.text).singleValue(*this);
                    if (v.typeId() == QMetaType::QImage)
                        it.image = v.value<QImage>();
                    else if (v.typeId() == QMetaType::QByteArray)
                        it.image = QImage::fromData(v.toByteArray());
                    if (it.image.isNull() && !v.isNull())
                        warn(QStringLiteral("picture %1: the value is not an image").arg(o.name));
                } else if (!o.picture.isEmpty()) {
                    // Decoded once per object and run, because a stored picture on a data band
                    // would otherwise be decoded again for each row. A failed decode is cached as
                    // a null image too.
                    auto cached = m_images.find(&o);
                    if (cached == m_images.end())
                        cached = m_images.insert(&o, QImage::fromData(o.picture));
                    it.image = *cached;
                }
                break;
            }
            case ObjectKind::Barcode: {
                it.kind = PlacedItem::Kind::Barcode;
                it.barcodeValue = c.text;
                if (!c.text.isEmpty()) {
                    BarcodeResult br = makeBarcode(o.barcodeType, c.text, r.size(), o.barcodeShowText);
                    if (!br.error.isEmpty())
                        warn(QStringLiteral("barcode %1: %2").arg(o.name, br.error));
                    if (br.widthMm > r.width() + eps) {
                        // A long value widens the symbol about the box's centre rather than
                        // thinning its bars past what a scanner reads; it stays on the page.
                        const double w = br.widthMm;
                        const QRectF room = w <= m_content.width() + eps ? m_content : QRectF(0, 0, page.widthMm, page.heightMm);
                        double left = r.center().x() - w / 2;
                        // Keeps the widened symbol inside the room. With room from 10 to 200 and a
                        // width of 80, a centre at 100 gives left 60, a centre at 20 is held at
                        // 10, and a centre at 190 at 120. When the symbol is wider than the room,
                        // the left edge wins.
                        left = std::max(room.left(), std::min(left, room.right() - w));
                        r.setLeft(left);
                        r.setWidth(w);
                        // The item received its rectangle before the symbol was measured, so the
                        // widened one has to be stored again.
                        it.rect = r;
                        if (w > room.width() + eps)
                            warn(QStringLiteral("barcode %1: \"%2\" needs %3 mm, wider than the page")
                                     .arg(o.name, c.text)
                                     .arg(w, 0, 'f', 1));
                    }
                    it.barcode = std::move(br.shapes);
                }
                break;
            }
            case ObjectKind::Line:
                it.kind = PlacedItem::Kind::Line;
                // Runs from the top left to the bottom right corner of the designed rectangle, not
                // of r, so a line keeps its length when the band grows or is clipped.
                it.line = QLineF(o.rect.topLeft() + QPointF(x, y), o.rect.bottomRight() + QPointF(x, y));
                break;
            case ObjectKind::Rectangle:
                it.kind = PlacedItem::Kind::Rectangle;
                break;
            }
            page.items.append(std::move(it));
        }
        return used;
    }

    // Prints one master band: column headers, then lines of cells, then its footers. Cells fill
    // from left to right and then down. An unknown source counts as zero rows, so headers and
    // footers still print.
    void runMaster(const Band& b, const QList<const Band*>& footers)
    {
        const int si = b.source.isEmpty() ? -1 : sourceIndex(b.source);
        if (!b.source.isEmpty() && si < 0)
            warn(QStringLiteral("unknown data source \"%1\"").arg(b.source));
        // A band without a source prints once (a sheet of fixed cells, for instance).
        const int n = b.source.isEmpty() ? 1 : (si >= 0 ? m_in.sources->at(si).rowCount() : 0);
        const int cols = std::max(1, b.columns);
        const double cellW =
            b.columnWidthMm > 0 ? b.columnWidthMm : (m_content.width() - b.columnGapMm * (cols - 1)) / cols;
        // Rounds up, so 7 rows in 3 columns make 3 lines, the last holding one cell.
        const int lines = (n + cols - 1) / cols;
        int totalLines = lines;
        // Pads to whole pages of fixedRows lines. With 12 lines and fixedRows 5 this is (12 + 4) /
        // 5 = 3 pages, so 15 lines, 3 of them blank. The lower bound of 1 gives a source without
        // rows one full page of blank lines.
        if (b.fixedRows > 0)
            totalLines = std::max(1, (lines + b.fixedRows - 1) / b.fixedRows) * b.fixedRows;

        // Set before the headers are placed: aggregates in them refer to this band, and
        // startPage() repeats the headers only when both members are set.
        m_currentMaster = &b;
        m_columnHeaders = true;
        bool hasHeader = false;
        for (const Band& x : m_in.layout->bands)
            hasHeader = hasHeader || x.kind == BandKind::ColumnHeader;
        if (hasHeader) {
            double hh = 0;
            for (const Band& x : m_in.layout->bands)
                if (x.kind == BandKind::ColumnHeader)
                    hh += x.heightMm;
            // Headers move to the next page unless at least one line of the band's design height
            // fits below them, so they are not left alone at the bottom.
            if (m_y + hh + b.heightMm > pageBottom() + eps && !pageIsFresh())
                newPage(); // starts with the column headers already
            else
                placeColumnHeaders();
        }
        // The rows start here, below headers placed in the middle of a page. Without this,
        // pageIsFresh() would compare with the top of the whole page body and see the headers as
        // content.
        m_bodyTop = m_y;

        int linesOnPage = 0;
        for (int line = 0; line < totalLines; ++line) {
            if (b.fixedRows > 0 && linesOnPage == b.fixedRows) {
                newPage();
                linesOnPage = 0;
            }
            // Evaluate every cell of this line first: the tallest one sets the line height.
            QList<QList<Content>> cells;
            QList<int> rowsOfCells;
            double h = b.heightMm;
            for (int c = 0; c < cols; ++c) {
                const int row = line * cols + c;
                const bool blank = row >= n;
                // Without fixed rows a short last line simply ends. With them the remaining cells
                // are still evaluated as blanks, so frames and fixed captions print.
                if (blank && b.fixedRows == 0)
                    break;
                setRow(si, blank ? -1 : row);
                m_line = blank ? 0 : row + 1;
                cells.append(evaluate(b));
                rowsOfCells.append(blank ? -1 : row);
                h = std::max(h, bandHeight(b, cells.last()));
            }
            if (m_y + h > pageBottom() + eps && !pageIsFresh()) {
                newPage();
                linesOnPage = 0;
            } else if (line == totalLines - 1 && b.fixedRows == 0 && linesOnPage > 0) {
                // The totals never stand on a sheet of their own: when they would not fit under
                // the last line, that line goes over with them (when both fit on a page).
                const double keep = heightAfterRows(b, footers, si);
                // Example: the page ends at 280, rows start at 40, m_y is 262, the line is 8 high
                // and the totals 15. 262 + 8 + 15 = 285 is too far down, while 23 fits into the
                // 240 available, so the line moves over. If both could not share a page, moving
                // would gain nothing.
                if (keep > eps && m_y + h + keep > pageBottom() + eps && h + keep <= pageBottom() - m_bodyTop + eps) {
                    newPage();
                    linesOnPage = 0;
                }
            }
            const double room = pageBottom() - m_y;
            // Row and line are set again for each cell, because the evaluation loop left them at
            // the line's last cell and placeBand() still reads data for bound pictures.
            for (int c = 0; c < cells.size(); ++c) {
                setRow(si, rowsOfCells.at(c));
                m_line = rowsOfCells.at(c) + 1;
                // Recorded after any page break for this line, since startPage() clears the map;
                // the row then counts towards the subtotal of the page it prints on. Blank cells
                // are left out.
                if (rowsOfCells.at(c) >= 0)
                    m_pageRows[&b].append(rowsOfCells.at(c));
                placeBand(b, m_content.left() + c * (cellW + b.columnGapMm), m_y, h, room, &cells.at(c));
            }
            m_y += std::max(0.0, std::min(h, room));
            ++linesOnPage;
        }
        m_line = 0;
        if (si >= 0)
            m_rowOf.remove(si);
        // The flag goes down before the footers, so a page that is opened for them does not repeat
        // column headers above no rows. The current master stays set until they are done, for
        // their aggregates.
        m_columnHeaders = false;
        for (const Band* f : footers)
            placeFlowBand(*f);
        m_currentMaster = nullptr;
    }

    // Height of what follows the rows of master band `b`: its footers and, after the last
    // master band, the summaries. Evaluated as they will print, on no row of the band.
    double heightAfterRows(const Band& b, const QList<const Band*>& footers, int si)
    {
        // The caller has already set row and line for the line it is about to place, so both are
        // saved here and restored at the end. While measuring, they are cleared to match the state
        // in which the footers will print.
        const bool hadRow = si >= 0 && m_rowOf.contains(si);
        const int savedRow = hadRow ? m_rowOf.value(si) : 0;
        const int savedLine = m_line;
        if (si >= 0)
            m_rowOf.remove(si);
        m_line = 0;
        double h = 0;
        for (const Band* f : footers)
            h += bandHeight(*f, evaluate(*f));
        const QList<Band>& bands = m_in.layout->bands;
        // The band is located by address, since names may be empty or repeated. Summaries count
        // only when no master band follows, because otherwise more rows come between.
        const qsizetype at = std::distance(bands.cbegin(), std::find_if(bands.cbegin(), bands.cend(),
                                                                        [&b](const Band& x) { return &x == &b; }));
        const bool lastMaster = std::none_of(bands.cbegin() + std::min(at + 1, bands.size()), bands.cend(),
                                             [](const Band& x) { return x.kind == BandKind::MasterData; });
        if (lastMaster) {
            for (const Band& x : bands)
                if (x.kind == BandKind::Summary)
                    h += bandHeight(x, evaluate(x));
        }
        if (hadRow)
            m_rowOf[si] = savedRow;
        m_line = savedLine;
        return h;
    }

    // Records the row that field() returns for this source. A negative source index belongs to a
    // band without a usable source and has no row to record.
    void setRow(int si, int row)
    {
        if (si < 0)
            return;
        // Row -1 is a blank padding row: a row number past the end reads as null everywhere.
        m_rowOf[si] = row < 0 ? std::numeric_limits<int>::max() : row;
    }

    Inputs m_in;
    int m_totalPages = 0;
    QRectF m_content;
    double m_footerHeight = 0;
    double m_y = 0;
    double m_bodyTop = 0;
    bool m_title = false;
    bool m_columnHeaders = false;
    bool m_inPageFooter = false;
    bool m_usesTotalPages = false;
    int m_line = 0;
    const Band* m_currentMaster = nullptr;
    QList<PreparedPage> m_pages;
    QHash<int, int> m_rowOf;                   // source index -> row being printed
    QHash<const Band*, QList<int>> m_pageRows; // rows of each band on the current page
    QHash<QString, TextTemplate> m_templates;
    QHash<const LayoutObject*, QImage> m_images;
    QStringList m_warnings;
    QSet<QString> m_warningSet;
};

} // namespace

// Sheets are run one after another, each with its own Engine, so page numbers and totals start
// afresh on every sheet. The pages are joined into one report, and a warning raised by several
// sheets appears once.
PreparedReport Report::prepare() const
{
    if (!m_loaded) {
        PreparedReport r;
        r.warnings.append(QStringLiteral("no layout is loaded"));
        return r;
    }
    if (m_sheets.isEmpty())
        return prepareSheet({});
    PreparedReport all;
    for (const QHash<QString, QString>& sheet : m_sheets) {
        PreparedReport one = prepareSheet(sheet);
        all.page = one.page;
        all.pages += one.pages;
        for (const QString& w : std::as_const(one.warnings))
            if (!all.warnings.contains(w))
                all.warnings.append(w);
    }
    return all;
}

// Merges sheet texts and overrides into a local copy, which keeps m_layout unchanged and prepare()
// const. The merge must be finished before an Engine is built, as the Engine reads that copy by
// address throughout its run.
PreparedReport Report::prepareSheet(const QHash<QString, QString>& sheetTexts) const
{
    Layout l = m_layout;
    l.bands.removeIf([this](const Band& b) { return m_hiddenBands.contains(asciiLower(b.name)); });
    Engine::Inputs in;
    in.layout = &l;
    in.sources = &m_sources;
    in.functions = &m_functions;
    for (Band& b : l.bands) {
        for (LayoutObject& obj : b.objects) {
            const QString key = asciiLower(obj.name);
            if (const auto sheet = sheetTexts.constFind(key); sheet != sheetTexts.cend()) {
                obj.text = *sheet;
                in.literalTexts.insert(key);
            }
            const auto it = m_overrides.constFind(key);
            if (it == m_overrides.cend())
                continue;
            // Texts set by the program are shown as given: a customer name with brackets
            // must not turn into an expression. A sheet's own text wins.
            if (it->text && !sheetTexts.contains(key)) {
                obj.text = *it->text;
                in.literalTexts.insert(key);
            }
            // Applied last and without regard to the sheet, so a barcode value replaces both a
            // sheet text and a text override of the same object.
            if (it->barcodeValue) {
                obj.text = *it->barcodeValue;
                in.literalTexts.insert(key);
            }
            if (it->visible)
                obj.visible = *it->visible;
            if (it->printable)
                obj.printable = *it->printable;
            if (it->format)
                obj.displayFormat = *it->format;
            if (it->rect)
                obj.rect = *it->rect;
        }
    }
    in.pictures = m_pictureOverrides;

    // The first pass learns how many pages there are. If the total is used and there is more than
    // one page, its result, warnings included, is discarded for that of the second pass.
    Engine first(in, 0);
    PreparedReport r = first.run();
    if (first.usesTotalPages() && r.pages.size() > 1) {
        // Second pass now that the page count is known ("page N of M").
        Engine second(in, int(r.pages.size()));
        r = second.run();
    }
    return r;
}

// Works on the layout as loaded, so hidden bands are examined too and overrides are ignored. Bind
// the sources first, or each reference to them is reported as unknown.
QStringList Report::checkReferences() const
{
    QStringList out;
    auto check = [&](const QString& where, const QString& sourceName, const QString& fieldName) {
        const DataSource* s = source(sourceName);
        if (!s)
            out.append(QStringLiteral("%1: unknown data source \"%2\"").arg(where, sourceName));
        else if (s->fieldIndex(fieldName) < 0)
            out.append(
                QStringLiteral("%1: unknown field \"%2\" in data source \"%3\"").arg(where, fieldName, s->name()));
    };
    for (const Band& b : m_layout.bands) {
        const QString bandName = b.name.isEmpty() ? bandKindName(b.kind) : b.name;
        if (b.kind == BandKind::MasterData && !b.source.isEmpty() && !source(b.source))
            out.append(QStringLiteral("band %1: unknown data source \"%2\"").arg(bandName, b.source));
        for (const LayoutObject& o : b.objects) {
            if (o.text.isEmpty() || o.kind == ObjectKind::Line || o.kind == ObjectKind::Rectangle)
                continue;
            const QString where = o.name.isEmpty() ? QStringLiteral("an object on band %1").arg(bandName) : o.name;
            const TextTemplate t = TextTemplate::parse(o.text);
            for (const QString& e : t.errors())
                out.append(QStringLiteral("%1: cannot read %2").arg(where, e));
            for (const auto& [src, field] : t.fieldReferences())
                check(where, src, field);
        }
    }
    // The same field is often used several times on one object, and unnamed objects on a band
    // share one description, so equal messages can occur.
    out.removeDuplicates();
    return out;
}

namespace {

// The test value standing for one [expression] of a text.
QString testValueFor(const QString& expression, const QString& displayFormat)
{
    // The order of the tests matters. An expression that contains both LTU and SUM( must get this
    // text and not the plain number that the test for figures would choose.
    if (expression.contains(QLatin1String("LTU"), Qt::CaseInsensitive))
        return QStringLiteral("人民币壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分");
    if (expression.contains(QLatin1String("Page"), Qt::CaseInsensitive))
        return QStringLiteral("10");
    static const QStringList figures = {
        QStringLiteral("金额"), QStringLiteral("价"),   QStringLiteral("数量"), QStringLiteral("散数"),
        QStringLiteral("欠款"), QStringLiteral("税额"), QStringLiteral("合计"), QStringLiteral("余额"),
        QStringLiteral("收款")};
    // Formats such as "%.2f" or "%.2n" mark the value as a number whatever the expression is
    // called. Those ending in g do not, and leave the decision to the expression itself.
    const bool numberFormat = displayFormat.startsWith(u'%') && !displayFormat.endsWith(u'g');
    bool figure = numberFormat || expression.contains(QLatin1String("SUM("), Qt::CaseInsensitive);
    for (const QString& f : figures)
        figure = figure || expression.contains(f);
    if (figure)
        return displayFormat.endsWith(u'n') ? QStringLiteral("1,234,567.89") : QStringLiteral("1234567.89");
    // Tested before the names, because an expression such as 客户地址 contains both 客户 and 地址 and
    // should get the longer address.
    if (expression.contains(QStringLiteral("地址")))
        return QStringLiteral("广东省广州市天河区天河北路三百八十五号太古汇写字楼二座二十八楼二八零八室");
    if (expression.contains(QStringLiteral("名称")) || expression.contains(QStringLiteral("客户"))
        || expression.contains(QStringLiteral("供应商")))
        return QStringLiteral("华东五金机电设备批发有限公司第二分公司");
    return QStringLiteral("示例");
}

// The object's text with each top-level [expression] replaced by its test value.
QString testFillOf(const LayoutObject& o)
{
    QString out;
    // Nesting depth of brackets. In "No. [a[1]] x" the inner pair stays part of the expression
    // "a[1]", and only the outer closing bracket, which brings the depth back to 0, puts out a
    // value.
    int depth = 0;
    QString expression;
    for (const QChar c : o.text) {
        if (c == u'[') {
            if (depth++ > 0)
                expression += c;
            continue;
        }
        // A closing bracket without an opening one is ordinary text and falls through to the
        // append below. An opening bracket that is never closed swallows the rest of the text, as
        // its expression is never put out.
        if (c == u']' && depth > 0) {
            if (--depth == 0) {
                out += testValueFor(expression, o.displayFormat);
                expression.clear();
            } else {
                expression += c;
            }
            continue;
        }
        (depth > 0 ? expression : out) += c;
    }
    return out;
}

} // namespace

// Measures the loaded layout with long sample values and reports objects too small for them. Keys
// of namedFills must be ASCII-lower object names; a value given there is used in place of the
// built-in sample. Invisible and zero-sized objects are passed over.
QList<Report::FitProblem> Report::checkTestFill(const QHash<QString, QString>& namedFills) const
{
    QList<FitProblem> out;
    for (const Band& b : m_layout.bands) {
        for (const LayoutObject& o : b.objects) {
            if (!o.visible || o.rect.width() <= 0 || o.rect.height() <= 0)
                continue;
            const QString key = asciiLower(o.name);
            const auto named = namedFills.constFind(key);
            // Wrapped texts on a band that may grow are skipped, because the band makes room for
            // them, as are texts divided into cells.
            if (o.kind == ObjectKind::Text && o.cells == 0 && !(b.canGrow && o.wordWrap)) {
                const bool fromData = o.text.contains(u'[');
                if (!fromData && named == namedFills.cend())
                    continue; // a fixed caption, seen as it is
                PlacedItem it;
                it.kind = PlacedItem::Kind::Text;
                // Fitting depends on the size of the box and not on its place, so the origin will
                // do.
                it.rect = QRectF(QPointF(0, 0), o.rect.size());
                it.text = named != namedFills.cend() ? *named : testFillOf(o);
                it.font = o.font;
                it.wordWrap = o.wordWrap;
                it.hAlign = o.hAlign;
                it.vAlign = o.vAlign;
                fitTextToBox(it);
                // Shrinking down to 80 percent of the designed size is accepted: a 10 pt text is
                // reported below 8 pt. The small slack keeps a result of exactly 8 from being
                // reported through rounding.
                if (it.font.sizePt < o.font.sizePt * 0.8 - 1e-6)
                    out.append({o.name, QStringLiteral("放不下长的内容（如“%1”）：打印时字号要从 %2 缩小到 %3，"
                                                       "请把它加宽或加高")
                                            .arg(it.text)
                                            .arg(o.font.sizePt, 0, 'g', 3)
                                            .arg(it.font.sizePt, 0, 'f', 1)});
            } else if (o.kind == ObjectKind::Barcode && o.barcodeType != BarcodeType::QrCode) {
                // A note number may run to 22 characters; other values (product codes) to 13 digits.
                const bool noteNumber = o.text.contains(QStringLiteral("单号"));
                // An EAN-13 symbol carries twelve data digits and a check digit, so its sample has
                // twelve digits, while the other types get a longer code or a note number.
                const bool ean = o.barcodeType == BarcodeType::Ean13;
                const QString value = named != namedFills.cend() ? *named
                                      : ean                      ? QStringLiteral("690123456789")
                                      : noteNumber               ? QStringLiteral("SH-KH0015-20240507-012")
                                                                 : QStringLiteral("6901234567892");
                // Compares the narrowest printable width with the box. placeBand() widens such a
                // symbol when printing, so the message warns of a layout that will look different
                // rather than of a barcode that fails.
                const double need = minimumBarcodeWidthMm(o.barcodeType, value);
                if (need > o.rect.width() + 0.01)
                    out.append({o.name, QStringLiteral("是条码，放不下%1：最细的条要有 %2 毫米，需要 %3 毫米宽（现有 %4），"
                                                       "打印时会自动加宽")
                                            .arg(QStringLiteral(" %1 位的%2")
                                                     .arg(value.size())
                                                     .arg(noteNumber || value.size() > 13 ? QStringLiteral("单号")
                                                                                          : QStringLiteral("编号")))
                                            .arg(minimumModuleMm, 0, 'f', 2)
                                            .arg(need, 0, 'f', 1)
                                            .arg(o.rect.width(), 0, 'f', 1)});
            }
        }
    }
    return out;
}

} // namespace ostrel::report
