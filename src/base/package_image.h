// The package image of the running game as the early pass found it: the
// bytes, the paths beside it, the debug symbols and where the code, string
// and texture-page tables lie. Chunk readers of every module read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_view.h"

struct LoadedPackage {
    std::vector<uint8_t> image;     // stays in place for the whole run
    std::string path;
    std::string iniPath;
    bool hasIni = false;
    std::vector<uint8_t> debugImage;
    // Debug-symbol tables (offsets of the payloads in debugImage, 0 = none).
    uint32_t debugLines = 0;
    uint32_t debugSources = 0;
    uint32_t debugInst = 0;
    uint32_t debugInstCount = 0;
    // Found by the early pass.
    bool codeSeen = false;
    uint32_t codeChunk = 0;         // payload offset of CODE
    uint32_t codeChunkLength = 0;
    uint32_t codeCount = 0;
    uint32_t stringChunk = 0;
    uint32_t stringCount = 0;
    uint32_t tpagChunk = 0;

    ByteView View() const { return ByteView{image.data(), image.size()}; }
};

LoadedPackage& Game_Package();

/// Reads a whole plain file; false when it is missing or unreadable.
bool Package_ReadFile(const std::string& path, std::vector<uint8_t>* out);
