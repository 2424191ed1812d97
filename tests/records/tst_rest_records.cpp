/*
 * Checks how REST records are read from JSON and written back. Two tables keyed by record name
 * drive the generic tests: one gives a reader that turns JSON into a record and back into JSON,
 * the other a small document that the record accepts. Field tests change one key of that document
 * and look at what is read, while the round-trip test feeds a record's own output back in. The
 * remaining tests cover lookups derived from lists, push data, text forms, conversion from a
 * realtime message, and equality with hashing.
 */
#include <QTest>

#include "FieldTable.h"
#include "core/infrastructure/firebase/models/FireFastMessage.h"
#include "domains/app/models/AppData.h"
#include "domains/app/models/PushMessage.h"
#include "domains/chat/models/Chat.h"
#include "domains/chat/models/ChatWidget.h"
#include "domains/chat/models/ChatWidgetSettings.h"
#include "domains/chat/models/OfflineMessage.h"
#include "domains/chat/models/Visit.h"
#include "domains/fast_message/models/FastMessage.h"

using namespace api;

namespace {

const QHash<QString, RecordReader>& recordReaders() {
    // Built on first use and then shared. A name added here also needs a document in minimal(),
    // because writeThenRead makes a row from each key of this table.
    static const QHash<QString, RecordReader> all{
        {"Chat", readerOf<Chat>()},
        {"IntegrationChannel", readerOf<IntegrationChannel>()},
        {"ChatWidget", readerOf<ChatWidget>()},
        {"ChatWidgetSettings", readerOf<ChatWidgetSettings>()},
        {"OfflineMessage", readerOf<OfflineMessage>()},
        {"FastMessage", readerOf<FastMessage>()},
        {"Permission", readerOf<Permission>()},
        {"PermissionType", readerOf<PermissionType>()},
        {"Service", readerOf<Service>()},
        {"Account", readerOf<Account>()},
        {"Config", readerOf<Config>()},
        {"Visit", readerOf<Visit>()},
        {"User", readerOf<User>()},
        {"AppData", readerOf<AppData>()},
        {"PushMessage", readerOf<PushMessage>()},
    };
    return all;
}

// Used for User and twice inside AppData, as the signed-in user and as the one entry of the list.
// A single arg() call fills both places, since it replaces each occurrence of %1.
const char* const kUser =
    R"({"id": 1, "key": "op1", "account_id": 2, "service_id": 3, "email": "a@b.c",
        "name_full": "Anna", "logo_path": "a.png", "role": 4})";

// Parses the text anew on each call, so a caller may alter the result without affecting other
// tests. A name that is not in the table gives an empty text, and parsing that throws.
Json minimal(const QString& record) {
    static const QHash<QString, QString> texts{
        {"Chat", R"({"id": 1, "key": "k", "site_id": 2, "chat_widget_id": 3, "visitor_id": 4,
                     "visit_id": 5})"},
        {"IntegrationChannel", "{}"},
        {"ChatWidget", R"({"id": 1, "site": "shop.example"})"},
        {"ChatWidgetSettings", "{}"},
        {"OfflineMessage", R"({"id": 1, "type_form": "callback"})"},
        {"FastMessage", R"({"type": 0, "message": "Hello"})"},
        {"Permission", R"({"id": 1, "function_id": 2, "user_id": 3})"},
        {"PermissionType", R"({"id": 1, "system_name": "FUNCTION_CHAT_LEAD_LIST",
                               "role_type": 2})"},
        {"Service", R"({"id": 1, "name": "S", "logo_path": "l", "cabinet_logo_path": "c"})"},
        {"Account", "{}"},
        {"Config", R"({"chat_server_url": "chat.example"})"},
        {"Visit", R"({"id": 1, "blocked_ip": 0, "custom_params": []})"},
        {"User", kUser},
        {"AppData", QStringLiteral(R"({"user": %1, "users": [%1], "token": "t",
                                      "service": {"id": 1, "name": "S", "logo_path": "l",
                                                  "cabinet_logo_path": "c"}})")
                        .arg(QLatin1String(kUser))},
        {"PushMessage", R"({"chatId": "c1", "type": "message"})"},
    };
    return Json::parse(texts.value(record).toStdString());
}

