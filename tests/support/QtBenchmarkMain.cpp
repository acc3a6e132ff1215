#include <benchmark/benchmark.h>

#include <QtGlobal>

// The main of benchmarks that load plug-ins: the program links Qt, so Qt stays loaded between
// the plug-ins; so must the benchmark.
int main(int argc, char** argv) {
    benchmark::AddCustomContext("Qt", qVersion());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
