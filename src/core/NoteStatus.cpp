/*
 * Answers questions about a status by comparing its text with the named constants, so a text that
 * matches none counts as goods not out, with an open gate and no refusal.
 */
#include "core/NoteStatus.h"

namespace ostrel {

QStringList NoteStatus::all()
{
    return {Unprinted, Printed, SignedBack, Paid, Posted, Void, SentOut};
}

bool NoteStatus::goodsOut(const QString& status)
{
    return status == Printed || status == SignedBack || status == Paid || status == Posted || status == SentOut;
}

Gate NoteStatus::gateFor(const QString& status)
{
    if (status == Unprinted || status == Printed || status == Void)
        return Gate::Manage;
    if (status == Paid || status == Posted)
        return Gate::ManageOrFinance;
    // SignedBack and SentOut end up here.
    return Gate::None;
}

QString NoteStatus::menuRefusal(const QString& status)
{
    // Tested apart from the other two because its wording differs. The statuses are listed again
    // here, so a change in gateFor() must be repeated, while batchRefusal() follows it by itself.
    if (status == Void)
        return QStringLiteral("管理权限用户才能将送货单改为已作废状态,!");
    if (status == Unprinted || status == Printed)
        return QStringLiteral("管理权限才能将送货单改为%1状态,!").arg(status);
    if (status == Paid || status == Posted)
        return QStringLiteral("管理或财务权限才能将送货单改为%1状态,!").arg(status);
    return {};
}

QString NoteStatus::batchRefusal(const QString& status)
{
    switch (gateFor(status)) {
    case Gate::Manage:
        return QStringLiteral("管理权限用户才能将送货单改为%1状态,!").arg(status);
    case Gate::ManageOrFinance:
        return QStringLiteral("管理、财务权限用户才能将送货单改为%1状态,!").arg(status);
    case Gate::None:
        break;
    }
    return {};
}

} // namespace ostrel
