#include "trading/ReturnLinePicker.h"

#include "data/Database.h"
#include "data/RecordBatch.h"

#include <QSqlQuery>

namespace ostrel {

namespace {
QString col(const char* name)
{
    return QString::fromUtf8(name);
}
QStringList names(std::initializer_list<const char*> list)
{
    QStringList r;
    for (const char* n : list)
        r << col(n);
    return r;
}
} // namespace

ReturnLinePicker::ReturnLinePicker(Database& db, QObject* parent)
    : TickListModel(fields(), parent),
      m_db(db),
      m_ticks(db, QStringLiteral("thxz_ticks")),
      m_notes(std::make_unique<RecordBatch>(db, QStringLiteral("shd"), QStringLiteral("rid"), noteFields()))
{
    m_notes->setPageSize(pageSize());
}

// Defined here, where RecordBatch is a complete type, as the unique_ptr needs to delete it.
ReturnLinePicker::~ReturnLinePicker() = default;

QStringList ReturnLinePicker::fields()
{
    return names({"选择", "商品编号", "名称", "规格型号", "单位", "数量", "散数", "售价", "金额", "备注"});
}

QStringList ReturnLinePicker::noteFields()
{
    return names({"日期", "送货单号", "客户名称", "送货地址", "联系电话", "备注"});
}

void ReturnLinePicker::start(const QString& customer)
{
    // Set first, because searchNotes() filters by it. The empty note number afterwards empties the
    // line list until a note is chosen.
    m_customer = customer.trimmed();
    m_ticks.clear();
    searchNotes(QString());
    showNote(QString());
}

void ReturnLinePicker::searchNotes(const QString& text)
{
    const QString t = text.trimmed();
    QVariantMap params{{QStringLiteral("kmc"), m_customer}};
    // The customer condition stays in place during a search, so a search narrows this customer's
    // notes and does not reach others. The trailing space separates it from what follows.
    QString tail = QStringLiteral("WHERE 客户名称 = :kmc ");
    if (!t.isEmpty()) {
        tail += QStringLiteral("AND (%1 OR %2) ")
                    .arg(m_db.likeIgnoringCase(QStringLiteral("送货单号"), QStringLiteral("s")),
                         m_db.likeIgnoringCase(QStringLiteral("客户名称"), QStringLiteral("s")));
        params.insert(QStringLiteral("s"), Database::containsPattern(t));
    }
    m_notes->load(tail, {{QStringLiteral("送货单号"), true}, {QStringLiteral("rid"), true}}, params);
}

QString ReturnLinePicker::noteAt(int row) const
{
    return m_notes->value(row, col("送货单号")).toString();
}

void ReturnLinePicker::showNote(const QString& number)
{
    m_note = number;
    restart();
}

QList<ReturnLinePicker::Row> ReturnLinePicker::readPageAfter(const QList<Row>& loaded) const
{
    // With no note chosen there is nothing to read, and no query is run.
    if (m_note.isEmpty())
        return {};
    QStringList columns = fields();
    // The tick is no column of shdsp; it is computed as key_tick. The remaining field names are
    // used directly as column names.
    columns.removeFirst();
    // In the note's line order, the line's key breaking ties; each page after the last row shown.
    static const Keyset order{{QStringLiteral("key_line")}, {QStringLiteral("spid")}};
    QVariantMap params{{QStringLiteral("n"), m_note}};
    // id gives the line order and also serves as the first sort key; spid identifies the line and
    // settles equal ids.
    const QString statement =
        QStringLiteral("SELECT spid, CASE WHEN %1 THEN 1 ELSE 0 END AS key_tick, %2, id AS key_line "
                       "FROM shdsp WHERE 送货单号 = :n")
            .arg(m_ticks.contains(QStringLiteral("spid")), columns.join(QStringLiteral(", ")));
    // One more row than a page tells whether a next page exists.
    QSqlQuery q = m_db.query(
        order.page(statement, loaded.isEmpty() ? QVariantList() : loaded.last().sortKey, m_db, params, pageSize() + 1),
        params);
    return rowsOf(q, order);
}

void ReturnLinePicker::setTicked(int row, bool ticked)
{
    // Rows not loaded and ticks already in the wanted state are ignored.
    if (row < 0 || row >= m_rows.size() || isTicked(row) == ticked)
        return;
    m_ticks.set(m_rows[row].key, ticked);
    showTick(row, ticked);
}

QList<QVariantMap> ReturnLinePicker::tickedLines(const QString& note)
{
    const QList<QVariantMap> lines =
        m_db.rows(QStringLiteral("SELECT 商品编号, 名称, 规格型号, 单位, 售价, 数量, 散数, 散数单价, 单位数量, 折扣, "
                                 "金额, 备注, 送货单号 FROM shdsp WHERE 送货单号 = :n AND %1 ORDER BY id, spid")
                      .arg(m_ticks.contains(QStringLiteral("spid"))),
                  {{QStringLiteral("n"), note}});
    m_ticks.clear();
    restart();
    return lines;
}

} // namespace ostrel
