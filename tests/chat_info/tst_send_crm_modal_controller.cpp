// The send-to-CRM dialog's controller: prefill and chips, validation and trimming, and what
// each answer of the service leaves on screen.
#include <QSignalSpy>
#include <QTest>

#include "chat/ChatTestFixture.h"
#include "domains/chat/controllers/ChatController.h"
#include "screens_desktop/chat/info/SendCrmModalController.h"
#include "support/FeedbackLog.h"
#include "support/TaskProbe.h"

using namespace chat_test;
using fixtures::ChatShape;

namespace {

const QString kChat = QStringLiteral("chat-1");
const QString kVisitor = QStringLiteral("visitor-1");

// `body` is optional because a message may have no text at all, which the chips have to survive
// (m3 below).
fire::Message text(const QString& key, const QString& sender, const std::optional<QString>& body,
                   MessageType type = MessageType::text) {
    fire::Message::Data data;
    data.key = key;
    data.sender = sender;
    data.type = type;
    data.text = body;
    return fire::Message(std::move(data));
}

// A null string leaves the field out of the JSON, while an empty one is sent as "". The two are
// different inputs for the visit's parser.
api::Visit visit(const QString& phone, const QString& email) {
    Json json = {{"id", 9}, {"blocked_ip", 0}, {"custom_params", Json::array()}};
    if (!phone.isNull())
        json["phone"] = phone.toStdString();
    if (!email.isNull())
        json["email"] = email.toStdString();
    return api::Visit::fromJson(json);
}

// The order of the members matters: the modal points to the chat and the feedback, and the chat to
// the fixture, so they must be destroyed from the bottom up.
struct Dialog {
    Fixture f;
    FeedbackLog feedback;
    std::unique_ptr<ChatController> chat;
    std::unique_ptr<SendCrmModalController> modal;

    explicit Dialog(bool withVisitor = true) {
        if (withVisitor)
            f.seed(fixtures::chat(ChatShape{.key = kChat, .apiId = 55}));
        else
            f.store.seedChat(fixtures::chat(ChatShape{.key = kChat, .apiId = 55}));
        chat = std::make_unique<ChatController>(kChat, &f.store, &f.session, f.api.get());
    }
    // Kept apart from the constructor so that a test can first replace the chat or script the
    // messages; the modal takes the chat's raw pointer at this moment.
    void open(std::optional<api::Visit> v) {
        modal = std::make_unique<SendCrmModalController>(chat.get(), std::move(v), &feedback);
    }
    // Runs the prefill to its end. False means that it either failed or took longer than five
    // seconds.
    bool prefill() {
        auto done = probe(modal->prefill());
        return QTest::qWaitFor([&] { return done->done; }, 5000) && !done->error;
    }
};

}  // namespace

class TstSendCrmModalController : public QObject {
    Q_OBJECT

private slots:
    // Later messages first, repeats once, operators' numbers never, the visit's behind.
    void chipsOrderAndDedup() {
        Dialog d;
        OrderedMap<QString, fire::Message> messages;
        messages.insert("m1", text("m1", kVisitor, "call me +79161234567 or a@b.ru"));
        messages.insert("m2", text("m2", fixtures::kMe, "our office 88005553535, help@shop.ru"));
        messages.insert("m3", text("m3", kVisitor, std::nullopt));
        messages.insert("m4", text("m4", kVisitor, "again 84951112233 and +79161234567, c@d.ru"));
        messages.insert("m5", text("m5", kVisitor, "x@y.ru 89990001122", MessageType::system));
        d.f.store.messageAnswers.insert(kChat, messages);
        d.open(visit("+79161234567", "visit@site.ru"));
        QVERIFY(d.prefill());
        QCOMPARE(d.modal->name(), kVisitor + " name");
        // The field itself takes the visit's phone, although the newest message starts with
        // another number; what is found in messages is only offered as chips.
        QCOMPARE(d.modal->phone(), "+79161234567");
        QCOMPARE(d.modal->email(), "visit@site.ru");
        // m5 is a system message, m3 has no text and m2 is the operator's, which leaves m4 and
        // then m1. m4 gives 84951112233 and +79161234567 in the order they are written; the phone
        // of m1 and that of the visit repeat the second, so two chips remain.
        QCOMPARE(d.modal->phones(), (QStringList{"84951112233", "+79161234567"}));
        QCOMPARE(d.modal->emails(), (QStringList{"c@d.ru", "a@b.ru", "visit@site.ru"}));
    }

    // The first list keeps its order and loses its repeats, then the second adds only what is not
    // there yet: b, a, then c, since a is already in.
    void withFoundFirst() {
        QCOMPARE(SendCrmModalController::withFoundFirst({"b", "a", "b"}, {"a", "c"}),
                 (QStringList{"b", "a", "c"}));
    }

    // The visit does have a phone and an email here, but without a stored visitor nothing is taken
    // from it. The prefill still ends normally.
    void noVisitorNoPrefill() {
        Dialog d(false);
        d.open(visit("123", "e@x.ru"));
        QVERIFY(d.prefill());
        QCOMPARE(d.modal->name(), QString());
        QCOMPARE(d.modal->phone(), QString());
        QVERIFY(d.modal->phones().isEmpty());
    }

