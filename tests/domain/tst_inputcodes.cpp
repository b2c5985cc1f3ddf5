/*
 * Checks how short input codes are made from product names, as pinyin initials and as wubi keys,
 * and how they reach product rows. A setup step writes a small wubi table and a pinyin phrase file
 * to a temporary folder, and the tests pass those paths to InputCodes, so an installed dictionary
 * does not decide their results. Two tests look for installed files instead and skip when there is
 * none. The later tests hand an InputCodes to ProductCodes, which fills codes into the rows of a
 * new TestDatabase or into a product map that is not stored yet.
 */
#include "data/Database.h"
#include "domain/InputCodes.h"
#include "domain/ProductCodes.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace ostrel;
using ostrel::test::TestDatabase;

namespace {
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// An input-method table as ibus-table keeps one, with a few characters: each has its
// full code and a shorter one, as the real tables do.
QString writeWubiTable(const QString& folder)
{
    const QString file = folder + QStringLiteral("/wubi.db");
    {
        // A named connection, because adding one without a name would replace Qt's default
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        // An empty path tells initTestCase that the table could not be opened.
        if (!db.open())
            return {};
        {
            QSqlQuery q(db);
            q.exec(
                QStringLiteral("CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT, freq INTEGER, "
                               "user_freq INTEGER)"));
            // The tests expect the first key of each character's code, and both codes of a
            // character begin with the same key: 螺 J, 丝 X and 刀 V make JXV.
            const QList<std::pair<const char*, const char*>> rows{
                {"jlxi", "螺"}, {"jlx", "螺"}, {"xxgf", "丝"}, {"xxg", "丝"},   {"vnt", "刀"}, {"vn", "刀"},
                {"khk", "中"},  {"k", "中"},   {"xqan", "纸"}, {"jlxx", "螺丝"}}; // a word: not a character's code
            for (const auto& [keys, phrase] : rows) {
                // Every row gets the same freq and user_freq, so neither column can decide between
                // the full and the short code of a character.
                q.prepare(QStringLiteral("INSERT INTO phrases (tabkeys, phrase, freq, user_freq) VALUES (?, ?, 1, 0)"));
                q.addBindValue(QString::fromUtf8(keys));
                q.addBindValue(QString::fromUtf8(phrase));
                q.exec();
            }
        }
        db.close();
    }
    // The query and the database handle must both be gone by now, hence the nested blocks above:
    // Qt warns and leaves open queries unusable when a connection is removed while something still
    // uses it.
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return file;
}

// A pinyin phrase dictionary as Rime keeps one: a header, then word, syllables and weight.
QString writePhraseFile(const QString& folder)
{
    const QString file = folder + QStringLiteral("/pinyin.dict.yaml");
    QFile f(file);
    // Opened without QIODevice::Text, so the bytes land as written on every platform: the last
    // line keeps its \r\n and the others a bare \n.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // Fields are separated by tabs. 一行 stands here with two weights, 384 for yi xing and 2197 for
    // yi hang, so the tests can tell which reading wins; 长度 has one syllable for two characters,
    // so its line must be dropped.
    f.write("# Rime dictionary\n"
            "---\n"
            "name: fixture\n"
            "version: \"0.1\"\n"
            "sort: by_weight\n"
            "...\n"
            "\n"
            "行\txing\t9000\n" // single characters are read in their context instead
            "长\tzhang\t9000\n"
            "长虹\tchang hong\t842\n"
            "电池\tdian chi\t5429\n"
            "银行\tyin hang\t21172\n"
            "长城\tchang cheng\t2238\n"
            "重庆\tchong qing\t8546\n"
            "重量\tzhong liang\t2266\n"
            "一行\tyi xing\t384\n" // read two ways: the weightier reading
            "一行\tyi hang\t2197\n"
            "一行人\tyi xing ren\t300\n"
            "# 长度\tchang du\t10\n"
            "长度\tchang\t2854\n" // syllables that do not match the characters
            "长的\tzhang de\n"    // no weight
            "TV机\tt v ji\t5\n"
            "电视机\tdian shi ji\t8000\r\n");
    // Leaving the function destroys the QFile, which flushes and closes it before a test reads the
    // path.
    return file;
}
} // namespace

