#include "domain/ProductCodes.h"

#include "data/Database.h"
#include "data/Transaction.h"

#include <QHash>

namespace ostrel {

namespace {
const QString kName = QStringLiteral("名称");
} // namespace

QString ProductCodes::lacking() const
{
    // Without a wubi table no wubi code can be made: only the pinyin code is lacking then.
    return m_codes.hasWubi()
               ? QStringLiteral("COALESCE(名称, '') <> '' AND (COALESCE(拼音码, '') = '' OR COALESCE(五笔码, '') = '')")
               : QStringLiteral("COALESCE(名称, '') <> '' AND COALESCE(拼音码, '') = ''");
}

ProductCodes::ProductCodes(Database& db, const InputCodes& codes) : m_db(db), m_codes(codes)
{
}

const QString& ProductCodes::pinyinField()
{
    static const QString f = QStringLiteral("拼音码");
    return f;
}

const QString& ProductCodes::wubiField()
{
    static const QString f = QStringLiteral("五笔码");
    return f;
}

void ProductCodes::complete(QVariantMap& product, const InputCodes& codes)
{
    // A product not saved before: the rule of a saved one, with nothing before it.
    const QString name = product.value(kName).toString();
    for (const auto& [field, kind] : {std::pair{pinyinField(), InputCodes::Kind::Pinyin},
                                      std::pair{wubiField(), InputCodes::Kind::Wubi}})
        product.insert(field, codes.refreshed(kind, name, product.value(field).toString(), {}, {}));
}

void ProductCodes::write(const QList<Made>& batch) const
{
    if (batch.isEmpty())
        return;
    // Many products a statement (one round trip to a server for each). Only an empty
    // code is written, checked again as it is written: a code typed on another
    // workstation in the meantime stays.
    QStringList rows;
    QVariantMap params;
    for (int i = 0; i < batch.size(); ++i) {
        rows << QStringLiteral("SELECT CAST(:k%1 AS BIGINT) AS k, :p%1 AS p, :w%1 AS w").arg(i);
        params.insert(QStringLiteral("k%1").arg(i), batch.at(i).key);
        params.insert(QStringLiteral("p%1").arg(i), batch.at(i).pinyin);
        params.insert(QStringLiteral("w%1").arg(i), batch.at(i).wubi);
    }
    m_db.execute(
        QStringLiteral("UPDATE sp SET 拼音码 = CASE WHEN COALESCE(sp.拼音码, '') = '' THEN v.p ELSE sp.拼音码 END, "
                       "五笔码 = CASE WHEN COALESCE(sp.五笔码, '') = '' THEN v.w ELSE sp.五笔码 END "
                       "FROM (")
            + rows.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") v WHERE sp.编号 = v.k"),
        params);
}

int ProductCodes::fillMissing(const std::function<bool(int, int)>& progress)
{
    // The products are read once (a key and a name each), then written a step at a time,
    // so a stop keeps what is done and another workstation's save waits one step at most.
    const QList<QVariantList> rows = m_db.table(QStringLiteral("SELECT 编号, 名称, 拼音码, 五笔码 FROM sp WHERE ")
                                                + lacking() + QStringLiteral(" ORDER BY 编号"));
    const int total = int(rows.size());
    // Many products share a name (one per size or colour): each name is read once.
    QHash<QString, std::pair<QString, QString>> made;
    const auto codesOf = [&](const QString& name) -> const std::pair<QString, QString>& {
        auto it = made.find(name);
        if (it == made.end())
            it = made.insert(name, {m_codes.pinyin(name), m_codes.wubi(name)});
        return *it;
    };
    constexpr int step = 2000;
    int done = 0;
    int filled = 0;
    if (progress && !progress(0, total))
        return 0;
    while (done < total) {
        const int end = qMin(total, done + step);
        {
            Transaction tx(m_db);
            QList<Made> batch;
            for (int i = done; i < end; ++i) {
                const QVariantList& r = rows.at(i);
                const auto& [madePinyin, madeWubi] = codesOf(r.at(1).toString());
                const QString pinyin = r.at(2).toString().trimmed().isEmpty() ? madePinyin : QString();
                const QString wubi = r.at(3).toString().trimmed().isEmpty() ? madeWubi : QString();
                if (pinyin.isEmpty() && wubi.isEmpty())
                    continue; // nothing to make (no wubi table, or no character that gives a code)
                batch.append({r.at(0), pinyin, wubi});
                if (batch.size() == rowsPerWrite) {
                    write(batch);
                    batch.clear();
                }
                ++filled;
            }
            write(batch);
            tx.commit();
        }
        done = end;
        if (progress && !progress(done, total))
            break;
    }
    return filled;
}

} // namespace ostrel