    // At least one of name, phone and email must be left after trimming; a comment alone is not
    // enough. The comment is passed on with its spaces.
    void validationAndTrimming_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QByteArray>("sent");  // empty: nothing may be sent
        QTest::newRow("comment only") << ""
                                      << ""
                                      << ""
                                      << "hi" << QByteArray();
        QTest::newRow("blank name") << "   "
                                    << ""
                                    << " "
                                    << "" << QByteArray();
        QTest::newRow("phone trimmed, comment as typed")
            << ""
            << "  +7 916 "
            << ""
            << "  note  "
            << QByteArray(R"({"name":"","phone":"+7 916","email":"","comment":"  note  "})");
        QTest::newRow("name only")
            << " Ivan "
            << ""
            << ""
            << "" << QByteArray(R"({"name":"Ivan","phone":"","email":"","comment":""})");
    }

    void validationAndTrimming() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QString, comment);
        QFETCH(QByteArray, sent);
        const auto data = SendCrmModalController::crmData(name, phone, email, comment);
        QCOMPARE(data.has_value(), !sent.isEmpty());
        if (data)
            QCOMPARE(QByteArray::fromStdString(data->dump()), sent);
    }

    // What each answer leaves: the toast, the loader closed, the dialog closing only on success
    // and keeping its values otherwise.
    void sendOutcomes_data() {
        QTest::addColumn<int>("status");  // 0: no answer at all
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("closes");
        QTest::newRow("sent") << 200
                              << QStringList{"loader open", "loader closed",
                                             "success: The chat has been sent to CRM"}
                              << true;
        QTest::newRow("refused") << 500
                                 << QStringList{"loader open", "loader closed",
                                                "error: Could not send | Please try again later"}
                                 << false;
        QTest::newRow("no answer") << 0 << QStringList{"loader open", "loader closed"} << false;
        // Here -1 marks a form with only a blank name and a comment. It is stopped by validation,
        // before the loader opens.
        QTest::newRow("nothing to send")
            << -1 << QStringList{"error: Error | Enter a name, phone or email"} << false;
    }

    void sendOutcomes() {
        QFETCH(int, status);
        QFETCH(QStringList, log);
        QFETCH(bool, closes);
        Dialog d;
        // 0 and -1 are raised to 200 only to have something valid to script; in those rows no
        // request reaches this server.
        d.f.server.on("POST", "/api/chat/client/send_crm",
                      ScriptedAnswer::json(std::max(status, 200), Json::object()));
        ApiProvider refusing(FakeHttpServer::refusingUrl());
        // Has to come before open(), because the modal would otherwise hold a pointer to the chat
        // destroyed here.
        if (status == 0)
            d.chat = std::make_unique<ChatController>(kChat, &d.f.store, &d.f.session, &refusing);
        d.open(std::nullopt);
        d.modal->setName(status == -1 ? "  " : "Ivan");
        d.modal->setComment("c");
        QSignalSpy sent(d.modal.get(), &SendCrmModalController::sent);
        auto done = probe(d.modal->send());
        QVERIFY(QTest::qWaitFor([&] { return done->done; }, 10000));
        QVERIFY2(!done->error, qPrintable(done->errorText()));
        QCOMPARE(d.feedback.take(), log);
        QCOMPARE(d.feedback.openLoaders, 0);
        QCOMPARE(sent.size(), closes ? 1 : 0);
        // The blank name comes back with its two spaces: trimming applies to the data sent, not to
        // what the fields show.
        QCOMPARE(d.modal->name(), status == -1 ? "  " : "Ivan");
        // One request for each real status and no repeats after a 500. The refused connection goes
        // to another address, so it is not counted here.
        QCOMPARE(d.f.server.requests().size(), status > 0 ? 1 : 0);
    }

    // The dialog closed while the messages were read: the late answer changes nothing.
    void prefillAfterCloseIsDropped() {
        Dialog d;
        // The store keeps this call back until release(), which gives the test a moment when the
        // read is under way.
        d.f.store.held = {"getChatMessages"};
        OrderedMap<QString, fire::Message> messages;
        messages.insert("m1", text("m1", kVisitor, "+7 916 000-00-00"));
        d.f.store.messageAnswers.insert(kChat, messages);
        d.open(std::nullopt);
        auto done = probe(d.modal->prefill());
        // Makes sure that the read has really started; closing earlier would test a prefill that
        // had not reached the store.
        QTRY_COMPARE_WITH_TIMEOUT(d.f.store.waiting(), 1, 2000);
        d.modal.reset();
        d.f.store.release();
        // The task has to run to its end even though its modal is gone, without touching it and
        // without an error.
        QVERIFY(QTest::qWaitFor([&] { return done->done; }, 5000));
        QVERIFY2(!done->error, qPrintable(done->errorText()));
    }
};

QTEST_GUILESS_MAIN(TstSendCrmModalController)
#include "tst_send_crm_modal_controller.moc"
