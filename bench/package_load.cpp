// Package load time by object count. Each package is made with the package
// builder and run by the real kinet program with -headless, which loads,
// prepares and starts the game and exits after the first room's creation
// code. The time of the same package without the extra objects (start-up,
// window-less init and shutdown) is taken off, so the figure is what the
// objects cost; each doubling of the count should roughly double it.
//
// Objects come in families of ten: a root and nine children. Every object
// has a step event and collision events with its neighbour and with the
// root of the next family, so the collision pairs reach across families and
// through parents.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pkgbuild.h"
#include "seeds.h"

extern char** environ;

namespace {

constexpr int kFamily = 10;
constexpr int kRounds = 5;

std::string ProgramPath()
{
    if (const char* dir = std::getenv("KINET_BINARY_DIR"))
        return std::string(dir) + "/kinet";
    // build/bench/bench_package_load -> build/kinet
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "kinet";
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/kinet";
}

int32_t ExitCode(pkgbuild::PackageBuilder& p, const std::string& name)
{
    pkgbuild::CodeBody body;
    body.name = name;
    pkgbuild::ops::Exit(body);
    return p.AddCode(body);
}

std::string WritePackage(int objects)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    const int32_t first = static_cast<int32_t>(p.objects.size());
    const int32_t total = first + objects;
    for (int i = 0; i < objects; ++i) {
        const int32_t index = first + i;
        pkgbuild::Object o;
        o.name = "obj_" + std::to_string(i);
        if (i % kFamily != 0)
            o.parent = first + i - i % kFamily;
        o.events.push_back({3, 0, ExitCode(p, "cvl_Object_" + o.name + "_Step_0")});
        const int32_t neighbour = index + 1 < total ? index + 1 : first;
        const int32_t nextRoot = first + (i - i % kFamily + kFamily) % objects;
        std::vector<int32_t> others = {neighbour};
        if (nextRoot != neighbour)
            others.push_back(nextRoot);
        for (int32_t other : others)
            o.events.push_back({4, other, ExitCode(p, "cvl_Object_" + o.name + "_Collision_" + std::to_string(other))});
        p.objects.push_back(o);
    }
    std::vector<uint8_t> image = p.Build();
    char name[] = "/tmp/kinet_load_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return "";
    close(fd);
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    return name;
}

// Wall time of one whole run of the program on the package, in seconds; a
// negative value when the run failed.
double RunOnce(const std::string& program, const std::string& package)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {program, "-headless", "-game", package};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Best of several runs of the package without extra objects.
double StartupSeconds(const std::string& program)
{
    static double best = -1;
    if (best >= 0)
        return best;
    std::string package = WritePackage(0);
    for (int i = 0; i < kRounds; ++i) {
        double t = RunOnce(program, package);
        if (t >= 0 && (best < 0 || t < best))
            best = t;
    }
    std::remove(package.c_str());
    return best;
}

void BM_PackageLoad(benchmark::State& state)
{
    const std::string program = ProgramPath();
    if (access(program.c_str(), X_OK) != 0) {
        state.SkipWithError("kinet program not found (build it, or set KINET_BINARY_DIR)");
        return;
    }
    const double startup = StartupSeconds(program);
    const std::string package = WritePackage(static_cast<int>(state.range(0)));
    if (startup < 0 || package.empty()) {
        state.SkipWithError("the program failed on the start-up package");
        return;
    }
    for (auto _ : state) {
        double t = RunOnce(program, package);
        if (t < 0) {
            state.SkipWithError("the program failed on the package");
            break;
        }
        state.SetIterationTime(t > startup ? t - startup : 0);
    }
    state.counters["startup_ms"] = startup * 1000;
    std::remove(package.c_str());
}
BENCHMARK(BM_PackageLoad)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRounds)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->DisplayAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
