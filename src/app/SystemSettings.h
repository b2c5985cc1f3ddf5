#pragma once
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ostrel {

class Database;

// What the settings window does with the data: the company record in force as it
// is being edited (changes wait here until written), its logo, the correction of
// the delivery-note counter and the reset of all business data.
class SystemSettings {
public:
    explicit SystemSettings(Database& db) : m_db(db) {}

    // Reads the row in force and forgets every pending change.
    void load();
    // The value as edited: the pending change, else what was read.
    QVariant value(const QString& field) const;
    // A pending change; a value equal to the one read is no change.
    void setValue(const QString& field, const QVariant& value);
    bool hasPendingChanges() const { return !m_pending.isEmpty(); }
    QStringList pendingFields() const { return m_pending.keys(); }
    // Writes the pending changes, only those fields; throws DbError and keeps them
    // pending when the database refuses.
    void write();

    // 小数位数 as the box shows it: 1…8, anything else the usual two.
    int priceDecimals() const;

    // The names 默认格式 can take: every stored layout, by name.
    QStringList layoutNames() const;

    // The logo as a picture (null when there is none).
    QImage logo() const;
    // Reads a picture file into a pending 公司图标, stored as PNG. Returns why
    // nothing changed (the file is not a picture that can be read), else empty.
    QString setLogoFromFile(const QString& path);
    void clearLogo(); // a pending null 公司图标

    // "修改": the highest sequence already used, so the next note takes it + 1.
    // Returns why the counter was left as it was, else empty.
    QString correctCounter(const QString& highestText);
    static std::optional<qint64> counterFromText(const QString& text);

    // "系统初始化": empties the business tables, leaves one placeholder customer and
    // restarts the counters, all in one transaction (nothing changes when any step
    // fails; throws DbError). The company record, users, basic lists, layouts,
    // interface labels and statement columns stay.
    void resetBusinessData();
    // Every table declared emptied by the reset (Schema::resetTables), in the order they are emptied.
    static QStringList businessTables();
    // The checked backup made before the reset: a new folder under `backupRoot`
    // (数据备份/初始化前-yyyyMMdd-HHmmss), named in `folder`. Empty on success, otherwise why not.
    QString backupBeforeReset(const QString& backupRoot, QString* folder,
                              const std::function<void(int, int)>& progress = {});

    static QString counterChangedText() { return QStringLiteral("送货单号已修改!"); }
    static QString counterRefusalText(const QString& typed)
    {
        // The label asks for the last four digits; a counter past 9999 has five.
        return QStringLiteral("“%1”不是可用的单号。请输入送货单号的后4位（0 到 9999；序号已到5位时输入这5位数字，"
                              "最大 %2），送货单号未修改。")
            .arg(typed)
            .arg(HighestCounter);
    }
    static QString unreadableLogoText(const QString& path)
    {
        return QStringLiteral("文件“%1”不是可以读取的图片，标志未改变。").arg(path);
    }
    static QString placeholderCustomer() { return QStringLiteral("客户名称"); }

    // Sequences have at most five digits; the next note must still have one.
    static constexpr qint64 HighestCounter = 99998;

private:
    Database& m_db;
    QVariantMap m_stored;
    QVariantMap m_pending;
};

} // namespace ostrel
