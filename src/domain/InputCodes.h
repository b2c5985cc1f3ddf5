#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace ostrel {

// The input codes a product is found by in the quick entry, made from its name: the
// pinyin initial of each Chinese character (螺丝刀 → LSD), and its first key in the
// wubi-86 table (螺丝刀 → JXV). Latin letters and digits are kept, in capitals (full
// width ones as ASCII); spaces and signs are left out. Words of a pinyin phrase
// dictionary take the dictionary's reading (银行 → YH, 长虹 → CH), the longest word
// first; other characters the reading the transliteration gives in their context.
class InputCodes {
public:
    // With the wubi table and the pinyin phrase dictionary the system has installed
    // (Debian's ibus-table-wubi and rime-data-pinyin-simp); without the table the wubi
    // codes stay empty, without the dictionary every character is read on its own.
    static const InputCodes& installed();
    // With the wubi table in this file (an ibus-table database) and the phrase
    // dictionary in that one (a Rime dictionary: word, syllables, weight a line). None,
    // or a file that cannot be read as one: no wubi codes, or no words. The dictionary is
    // read when a first name needs it, once for every copy of these codes.
    explicit InputCodes(const QString& wubiTableFile = {}, const QString& phraseFile = {});
    // Where Debian installs the wubi-86 tables, the first found is used.
    static QStringList wubiTableFiles();
    // Where Debian installs a simplified-Chinese pinyin phrase dictionary.
    static QStringList phraseFiles();

    bool hasWubi() const { return !m_wubi.isEmpty(); }
    // Reads the dictionary if that was not done yet.
    bool hasPhrases() const;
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

    struct Phrases;

private:
    const Phrases& phrases() const;
    QString pinyin(const QString& name, bool byWords) const;
    // Whether `code` is what these codes make, or made before the phrase dictionary, from `name`.
    bool madeFrom(Kind kind, const QString& name, const QString& code) const;

    QHash<char32_t, QChar> m_wubi; // a character's first key, in capitals
    std::shared_ptr<Phrases> m_phrases;
};

} // namespace ostrel
