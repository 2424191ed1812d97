// Links and emoji found in 100,000-character hostile texts: runs that a backtracking engine
// retries from every position (an address without a dot, a host without a second label, long
// digit and dash runs). The scanner stays linear: compare the per-character times.
#include <benchmark/benchmark.h>

#include <QString>

#include "core/util/libs/special_text/EmojiPattern.h"
#include "core/util/libs/special_text/LinkPattern.h"
#include "core/util/libs/special_text/MyRegExpSpecialTextSpanBuilder.h"

namespace {

constexpr int kLength = 100000;

QString repeat(const QString& unit, int length = kLength) {
    QString s;
    while (s.size() < length) s += unit;
    s.truncate(length);
    return s;
}

const QString& hostile(int index) {
    static const QList<QString> texts{
        repeat("a"),                                                    // one long word
        repeat("a", kLength / 2) + "@" + repeat("b", kLength / 2 - 1),  // address without a dot
        repeat("a@"),                                                   // many at signs
        repeat("a.") + "",                                              // one host of many labels
        repeat("a-", kLength),                                          // a label of dashes
        repeat("1"),                                                    // one long number
        repeat("1-"),                                                   // digits and dashes
        repeat("12 "),                                                  // pairs of digits
        repeat("x.y@"),                                                 // dots before at signs
        repeat("https://"),                                             // schemes without hosts
        repeat(QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D")),      // joiners without an end
    };
    return texts[index];
}

const char* const kNames[] = {"word",   "no_dot",  "at_signs",   "labels",
                              "dashes", "number",  "digit_dash", "digit_pairs",
                              "dot_at", "schemes", "joiners"};

void BM_Links(benchmark::State& state) {
    const QString& text = hostile(int(state.range(0)));
    const LinkPattern pattern(true);
    for (auto _ : state) benchmark::DoNotOptimize(pattern.findAll(text));
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Links)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

void BM_Emoji(benchmark::State& state) {
    const QString& text = hostile(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(EmojiPattern::findAll(text));
    state.SetLabel(kNames[state.range(0)]);
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Emoji)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

// A typical message: the whole span build.
void BM_MessageSpans(benchmark::State& state) {
    const QString text = QString::fromUtf8(
        "Здравствуйте! Посмотрите example.com/catalog?id=42 или напишите на shop@example.com, "
        "телефон +79991234567 \xF0\x9F\x98\x8A\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    const MyRegExpSpecialTextSpanBuilder builder(false, true);
    for (auto _ : state) benchmark::DoNotOptimize(builder.build(text));
}
BENCHMARK(BM_MessageSpans);

}  // namespace

BENCHMARK_MAIN();
