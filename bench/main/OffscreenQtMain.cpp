// The main of the benchmarks that draw with Qt, offscreen. The application lives on main's stack
// and goes before main returns: left to the exit handlers, it would be destroyed after the Qt
// globals it still uses, and the program would crash after printing its figures.
#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
