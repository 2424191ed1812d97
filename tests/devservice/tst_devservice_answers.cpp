// The local stand-in's answers read by the app's own record readers: every REST body and every
// record of the chat server's loads must read, or the demo and the end-to-end test would
// silently lose data (a reader that fails skips the record or fails the call).
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <exception>
#include <functional>

#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/FireFastMessage.h"
#include "core/infrastructure/firebase/models/Message.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/infrastructure/firebase/models/Visitor.h"
#include "core/util/records/Json.h"
#include "domains/app/models/AppData.h"
#include "domains/auth/models/Service.h"
#include "domains/chat/models/Chat.h"
#include "domains/chat/models/ChatWidget.h"
#include "domains/chat/models/ChatWidgetSettings.h"
#include "domains/chat/models/OfflineMessage.h"
#include "domains/chat/models/Visit.h"
#include "domains/fast_message/models/FastMessage.h"

// One node run in initTestCase() fills m_answers for the tests below. A test reads its share of
// them, collecting complaints instead of stopping at the first, and then calls expectNoFailures()
// to report them.
class TestDevserviceAnswers : public QObject {
    Q_OBJECT

    Json m_answers;
    QStringList m_failures;

    // Runs one reader, noting the label and the reader's complaint when it fails.
    void read(const QString& label, const std::function<void()>& reader) {
        // A reader reports a bad record by throwing. Catching that here lets the remaining records
        // be read, so one run can list several unreadable ones.
        try {
            reader();
        } catch (const std::exception& e) {
            m_failures << label + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
    }

    template <class R>
    void readEach(const QString& label, const Json& object, bool mayBeEmpty = false) {
        // A null would loop zero times and, with mayBeEmpty set, pass unnoticed, so the type is
        // checked first. A failed check returns from this helper alone; the calling test goes on.
        QVERIFY2(object.is_object() || object.is_array(), qPrintable(label));
        int count = 0;
        // For an array items() gives the index as the key, so the third record of a list is
        // labelled with "/2".
        for (const auto& [key, value] : object.items()) {
            read(label + QLatin1Char('/') + QString::fromStdString(key),
                 [&] { R::fromJson(value); });
            // Records that fail to read count too, so "is empty" means there were none.
            ++count;
        }
        QVERIFY2(mayBeEmpty || count > 0, qPrintable(label + QStringLiteral(" is empty")));
    }

    void expectNoFailures() {
        // QVERIFY2 returns on failure, so the list is emptied before the check; complaints left
        // behind would show up in the next test function.
        const QStringList failures = std::exchange(m_failures, {});
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

private slots:
    // A failure here makes QTest skip the test functions, which have nothing to read without the
    // answers.
    void initTestCase() {
        QProcess node;
        // The script's path below is relative, so it is resolved from the source directory.
        node.setWorkingDirectory(QStringLiteral(PARLORA_SOURCE_DIR));
        // The script's error output goes to the test's own, apart from the JSON read from standard
        // output.
        node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        node.start(QStringLiteral(PARLORA_NODE),
                   {QStringLiteral("tools/devservice/testing/dump-answers.js")});
        // False as well when node could not be started. The output is read after the process has
        // ended, so it is complete.
        QVERIFY(node.waitForFinished(60000));
        QCOMPARE(node.exitCode(), 0);
        m_answers = Json::parse(node.readAllStandardOutput().toStdString());
    }

    void operatorData() {
        read("me", [&] { AppData::fromJson(m_answers["me"]); });
        readEach<api::Service>("services", m_answers["services"]["services"]);
        // Ends the test if a reader failed, so the unguarded fromJson() below does not meet the
        // same exception.
        expectNoFailures();
        const AppData me = AppData::fromJson(m_answers["me"]);
        QVERIFY(me.user().key().has_value());
        QVERIFY(me.user().account().has_value() && me.user().account()->useLocalBase());
        QVERIFY(me.config().has_value());
    }

    void clientSetUp() {
        const Json& client = m_answers["client"];
        readEach<api::ChatWidget>("chat_widgets", client["chat_widgets"]);
        readEach<api::ChatWidgetSettings>("chat_widget_settings", client["chat_widget_settings"]);
        // One record rather than a collection, so read() is used instead of readEach().
        read("default_settings",
             [&] { api::ChatWidgetSettings::fromJson(client["default_settings"]); });
        QVERIFY(client["chat_widget_ids_with_integrations"].is_array());
        expectNoFailures();
    }

    void chatCalls() {
        read("chat info chat", [&] { api::Chat::fromJson(m_answers["chatInfo"]["chat_info"]); });
        read("chat info visit", [&] { api::Visit::fromJson(m_answers["chatInfo"]["visit"]); });
        // The type alone is checked: true and false both pass.
        QVERIFY(m_answers["firstConnect"]["success"].is_boolean());
        read("quick reply", [&] { api::FastMessage::fromJson(m_answers["fastMessage"]); });
        read("integration chat",
             [&] { api::Chat::fromJson(m_answers["integrationChat"]["chat"]); });
        expectNoFailures();
    }

    void historyAndLeads() {
        const Json& history = m_answers["history"];
        readEach<fire::FireChat>("history chats", history["chats"]);
        readEach<fire::User>("history users", history["users"]);
        readEach<api::ChatWidget>("history widgets", history["chat_widgets"]);
        QVERIFY(history["chat_stat"]["all"].is_number_integer());
        const Json& show = m_answers["historyShow"];
        read("archived chat", [&] { fire::FireChat::fromJson(show["chat"]); });
        read("archived chat info", [&] { api::Chat::fromJson(show["chat_info"]); });
        read("archived visit", [&] { api::Visit::fromJson(show["visit"]); });
        readEach<fire::User>("archived users", show["users"]);
        readEach<fire::Message>("archived messages", show["chat_messages"]);
        readEach<api::OfflineMessage>("leads", m_answers["leads"]["offline_messages"]);
        QVERIFY(m_answers["leads"]["quant"].is_number_integer());
        expectNoFailures();
    }

    void chatServerLoads() {
        readEach<fire::User>("getAllUsers", m_answers["getAllUsers"]);
        readEach<fire::FireChat>("getAllChats", m_answers["getAllChats"]);
        readEach<fire::Visitor>("getAllVisitors", m_answers["getAllVisitors"]);
        readEach<fire::FireFastMessage>("getQuickAnswers", m_answers["getQuickAnswers"]);
        // A chat continued from the archive a moment ago has no messages yet.
        for (const auto& [chatKey, messages] : m_answers["chatMessages"].items())
            readEach<fire::Message>(QString::fromStdString("messages of " + chatKey), messages,
                                    chatKey.starts_with("chat-continued-"));
        // Comes before the unguarded read of visitor 501, so a failed reader is reported with its
        // label first.
        expectNoFailures();
        // The one visitor who has written and has a chat reads as such: the chat-created key
        // is spelt the way the reader expects.
        QVERIFY(fire::Visitor::fromJson(m_answers["getAllVisitors"]["501"]).chatCreated());
    }
};

QTEST_GUILESS_MAIN(TestDevserviceAnswers)
#include "tst_devservice_answers.moc"