// Either argument may be null, which leaves that key out altogether instead of writing a JSON
// null. The types go to the top level, the permissions into the nested user.
Json appDataWith(const char* permissionTypes, const char* permissions) {
    Json json = minimal("AppData");
    if (permissionTypes)
        json["permission_types"] = Json::parse(permissionTypes);
    if (permissions)
        json["user"]["permissions"] = Json::parse(permissions);
    return json;
}

}  // namespace

// The generic tests come first and work through the two tables above; the later ones call the
// record classes directly and check behaviour that a single field row cannot express.
class TestRestRecords : public QObject {
    Q_OBJECT

private slots:
    // Every reading rule of the REST records, one field at a time (see FieldTable.h).
    void fieldReading_data() {
        // Qt Test needs the columns before the first row is added.
        addFieldColumns();

        // Required keys: absent or null fails, also inside nested records.
        addFieldRow("Chat", "key", kAbsent, "fails");
        // JSON null is no way around a required key: it is expected to fail just as an absent key
        // does.
        addFieldRow("Chat", "visit_id", "null", "fails");
        addFieldRow("ChatWidget", "site", kAbsent, "fails");
        addFieldRow("OfflineMessage", "type_form", "null", "fails");
        addFieldRow("FastMessage", "type", kAbsent, "fails");
        addFieldRow("FastMessage", "message", "null", "fails");
        addFieldRow("Permission", "function_id", kAbsent, "fails");
        addFieldRow("PermissionType", "system_name", kAbsent, "fails");
        addFieldRow("Service", "cabinet_logo_path", kAbsent, "fails");
        addFieldRow("Config", "chat_server_url", "null", "fails");
        addFieldRow("Visit", "custom_params", kAbsent, "fails");
        addFieldRow("Visit", "blocked_ip", kAbsent, "fails");
        addFieldRow("User", "role", kAbsent, "fails");
        addFieldRow("User", "email", "null", "fails");
        addFieldRow("User", "account_id", kAbsent, "fails");
        addFieldRow("AppData", "user", kAbsent, "fails");
        addFieldRow("AppData", "users", "null", "fails");
        addFieldRow("AppData", "service", kAbsent, "fails");
        addFieldRow("AppData", "token", kAbsent, "fails");
        // The expected error names the nested record and its missing field, not the AppData field
        // that contains it. With `id` present, the first field found missing is account_id.
        addFieldRow("AppData", "user", R"({"id": 1})", "fails:User.account_id");
        // Here account_id is given too, so the reader gets one field further and stops at
        // service_id.
        addFieldRow("AppData", "users", R"([{"id": 1, "account_id": 2}])", "fails:User.service_id");
        addFieldRow("PushMessage", "type", kAbsent, "fails");

        // Wrong kinds.
        addFieldRow("Chat", "id", R"("1")", "fails");
        addFieldRow("Chat", "link", "5", "fails");
        // A list is refused for integration_data itself, while a list for the `channels` inside it
        // is tolerated, as a row below shows.
        addFieldRow("Chat", "integration_data", "[]", "fails");
        addFieldRow("User", "permissions", "[1]", "fails");
        addFieldRow("User", "account", R"("acc")", "fails");
        addFieldRow("AppData", "users", "{}", "fails");
        addFieldRow("AppData", "config", "[]", "fails");
        addFieldRow("Visit", "custom_params", R"([{"param": 1}])", "fails:VisitCustomParam.param");
        addFieldRow("PushMessage", "chatId", "12", "fails");

        // Truncation and range.
        addFieldRow("Visit", "blocked_ip", "1.0", "1");
        // Plain integer fields cut the fraction, so 7.8 reads as 7, unlike the tolerant field
        // below that refuses 1.5.
        addFieldRow("Chat", "site_id", "7.8", "7");
        // 1e20 lies above the largest qint64, about 9.2e18, so it cannot be truncated into range
        // and fails.
        addFieldRow("Permission", "id", "1e20", "fails");

        // Defaults, tolerant readers and the client set-up's null.
        addFieldRow("ChatWidget", "name", kAbsent, R"("")");
        addFieldRow("ChatWidget", "is_enabled", kAbsent, "0");
        // This field accepts a number or a number written as text, and reads an empty text, null
        // and an absent key as 0. Other text and fractions still fail.
        addFieldRow("ChatWidget", "online_visitors_enabled", R"("")", "0");
        addFieldRow("ChatWidget", "online_visitors_enabled", R"("1")", "1");
        addFieldRow("ChatWidget", "online_visitors_enabled", "1", "1");
        addFieldRow("ChatWidget", "online_visitors_enabled", kAbsent, "0");
        addFieldRow("ChatWidget", "online_visitors_enabled", "null", "0");
        addFieldRow("ChatWidget", "online_visitors_enabled", R"("yes")", "fails");
        addFieldRow("ChatWidget", "online_visitors_enabled", "1.5", "fails");
        // With the key absent the default is the text "message_sound", the same as the field's own
        // name, and not an empty text.
        addFieldRow("ChatWidgetSettings", "message_sound", kAbsent, R"("message_sound")");
        addFieldRow("ChatWidgetSettings", "message_sound", R"("disabled")", R"("disabled")");
        addFieldRow("IntegrationChannel", "target_name", kAbsent, R"("")");
        // Just a JSON true turns this flag on; the number 1, the text "true" and null read as
        // false without an error.
        addFieldRow("Account", "use_local_base", "1", "false");
        addFieldRow("Account", "use_local_base", R"("true")", "false");
        addFieldRow("Account", "use_local_base", "null", "false");
        addFieldRow("Account", "use_local_base", "true", "true");
        // An empty list stands for an empty map here and is written back as an object, so the
        // output has one shape whichever form came in.
        addFieldRow("Chat", "integration_data", R"({"channels": []})", R"({"channels": {}})");
        addFieldRow("Chat", "integration_data", R"({"channels": null})", R"({"channels": {}})");
        // A null for the whole field stays null and is not turned into an object with empty
        // channels.
        addFieldRow("Chat", "integration_data", "null", "null");
        // The two keys missing from the channel are filled with empty texts, and the output puts
        // target_name last, in the record's own field order.
        addFieldRow("Chat", "integration_data", R"({"channels": {"42": {"target_name": "Shop"}}})",
                    R"({"channels": {"42": {"target_id": "", "target_image_url": "",
                                            "target_name": "Shop"}}})");
        // The error points at the `channels` field of the nested record; the map key 42 is not
        // part of the name.
        addFieldRow("Chat", "integration_data", R"({"channels": {"42": 1}})",
                    "fails:ChatIntegrationData.channels");
        addFieldRow("User", "real_online", kAbsent, "0");
        addFieldRow("User", "online_visitor_enabled", "null", "0");
        addFieldRow("User", "account", R"({"use_local_base": true})",
                    R"({"use_local_base": true})");
        // An optional field that is absent is still written, as an explicit null.
        addFieldRow("AppData", "config", kAbsent, "null");
        addFieldRow("AppData", "permission_types", kAbsent, "null");
        addFieldRow("FastMessage", "id", kAbsent, "null");
    }
    void fieldReading() {
        QFETCH(QString, record);
        // Each row starts from a document that reads correctly, so a failure can be put down to
        // the one field the row changes.
        verifyFieldRow(recordReaders().value(record), minimal(record));
    }

    // What each record writes, it reads back as an equal record; keys come in field order.
    void writeThenRead_data() {
        QTest::addColumn<QString>("record");
        // The rows come from a QHash, so their order is unspecified and nothing may depend on it.
        for (const QString& record : recordReaders().keys())
            QTest::newRow(qPrintable(record)) << record;
    }
    void writeThenRead() {
        QFETCH(QString, record);
        const RecordReader& read = recordReaders().value(record);
        // The first pass fills in defaults the short document lacks, so its output is what the
        // second pass is compared with, not the document itself.
        const Json once = read(minimal(record));
        QCOMPARE(QString::fromStdString(read(once).dump()), QString::fromStdString(once.dump()));
    }

    void permissionTypesGroupByRoleThenName() {
        // Ids 1 and 9 have the same role and the same name, while id 3 has that name under another
        // role. So the data shows both a replacement within a role and the separation between
        // roles.
        const AppData data = AppData::fromJson(appDataWith(
            R"([{"id": 1, "system_name": "FUNCTION_CHAT_LEAD_LIST", "role_type": 4},
                {"id": 2, "system_name": "FUNCTION_EXPORT", "role_type": 4},
                {"id": 3, "system_name": "FUNCTION_CHAT_LEAD_LIST", "role_type": 5},
                {"id": 9, "system_name": "FUNCTION_CHAT_LEAD_LIST", "role_type": 4}])",
            nullptr));
        const auto types = data.permissionTypes();
        // Roles are listed in the order in which they first occur.
        QCOMPARE(types.keys(), QList<qint64>({4, 5}));
        const auto* role4 = types.find(4);
        // find() gives a pointer, so it is checked before the lines below follow it.
        QVERIFY(role4);
        // Id 9 replaced id 1 but kept its place, so this name still comes before FUNCTION_EXPORT,
        // although the winning entry was read last.
        QCOMPARE(role4->keys(), QStringList({"FUNCTION_CHAT_LEAD_LIST", "FUNCTION_EXPORT"}));
        QCOMPARE(role4->find("FUNCTION_CHAT_LEAD_LIST")->id(), 9);  // the later one wins
        QCOMPARE(types.find(5)->find("FUNCTION_CHAT_LEAD_LIST")->id(), 3);

        // Without the list the lookup gives an empty map, so callers need no separate check for
        // null.
        QVERIFY(AppData::fromJson(appDataWith(nullptr, nullptr)).permissionTypes().isEmpty());
    }

    void permissionsByFunctionId() {
        const AppData data =
            AppData::fromJson(appDataWith(nullptr, R"([{"id": 1, "function_id": 7, "user_id": 1},
                         {"id": 2, "function_id": 8, "user_id": 1},
                         {"id": 3, "function_id": 7, "user_id": 1}])"));
        const auto permissions = data.user().permissions();
        QCOMPARE(permissions.keys(), QList<qint64>({7, 8}));
        // Ids 1 and 3 both carry function 7, and the later one wins.
        QCOMPARE(permissions.find(7)->id(), 3);
        // The keys are function ids; 1 is the id of a permission and of the user, and must not be
        // found.
        QVERIFY(!permissions.contains(1));
        QVERIFY(AppData::fromJson(minimal("AppData")).user().permissions().isEmpty());
    }

    void pushMessageNeedsBothTexts_data() {
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("made");
        QTest::newRow("both") << R"({"chatId": "c1", "type": "message", "x": 1})" << true;
        QTest::newRow("no type") << R"({"chatId": "c1"})" << false;
        // A numeric id is not converted to text; it makes the whole push unusable.
        QTest::newRow("numeric id") << R"({"chatId": 5, "type": "message"})" << false;
        // Data of the wrong shape gives no message instead of an exception.
        QTest::newRow("not a map") << "[]" << false;
    }
    void pushMessageNeedsBothTexts() {
        QFETCH(QString, data);
        QFETCH(bool, made);
        const auto push = PushMessage::fromPushData(Json::parse(data.toStdString()));
        // Checked before the value is used, since QCOMPARE leaves the test on a mismatch and an
        // empty optional is then never dereferenced.
        QCOMPARE(push.has_value(), made);
        if (made)
            QCOMPARE(push->chatId(), QStringLiteral("c1"));
    }

    void writersAndTextForms() {
        // Fields that were not set are still written as null, and the keys follow the record's
        // field order, not the order of the initialiser.
        const FastMessage fresh({.type = 1, .message = "Hi"});
        QCOMPARE(QString::fromStdString(fresh.toJson().dump()),
                 QStringLiteral(R"({"id":null,"site_id":null,"user_id":null,"account_id":null,)"
                                R"("type":1,"message":"Hi"})"));

        Json lead = minimal("OfflineMessage");
        // The JSON key and the accessor are spelled differently, and the text form uses the
        // accessor's spelling. The date stays the text it was; no parsing or time zone is applied.
        lead["visit_created_at"] = "2024-01-01 10:00:00";
        const OfflineMessage offline = OfflineMessage::fromJson(lead);
        QCOMPARE(offline.vistiCreatedAt(), std::optional<QString>("2024-01-01 10:00:00"));
        QVERIFY(
            offline.toString().contains(QLatin1String(", vistiCreatedAt: 2024-01-01 10:00:00,")));
        QVERIFY(offline.toString().startsWith(QLatin1String("OfflineMessage(id: 1, typeForm: ")));

        const AppData data = AppData::fromJson(minimal("AppData"));
        QVERIFY(data.toString().startsWith(QLatin1String("AppData(user: User(id: 1, key: op1, ")));
        QVERIFY(
            data.toString().endsWith(QLatin1String(", config: null, permissionTypesList: null)")));
        // The first key written is `user`, which holds only if the JSON object keeps its insertion
        // order.
        QCOMPARE(data.toJson().begin().key(), std::string("user"));
    }

    void fastMessageFromRealtimeReply() {
        // The message carries a userId on purpose: its type is "site", and the checks below expect
        // the user to be dropped for that type.
        const auto site = fire::FireFastMessage::fromJson(
            Json::parse(R"({"key": 5, "accountId": 2, "userId": 9, "siteId": 3,
                            "type": "site", "text": "Hi"})"));
        const FastMessage rest = FastMessage::fromFireMessage(site);
        // The type "site" becomes 0 in the REST record.
        QCOMPARE(rest.type(), 0);
        QCOMPARE(rest.userId(), std::nullopt);
        // The realtime `key` becomes the REST `id`.
        QCOMPARE(rest.id(), std::optional<qint64>(5));
        QCOMPARE(rest.siteId(), std::optional<qint64>(3));
        QCOMPARE(rest.accountId(), std::optional<qint64>(2));
    }

    void equalReadsAreEqual() {
        Json json = appDataWith(R"([{"id": 1, "system_name": "F", "role_type": 4}])",
                                R"([{"id": 1, "function_id": 7, "user_id": 1}])");
        const AppData a = AppData::fromJson(json);
        // Read from a re-parsed copy of the JSON, so the equality has to come from the values and
        // not from both records reading the same document object.
        const AppData b = AppData::fromJson(Json::parse(json.dump()));
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        // Changes one field deep inside the list of users. The key was absent and read as 0, so 1
        // is a real difference.
        json["users"][0]["real_online"] = 1;
        const AppData c = AppData::fromJson(json);
        QVERIFY(a != c);
        // Unequal values may share a hash in general. For this pair the hashes must differ, which
        // shows that a field of a nested user reaches the hash of the whole record.
        QVERIFY(qHash(a) != qHash(c));
    }
};

// No GUI application is created, so the tests run without a display. The include below adds the
// moc output for the class defined in this .cpp.
QTEST_GUILESS_MAIN(TestRestRecords)
#include "tst_rest_records.moc"
