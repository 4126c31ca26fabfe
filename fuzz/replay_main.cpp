// Replays fuzz inputs without libFuzzer: every file named, and every file in
// every folder named, goes once through LLVMFuzzerTestOneInput. The test suite
// runs each target's corpus and seeds this way under the sanitizers, so a
// stored crash or leak fails the suite; timed fuzzing stays a local script.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool ReplayFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(p, ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::exists(p, ec)) {
            files.push_back(p);
        }
    }
    // A fixed order, so a failure names the same input on every run.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs found\n");
        return 1;
    }
    size_t done = 0;
    for (const auto& f : files)
        if (ReplayFile(f))
            ++done;
    std::printf("replayed %zu of %zu inputs\n", done, files.size());
    return done == files.size() ? 0 : 1;
}
