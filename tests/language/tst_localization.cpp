/*
 * Checks how a CSV table is read, how texts are looked up and filled in, and how the locale is
 * chosen. Nearly all tests build a Localization of their own from a short table, so they share no
 * state. Only the last one registers the instance for the whole program, and it removes it again
 * at the end. A table starts with a header row that names the key column and the locales; each
 * later row holds a key and its texts.
 */
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include "core/language/CsvTranslationReader.h"
#include "core/language/Localization.h"
#include "core/registry/Registry.h"

using Lookups = QList<QStringList>;  // {locale, key, expected text}

class TstLocalization : public QObject {
    Q_OBJECT

private slots:
    // Separator, quote and line end are found in the text itself, so each row needs nothing but a
    // table and the lookups expected from it.
    void readsTheTableInEveryDialect_data() {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<Lookups>("lookups");

        QTest::newRow("comma, LF") << QString("key,ru_RU,en_US\nok,Хорошо,OK\n")
                                   << Lookups{{"ru_RU", "ok", "Хорошо"}, {"en_US", "ok", "OK"}};
        // The last row counts although no line end closes it.
        QTest::newRow("semicolon, CRLF, no final line end")
            << QString("key;ru_RU;en_US\r\nok;Хорошо;OK\r\nno;Нет;No")
            << Lookups{{"ru_RU", "no", "Нет"}, {"en_US", "ok", "OK"}, {"en_US", "no", "No"}};
        // The header names decide which column belongs to which locale, not their position.
        QTest::newRow("tab, columns in another order")
            << QString("key\ten_US\tru_RU\nyes\tYes\tДа\n")
            << Lookups{{"ru_RU", "yes", "Да"}, {"en_US", "yes", "Yes"}};
        // The semicolon in the header comes first and settles the separator, so the commas in the
        // texts are plain characters.
        QTest::newRow("first separator wins over later ones")
            << QString("key;ru_RU;en_US\nlist;a, b, c;x, y\n")
            << Lookups{{"ru_RU", "list", "a, b, c"}, {"en_US", "list", "x, y"}};
        // Inside quotes, separator and line end are part of the text, and a doubled quote stands
        // for one: "Say ""hi""" is read as Say "hi".
        QTest::newRow("quoted separator, newline and doubled quote")
            << QString("key,ru_RU,en_US\nhint,\"Раз, два\nтри\",\"Say \"\"hi\"\"\"\n")
            << Lookups{{"ru_RU", "hint", "Раз, два\nтри"}, {"en_US", "hint", "Say \"hi\""}};
        // Texts hold LF whatever line end the table uses. The row after the quoted cell shows that
        // reading goes on at the right place.
        QTest::newRow("CRLF inside a quoted cell becomes LF")
            << QString("key,ru_RU,en_US\r\nhint,\"один\r\nдва\",\"one\r\ntwo\"\r\nok,Да,Yes\r\n")
            << Lookups{{"ru_RU", "hint", "один\nдва"},
                       {"en_US", "hint", "one\ntwo"},
                       {"en_US", "ok", "Yes"}};
        // The first quote character in the table is taken as its quote, so the double quotes
        // within the cell stay text.
        QTest::newRow("single quote when it comes first")
            << QString("key,ru_RU,en_US\nhint,'a, \"b\"','c'\n")
            << Lookups{{"ru_RU", "hint", "a, \"b\""}, {"en_US", "hint", "c"}};
        // The same character opens and closes the cell here.
        QTest::newRow("typographic quote when it comes first")
            << QString::fromUtf8("key,ru_RU,en_US\nhint,”a, b”,”c”\n")
            << Lookups{{"ru_RU", "hint", "a, b"}, {"en_US", "hint", "c"}};
        // The earlier row has settled on the double quote, so the apostrophe in Don't opens
        // nothing.
        QTest::newRow("apostrophe inside an unquoted cell stays text")
            << QString("key,ru_RU,en_US\nq,\"x\",\"y\"\nhint,Нет,Don't\n")
            << Lookups{{"en_US", "hint", "Don't"}};
        // Blanks around header names and keys are dropped, since a key with a trailing blank would
        // never be found. Empty lines make no entries.
        QTest::newRow("blank lines and trailing spaces in keys and header")
            << QString("key , ru_RU , en_US\n\nok ,Да,Yes\n\n")
            << Lookups{{"ru_RU", "ok", "Да"}, {"en_US", "ok", "Yes"}};
        // The dot has no meaning for the lookup: the key is one flat string. Without values passed
        // in, text() leaves placeholders as they are.
        QTest::newRow("dotted key, placeholder kept verbatim")
            << QString("key,ru_RU,en_US\nchat_types.my,Мои,Mine\nx,{count}-й раз,{count} time\n")
            << Lookups{{"ru_RU", "chat_types.my", "Мои"}, {"en_US", "x", "{count} time"}};
    }
    void readsTheTableInEveryDialect() {
        QFETCH(QString, csv);
        QFETCH(Lookups, lookups);
        Localization localization;
        localization.loadFromText(csv);
        for (const QStringList& lookup : lookups) {
            // A row mixes locales and text() answers for the current one, so the locale is set
            // before each lookup.
            localization.setLocale(lookup[0]);
            QCOMPARE(localization.text(lookup[1]), lookup[2]);
        }
    }

