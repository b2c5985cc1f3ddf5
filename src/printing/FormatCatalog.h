#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace ostrel {

class Database;

// The format window's view of the stored layouts (bbmc): every row with its key,
// listed by 排序 compared as text, and names compared exactly — letter case
// included, so "A格式" and "a格式" are two formats.
class FormatCatalog {
public:
    struct Row {
        qint64 key = 0;   // 编号
        QString name;     // 报表名称
        QString sortKey;  // 排序
    };

    explicit FormatCatalog(Database& db) : m_db(db) {}

    QList<Row> rows() const;
    // The row carrying exactly this name (the oldest, should a name be stored twice).
    std::optional<qint64> find(const QString& name) const;
    // The layout bytes of a row; empty when the row holds none or is gone.
    QByteArray layout(qint64 key) const;
    std::optional<QByteArray> layout(const QString& name) const;

    // A new row for a layout taken in; returns why not (empty name, a name already
    // stored), or an empty text when it was stored. The new row sorts after the others.
    QString add(const QString& name, const QByteArray& layout, qint64* newKey = nullptr);
    void saveLayout(qint64 key, const QByteArray& layout);
    void remove(qint64 key);

    static QString emptyNameText() { return QStringLiteral("报表名称不能为空!"); }
    static QString takenNameText(const QString& name)
    {
        return QStringLiteral("报表格式“%1”已经存在，请输入其他名称。").arg(name);
    }

private:
    QString exactName() const; // "报表名称 = :n" with letter case significant
    Database& m_db;
};

} // namespace ostrel
