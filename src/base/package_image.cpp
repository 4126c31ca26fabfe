// The running game's package image and the reading of a package file.
#include "base/package_image.h"

#include <cstdio>

#include "core/process_dir.h"

namespace {
LoadedPackage s_package;
}  // namespace

LoadedPackage& Game_Package() { return s_package; }

bool Package_ReadFile(const std::string& path, std::vector<uint8_t>* out)
{
    if (!File_Exists(path.c_str()))
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok)
        *out = std::move(data);
    return ok;
}
