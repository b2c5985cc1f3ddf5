#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

namespace ostrel {

// The input codes a product is found by in the quick entry, made from its name: the
// pinyin initial of each Chinese character (螺丝刀 → LSD), and its first key in the
// wubi-86 table (螺丝刀 → JXV). Latin letters and digits are kept, in capitals (full
// width ones as ASCII); spaces and signs are left out. A character read more than one
// way takes the reading the transliteration gives in its context.
class InputCodes {
public:
    // With the wubi table the system has installed (Debian's ibus-table-wubi), read
    // once; without one the wubi codes stay empty.
    static const InputCodes& installed();
    // With the wubi table in this file (an ibus-table database); none, or a file that
    // cannot be read as one: no wubi codes.
    explicit InputCodes(const QString& wubiTableFile = {});
    // Where Debian installs the wubi-86 tables, the first found is used.
    static QStringList wubiTableFiles();

    bool hasWubi() const { return !m_wubi.isEmpty(); }
    QString pinyin(const QString& name) const;
    // Empty without a wubi table.
    QString wubi(const QString& name) const;

    enum class Kind { Pinyin, Wubi };
    QString code(Kind kind, const QString& name) const { return kind == Kind::Pinyin ? pinyin(name) : wubi(name); }
    // What a product's code holds once it is saved with `name`: a code typed by hand
    // stays; an empty code, or one left as it was made from the name before
    // (`nameBefore`, `codeBefore`: as last saved; empty for a new product), is made
    // from the name now.
    QString refreshed(Kind kind, const QString& name, const QString& code, const QString& nameBefore,
                      const QString& codeBefore) const;

private:
    QHash<char32_t, QChar> m_wubi; // a character's first key, in capitals
};

} // namespace ostrel
