// Fuzz target of save game loading: a seed package is loaded once with the
// real modules and its first room made current; each input is then read as a
// save game, which must be refused or applied whole. After an input that
// applied, the reference save taken at start-up is applied again so every
// input meets the same game. Setting KINET_FUZZ_WRITE_SAVE to a path writes
// the reference save there (the stored seed of this target).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ibuffer.h"
#include "fuzz_seed_game.h"
#include "savegame/save_game.h"

namespace {

std::vector<uint8_t> g_reference;

bool LoadReferenceGame()
{
    if (!FuzzGame_StartSeedGame())
        return false;
    Buffer_Standard buffer(1024, eBuffer_Grow, 1);
    if (!SaveGame_Write(&buffer))
        return false;
    g_reference.assign(buffer.GetData(), buffer.GetData() + buffer.Position());
    if (const char* path = std::getenv("KINET_FUZZ_WRITE_SAVE")) {
        if (FILE* f = std::fopen(path, "wb")) {
            std::fwrite(g_reference.data(), 1, g_reference.size(), f);
            std::fclose(f);
        }
    }
    return true;
}

bool LoadSave(const uint8_t* data, size_t size)
{
    Buffer_Standard buffer(size > 0 ? static_cast<int32_t>(size) : 1, eBuffer_Grow, 1);
    buffer.WriteBytes(data, 1, static_cast<int32_t>(size));
    buffer.Seek(eBufferSeek_Start, 0);
    return SaveGame_Load(&buffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = LoadReferenceGame();
    // The reference save always applies; a game that cannot take it is a fault.
    if (!ready || g_reference.empty())
        __builtin_trap();
    if (size > (1u << 24))
        return 0;
    if (LoadSave(data, size) && !LoadSave(g_reference.data(), g_reference.size()))
        __builtin_trap();
    return 0;
}