class TestInputCodes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both paths are set once in initTestCase and only read after that. The files lie in m_dir,
    // which removes its folder when the test object is destroyed.
    QString m_table;
    QString m_phrases;

private slots:
    // Qt Test runs this before the other slots, and a failed check here keeps them from running,
    // so the tests may rely on both files being there.
    void initTestCase()
    {
        m_table = writeWubiTable(m_dir.path());
        QVERIFY(!m_table.isEmpty());
        m_phrases = writePhraseFile(m_dir.path());
        QVERIFY(!m_phrases.isEmpty());
    }

    // Slots ending in _data fill the rows for the slot of the same name, which then runs once per
    // row. An empty wubi column means that the small table has none of the name's characters.
    void codesOfANameKeepLatinAndDigits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pinyin");
        QTest::addColumn<QString>("wubi");
        QTest::newRow("a word") << s("螺丝刀") << s("LSD") << s("JXV");
        QTest::newRow("one character") << s("中") << s("Z") << s("K");
        QTest::newRow("Latin and digits kept, in capitals") << s("m8螺丝") << s("M8LS") << s("M8JX");
        // The full-width Ａ and ４ are code points of their own, so they have to be folded to A and
        // 4 before they can be kept as Latin and digits.
        QTest::newRow("full width as ASCII") << s("Ａ４纸") << s("A4Z") << s("A4X");
        QTest::newRow("spaces and signs left out") << s("螺丝 刀-3/中") << s("LSD3Z") << s("JXV3K");
        // A character read two ways: the reading its neighbours call for.
        QTest::newRow("heteronym 重 in 重庆") << s("重庆") << s("CQ") << QString();
        // 重 gives C in the row above (chong qing) and Z here (zhong liang), so reading each
        // character without its neighbours would fail one of the two rows.
        QTest::newRow("heteronym 重 in 重量") << s("重量") << s("ZL") << QString();
        // This character takes two UTF-16 units in a QString. Walking the name by QChar would
        // split it, yet it has to give exactly one initial.
        QTest::newRow("outside the basic plane") << s("𠀀") << s("H") << QString();
        QTest::newRow("no name") << QString() << QString() << QString();
    }
    void codesOfANameKeepLatinAndDigits()
    {
        QFETCH(QString, name);
        QFETCH(QString, pinyin);
        QFETCH(QString, wubi);
        // No phrase file is passed, so these pinyin codes come from the transliteration alone.
        const InputCodes codes(m_table);
        QVERIFY(codes.hasWubi());
        QCOMPARE(codes.pinyin(name), pinyin);
        // Characters the table lacks give no key; the rest of the name still does.
        QCOMPARE(codes.wubi(name), wubi);
    }

    // Words of the phrase dictionary take its reading, the longest word first; the
    // characters no word covers are read by the transliteration.
    void wordsTakeTheirDictionaryReading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pinyin");
        QTest::newRow("长虹电池") << s("长虹电池") << s("CHDC");
        QTest::newRow("银行") << s("银行") << s("YH");
        QTest::newRow("长城") << s("长城") << s("CC");
        QTest::newRow("重庆") << s("重庆") << s("CQ");
        QTest::newRow("重量") << s("重量") << s("ZL");
        // The fixture reads 一行人 as yi xing ren. Matching the shorter 一行 first would give YH and
        // then R, so YXR shows that the longest word was taken.
        QTest::newRow("the longest word") << s("一行人") << s("YXR");
        // The reading with weight 2197, yi hang, beats the one with 384, yi xing, although it
        // comes second in the file.
        QTest::newRow("the weightier reading") << s("一行") << s("YH");
        QTest::newRow("words among other characters") << s("螺丝刀长城重量") << s("LSDCCZL");
        // Pieces in order: 长虹 gives CH, 5 stays, 号 is in no word and gives H, 电池 gives DC, AA
        // stays.
        QTest::newRow("words between Latin and digits") << s("长虹5号电池AA") << s("CH5HDCAA");
        QTest::newRow("line with Windows line end") << s("电视机") << s("DSJ");
        QTest::newRow("not a word of the dictionary") << s("螺丝刀") << s("LSD");
        // The expected value is computed without the dictionary, so the row asks for the result
        // the name would have if its line were not in the file, whatever reading the
        // transliteration picks for 长.
        QTest::newRow("a line whose syllables do not match is left out")
            << s("长度") << InputCodes(m_table).pinyin(s("长度"));
    }
    void wordsTakeTheirDictionaryReading()
    {
        QFETCH(QString, name);
        QFETCH(QString, pinyin);
        const InputCodes codes(m_table, m_phrases);
        QVERIFY(codes.hasPhrases());
        QCOMPARE(codes.pinyin(name), pinyin);
        // The wubi codes are made as before.
        QCOMPARE(codes.wubi(s("螺丝刀")), s("JXV"));
    }

    // Without the dictionary every character is read in its context, as before.
    void withoutAPhraseDictionaryCharactersAreReadAlone()
    {
        const InputCodes icu(m_table);
        // No path, a missing file, a folder, and a file that exists but is an SQLite database
        // rather than a phrase list: each must leave the dictionary empty without harming the
        // pinyin codes.
        for (const QString& file : {QString(), m_dir.path() + s("/none.yaml"), m_dir.path(), m_table}) {
            const InputCodes codes(m_table, file);
            QVERIFY(!codes.hasPhrases());
            for (const char* name : {"螺丝刀", "长虹电池", "银行", "一行人"})
                QCOMPARE(codes.pinyin(s(name)), icu.pinyin(s(name)));
        }
        // Copies share the dictionary, read once.
        const InputCodes codes(m_table, m_phrases);
        const InputCodes copy = codes;
        QCOMPARE(copy.pinyin(s("银行")), s("YH"));
        QVERIFY(codes.hasPhrases());
    }

    // A code made before the dictionary was there (each character on its own) is still a
    // made code: a new name takes its code along.
    void aCodeMadeWithoutTheDictionaryFollowsItsName()
    {
        const InputCodes icu(m_table);
        const InputCodes codes(m_table, m_phrases);
        // The code as it would have been stored without the dictionary. It may differ from CHDC,
        // the dictionary's reading of the same name.
        const QString before = icu.pinyin(s("长虹电池"));
        // The arguments are kind, new name, code now, name before and code before. The code now
        // equals the one before, so nobody has just typed it, and it matches a reading of the old
        // name, so it is remade for the new one.
        QCOMPARE(codes.refreshed(InputCodes::Kind::Pinyin, s("长虹电池5号"), before, s("长虹电池"), before),
                 s("CHDC5H"));
        QCOMPARE(codes.refreshed(InputCodes::Kind::Pinyin, s("长虹电池5号"), s("CHDC"), s("长虹电池"), s("CHDC")),
                 s("CHDC5H"));
        // CH has two letters for a name of four characters, so it matches no reading of the old
        // name. It counts as typed and stays, although the name changed.
        QCOMPARE(codes.refreshed(InputCodes::Kind::Pinyin, s("长虹电池5号"), s("CH"), s("长虹电池"), s("CH")), s("CH"));
    }

    // The installed dictionary on common product and brand words, each with the reading
    // a shop uses: the share of initials right, by the transliteration alone and with
    // the dictionary.
    void theInstalledDictionaryReadsCommonWords()
    {
        const QStringList files = InputCodes::phraseFiles();
        // The first candidate that is a regular file is used; a folder or a missing path does not
        // count.
        const auto found =
            std::find_if(files.cbegin(), files.cend(), [](const QString& f) { return QFileInfo(f).isFile(); });
        if (found == files.cend())
            QSKIP("no pinyin phrase dictionary installed (rime-data-pinyin-simp)");
        // The clock runs across both the constructor and hasPhrases(), so the reading is timed
        // whichever of the two does it.
        QElapsedTimer read;
        read.start();
        const InputCodes codes({}, *found);
        QVERIFY(codes.hasPhrases());
        qInfo("phrase dictionary read in %lld ms", read.elapsed());
        // These go through InputCodes::installed() rather than codes, so they also check that it
        // finds a phrase dictionary without being given a path.
        for (const auto& [name, code] :
             {std::pair{"长虹电池", "CHDC"}, {"银行", "YH"}, {"长城", "CC"}, {"重庆", "CQ"}, {"重量", "ZL"}})
            QCOMPARE(InputCodes::installed().pinyin(s(name)), s(code));

        QFile list(QFINDTESTDATA("data/pinyin-words.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly | QIODevice::Text));
        const InputCodes icu;
        int words = 0, initials = 0, icuWords = 0, icuInitials = 0, dictWords = 0, dictInitials = 0;
        QStringList wrong;
        // Compares position by position, so a missing letter also spoils those after it: CHC
        // against CHDC scores 2, for C and H, because the third letter differs and the fourth is
        // absent. The size check comes first, so a short code is never read past its end.
        const auto rightInitials = [](const QString& made, const QString& expected) {
            int right = 0;
            for (qsizetype i = 0; i < expected.size(); ++i)
                right += i < made.size() && made.at(i) == expected.at(i);
            return right;
        };
        while (!list.atEnd()) {
            const QString line = QString::fromUtf8(list.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList parts = line.split(QLatin1Char('\t'));
            QCOMPARE(parts.size(), 2);
            // The expected code is the first letter of each syllable, so "chang hong" gives CH.
            // Skipping empty parts keeps at(0) valid when two spaces stand between syllables.
            QString expected;
            for (const QString& syllable : parts.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                expected += syllable.at(0).toUpper();
            // Each character needs exactly one syllable, which catches slips in the word list.
            // size() counts UTF-16 units, so a character outside the basic plane would fail here.
            QCOMPARE(expected.size(), parts.at(0).size());
            const QString byIcu = icu.pinyin(parts.at(0));
            const QString byDict = codes.pinyin(parts.at(0));
            ++words;
            initials += int(expected.size());
            // The comparison adds 1 only when the whole code is right, while the initials below
            // are counted letter by letter.
            icuWords += byIcu == expected;
            dictWords += byDict == expected;
            icuInitials += rightInitials(byIcu, expected);
            dictInitials += rightInitials(byDict, expected);
            if (byDict != expected)
                wrong << parts.at(0) + QLatin1Char(' ') + byDict + QStringLiteral(" (") + expected + QLatin1Char(')');
        }
        // Guards against a word list that was cut short, which would make the percentages
        // meaningless. Adding or removing words in the list means changing this number too.
        QCOMPARE(words, 300);
        const auto pct = [](int n, int of) { return 100.0 * n / of; };
        qInfo("%d words, %d initials. Transliteration alone: %.1f %% of the initials, %.1f %% of the words right. "
              "With the dictionary: %.1f %% of the initials, %.1f %% of the words right.",
              words, initials, pct(icuInitials, initials), pct(icuWords, words), pct(dictInitials, initials),
              pct(dictWords, words));
        if (!wrong.isEmpty())
            qInfo("still wrong: %s", qPrintable(wrong.join(QStringLiteral(", "))));
        // Both limits are shares of the whole list: with 300 words, 98 % lets at most 6 have a
        // wrong code. On failure the message lists those words with the code made and the code
        // expected.
        QVERIFY2(pct(dictInitials, initials) >= 99.0, qPrintable(wrong.join(QStringLiteral(", "))));
        QVERIFY2(pct(dictWords, words) >= 98.0, qPrintable(wrong.join(QStringLiteral(", "))));
    }

    void withoutAWubiTableOnlyPinyinIsMade()
    {
        // No path, a missing file and a folder must all end as "no table": the wubi code is empty,
        // not an error, and pinyin does not suffer.
        for (const QString& file : {QString(), m_dir.path() + s("/none.db"), m_dir.path()}) {
            const InputCodes codes(file);
            QVERIFY(!codes.hasWubi());
            QCOMPARE(codes.wubi(s("螺丝刀")), QString());
            QCOMPARE(codes.pinyin(s("螺丝刀")), s("LSD"));
        }
    }

    void theInstalledTableIsRead()
    {
        const QStringList files = InputCodes::wubiTableFiles();
        const auto found =
            std::find_if(files.cbegin(), files.cend(), [](const QString& f) { return QFileInfo(f).isFile(); });
        if (found == files.cend())
            QSKIP("no wubi-86 table installed (ibus-table-wubi)");
        const InputCodes codes(*found);
        // The same result as with the small table, so the keys used there agree with a real one.
        QCOMPARE(codes.wubi(s("螺丝刀")), s("JXV"));
        QCOMPARE(InputCodes::installed().wubi(s("中国")), s("KL"));
    }

    // What a product's code holds once saved: a typed code stays, a made one follows the name.
    void aCodeFollowsItsNameUnlessTyped_data()
    {
        // The code column is what is about to be saved and codeBefore what was stored; comparing
        // the two shows whether somebody has just changed the code.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nameBefore");
        QTest::addColumn<QString>("codeBefore");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new, empty") << s("螺丝刀") << QString() << QString() << QString() << s("LSD");
        QTest::newRow("new, blank") << s("螺丝刀") << s("  ") << QString() << QString() << s("LSD");
        QTest::newRow("new, typed") << s("螺丝刀") << s("LSDZ") << QString() << QString() << s("LSDZ");
        // LSD is what the old name 螺丝刀 gives, so it counts as made and becomes LS. In the next row
        // LUOSI is not what the old name gives, so it counts as typed and stays.
        QTest::newRow("renamed, made before") << s("螺丝") << s("LSD") << s("螺丝刀") << s("LSD") << s("LS");
        QTest::newRow("renamed, typed before") << s("螺丝") << s("LUOSI") << s("螺丝刀") << s("LUOSI") << s("LUOSI");
        QTest::newRow("renamed and typed now") << s("螺丝") << s("XX") << s("螺丝刀") << s("LSD") << s("XX");
        // An emptied code is made anew even though the one before was typed, so clearing the field
        // is how a user returns to a made code.
        QTest::newRow("renamed, emptied") << s("螺丝") << QString() << s("螺丝刀") << s("LUOSI") << s("LS");
        // The name did not change, so the code is left exactly as it stands, small letters
        // included.
        QTest::newRow("same name, typed") << s("螺丝刀") << s("lsd") << s("螺丝刀") << s("lsd") << s("lsd");
    }
    void aCodeFollowsItsNameUnlessTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, nameBefore);
        QFETCH(QString, codeBefore);
        QFETCH(QString, expected);
        const InputCodes codes(m_table);
        QCOMPARE(codes.refreshed(InputCodes::Kind::Pinyin, name, code, nameBefore, codeBefore), expected);
    }

    void aWubiCodeIsNeverLostForWantOfATable()
    {
        const InputCodes none;
        // With a table the new name would give JX. Without one no replacement can be made, so the
        // old JXV stays rather than being blanked.
        QCOMPARE(none.refreshed(InputCodes::Kind::Wubi, s("螺丝"), s("JXV"), s("螺丝刀"), s("JXV")), s("JXV"));
        QCOMPARE(none.refreshed(InputCodes::Kind::Wubi, s("螺丝"), QString(), s("螺丝刀"), QString()), QString());
    }

    // Every product that lacks a code gets one; a code there stays, also one typed on
    // another workstation while the codes were being made.
    void missingCodesAreFilledAndTypedOnesKept()
    {
        TestDatabase t;
        // A null pointer leaves the column out of the insert, while "" stores an empty string, so
        // both forms of a lacking code can be tried.
        const auto add = [&](const char* code, const char* name, const char* pinyin, const char* wubi) {
            QVariantMap v{{s("商品编号"), s(code)}, {s("名称"), s(name)}};
            if (pinyin)
                v.insert(s("拼音码"), s(pinyin));
            if (wubi)
                v.insert(s("五笔码"), s(wubi));
            t->insert(s("sp"), v, s("编号"));
        };
        add("P1", "螺丝刀", nullptr, nullptr);
        add("P2", "螺丝刀", "LUOSI", nullptr);
        add("P3", "中", "Z1", "K1");
        add("P4", "", nullptr, nullptr);
        add("P5", "M8螺丝", "", "");
        const InputCodes codes(m_table);
        ProductCodes products(t.db(), codes);
        QList<std::pair<int, int>> steps;
        // Three products are to be filled: P1 lacks both codes, P2 only the wubi code, and P5
        // holds two empty strings. P3 has both, and P4 has no name to make a code from. The
        // callback returns true to go on.
        QCOMPARE(products.fillMissing([&](int done, int total) {
            steps.append({done, total});
            return true;
        }),
                 3);
        // Progress is reported once before any work, as 0 of 3, and finally as 3 of 3.
        QCOMPARE(steps.first(), std::make_pair(0, 3));
        QCOMPARE(steps.last(), std::make_pair(3, 3));
        const auto codesOf = [&](const char* code) {
            // COALESCE makes NULL and an empty string look alike, so "/" stands for a product with
            // neither code.
            const QList<QVariantList> r =
                t->table(s("SELECT COALESCE(拼音码, ''), COALESCE(五笔码, '') FROM sp WHERE 商品编号 = :c"),
                         {{s("c"), s(code)}});
            return r.value(0).value(0).toString() + QLatin1Char('/') + r.value(0).value(1).toString();
        };
        QCOMPARE(codesOf("P1"), s("LSD/JXV"));
        QCOMPARE(codesOf("P2"), s("LUOSI/JXV"));
        QCOMPARE(codesOf("P3"), s("Z1/K1"));
        QCOMPARE(codesOf("P4"), s("/"));
        QCOMPARE(codesOf("P5"), s("M8LS/M8JX"));
        // A second run finds nothing to do: P4 still has no codes but is not counted as lacking,
        // because its empty name could never give any.
        QCOMPARE(products.fillMissing(), 0);

        // Stopped before the first step: nothing written.
        add("P6", "刀", nullptr, nullptr);
        QCOMPARE(products.fillMissing([](int, int) { return false; }), 0);
        QCOMPARE(codesOf("P6"), s("/"));

        // Without a wubi table only the pinyin codes are lacking.
        const InputCodes none;
        ProductCodes pinyinOnly(t.db(), none);
        add("P7", "中", "Z", nullptr);
        int lacking = -1;
        QCOMPARE(pinyinOnly.fillMissing([&](int, int total) {
            lacking = total;
            return true;
        }),
                 1);
        QCOMPARE(lacking, 1); // P6; P7 lacks only the wubi code, which cannot be made
        QCOMPARE(codesOf("P6"), s("D/"));
        QCOMPARE(codesOf("P7"), s("Z/"));
    }

    // More products than one statement writes: every one of them gets its codes.
    void manyProductsAreAllFilled()
    {
        TestDatabase t;
        // i runs from 0 to 449, so 225 even rows are named 中 (Z and K) and 225 odd rows 刀 (D and
        // V). The counts below test both columns together, so a row with codes from two different
        // names would be missed by both.
        for (int i = 0; i < 450; ++i)
            t->insert(s("sp"), {{s("商品编号"), s("P%1").arg(i)}, {s("名称"), i % 2 ? s("刀") : s("中")}}, s("编号"));
        const InputCodes codes(m_table);
        QCOMPARE(ProductCodes(t.db(), codes).fillMissing(), 450);
        QCOMPARE(t->scalar(s("SELECT count(*) FROM sp WHERE 拼音码 = 'D' AND 五笔码 = 'V'")).toInt(), 225);
        QCOMPARE(t->scalar(s("SELECT count(*) FROM sp WHERE 拼音码 = 'Z' AND 五笔码 = 'K'")).toInt(), 225);
    }

    void aProductAddedGetsTheCodesItLacks()
    {
        const InputCodes codes(m_table);
        QVariantMap product{{s("名称"), s("螺丝刀")}, {s("拼音码"), s("LUOSI")}};
        // Works on the map in place, without a database: the typed LUOSI stays and only the absent
        // wubi code is added.
        ProductCodes::complete(product, codes);
        QCOMPARE(product.value(s("拼音码")).toString(), s("LUOSI"));
        QCOMPARE(product.value(s("五笔码")).toString(), s("JXV"));
    }
};

// The class is declared in a .cpp file, so the moc output for it has to be included below, after
// the class.
QTEST_GUILESS_MAIN(TestInputCodes)
#include "tst_inputcodes.moc"