    void detectsTheDialect_data() {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("plain") << "a,b\nc,d"
                               << ","
                               << ""
                               << "\n";
        // The tab stands before the comma, and the first separator found wins.
        QTest::newRow("tab before comma") << "a\tb,\r\n"
                                          << "\t"
                                          << ""
                                          << "\r\n";
        // The same rule for quotes: the single quote comes before the double one.
        QTest::newRow("semicolon, single quote first") << "a;'b\"'\n"
                                                       << ";"
                                                       << "'"
                                                       << "\n";
        QTest::newRow("typographic quote")
            << QString::fromUtf8("a,”b'”\n") << "," << QString::fromUtf8("”") << "\n";
    }
    void detectsTheDialect() {
        QFETCH(QString, csv);
        QFETCH(QString, separator);
        QFETCH(QString, quote);
        QFETCH(QString, lineEnd);
        const auto dialect = CsvTranslationReader::detect(csv);
        QCOMPARE(QString(dialect.separator), separator);
        // A table without quotes has a null QChar. Turned into a QString, it would be one
        // character long and not equal to the empty string of the data row.
        QCOMPARE(dialect.quote.isNull() ? QString() : QString(dialect.quote), quote);
        QCOMPARE(dialect.lineEnd, lineEnd);
    }

    void missingKeyGivesTheKeyTextAndAWarning() {
        Localization localization;
        localization.loadFromText("key,ru_RU,en_US\nok,Да,\n");
        localization.setLocale("en_US");
        // An empty cell counts as missing: the key beats a blank label.
        QTest::ignoreMessage(QtWarningMsg, "Localization key [ok] not found");
        QCOMPARE(localization.text("ok"), QString("ok"));
        QTest::ignoreMessage(QtWarningMsg, "Localization key [no_data] not found");
        QCOMPARE(localization.text("no_data"), QString("no_data"));
        // The fallback works for each locale by itself: the key missing in English is found in
        // Russian, and English does not borrow the Russian text.
        localization.setLocale("ru_RU");
        QCOMPARE(localization.text("ok"), QString("Да"));
    }

    void replacesEveryNamedPlaceholder() {
        Localization localization;
        localization.loadFromText(
            "key,ru_RU,en_US\nvisits,На сайте {count}-й раз ({count}) {who},{count}\n");
        // The locale is not set here, so the Russian text is used. The value for count goes into
        // both of its places.
        QCOMPARE(localization.text("visits", {{"count", "3"}, {"who", "Анна"}}),
                 QString("На сайте 3-й раз (3) Анна"));
        // Unknown names stay as written; a value that looks like a placeholder is not expanded.
        QCOMPARE(localization.text("visits", {{"count", "{who}"}}),
                 QString("На сайте {who}-й раз ({who}) {who}"));
    }

