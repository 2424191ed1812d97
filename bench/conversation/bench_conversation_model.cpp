// The message list model of a conversation: a chat of 2,000 messages loaded into it, and one
// live message arriving in a chat of 2,000 (the rows it touches and its time).
#include <benchmark/benchmark.h>

#include <QStandardItemModel>

#include <map>

#include "core/infrastructure/firebase/models/Message.h"
#include "screens_desktop/chat/show/models/ConversationMessagesModel.h"

using Json = nlohmann::ordered_json;

namespace {

constexpr int kMessages = 2000;
// With 45 s between messages, 2,000 of them span almost 25 hours, so the chat crosses midnight at
// least once in any time zone.
constexpr qint64 kStart = 1773176280000;

struct Chat {
    QStandardItemModel source;
    std::map<QString, fire::Message> messages;

    Chat() {
        source.setItemRoleNames({{Qt::UserRole + 1, "key"}});
        for (int i = 0; i < kMessages; ++i)
            add(QStringLiteral("m%1").arg(i, 5, 10, QChar(u'0')), kStart + qint64(i) * 45000);
    }
    // The message goes into the map before its row is appended, because appendRow() signals the
    // insertion at once and a connected model may look the key up during that call. The key is set
    // on the item first for the same reason. The source model owns the item afterwards.
    void add(const QString& key, qint64 sentAt) {
        const Json json{{"type", "text"},
                        {"sender", (sentAt / 45000) % 3 ? "operator" : "visitor"},
                        {"text", "Hello, how can I help you today? example.com"},
                        {"sentAt", sentAt}};
        messages.insert_or_assign(key, fire::Message::fromJson(json));
        auto* item = new QStandardItem;
        item->setData(key, Qt::UserRole + 1);
        source.appendRow(item);
    }
    // The returned function keeps a pointer to this Chat, so the Chat must stay in place and
    // outlive any model that uses it; both benchmarks declare it first. An unknown key gives
    // nullopt.
    ConversationMessagesModel::Lookup lookup() {
        return [this](const QString& key) -> std::optional<fire::Message> {
            const auto it = messages.find(key);
            return it == messages.end() ? std::nullopt : std::optional(it->second);
        };
    }
};

void BM_LoadChat(benchmark::State& state) {
    Chat chat;
    for (auto _ : state) {
        // A new model for each iteration, over a source filled once, so the time covers making,
        // loading and destroying the model but not generating the messages.
        ConversationMessagesModel model;
        model.setStore(nullptr, QStringLiteral("operator"));
        model.setSource(&chat.source, chat.lookup());
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_LoadChat)->Unit(benchmark::kMillisecond);

void BM_LiveMessage(benchmark::State& state) {
    Chat chat;
    ConversationMessagesModel model;
    model.setStore(nullptr, QStringLiteral("operator"));
    model.setSource(&chat.source, chat.lookup());
    int changed = 0;
    // Connected after setSource(), so changes signalled during the load are not counted. The
    // inserted row itself arrives through another signal and does not add to the count.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
    int n = 0;
    for (auto _ : state) {
        // Continues the 45 s spacing: live0 takes slot 2000, right after m01999 in slot 1999. The
        // chat keeps growing during the run, by one message per iteration.
        chat.add(QStringLiteral("live%1").arg(n), kStart + qint64(kMessages + n) * 45000);
        ++n;
    }
    state.counters["rows_changed_per_message"] = benchmark::Counter(double(changed) / double(n));
}
BENCHMARK(BM_LiveMessage)->Unit(benchmark::kMicrosecond);

}  // namespace
