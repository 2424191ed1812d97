// The main of the benchmarks that build Qt Quick pages: offscreen, in the application's style,
// with its English texts and the time zone the pages' dates are measured in.
#include <QGuiApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include "core/language/Localization.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
    qputenv("TZ", "Europe/Moscow");
    QGuiApplication app(argc, argv);
    Localization::install(QLocale(QStringLiteral("en_US")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
