/*
 * Makes the pinyin and wubi codes of a product name. Both walk the name by code point, translate
 * Han characters (pinyin through ICU, wubi through a table the constructor reads into memory) and
 * pass the rest to kept(). refreshed() decides at saving time whether a code is made anew, by
 * making the old name's code again and comparing. A missing ICU transliterator or wubi table gives
 * shorter or empty codes, not an error.
 */
#include "domain/InputCodes.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <unicode/translit.h>
#include <unicode/uscript.h>

#include <memory>

namespace ostrel {

namespace {

// Goes by Unicode script, so Chinese punctuation such as 、 is not Han; it goes to kept(), which
// drops it.
bool isHan(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(UChar32(c), &status) == USCRIPT_HAN && U_SUCCESS(status);
}

// A Latin letter or digit as it is kept in a code (full width ones as ASCII), or none.
QChar kept(char32_t c)
{
    // Compatibility folding turns Ａ into A. A sign that folds to several characters, such as ㎏ to
    // "kg", is dropped whole by the size check.
    const QString folded = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KC);
    if (folded.size() != 1)
        return {};
    const QChar f = folded.at(0);
    if ((f >= u'a' && f <= u'z') || (f >= u'A' && f <= u'Z') || (f >= u'0' && f <= u'9'))
        return f.toUpper();
    return {};
}

// Han characters to toneless pinyin syllables, one per character, separated by spaces.
// A transliterator is not to be shared between threads: each thread has its own.
QString syllables(const QString& han)
{
    // Made once per thread, on its first call. If ICU cannot make it, the pointer stays null and
    // that thread gets no syllables from then on.
    thread_local std::unique_ptr<icu::Transliterator> toLatin = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    if (!toLatin)
        return {};
    // Qt and ICU both hold UTF-16, so the buffer needs no conversion. UnicodeString takes a copy,
    // so transliterating in place leaves `han` unchanged.
    icu::UnicodeString text(reinterpret_cast<const UChar*>(han.utf16()), int32_t(han.size()));
    toLatin->transliterate(text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QHash<char32_t, QChar> readWubiTable(const QString& file)
{
    QHash<char32_t, QChar> keys;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return keys;
    static QAtomicInt counter;
    // Connection names are shared by the whole process; a number of its own keeps one reading from
    // replacing another's connection.
    const QString name = QStringLiteral("wubi-table-%1").arg(counter.fetchAndAddRelaxed(1));
    {
        // The block ends the life of `db` before removeDatabase(), which needs a connection no
        // longer in use; the query is reset before close() for the same reason.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            // Every code of a character (full or short) starts with the same key.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (q.exec(QStringLiteral("SELECT phrase, tabkeys FROM phrases WHERE length(phrase) = 1"))) {
                while (q.next()) {
                    const QString phrase = q.value(0).toString();
                    const QString keysText = q.value(1).toString();
                    // Counted in code points, because a rare character outside the basic plane
                    // takes two QChars and would look like two.
                    const QList<uint> chars = phrase.toUcs4();
                    if (chars.size() != 1 || keysText.isEmpty())
                        continue;
                    const QChar first = keysText.at(0).toUpper();
                    if (first >= u'A' && first <= u'Z')
                        keys.insert(char32_t(chars.first()), first);
                }
            }
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return keys;
}

} // namespace

QStringList InputCodes::wubiTableFiles()
{
    return {QStringLiteral("/usr/share/ibus-table/tables/wubi-jidian86.db"),
            QStringLiteral("/usr/share/ibus-table/tables/wubi-haifeng86.db")};
}

const InputCodes& InputCodes::installed()
{
    // Built on the first call and kept until the program ends, so a table installed meanwhile is
    // found only after a restart.
    static const InputCodes codes = [] {
        for (const QString& f : wubiTableFiles()) {
            if (QFileInfo(f).isFile())
                return InputCodes(f);
        }
        return InputCodes();
    }();
    return codes;
}

InputCodes::InputCodes(const QString& wubiTableFile) : m_wubi(readWubiTable(wubiTableFile))
{
}

QString InputCodes::pinyin(const QString& name) const
{
    QString code;
    QString run; // Han characters in a row, read together so a reading can follow its context
    const auto readRun = [&] {
        if (run.isEmpty())
            return;
        // A piece that does not start with a Latin letter, such as a character ICU left as it was,
        // adds nothing to the code.
        for (const QString& syllable : syllables(run).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QChar first = syllable.at(0).toUpper();
            if (first >= u'A' && first <= u'Z')
                code += first;
        }
        run.clear();
    };
    for (const uint u : name.toUcs4()) {
        const char32_t c = u;
        if (isHan(c)) {
            run += QString::fromUcs4(&c, 1);
            continue;
        }
        // The waiting Han run is written first, so the code keeps the order of the name: 螺丝M8
        // gives LSM8, not M8LS.
        readRun();
        if (const QChar k = kept(c); !k.isNull())
            code += k;
    }
    // A name that ends in Han characters still has its last run waiting; 螺丝刀 would give no code at
    // all without this.
    readRun();
    return code;
}

QString InputCodes::wubi(const QString& name) const
{
    if (m_wubi.isEmpty())
        return {};
    QString code;
    for (const uint u : name.toUcs4()) {
        const char32_t c = u;
        if (isHan(c)) {
            // A character the table lacks is left out, so the code can be shorter than the name.
            if (const auto key = m_wubi.constFind(c); key != m_wubi.cend())
                code += *key;
        } else if (const QChar k = kept(c); !k.isNull()) {
            code += k;
        }
    }
    return code;
}

QString InputCodes::refreshed(Kind kind, const QString& name, const QString& code, const QString& nameBefore,
                              const QString& codeBefore) const
{
    if (code.trimmed().isEmpty())
        return this->code(kind, name);
    // Both comparisons are needed. When 螺丝刀 with LSD becomes 螺丝, LSD is what the old name gives,
    // so the code turns into LS; a typed LD is not, and stays. For a new product codeBefore is
    // empty, so a code that was filled in never matches it and stays.
    if (code == codeBefore && codeBefore == this->code(kind, nameBefore))
        return this->code(kind, name);
    return code;
}

} // namespace ostrel
