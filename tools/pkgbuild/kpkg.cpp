// kpkg: builds a game package from a readable source file.
//   kpkg SOURCE -o OUTPUT     package from source
//   kpkg --seeds FOLDER [OGG] the built-in seed packages, one file each (OGG:
//                            an Ogg Vorbis file for the compressed sounds)
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "seeds.h"
#include "source.h"

static bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

static bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

static int Usage()
{
    std::fprintf(stderr, "usage: kpkg SOURCE -o OUTPUT\n       kpkg --seeds FOLDER [OGG]\n");
    return 2;
}

int main(int argc, char** argv)
{
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--seeds") == 0) {
        std::vector<uint8_t> ogg;
        if (argc == 4 && !ReadFile(argv[3], &ogg)) {
            std::fprintf(stderr, "kpkg: cannot read %s\n", argv[3]);
            return 1;
        }
        for (const auto& seed : pkgbuild::Seed_All(ogg)) {
            std::string path = std::string(argv[2]) + "/" + seed.first + ".win";
            if (!WriteFile(path, seed.second)) {
                std::fprintf(stderr, "kpkg: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc != 4 || std::strcmp(argv[2], "-o") != 0)
        return Usage();
    pkgbuild::PackageBuilder package;
    std::string error;
    if (!pkgbuild::Source_ParseFile(argv[1], package, &error)) {
        std::fprintf(stderr, "kpkg: %s\n", error.c_str());
        return 1;
    }
    if (!WriteFile(argv[3], package.Build())) {
        std::fprintf(stderr, "kpkg: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
