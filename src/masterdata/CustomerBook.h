#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace ostrel {

class Database;

// The customer operations of the tree panel and the finder. Every change is
// written at once; names are the key other tables use, so a name already
// taken is refused.
class CustomerBook {
public:
    struct Fields {
        QString code;            // 客户编号
        QString name;            // 客户名称
        QString address;         // 送货地址
        QString phone;           // 联系电话
        QString mobile;          // 手机
        QString contact;         // 联系人
        QString remark;          // 备注
        bool hidePrices = false; // 是否打印单价
    };
    enum class Place { Sibling, Child }; // "新建客户" / "下级客户"

    struct Outcome {
        qint64 psid = 0; // the customer added or changed; 0 when nothing was done
        qint64 fatherId = 0;
        QString refusal; // why nothing was done, for the user; empty when silent or done
        bool done() const { return psid != 0 && refusal.isEmpty(); }
    };

    explicit CustomerBook(Database& db) : m_db(db) {}

    static QString cleanName(const QString& typed); // trimmed, at most 255 characters

    // A new customer beside (Sibling) or below (Child) the selected one; none selected: top level.
    Outcome add(Place place, std::optional<qint64> selected, const Fields& fields);
    // New name in cust and on every working line of the customer.
    Outcome rename(qint64 psid, const QString& newName);
    // A customer's working lines are the cust_sp rows with its name; lines
    // added by the pick lists carry no psid, so the name decides. Moves them
    // (and any line still carrying the psid under another name) to the new name.
    static void renameWorkingLines(Database& db, qint64 psid, const QVariant& oldName, const QVariant& newName);
    // Number of working lines of the customer, by name or psid.
    int workingLineCount(qint64 psid, const QString& name) const;

    enum class Removal { Removed, HasChildren, HasWorkingLines, Missing };
    // Deletes the customer and its prices (by name), unless it has sub-customers or working lines.
    Removal remove(qint64 psid);
    static QString refusalText(Removal r);

    // Makes `dragged` a sub-customer of `target`; false (nothing changed) when
    // the target is the dragged customer or lies below it.
    bool move(qint64 dragged, qint64 target);

    // The name of the first customer whose code, name, address, telephone or
    // mobile contains the trimmed text; empty when none.
    QString searchName(const QString& text) const;
    // The finder's list: code, name, address, telephone, filtered by contains-matches.
    QList<QVariantMap> finderRows(const QString& text) const;

    bool nameTaken(const QString& name, qint64 exceptPsid = 0) const;
    std::optional<QVariantMap> customer(qint64 psid) const;

private:
    Database& m_db;
};

} // namespace ostrel
