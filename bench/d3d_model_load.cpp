// Loading a model file of 80 MB made of short vertex lines ("2 1 2 3", ten
// million records): the load time and the peak memory of a process that
// does only that (a child per iteration, measured through wait4).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "graphics/d3d/d3d_model.h"

namespace {

constexpr size_t kFileBytes = 80u * 1024 * 1024;

std::string WriteModelFile()
{
    const std::string path = "/tmp/kinet_bench_model_" + std::to_string(getpid()) + ".d3d";
    const std::string line = "2 1 2 3\n";
    const size_t records = kFileBytes / line.size();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return "";
    std::fprintf(f, "100\n%zu\n", records);
    std::string block;
    for (int i = 0; i < 4096; ++i)
        block += line;
    for (size_t written = 0; written < records; written += 4096)
        std::fwrite(block.data(), 1, line.size() * std::min<size_t>(4096, records - written), f);
    std::fclose(f);
    return path;
}

void BM_LoadEightyMegabyteModel(benchmark::State& state)
{
    const std::string path = WriteModelFile();
    if (path.empty()) {
        state.SkipWithError("the model file could not be written");
        return;
    }
    long peakKb = 0;
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0) {
            const int id = GR_Model_Create();
            _exit(GR_Model_Load(id, path.c_str()) ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the model did not load");
        peakKb = usage.ru_maxrss;
    }
    std::remove(path.c_str());
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_LoadEightyMegabyteModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
