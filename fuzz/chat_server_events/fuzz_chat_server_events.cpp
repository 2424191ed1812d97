// Feeds arbitrary server events to the live store, as the chat server backend hands them over.
// The input is a list of lines; a line's first byte picks the event (its value modulo the number of
// events), the rest is its payload (a line that is not JSON is skipped: the packet decoder never
// lets one through). Each input starts from the same small store. Whatever the events, each is
// applied, dropped with a log line, or refused by an exception that the backend logs; never a crash
// or undefined behaviour, and after every event the counters stay within what the store holds.

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "core/infrastructure/firebase/service/ChatServerEvents.h"
#include "core/infrastructure/firebase/service/DbService.h"
#include "core/time/TimeSource.h"
#include "core/util/records/JsonNode.h"
#include "core/util/records/JsonParse.h"
#include "support/ChatServerAppData.h"
#include "support/FakeAppSession.h"

namespace {

// A timer that never fires: the store's 5 s tick is not what this target looks at.
class StillTimer final : public AbstractTimer {
public:
    using AbstractTimer::AbstractTimer;
    void start(int) override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool) override {}

private:
    bool m_active = false;
};

class FixedTime final : public TimeSource {
public:
    qint64 nowMs() const override { return 1'700'000'000'000; }
    std::unique_ptr<AbstractTimer> createTimer(QObject* parent) override {
        return std::make_unique<StillTimer>(parent);
    }
};

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The store the backend has after its first load: the operator, a colleague, a visitor, the
// widget they serve, one chat of the operator's and one waiting, a quick reply.
constexpr std::string_view kSeed[][2] = {
    {"user.updated", R"({"key":"op1","apiId":11,"role":"operator","online":true})"},
    {"user.updated", R"({"key":"op2","apiId":12,"role":"operator","online":true})"},
    {"user.updated", R"({"key":"v1","apiVisitorId":501,"role":"visitor","online":true})"},
    {"user-keys.updated", R"({"widgetId":7,"keys":{"op1":true,"op2":true}})"},
    {"chat.created",
     R"({"key":"c1","siteId":9,"apiId":101,"widgetId":7,"visitor":"v1","status":"work","operators":["op1"],"unreadCount":2})"},
    {"chat.created",
     R"({"key":"c2","siteId":9,"apiId":102,"widgetId":7,"visitor":"v1","unreadCount":1})"},
    {"quick-answer.created",
     R"({"fastMessageId":3,"key":3,"accountId":1,"type":"account","text":"Hello"})"},
    {"visitor.created",
     R"({"apiVisitId":9001,"apiVisitorId":501,"autoInvite":false,"chatKey":"c1","chatWidgetId":7,"color":"#ff0000","createdAt":1700000000000,"currentUrl":"https://shop.example/","hits":3,"ip":"10.0.0.1","lastActiveAt":1700000000000,"location":"Moscow","name":"Visitor 1","email":"","online":true,"phone":"","photo":"","said":true})"},
};

void apply(ChatServerEvents& events, const QString& name, std::string_view text) {
    Json payload;
    try {
        payload = parseJson(text);
    } catch (const std::exception&) {
        return;
    }
    try {
        events.handle(name, JsonNode(payload));
    } catch (const std::exception&) {
        // Refused: the backend logs it by the record and field at fault.
    }
}

void checkStore(const DbService& store) {
    const fire::Counts& counts = store.counts();
    check(counts.my() >= 0 && counts.others() >= 0 && counts.lost() >= 0);
    check(counts.unreadMessages() >= 0 && counts.visitors() >= 0);
    for (const QString& type : {DbService::kMy, DbService::kOther, DbService::kLost})
        for (const QString& key : store.chatTypes(type)) check(store.chats().contains(key));
    qint64 sum = 0;
    bool overflow = false;
    for (const QString& key : store.unreadCounts().keys()) {
        check(store.chats().contains(key));
        overflow |= __builtin_add_overflow(sum, store.unreadCounts().value(key), &sum);
    }
    if (!overflow && sum >= 0)
        check(counts.unreadMessages() == sum);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Dropped events are logged on purpose; the fuzzer's output stays readable without them.
    qputenv("QT_LOGGING_RULES", "*=false");
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QStringList names = ChatServerEvents::allEvents();
    FixedTime time;
    FakeAppSession session;
    session.data = chatServerAppData(QUrl(), QStringLiteral("op1"), true);
    {
        DbService store(session, time);
        // Messages are read in full before they would go to a conversation; none is open here.
        ChatServerEvents events(store, time, [](const QString&, const fire::Message&, bool) {});
        for (const auto& [name, payload] : kSeed)
            apply(events, QString::fromLatin1(name.data(), qsizetype(name.size())), payload);
        store.checkCountAllChat();
        // A seed that no longer reads would leave the events nothing to work on.
        check(store.chats().size() == 2 && store.users().size() == 3 &&
              store.visitors().size() == 1 && store.fastMessages().size() == 1);

        const std::string_view input(reinterpret_cast<const char*>(data), size);
        std::size_t at = 0;
        while (at < input.size()) {
            std::size_t end = input.find('\n', at);
            if (end == std::string_view::npos)
                end = input.size();
            const std::string_view line = input.substr(at, end - at);
            at = end + 1;
            if (line.empty())
                continue;
            const QString& name = names[static_cast<unsigned char>(line.front()) % names.size()];
            apply(events, name, line.substr(1));
            checkStore(store);
        }
        // What the events fired is delivered (to nobody) while the store is still there.
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return 0;
}
