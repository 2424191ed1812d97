/*
 * Checks that the generated LocaleKeys accessors and the translation table agree, in C++ and in
 * QML. A key is turned into a member name by the rule below, read through the meta-object and
 * compared with the text that Localization gives for the key. The tests share one installed
 * Localization, and some of them load a small table or switch the locale. That is why init() loads
 * the real table and sets Russian again before each test.
 */
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include "core/language/CsvTranslationReader.h"
#include "core/language/LocaleKeys.h"
#include "core/language/Localization.h"
#include "core/registry/Registry.h"

namespace {

// The member naming rule, written out independently of the generator. A name that is a C++
// keyword ("operator") gets a trailing underscore, since C++ and moc cannot take it.
QString memberName(const QString& key) {
    // Underscore and dot separate alike: "crm_modal.dialog_sended_crm" falls into five pieces and
    // gives crmModalDialogSendedCrm.
    const QStringList pieces = key.split(QRegularExpression("[_.]"));
    QString name = pieces.first();
    // The first piece stays as it is. A digit has no upper case, so "days_0" simply becomes days0.
    for (qsizetype i = 1; i < pieces.size(); ++i)
        name += pieces[i].left(1).toUpper() + pieces[i].mid(1);
    return name == "operator" ? name + '_' : name;
}

// Reads by property name, the way QML finds it. An unknown name gives an empty string, which then
// fails the comparison with the expected text.
QString readKey(const char* name) {
    const QMetaObject& meta = LocaleKeys::staticMetaObject;
    const int index = meta.indexOfProperty(name);
    return index < 0 ? QString() : meta.property(index).read(LocaleKeys::instance()).toString();
}

// An unreadable table gives an empty text, which shows up as a wrong number of keys.
QString tableText() {
    QFile file(Localization::defaultTablePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class TstLocaleKeys : public QObject {
    Q_OBJECT

    Localization* m_localization = nullptr;

private slots:
    // install() hands back the instance already registered from the second test on and leaves its
    // locale alone. Table and locale are therefore set explicitly each time.
    void init() {
        m_localization = Localization::install(QLocale("ru_RU"));
        m_localization->loadFromText(tableText());
        m_localization->setLocale("ru_RU");
    }

    void namesFollowTheRule_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "try_later"
                               << "tryLater";
        QTest::newRow("group") << "chat_types.my"
                               << "chatTypesMy";
        QTest::newRow("group, several pieces") << "crm_modal.dialog_sended_crm"
                                               << "crmModalDialogSendedCrm";
        QTest::newRow("digit") << "days_0"
                               << "days0";
        QTest::newRow("digit last") << "new_message_2"
                                    << "newMessage2";
        QTest::newRow("one piece") << "ok"
                                   << "ok";
        QTest::newRow("keyword") << "operator"
                                 << "operator_";
    }
    // The expected name is checked twice: against the rule written here, and against the generated
    // property, which must give the text of the key.
    void namesFollowTheRule() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(memberName(key), name);
        QCOMPARE(readKey(name.toLatin1()), m_localization->text(key));
    }

    // Compares in both directions. Equal sorted lists mean that no key lacks its property and that
    // no property is left over from a key that has gone.
    void everyKeyOfTheTableHasItsAccessor() {
        const QStringList keys = m_localization->keys();
        // This number has to be changed along with the table whenever a key is added or removed.
        QCOMPARE(keys.size(), 176);
        const QMetaObject& meta = LocaleKeys::staticMetaObject;
        QStringList keyProperties;
        // Starting at propertyOffset skips inherited properties such as objectName.
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            keyProperties << meta.property(i).name();
        // The current locale is a property too, but it belongs to no key.
        keyProperties.removeOne("locale");
        QStringList expected;
        for (const QString& key : keys) {
            // The text of this key has a placeholder to fill, so its accessor is a method with an
            // argument. It is looked up by its signature at the end.
            if (key == "on_site_x_th_time")
                continue;
            expected << memberName(key);
            QCOMPARE(readKey(memberName(key).toLatin1()), m_localization->text(key));
        }
        // The order of the declared properties need not be that of the table.
        keyProperties.sort();
        expected.sort();
        QCOMPARE(keyProperties, expected);
        QVERIFY(meta.indexOfMethod("onSiteXThTime(QString)") >= 0);
    }

    // Looks into the parsed table and not through text(), which would answer an empty cell with
    // the key and so hide the gap. Blanks at either end of a text are refused as well.
    void everyKeyHasBothTexts() {
        const auto table = CsvTranslationReader::read(tableText());
        const QStringList keys = m_localization->keys();
        for (const QString& locale : Localization::supportedLocales()) {
            QVERIFY2(table.contains(locale), qPrintable(locale));
            for (const QString& key : keys) {
                const QString text = table[locale].value(key);
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(locale + " " + key));
                QVERIFY2(text == text.trimmed(), qPrintable(locale + " " + key));
            }
        }
        // The quote detection must see the double quote before any apostrophe of a text.
        QCOMPARE(CsvTranslationReader::detect(tableText()).quote, QChar(u'"'));
    }

