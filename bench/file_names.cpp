// Mapping a file name onto the save folder as the name grows deeper: the
// folders of the name exist (a game's own deep tree), or none of them do (a
// new file), up to names past the system's path limit, which are refused.
// The time per name should grow with its depth, not with its square.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/process_dir.h"

namespace {

struct Tree {
    std::string root;
    Tree()
    {
        Console_SetDebugEcho(false);  // the refusals of the longest names are logged
        char pattern[] = "/tmp/kinet_bench_names_XXXXXX";
        root = mkdtemp(pattern);
        Directory_Create((root + "/game").c_str());
        Directory_Create((root + "/save").c_str());
        LoadSave_SetFolders((root + "/game").c_str(), (root + "/save").c_str(), (root + "/game").c_str());
    }
    ~Tree()
    {
        LoadSave_SetFolders("", "", "");
        Directory_Destroy(root.c_str());
    }
};

Tree& TheTree()
{
    static Tree tree;
    return tree;
}

std::string Nested(int64_t depth)
{
    std::string name;
    for (int64_t i = 0; i < depth; ++i)
        name += "abc/";
    return name + "f.txt";
}

void BM_SavePathExistingFolders(benchmark::State& state)
{
    const std::string name = Nested(state.range(0));
    File_CreateFolderFor((TheTree().root + "/save/" + name).c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadSave_SavePath(name.c_str()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SavePathExistingFolders)->Arg(100)->Arg(400)->Arg(800)->Complexity(benchmark::oN);

void BM_SavePathNewFolders(benchmark::State& state)
{
    const std::string name = "new/" + Nested(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadSave_SavePath(name.c_str()));
    state.SetComplexityN(state.range(0));
}
// 1,100 folders are past the path limit: the name is refused.
BENCHMARK(BM_SavePathNewFolders)->Arg(100)->Arg(400)->Arg(800)->Arg(1100)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
