// 100 concurrent HTTP GETs of 100 KB each from a loopback Python server
// (tests/net/http/http_server.py): the time until every answer has reached
// the main thread through the async phase, with at most eight workers
// running, and the process's peak memory.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "core/ds/ds_registry.h"
#include "base/async_queue.h"
#include "core/hook_table.h"
#include "net/http/http_client.h"

namespace {

constexpr int kRequests = 100;
constexpr int kBodyBytes = 100 * 1024;

// Done writes both counters while the main thread is inside HandleAsyncQueue, the same thread that
// resets and reads them, so plain variables are enough.
int s_done = 0;
size_t s_bytes = 0;

// Counts failed transfers too, so the waiting loop ends even when a request fails. A failure shows
// only as missing bytes in s_bytes.
int32_t Done(HTTP_REQ_CONTEXT* request, void*, int32_t*)
{
    auto* r = static_cast<HTTP_REQ_CONTEXT_CURL*>(request);
    ++s_done;
    s_bytes += r->transferOk ? r->data.size() : 0;
    return 0;
}

struct Server {
    pid_t pid = -1;
    std::string port;
    Server()
    {
        std::string folder = "/tmp/kinet_bench_http_" + std::to_string(getpid());
        std::system(("mkdir -p " + folder).c_str());
        const char* src = std::getenv("KINET_SOURCE_DIR");
        std::string script = std::string(src != nullptr ? src : KINET_BENCH_SOURCE_DIR) + "/tests/net/http/http_server.py";
        pid = fork();
        if (pid == 0) {
            execlp("python3", "python3", script.c_str(), (folder + "/port").c_str(), (folder + "/log").c_str(),
                   static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit ends the child without running the exit
            // handlers and stream flushes it inherited from the benchmark.
            _exit(127);
        }
        // Polls for up to 400 x 25 ms = 10 s. While the file is absent or empty, getline leaves
        // port empty and the loop goes on; a port still empty afterwards means the start failed.
        for (int i = 0; i < 400 && port.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            std::ifstream in(folder + "/port");
            std::getline(in, port);
        }
    }
    ~Server()
    {
        // After a failed fork pid is -1, and kill(-1) would signal every process the user may
        // signal. waitpid then reaps the ended child.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

void BM_HttpHundredGets(benchmark::State& state)
{
    Server server;
    if (server.port.empty()) {
        state.SkipWithError("the loopback server did not start");
        return;
    }
    Hooks_Set(g_AsyncHooks, &AsyncHooks::poll, HTTP_Poll, "http");
    Hooks_Set(g_AsyncHooks, &AsyncHooks::stop, HTTP_StopAll, "http");
    const std::string url = "http://127.0.0.1:" + server.port + "/big" + std::to_string(kBodyBytes);
    for (auto _ : state) {
        s_done = 0;
        s_bytes = 0;
        for (int i = 0; i < kRequests; ++i)
            HTTP_Get(url.c_str(), Done, nullptr, nullptr);
        while (s_done < kRequests) {
            HandleAsyncQueue();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }
    // s_bytes holds the last round's total: 100 x 102,400 = 10,240,000 bytes when every body is
    // complete.
    if (s_bytes != static_cast<size_t>(kRequests) * kBodyBytes)
        state.SkipWithError("not every answer arrived whole");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, hence the single division. RUSAGE_SELF leaves out the
    // Python child.
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kRequests * kBodyBytes);
    Ds_DestroyAll();
}
// Wall-clock time is reported because the main thread mostly sleeps while it waits.
BENCHMARK(BM_HttpHundredGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
