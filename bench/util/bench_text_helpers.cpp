// The contact scans over hostile visitor text: each must stay linear, well under a millisecond
// per kilobyte. Items processed are characters, so the report reads as characters per second.
#include <benchmark/benchmark.h>

#include <QString>

#include "core/util/helpers/StringHelper.h"

namespace {

void runOf(benchmark::State& state, const QString& text, QStringList (*scan)(const QString&)) {
    for (auto _ : state) benchmark::DoNotOptimize(scan(text));
    state.SetItemsProcessed(state.iterations() * text.size());
    state.SetBytesProcessed(state.iterations() * text.size());
}

void phonesInDashes(benchmark::State& state) {
    runOf(state, u'1' + QString(state.range(0), u'-'), getPhonesFromText);
}
void phonesInDigits(benchmark::State& state) {
    runOf(state, QString(state.range(0), u'7') + u'-', getPhonesFromText);
}
void phonesInAlternation(benchmark::State& state) {
    QString text;
    while (text.size() < state.range(0)) text += QStringLiteral("1-(");
    runOf(state, text, getPhonesFromText);
}
void emailsInWordEndingInAt(benchmark::State& state) {
    runOf(state, QString(state.range(0), u'a') + u'@', getEmailsFromText);
}
void emailsInManyAts(benchmark::State& state) {
    QString text;
    while (text.size() < state.range(0)) text += QStringLiteral("a.b@c");
    runOf(state, text, getEmailsFromText);
}

}  // namespace

BENCHMARK(phonesInDashes)->Arg(1'000)->Arg(100'000);
BENCHMARK(phonesInDigits)->Arg(1'000)->Arg(100'000);
BENCHMARK(phonesInAlternation)->Arg(100'000);
BENCHMARK(emailsInWordEndingInAt)->Arg(1'000)->Arg(100'000);
BENCHMARK(emailsInManyAts)->Arg(100'000);
BENCHMARK_MAIN();
