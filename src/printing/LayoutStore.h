#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ostrel {

class Database;

// The stored layouts (table bbmc): one row per format name, the layout bytes in
// bc, listed by 排序 compared as text. Names are compared exactly — letter case
// included, so "A格式" and "a格式" are two formats. Also the company's default
// delivery-note format.
class LayoutStore {
public:
    struct Row {
        qint64 key = 0;  // 编号
        QString name;    // 报表名称
        QString sortKey; // 排序
    };

    explicit LayoutStore(Database& db) : m_db(db) {}

    // The general delivery-note layout every new data file starts with.
    static QString generalFormatName() { return QStringLiteral("通用格式"); }

    // Every row, in 排序 order (then in the order they were stored).
    QList<Row> rows() const;
    QStringList names() const;
    bool contains(const QString& name) const { return find(name).has_value(); }
    // The row carrying exactly this name (the oldest, should a name be stored twice).
    std::optional<qint64> find(const QString& name) const;
    // The layout bytes of the row with exactly this name. Nothing when no row has
    // the name; an empty array when the row holds no layout yet.
    std::optional<QByteArray> load(const QString& name) const;
    // The layout bytes of a row; empty when the row holds none or is gone.
    QByteArray load(qint64 key) const;

    // Stores the bytes under the name: the row's layout is replaced, or a new row
    // is added (sorted after the others) when the name is new.
    void save(const QString& name, const QByteArray& layout);
    // Replaces the layout of one row; false, with nothing written, when the row is gone.
    bool save(qint64 key, const QByteArray& layout);
    // A new row for a layout taken in; returns why not (empty name, a name already
    // stored), or an empty text when it was stored. The new row sorts after the others.
    QString add(const QString& name, const QByteArray& layout, qint64* newKey = nullptr);
    void remove(qint64 key);

    // 销货单位.默认格式: the format direct print uses; empty when none is set.
    QString defaultFormat() const;
    void setDefaultFormat(const QString& name);

    // "报表名称 = :n" with letter case significant (text columns otherwise compare without it):
    // format names are found exactly as stored.
    static QString exactNameCondition(const Database& db);

    static QString goneText(const QString& name)
    {
        return QStringLiteral("报表格式“%1”已被删除，修改没有保存。").arg(name);
    }
    static QString emptyNameText() { return QStringLiteral("报表名称不能为空!"); }
    static QString takenNameText(const QString& name)
    {
        return QStringLiteral("报表格式“%1”已经存在，请输入其他名称。").arg(name);
    }

private:
    // A sort key after every key already stored.
    QString nextSortKey() const;

    Database& m_db;
};

} // namespace ostrel
