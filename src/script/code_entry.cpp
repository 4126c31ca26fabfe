// CODE entries are outside input: every offset is checked against the image.
#include "script/code_entry.h"

#include <cstdio>
#include <cstring>

static bool Fail(std::string* error, int32_t index, const char* what)
{
    if (error != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text, "CODE entry %d: %s", index, what);
        *error = text;
    }
    return false;
}

static uint32_t ReadU32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }

bool CodeEntry_Read(const CodePackageInfo& pkg, int32_t index, CodeEntryView* out, std::string* error)
{
    if (pkg.image == nullptr || pkg.codeChunk == nullptr || index < 0)
        return Fail(error, index, "no code chunk");
    if (pkg.codeChunkSize < 4 || uint64_t(index) >= (pkg.codeChunkSize - 4) / 4)
        return Fail(error, index, "index outside the code chunk");
    uint32_t entryOff = ReadU32(pkg.codeChunk + 4 + 4 * uint32_t(index));
    uint32_t header = pkg.newLayout ? 20 : 8;
    if (entryOff > pkg.imageSize || pkg.imageSize - entryOff < header)
        return Fail(error, index, "entry offset outside the package");
    const uint8_t* entry = pkg.image + entryOff;
    uint32_t nameOff = ReadU32(entry);
    if (nameOff >= pkg.imageSize
        || std::memchr(pkg.image + nameOff, 0, pkg.imageSize - nameOff) == nullptr)
        return Fail(error, index, "name offset outside the package");
    out->name = reinterpret_cast<const char*>(pkg.image + nameOff);
    out->length = ReadU32(entry + 4);
    int64_t dataOff;
    if (pkg.newLayout) {
        uint16_t locals, args;
        std::memcpy(&locals, entry + 8, 2);
        std::memcpy(&args, entry + 10, 2);
        int32_t rel;
        std::memcpy(&rel, entry + 12, 4);
        out->localsCount = locals;
        out->argumentsCount = args;
        out->entryOffset = ReadU32(entry + 16);
        dataOff = int64_t(entryOff) + 12 + rel;
    } else {
        out->localsCount = 0;
        out->argumentsCount = 0;
        out->entryOffset = 0;
        dataOff = int64_t(entryOff) + 8;
    }
    if (dataOff < 0 || dataOff > int64_t(pkg.imageSize) || int64_t(pkg.imageSize) - dataOff < int64_t(out->length))
        return Fail(error, index, "bytecode outside the package");
    if (out->length % 4 != 0 || out->length > 0x7FFFFFF0u)
        return Fail(error, index, "bytecode length is not a whole number of words");
    if (out->entryOffset % 4 != 0 || (out->length > 0 && out->entryOffset >= out->length)
        || (out->length == 0 && out->entryOffset != 0))
        return Fail(error, index, "entry offset outside the bytecode");
    out->bytecode = pkg.image + dataOff;
    return true;
}