    // Also fixes how a request for another locale is resolved and that the signal comes only with
    // a real change.
    void localeSwitchChangesTheNextLookup() {
        Localization localization;
        localization.loadFromText("key,ru_RU,en_US\nok,Хорошо,OK\n");
        QSignalSpy changed(&localization, &Localization::localeChanged);
        // A new object starts in Russian.
        QCOMPARE(localization.locale(), QString("ru_RU"));
        QCOMPARE(localization.text("ok"), QString("Хорошо"));
        localization.setLocale("en_US");
        QCOMPARE(localization.text("ok"), QString("OK"));
        // Setting the current locale again emits nothing, so the count stays at 1.
        localization.setLocale("en_US");
        QCOMPARE(changed.count(), 1);
        localization.setLocale("en_GB");  // not supported: mapped to the nearest one
        QCOMPARE(localization.locale(), QString("en_US"));
        // No supported locale shares this language, so the choice falls back to Russian.
        localization.setLocale("de_DE");
        QCOMPARE(localization.locale(), QString("ru_RU"));
    }

    // The language decides and the region does not: ru_UA gives ru_RU and en_GB gives en_US. Any
    // other language in the table gives ru_RU.
    void choosesTheLocaleFromTheDevice_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("ru_RU") << "ru_RU"
                               << "ru_RU";
        QTest::newRow("ru") << "ru"
                            << "ru_RU";
        QTest::newRow("ru_UA") << "ru_UA"
                               << "ru_RU";
        QTest::newRow("en_US") << "en_US"
                               << "en_US";
        QTest::newRow("en_GB") << "en_GB"
                               << "en_US";
        QTest::newRow("en") << "en"
                            << "en_US";
        QTest::newRow("de_DE") << "de_DE"
                               << "ru_RU";
        // The "C" locale names no language of a user and is handled like an unsupported one.
        QTest::newRow("C") << "C"
                           << "ru_RU";
    }
    void choosesTheLocaleFromTheDevice() {
        QFETCH(QString, device);
        QFETCH(QString, chosen);
        QCOMPARE(Localization::chooseLocale(QLocale(device)), chosen);
    }

    void loadsFromAFileAndReportsAnUnreadableOne() {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("key;ru_RU;en_US\r\nok;Да;Yes\r\n");
        // Closing writes the bytes out; the file itself stays on disk until the object is
        // destroyed.
        file.close();
        Localization localization;
        QVERIFY(localization.load(file.fileName()));
        QCOMPARE(localization.text("ok"), QString("Да"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot read the translation table"));
        // A failed load returns false with a warning and must not clear the texts already in use.
        QVERIFY(!localization.load("/nonexistent/lang.csv"));
        QCOMPARE(localization.text("ok"), QString("Да"));  // the table read before stays
    }

    // The first install decides. A second one returns the same object and ignores the locale it is
    // given, so en_US, chosen from en_GB, stays.
    void installRegistersOnceWithTheDeviceLocale() {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("key,ru_RU,en_US\nok,Да,Yes\n");
        file.close();
        auto* installed = Localization::install(QLocale("en_GB"), file.fileName());
        QCOMPARE(Localization::instance(), installed);
        QCOMPARE(installed->locale(), QString("en_US"));
        QCOMPARE(installed->text("ok"), QString("Yes"));
        QCOMPARE(Localization::install(QLocale("ru_RU"), file.fileName()), installed);
        QCOMPARE(installed->locale(), QString("en_US"));
        // Permanent: an ordinary removal leaves it in place.
        QVERIFY(!Registry::instance().remove<Localization>());
        // Passing true forces the removal, which leaves no registered instance behind.
        QVERIFY(Registry::instance().remove<Localization>({}, true));
    }
};

QTEST_GUILESS_MAIN(TstLocalization)
#include "tst_localization.moc"
