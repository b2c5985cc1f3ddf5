#include "domain/InputCodes.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <unicode/translit.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace ostrel {

struct InputCodes::Phrases {
    QString file;
    std::once_flag read;
    QHash<QString, QString> initials; // a word of two or more characters → its syllables' initials
    qsizetype longest = 0;            // characters of the longest word

    static const Phrases& none()
    {
        static const Phrases empty;
        return empty;
    }
};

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

// The initial of each syllable of a run of Han characters read by the transliteration.
QString initialsOf(const QString& han)
{
    QString code;
    if (han.isEmpty())
        return code;
    for (const QString& syllable : syllables(han).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QChar first = syllable.at(0).toUpper();
        if (first >= u'A' && first <= u'Z')
            code += first;
    }
    return code;
}

// A Rime dictionary: a YAML header, then a line for each reading of a word: the word, its
// syllables separated by spaces, and a weight (tabs between). A word read more than one
// way takes its weightiest reading. Single characters are left to the transliteration,
// which reads them in their context; a line whose syllables do not match its characters
// one for one is left out.
void readPhrases(InputCodes::Phrases& phrases)
{
    if (phrases.file.isEmpty())
        return;
    QFile file(phrases.file);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    QHash<QString, double> weights;
    phrases.initials.reserve(50000);
    weights.reserve(50000);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = QByteArrayView(text).sliced(start, end - start);
        start = end + 1;
        const qsizetype tab = line.indexOf('\t');
        if (tab < 2 || line.startsWith('#'))
            continue;
        const QByteArrayView rest = line.sliced(tab + 1);
        const qsizetype tab2 = rest.indexOf('\t');
        const QByteArrayView spelling = (tab2 < 0 ? rest : rest.first(tab2)).trimmed();
        const double weight = tab2 < 0 ? 0.0 : rest.sliced(tab2 + 1).trimmed().toDouble();
        const QString word = QString::fromUtf8(line.first(tab));
        const QList<uint> chars = word.toUcs4();
        if (chars.size() < 2 || !std::all_of(chars.cbegin(), chars.cend(), [](uint c) { return isHan(c); }))
            continue;
        QString initials;
        bool ok = true;
        bool atSyllable = true;
        for (const char c : spelling) {
            if (c == ' ') {
                atSyllable = true;
            } else if (c < 'a' || c > 'z') {
                ok = false;
                break;
            } else if (atSyllable) {
                initials += QChar(c - 'a' + 'A');
                atSyllable = false;
            }
        }
        if (!ok || initials.size() != chars.size())
            continue;
        const auto known = weights.constFind(word);
        if (known != weights.cend() && *known >= weight)
            continue;
        weights.insert(word, weight);
        phrases.initials.insert(word, initials);
        phrases.longest = qMax(phrases.longest, qsizetype(chars.size()));
    }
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

QStringList InputCodes::phraseFiles()
{
    return {QStringLiteral("/usr/share/rime-data/pinyin_simp.dict.yaml")};
}

const InputCodes& InputCodes::installed()
{
    static const InputCodes codes = [] {
        const auto firstOf = [](const QStringList& files) {
            for (const QString& f : files) {
                if (QFileInfo(f).isFile())
                    return f;
            }
            return QString();
        };
        return InputCodes(firstOf(wubiTableFiles()), firstOf(phraseFiles()));
    }();
    return codes;
}

InputCodes::InputCodes(const QString& wubiTableFile, const QString& phraseFile)
    : m_wubi(readWubiTable(wubiTableFile)), m_phrases(std::make_shared<Phrases>())
{
    m_phrases->file = phraseFile;
}

const InputCodes::Phrases& InputCodes::phrases() const
{
    // Read when a first name needs it: a window that never makes a code does not wait for it.
    std::call_once(m_phrases->read, [this] { readPhrases(*m_phrases); });
    return *m_phrases;
}

bool InputCodes::hasPhrases() const
{
    return !phrases().initials.isEmpty();
}

QString InputCodes::pinyin(const QString& name) const
{
    return pinyin(name, true);
}

QString InputCodes::pinyin(const QString& name, bool byWords) const
{
    const Phrases& words = byWords ? phrases() : Phrases::none();
    QString code;
    QList<char32_t> run; // Han characters in a row
    const auto readRun = [&] {
        // The longest word of the dictionary at each place; the characters no word covers
        // are read together, so their reading can follow their context.
        QString alone;
        for (qsizetype i = 0; i < run.size();) {
            qsizetype n = qMin(words.longest, run.size() - i);
            for (; n >= 2; --n) {
                const auto word = words.initials.constFind(QString::fromUcs4(run.constData() + i, n));
                if (word != words.initials.cend()) {
                    code += initialsOf(alone);
                    alone.clear();
                    code += *word;
                    break;
                }
            }
            if (n < 2) {
                alone += QString::fromUcs4(run.constData() + i, 1);
                n = 1;
            }
            i += n;
        }
        code += initialsOf(alone);
        run.clear();
    };
    for (const uint u : name.toUcs4()) {
        const char32_t c = u;
        if (isHan(c)) {
            run.append(c);
            continue;
        }
        readRun();
        if (const QChar k = kept(c); !k.isNull())
            code += k;
    }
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
    if (code == codeBefore && madeFrom(kind, nameBefore, codeBefore))
        return this->code(kind, name);
    return code;
}

bool InputCodes::madeFrom(Kind kind, const QString& name, const QString& code) const
{
    if (code == this->code(kind, name))
        return true;
    // A pinyin code made before the phrase dictionary was there, each character on its own.
    return kind == Kind::Pinyin && hasPhrases() && code == pinyin(name, false);
}

} // namespace ostrel
