// Phone masks, contacts found in message text, channel tables and the lead-list permission.
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <nlohmann/json.hpp>

#include "core/util/helpers/PermissionHelper.h"
#include "core/util/helpers/PhoneHelpers.h"
#include "core/util/helpers/SocialHelpers.h"
#include "core/util/helpers/StringHelper.h"

namespace {

// Collects whole matches from left to right without overlap, giving the reference patterns the
// same result form as the functions under test.
QStringList allMatches(const QRegularExpression& pattern, const QString& text) {
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) found.append(it.next().captured(0));
    return found;
}

// The patterns as first written; fine on short texts, which is all they see here.
const QRegularExpression nestedPhone(QStringLiteral(R"(\+?\d+((\d+|-+|\(+|\)+){6,})\d+)"));
const QRegularExpression backtrackingEmail(QStringLiteral(
    R"(([a-zA-ZА-Яа-яёЁ\-_\.0-9]+@[a-zA-ZА-Яа-яёЁ\-_0-9]+\.[a-zA-ZА-Яа-яёЁ\-_\.0-9]+[a-zA-ZА-Яа-яёЁ\-_0-9]+))"));

// bounded() excludes its upper limit, so the + 1 makes maxLength itself possible; zero is possible
// too, so empty texts belong to the sample. The generator is passed by reference, as a copy would
// yield the same text on every call.
QString randomText(QRandomGenerator& random, const QString& alphabet, int maxLength) {
    const int length = int(random.bounded(maxLength + 1));
    QString text;
    for (int i = 0; i < length; ++i) text += alphabet.at(random.bounded(int(alphabet.size())));
    return text;
}

// Starts from a complete user with role 3 and lays the extra fields over it. A field already there
// is replaced, so {"role", 9} changes the role, while "permissions" is simply added.
api::User user(const nlohmann::ordered_json& extra) {
    nlohmann::ordered_json json{{"id", 1},         {"key", "u1"},      {"account_id", 1},
                                {"service_id", 1}, {"email", "a@b.c"}, {"name_full", "A"},
                                {"logo_path", ""}, {"role", 3}};
    for (const auto& [key, value] : extra.items()) json[key] = value;
    return api::User::fromJson(json);
}

}  // namespace

