// Fuzz target of zip extraction as zip_unzip does it: the input is written
// as an archive and unpacked into a folder of a scratch save area. Nothing
// may be written outside the save area; the area is emptied after each input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/archive/unzip.h"
#include "core/file_sandbox.h"

namespace {

struct Scratch {
    std::filesystem::path root, game, save, archive;
    Scratch()
    {
        char pattern[] = "/tmp/kinet_fuzz_zip_XXXXXX";
        root = mkdtemp(pattern);
        game = root / "game";
        save = root / "save";
        archive = root / "in.zip";
        std::filesystem::create_directories(game);
        std::filesystem::create_directories(save);
        LoadSave_SetFolders(game.c_str(), save.c_str(), (game.string() + "/").c_str());
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Scratch scratch;
    if (FILE* f = std::fopen(scratch.archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Command_Unzip(scratch.archive.string(), "out");
    // Only the archive and the save area may be there.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.root)) {
        const auto& p = entry.path();
        if (p != scratch.archive && p != scratch.save && p != scratch.game)
            __builtin_trap();
    }
    if (!std::filesystem::is_empty(scratch.game))
        __builtin_trap();
    std::error_code ec;
    std::filesystem::remove_all(scratch.save, ec);
    std::filesystem::create_directories(scratch.save);
    return 0;
}
