// Helpers for package tests: locating chunks in a built image and simple
// name resolvers that stand in for the script engine's tables.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "run/code_refs.h"

/// Payload offset of the first chunk with the tag, 0 when there is none.
inline uint32_t TestChunk(const std::vector<uint8_t>& image, const char* tag, uint32_t* length = nullptr)
{
    for (size_t pos = 8; pos + 8 <= image.size();) {
        uint32_t len;
        std::memcpy(&len, image.data() + pos + 4, 4);
        if (std::memcmp(image.data() + pos, tag, 4) == 0) {
            if (length != nullptr)
                *length = len;
            return static_cast<uint32_t>(pos + 8);
        }
        pos += 8ull + len;
    }
    return 0;
}

inline uint32_t TestU32(const std::vector<uint8_t>& image, size_t at)
{
    uint32_t v;
    std::memcpy(&v, image.data() + at, 4);
    return v;
}

inline void TestPutU32(std::vector<uint8_t>& image, size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); }

/// Resolvers over fixed tables: functions by name, variables numbered in
/// the order they are first defined.
struct TestResolvers {
    static std::map<std::string, int32_t>& Functions()
    {
        static std::map<std::string, int32_t> f;
        return f;
    }
    static std::vector<std::string>& Defined()
    {
        static std::vector<std::string> d;
        return d;
    }
    static int32_t Find(const char* name)
    {
        auto it = Functions().find(name);
        return it == Functions().end() ? -1 : it->second;
    }
    static int32_t Define(const char* name, int32_t scope, int32_t id)
    {
        Defined().push_back(std::string(name) + "@" + std::to_string(scope));
        if (scope == -6)
            return std::string(name) == "x" ? 0 : -1;
        return 100000 + id;
    }
    static int32_t Lookup(const char* name)
    {
        if (std::string(name) == "missing")
            return -1;
        Defined().push_back(name);
        return 100000 + static_cast<int32_t>(Defined().size()) - 1;
    }
    static void Install()
    {
        Functions().clear();
        Defined().clear();
        CodeRefResolvers& r = Code_Resolvers();
        r = CodeRefResolvers();
        r.findFunction = Find;
        r.defineSlot = Define;
        r.lookupVariable = Lookup;
    }
};
