// Reading the live store's bulk load: one JSON document with 10,000 chats and 10,000 users,
// parsed, then read into FireChat and realtime User records. Compare the read benchmarks with
// the raw parse of the same text: ParseDocument/library is Json::parse, ParseDocument/linear
// the application's parseJson, ParseDocument/simdjson simdjson's bare DOM parse and
// ParseDocument/fast the application's fast path (ParsedJson) over it, in the memory of the text
// before as simdjson's parser keeps its own; ParseDocument/fast_cold takes fresh memory for each
// text, as a large answer alone in its loop turn does. The /fast reads and
// ParseAndReadAll/fast take the records from that parsed document; ParseAndReadAll/fast_pooled
// reads them as the application's loads do, with a text pool.

#include <benchmark/benchmark.h>

#include <simdjson.h>

#include <string>

#include "core/infrastructure/firebase/models/FireChat.h"
#include "core/infrastructure/firebase/models/User.h"
#include "core/util/records/JsonParse.h"
#include "core/util/records/ParsedJson.h"
#include "core/util/records/TextPool.h"

namespace {

constexpr int kCount = 10'000;

std::string makeDocument() {
    Json chats = Json::object();
    Json users = Json::object();
    for (int i = 0; i < kCount; ++i) {
        const std::string n = std::to_string(i);
        chats["-Nchat" + n] = {
            {"siteId", 100 + i % 7},
            {"apiId", 500000 + i},
            {"widgetId", 40 + i % 5},
            {"visitor", "-Nvisitor" + n},
            {"link", "shop.example/product/" + n},
            {"status", i % 10 == 0 ? "lost" : "work"},
            {"operators", {"-Nop" + std::to_string(i % 20), "-Nop" + std::to_string(i % 13)}},
            {"createdAt", 1700000000000LL + i * 1000LL},
            {"startedAt", 1700000005000LL + i * 1000LL},
            {"userActivity", {{"-Nop1", "typing"}}},
            {"noAnswerRequired", false},
            {"lastMessage",
             {{"key", "-Nmsg" + n},
              {"sender", "-Nvisitor" + n},
              {"sentAt", 1700000009000LL + i},
              {"status", "delivered"},
              {"text", "Hello, is the blue lamp still available? Order #" + n},
              {"type", "text"}}},
            {"unreadCount", i % 4},
            {"messagesCount", 3 + i % 40},
            {"visitorBlocked", false},
        };
        users["-Nuser" + n] = {
            {"apiId", 9000 + i},
            {"lastActiveAt", 1700000000000LL + i},
            {"role", i % 3 == 0 ? "operator" : "visitor"},
            {"name", "Visitor " + n},
            {"photo", i % 2 ? "cdn.example/avatars/" + n + ".png" : "false"},
            {"position", "Support"},
            {"online", i % 2 == 0},
            {"hasEmail", false},
            {"visitUrl", "shop.example/catalog?page=" + n},
            {"aliases",
             {{"40", {{"name", "Anna"}, {"photo", "a.png"}, {"position", "Lead"}}},
              {"41", {{"name", "Ann"}}}}},
        };
    }
    return Json{{"chats", chats}, {"users", users}}.dump();
}

const std::string& document() {
    static const std::string text = makeDocument();
    return text;
}

// The document on the fast path, telling it (as simdjson's own std::string overload does) how
// much of the string's capacity lies past the text.
ParsedJson parseDocument() {
    return ParsedJson::parse(document(), document().capacity() - document().size());
}

const Json& parsedDocument() {
    static const Json json = parseJson(document());
    return json;
}

void ParseDocument(benchmark::State& state, bool library) {
    for (auto _ : state) {
        if (library)
            benchmark::DoNotOptimize(Json::parse(document()));
        else
            benchmark::DoNotOptimize(parseJson(document()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}
BENCHMARK_CAPTURE(ParseDocument, library, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ParseDocument, linear, false)->Unit(benchmark::kMillisecond);

void ParseDocumentSimdjson(benchmark::State& state) {
    document();  // built before the clock runs, whichever benchmark comes first
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(document()).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("simdjson refused the document");
            return;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}
BENCHMARK(ParseDocumentSimdjson)->Name("ParseDocument/simdjson")->Unit(benchmark::kMillisecond);

void ParseDocumentFast(benchmark::State& state) {
    document();
    for (auto _ : state) benchmark::DoNotOptimize(parseDocument());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}
BENCHMARK(ParseDocumentFast)->Name("ParseDocument/fast")->Unit(benchmark::kMillisecond);

void ParseDocumentFastCold(benchmark::State& state) {
    document();
    for (auto _ : state) {
        ParsedJson::releaseSpareMemory();
        benchmark::DoNotOptimize(parseDocument());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document().size()));
}
BENCHMARK(ParseDocumentFastCold)->Name("ParseDocument/fast_cold")->Unit(benchmark::kMillisecond);

template <class R>
void readAll(const Json& records, bool viaSnapshot) {
    for (const auto& [key, value] : records.items()) {
        if (viaSnapshot)
            benchmark::DoNotOptimize(R::fromSnapshot(QString::fromStdString(key), value));
        else
            benchmark::DoNotOptimize(R::fromJson(value));
    }
}

// Records read from an already parsed document: the cost of the record reader alone.
template <class R>
void Read(benchmark::State& state, const char* member, bool viaSnapshot) {
    const Json& records = parsedDocument().at(member);
    for (auto _ : state) readAll<R>(records, viaSnapshot);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
void ReadChats(benchmark::State& state, bool viaSnapshot) {
    Read<fire::FireChat>(state, "chats", viaSnapshot);
}
void ReadUsers(benchmark::State& state, bool viaSnapshot) {
    Read<fire::User>(state, "users", viaSnapshot);
}
BENCHMARK_CAPTURE(ReadChats, fromJson, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadChats, fromSnapshot, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadUsers, fromJson, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadUsers, fromSnapshot, true)->Unit(benchmark::kMillisecond);

// Every entry of a map read as its record, the map key as the record's "key".
template <class R>
void readAllFast(const JsonNode& records) {
    records.forEachEntry([](const JsonNode& key, const JsonNode& value) {
        benchmark::DoNotOptimize(R::fromSnapshot(key, value));
    });
}

void ReadFast(benchmark::State& state, const char* member, bool chats) {
    const ParsedJson parsed = parseDocument();
    const JsonNode records = *parsed.root().find(member);
    for (auto _ : state) {
        if (chats)
            readAllFast<fire::FireChat>(records);
        else
            readAllFast<fire::User>(records);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK_CAPTURE(ReadFast, chats, "chats", true)
    ->Name("ReadChats/fast")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadFast, users, "users", false)
    ->Name("ReadUsers/fast")
    ->Unit(benchmark::kMillisecond);

// The whole load: parse the text, then read every chat and every user.
void ParseAndReadAll(benchmark::State& state) {
    for (auto _ : state) {
        const Json json = parseJson(document());
        readAll<fire::FireChat>(json.at("chats"), true);
        readAll<fire::User>(json.at("users"), true);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kCount);
}
BENCHMARK(ParseAndReadAll)->Unit(benchmark::kMillisecond);

void ParseAndReadAllFast(benchmark::State& state) {
    document();
    for (auto _ : state) {
        const ParsedJson parsed = parseDocument();
        readAllFast<fire::FireChat>(*parsed.root().find("chats"));
        readAllFast<fire::User>(*parsed.root().find("users"));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kCount);
}
BENCHMARK(ParseAndReadAllFast)->Name("ParseAndReadAll/fast")->Unit(benchmark::kMillisecond);

// The same as the application's loads read: each map with a pool (TextPool) that hands out one
// shared copy of each short text that comes again.
void ParseAndReadAllPooled(benchmark::State& state) {
    document();
    for (auto _ : state) {
        const ParsedJson parsed = parseDocument();
        {
            const TextPool texts;
            readAllFast<fire::FireChat>(*parsed.root().find("chats"));
        }
        const TextPool texts;
        readAllFast<fire::User>(*parsed.root().find("users"));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * kCount);
}
BENCHMARK(ParseAndReadAllPooled)
    ->Name("ParseAndReadAll/fast_pooled")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
