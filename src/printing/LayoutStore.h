#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace ostrel {

class Database;

// The stored layouts (table bbmc): one row per format name, the layout bytes
// in bc, listed by 排序. Also the company's default delivery-note format.
class LayoutStore {
public:
    explicit LayoutStore(Database& db) : m_db(db) {}

    // The general delivery-note layout every new data file starts with.
    static QString generalFormatName() { return QStringLiteral("通用格式"); }

    // Every format name, in 排序 order (then in the order they were stored).
    QStringList names() const;
    bool contains(const QString& name) const;
    // The layout bytes of the row with exactly this name. Nothing when no row has
    // the name; an empty array when the row holds no layout yet.
    std::optional<QByteArray> load(const QString& name) const;
    // Stores the bytes under the name: the row's layout is replaced, or a new row
    // is added (sorted after the others) when the name is new.
    void save(const QString& name, const QByteArray& layout);

    // 销货单位.默认格式: the format direct print uses; empty when none is set.
    QString defaultFormat() const;
    void setDefaultFormat(const QString& name);

    // "报表名称 = :n" with letter case significant (text columns otherwise compare without it):
    // format names are found exactly as stored.
    static QString exactNameCondition(const Database& db);

private:
    Database& m_db;
};

} // namespace ostrel
