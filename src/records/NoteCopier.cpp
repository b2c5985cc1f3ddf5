/*
 * Duplicates a note by two INSERT ... SELECT statements, one for the header in shd and one for its
 * lines in shdsp, under a newly claimed number. Both copies and the claim share one transaction,
 * so an early return leaves it uncommitted and gives the number back.
 */
#include "records/NoteCopier.h"

#include "core/NoteStatus.h"
#include "data/Database.h"
#include "data/Transaction.h"
#include "domain/NoteNumbering.h"

namespace ostrel {

QString NoteCopier::copy(qint64 noteKey, const QDate& today)
{
    Transaction tx(m_db);
    const QString source =
        m_db.scalar(QStringLiteral("SELECT 送货单号 FROM shd WHERE rid = :k") + m_db.sql().forUpdate(),
                    {{QStringLiteral("k"), noteKey}})
            .toString();
    if (source.isEmpty())
        return {};
    // The next free number, the counter advanced past it in this transaction.
    const QString number = NoteNumbering(m_db).claimNext(today).number;

    // Used for both the target and the source columns, so each value lands in its own field. A
    // column added to shd is copied only if it is named here; the number and status are set
    // separately.
    const QString header =
        QStringLiteral("客户名称, 送货地址, 联系电话, 送货车牌, 开单人员, 备注, 业务员, 录入人员, 录入时间, "
                       "签回人员, 签回时间, 总金额, 其它1, 其它2, 其它3, 大写金额, 日期, 日期2, 发货方式, "
                       "收款方式, 客户编号, 采购单号, 联系人, 订单号码, 预存金额, 手机, 开票方式, 已收金额, 欠款金额");
    // The note may go between the read above and this copy (another workstation): then nothing is kept.
    if (m_db.execute(QStringLiteral("INSERT INTO shd (送货单号, 状态, %1) SELECT :no, :zt, %1 FROM shd WHERE rid = :k")
                         .arg(header),
                     {{QStringLiteral("no"), number},
                      {QStringLiteral("zt"), NoteStatus::Unprinted},
                      {QStringLiteral("k"), noteKey}})
        != 1)
        return {};
    const QString lines =
        QStringLiteral("id, 商品编号, 名称, 规格型号, 产地, 单位, 数量, 售价, 金额, 备注, 客户名称, 类别, 折扣, "
                       "条码, 散数, 散数单价, 其它1, 其它2, 其它3, 税率, 含税单价, 税额, 单位数量, 散数单位, 采购单号");
    // Lines belong to a note by its number, not its rid, hence the source number read above. The
    // ORDER BY inserts them in their existing order.
    m_db.execute(
        QStringLiteral(
            "INSERT INTO shdsp (送货单号, %1) SELECT :no, %1 FROM shdsp WHERE 送货单号 = :sno ORDER BY id, spid")
            .arg(lines),
        {{QStringLiteral("no"), number}, {QStringLiteral("sno"), source}});
    tx.commit();
    return number;
}

} // namespace ostrel