class TstTextHelpers : public QObject {
    Q_OBJECT

private slots:
    void phoneMasks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Only the digits matter, here eleven of them. A leading 8 is replaced by 7, and the
        // digits are then grouped 1-3-3-2-2.
        QTest::newRow("leading 8") << "8 (916) 888-18-18"
                                   << "+7(916)888-18-18";
        QTest::newRow("11 digits, 8") << "89161234567"
                                      << "+7(916)123-45-67";
        // Any other first digit among eleven is kept as the country code.
        QTest::newRow("11 digits, other") << "12025550123"
                                          << "+1(202)555-01-23";
        // Ten digits beginning with 9 get a 7 in front and are then laid out like the eleven-digit
        // numbers.
        QTest::newRow("10 digits, 9") << "9161234567"
                                      << "+7(916)123-45-67";
        // A leading 0 gets 38 in front and keeps its zero, so 0501234567 becomes 380501234567 in
        // the twelve-digit layout.
        QTest::newRow("10 digits, 0") << "0501234567"
                                      << "+38(050)123-45-67";
        // Here the first three digits are already the country code, so nothing is added and the
        // other seven are grouped 3-2-2.
        QTest::newRow("10 digits, 372") << "3721234567"
                                        << "+372-123-45-67";
        // Without a known beginning no country is assumed, so the result has no plus sign.
        QTest::newRow("10 digits, other") << "4951234567"
                                          << "(495)123-45-67";
        // 375 is a code of three digits followed by an area of two. Other numbers of twelve digits
        // are split two and three, as the next row shows.
        QTest::newRow("12 digits, 375") << "375291234567"
                                        << "+375(29)123-45-67";
        QTest::newRow("12 digits, other") << "380501234567"
                                          << "+38(050)123-45-67";
        QTest::newRow("13 digits") << "1234567890123"
                                   << "+123(456)789-01-23";
        QTest::newRow("9 digits") << "123456789"
                                  << "123-456-789";
        QTest::newRow("8 digits") << "12345678"
                                  << "123-45-678";
        QTest::newRow("7 digits") << "1234567"
                                  << "123-45-67";
        QTest::newRow("6 digits") << "123456"
                                  << "12-34-56";
        QTest::newRow("5 digits") << "12345"
                                  << "1-23-45";
        // Below five digits there is no mask, and the text comes back unchanged with its own plus
        // sign, blank and dash.
        QTest::newRow("4 digits as written") << "+1 2-34"
                                             << "+1 2-34";
        QTest::newRow("no digit") << "call me"
                                  << "call me";
        QTest::newRow("empty") << ""
                               << "";
    }
    void phoneMasks() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(maskPhone(text), expected);
    }

    void maskPhoneOfNothingIsEmpty() { QCOMPARE(maskPhone(std::nullopt), QString()); }

    void numberMaskAddsPrefixes() {
        // The result pairs the completed digits with a mask that has one underscore for each: 2 +
        // 3 + 3 + 2 + 2 = 12 places for 380501234567. The number after it has 11 digits and so one
        // underscore fewer.
        QCOMPARE(numberMask("0501234567"), (NumberMask{"380501234567", "+__(___)___-__-__"}));
        QCOMPARE(numberMask("8 916 123 45 67"), (NumberMask{"79161234567", "+_(___)___-__-__"}));
        QCOMPARE(numberMask(""), NumberMask{});
        // Without digits there is nothing to show, not even an empty mask; without a mask the
        // digits come back as they are.
        QCOMPARE(mask("", "___"), QString());
        QCOMPARE(mask("123", ""), QString("123"));
    }

    void phonesInText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("eleven digits")
            << "звоните 89161234567 вечером" << QStringList{"89161234567"};
        QTest::newRow("plus, parentheses, dashes")
            << "тел.: +7(916)123-45-67, спросить Ивана" << QStringList{"+7(916)123-45-67"};
        // A blank ends a candidate, and the longest run left here has three digits.
        QTest::newRow("groups separated by blanks") << "8 916 123 45 67" << QStringList{};
        // A match takes a digit, at least six digits, dashes or parentheses, and a closing digit:
        // 1 + 6 + 1 = 8 characters. Seven digits fall short and eight just suffice.
        QTest::newRow("seven digits") << "1234567" << QStringList{};
        QTest::newRow("eight digits") << "12345678" << QStringList{"12345678"};
        QTest::newRow("two numbers")
            << "1234-5678 and +1(202)555-0123" << QStringList{"1234-5678", "+1(202)555-0123"};
        // Dashes count toward the length, but the match has to end on a digit, so the last dash is
        // left out.
        QTest::newRow("ends on a dash") << "1-2-3-4-5-" << QStringList{"1-2-3-4-5"};
        QTest::newRow("none") << "no numbers here" << QStringList{};
    }
    void phonesInText() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(getPhonesFromText(text), expected);
        // The reference pattern is held to the same table, so the random comparison that follows
        // rests on a pattern whose results are themselves checked.
        QCOMPARE(allMatches(nestedPhone, text), expected);
    }

    // The linear phone pattern finds what the nested one finds, on every text of a random
    // sample over the characters that matter to either.
    void phonePatternsAgree() {
        // The fixed seed gives the same 20000 texts on each run, so a failure can be repeated.
        QRandomGenerator random(15);
        const QString alphabet = QStringLiteral("0123456789-()+ a");
        for (int i = 0; i < 20000; ++i) {
            // Up to 18 characters leaves room beyond the minimum match of eight, yet keeps the
            // texts short enough for the nested pattern, whose backtracking grows steeply with
            // length.
            const QString text = randomText(random, alphabet, 18);
            QCOMPARE(getPhonesFromText(text), allMatches(nestedPhone, text));
        }
    }

    void emailsInText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << "нет адреса" << QStringList{};
        QTest::newRow("one") << "пишите на ivan.petrov@mail.ru, спасибо"
                             << QStringList{"ivan.petrov@mail.ru"};
        // Cyrillic letters are accepted on both sides of the @, and the full stop closing the
        // sentence is not taken as part of the address.
        QTest::newRow("cyrillic") << "почта: иван@почта.рф." << QStringList{"иван@почта.рф"};
        QTest::newRow("two") << "a@b.cc и x-y_z@sub.domain.com"
                             << QStringList{"a@b.cc", "x-y_z@sub.domain.com"};
        QTest::newRow("adjacent") << "a@b.cc@d.ee" << QStringList{"a@b.cc"};
        QTest::newRow("tail too short") << "a@b.c" << QStringList{};
        QTest::newRow("no dot") << "a@localhost" << QStringList{};
        QTest::newRow("dots at the end") << "a@b.co..." << QStringList{"a@b.co"};
    }
    void emailsInText() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(getEmailsFromText(text), expected);
        QCOMPARE(allMatches(backtrackingEmail, text), expected);
    }

    void emailScanAgreesWithThePattern() {
        QRandomGenerator random(42);
        // The letter ё is in the sample because it lies outside the range а-я and has to be
        // accepted separately. The blank and the comma end an address.
        const QString alphabet = QStringLiteral("ab.@-_ ё1,");
        for (int i = 0; i < 20000; ++i) {
            const QString text = randomText(random, alphabet, 16);
            QCOMPARE(getEmailsFromText(text), allMatches(backtrackingEmail, text));
        }
    }

    // Hostile texts complete (the timing lives in bench/text_helpers); here only the results.
    void hostileTextsGiveNothing() {
        // Each of the 100,000 letters could begin an address, but nothing follows the @. The two
        // reference patterns are deliberately not run on texts of this length.
        QCOMPARE(getEmailsFromText(QString(100'000, u'a') + u'@'), QStringList{});
        QCOMPARE(getPhonesFromText(u'1' + QString(100'000, u'-')), QStringList{});
        // An unbroken run of digits is one number however long it is; it is neither cut into
        // pieces nor dropped.
        QCOMPARE(getPhonesFromText(QString(100'000, u'7')).size(), 1);
    }

    void socialNamesInOrder() {
        const auto names = getSocialNames();
        QCOMPARE(names.keys(), (QList<QString>{"vk", "viber", "fb", "telegram", "yandex", "wazzup",
                                               "avito", "max"}));
        QCOMPARE(names.value("yandex"), QString("Яндекс.Диалоги"));
        // An absent key gives an empty string. The names know this channel as "fb", while the
        // icons below are listed under "facebook", so the two tables cannot share their codes.
        QCOMPARE(names.value("facebook"), QString());
        const auto variables = getIntegrationTypeToChannelVariable();
        QCOMPARE(variables.keys(), QList<QString>{"wazzup"});
        QCOMPARE(variables.value("wazzup").value("target_name"), QString("channels"));
        QCOMPARE(variables.value("wazzup").value("target_delete_text"),
                 QString("Канал не подключен"));
    }

    void channelIcons() {
        const QStringList withIcon{"vk",        "viber",    "facebook", "whatsapp", "wazzup",
                                   "instagram", "telegram", "avito",    "max"};
        for (const QString& code : withIcon) {
            const auto icon = socialIcon(code);
            // QVERIFY2 leaves the test on failure, so the empty optional is never dereferenced on
            // the next line.
            QVERIFY2(icon, qPrintable(code));
            // QFile expects resource paths to begin with ":/" and not with "qrc:/". Removing three
            // characters turns "qrc:/assets" into ":/assets".
            QVERIFY2(QFile::exists(QString(icon->source).remove(0, 3)), qPrintable(icon->source));
        }
        QVERIFY(!socialIcon("fb"));
        QVERIFY(!socialIcon("yandex"));
        QVERIFY(!socialIcon(""));
        QVERIFY(!socialIcon("wazzup")->padded);
        QVERIFY(socialIcon("max")->clipped);
        QCOMPARE(socialIcon("telegram")->color, QColor("#0088CC"));
        // This helper hands out the same icons as a map instead of an optional, so an unknown code
        // shows as known = false.
        SocialHelpers helpers;
        QCOMPARE(helpers.icon("fb").value("known").toBool(), false);
        QCOMPARE(helpers.icon("vk").value("source").toString(),
                 QString("qrc:/assets/icons/social/vk.svg"));
    }

    void leadListPermission_data() {
        using json = nlohmann::ordered_json;
        // The same kind of function is listed per role. The lead list exists here for role 3 only,
        // under id 10, and a user's permission refers to that id through function_id.
        const json types = json::array({
            {{"id", 10}, {"system_name", "FUNCTION_CHAT_LEAD_LIST"}, {"role_type", 3}},
            {{"id", 11}, {"system_name", "FUNCTION_OTHER"}, {"role_type", 4}},
        });
        const json granted = json::array({{{"id", 1}, {"function_id", 10}, {"user_id", 1}}});
        const json other = json::array({{{"id", 2}, {"function_id", 11}, {"user_id", 1}}});

        QTest::addColumn<QByteArray>("userJson");
        QTest::addColumn<QByteArray>("typesJson");
        QTest::addColumn<bool>("allowed");
        // The user has role 3 by default, which leads to type 10, and the permission names
        // function 10, so access is given. In the next row it names function 11 instead.
        QTest::newRow("granted") << QByteArray(json{{"permissions", granted}}.dump().c_str())
                                 << QByteArray(types.dump().c_str()) << true;
        QTest::newRow("not granted") << QByteArray(json{{"permissions", other}}.dump().c_str())
                                     << QByteArray(types.dump().c_str()) << false;
        QTest::newRow("role unknown")
            << QByteArray(json{{"permissions", granted}, {"role", 9}}.dump().c_str())
            << QByteArray(types.dump().c_str()) << false;
        // The permission still names function 10, but for role 4 the table holds only the other
        // function, so a matching id alone is not enough.
        QTest::newRow("role without the type")
            << QByteArray(json{{"permissions", granted}, {"role", 4}}.dump().c_str())
            << QByteArray(types.dump().c_str()) << false;
        // A user with to_user_id set is let through although the role is unknown, no permission is
        // given and the table of types is empty. The role and permission checks must therefore not
        // refuse this user first.
        QTest::newRow("acting for another user")
            << QByteArray(json{{"to_user_id", 5}, {"role", 9}}.dump().c_str()) << QByteArray("[]")
            << true;
    }
    void leadListPermission() {
        QFETCH(QByteArray, userJson);
        QFETCH(QByteArray, typesJson);
        QFETCH(bool, allowed);
        // The rows carry JSON as text, because QByteArray works as a test column without further
        // registration; it is parsed back here.
        const api::User operatorUser = user(nlohmann::ordered_json::parse(userJson.toStdString()));
        // The application data is built around the same user, passed through toJson(), so the
        // fields a row sets must survive that round trip for both arguments to agree.
        nlohmann::ordered_json app{
            {"user", operatorUser.toJson()},
            {"users", nlohmann::ordered_json::array()},
            {"service", {{"id", 1}, {"name", "S"}, {"logo_path", ""}, {"cabinet_logo_path", ""}}},
            {"token", "t"},
            {"permission_types", nlohmann::ordered_json::parse(typesJson.toStdString())}};
        const AppData appData = AppData::fromJson(app);
        QCOMPARE(PermissionHelper::checkPermission(operatorUser, appData), allowed);
    }
};

QTEST_GUILESS_MAIN(TstTextHelpers)
#include "tst_text_helpers.moc"
