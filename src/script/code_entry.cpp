// CODE entries are outside input: every offset is checked against the image.
#include "script/code_entry.h"

#include <cstdio>
#include <cstring>

#include "core/byte_view.h"

static bool Fail(std::string* error, int32_t index, const char* what)
{
    if (error != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text, "CODE entry %d: %s", index, what);
        *error = text;
    }
    return false;
}

bool CodeEntry_Read(const CodePackageInfo& pkg, int32_t index, CodeEntryView* out, std::string* error)
{
    if (pkg.image == nullptr || pkg.codeChunk == nullptr || index < 0)
        return Fail(error, index, "no code chunk");
    if (pkg.codeChunkSize < 4 || uint64_t(index) >= (pkg.codeChunkSize - 4) / 4)
        return Fail(error, index, "index outside the code chunk");
    ByteView image{pkg.image, pkg.imageSize};
    ByteView chunk{pkg.codeChunk, pkg.codeChunkSize};
    uint32_t entryOff = chunk.U32(4 + 4ull * uint32_t(index));
    uint32_t header = pkg.newLayout ? 20 : 8;
    if (!image.Has(entryOff, header))
        return Fail(error, index, "entry offset outside the package");
    uint32_t nameOff = image.U32(entryOff);
    const char* name = nameOff == 0 ? "" : image.Text(nameOff);
    if (name == nullptr)
        return Fail(error, index, "name offset outside the package");
    out->name = name;
    out->length = image.U32(entryOff + 4ull);
    int64_t dataOff;
    if (pkg.newLayout) {
        out->localsCount = image.U16(entryOff + 8ull);
        out->argumentsCount = image.U16(entryOff + 10ull);
        out->entryOffset = image.U32(entryOff + 16ull);
        dataOff = int64_t(entryOff) + 12 + image.I32(entryOff + 12ull);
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