    void pluralFamiliesAreComplete() {
        const QStringList families[] = {{"days_0", "days_1", "days_2"},
                                        {"dialogs.one", "dialogs.two", "dialogs.five"},
                                        {"messages.one", "messages.two", "messages.five"},
                                        {"new_message_0", "new_message_1", "new_message_2"},
                                        {"visit_cases_0", "visit_cases_1", "visit_cases_2"}};
        // Russian needs three different forms of each word.
        for (const QStringList& family : families) {
            QSet<QString> forms;
            // The set drops repeats, so two equal forms would leave fewer than three entries.
            for (const QString& key : family) forms.insert(m_localization->text(key));
            QVERIFY2(forms.size() == 3, qPrintable(family.join(", ")));
        }
    }

    // Loading replaces the whole table, so no_data, which the real one contains, is now missing.
    void missingKeyGivesTheKeyText() {
        m_localization->loadFromText("key,ru_RU,en_US\nchat_types.my,Мои,Mine\n");
        QCOMPARE(LocaleKeys::chatTypesMy(), QString("Мои"));
        // Has to be announced before the lookup; the test also fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "Localization key [no_data] not found");
        QCOMPARE(LocaleKeys::noData(), QString("no_data"));
    }

    // The small table has the placeholder twice in one text, which shows that each occurrence is
    // filled. The real texts are then tried in each supported locale, where a remaining brace
    // would mean an unfilled placeholder.
    void onSiteXThTimeReplacesEveryPlaceholder() {
        m_localization->loadFromText(
            "key,ru_RU,en_US\non_site_x_th_time,{count}-й раз ({count}),Visit {count}\n");
        QCOMPARE(LocaleKeys::onSiteXThTime("3"), QString("3-й раз (3)"));
        m_localization->loadFromText(tableText());
        for (const QString& locale : Localization::supportedLocales()) {
            m_localization->setLocale(locale);
            const QString text = LocaleKeys::onSiteXThTime("3");
            QVERIFY2(text.contains("3") && !text.contains("{"), qPrintable(text));
        }
    }

    void localeSwitchChangesTheNextLookupAndQmlBindings() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // A binding follows the properties it reads, and a method call alone gives it nothing to
        // follow. Reading LocaleKeys.locale first, with the comma operator dropping its value,
        // makes visits update when the locale changes.
        component.setData(
            "import QtQml\nimport Parlora\nQtObject {\n"
            "    property string mine: LocaleKeys.chatTypesMy\n"
            "    property string visits: LocaleKeys.locale, "
            "LocaleKeys.onSiteXThTime(\"2\")\n}\n",
            QUrl("qrc:/Parlora/Probe.qml"));
        std::unique_ptr<QObject> probe(component.create());
        // create() gives null when the QML does not load, and errorString() then tells why.
        QVERIFY2(probe, qPrintable(component.errorString()));
        QCOMPARE(probe->property("mine").toString(), QString("Мои"));
        QCOMPARE(probe->property("visits").toString(), QString("На сайте 2-й раз"));

        // The bindings are evaluated again while the change is signalled, so the new texts can be
        // read at once, without running the event loop.
        m_localization->setLocale("en_US");
        QCOMPARE(LocaleKeys::chatTypesMy(), QString("Mine"));
        QCOMPARE(probe->property("mine").toString(), QString("Mine"));
        QCOMPARE(probe->property("visits").toString(), QString("Visit #2 to the site"));
    }
};

QTEST_MAIN(TstLocaleKeys)
#include "tst_locale_keys.moc"
