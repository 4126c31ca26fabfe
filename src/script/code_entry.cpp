// CODE entries are outside input: every offset is checked against the image.
#include "script/code_entry.h"

#include <cstdio>
#include <cstring>

#include "core/byte_view.h"

// Decodes CODE entry headers in their 8-byte and 20-byte layouts and bounds-checks the bytecode
// they refer to. Code_EntrySpan holds an entry to the chunk's payload, while CodeEntry_Read holds
// it to the whole image and fills the view that CCode is built from. Fail stores an optional
// message and returns false, so a check can end in one return.
static bool Fail(std::string* error, int32_t index, const char* what)
{
    if (error != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text, "CODE entry %d: %s", index, what);
        *error = text;
    }
    return false;
}

bool Code_EntrySpan(const ByteView& image, uint32_t payload, uint32_t length, uint32_t index, bool newLayout,
                    CodeEntrySpan* out, const char** why)
{
    auto fail = [&](const char* text) {
        if (why != nullptr)
            *why = text;
        return false;
    };
    // Sums are kept in 64 bits so that large 32-bit offsets cannot wrap and slip under the limit.
    uint64_t end = static_cast<uint64_t>(payload) + length;
    uint64_t count = image.U32(payload);
    uint64_t listEnd = payload + 4ull + 4ull * count;
    // With payload 100 and 3 entries, the list ends at 100 + 4 + 12 = 116, and neither a record
    // nor its bytecode may start before that.
    if (length < 4 || listEnd > end || index >= count)
        return fail("is not in the offset list");
    CodeEntrySpan s;
    s.record = image.U32(payload + 4ull + 4ull * index);
    s.recordSize = newLayout ? 20 : 8;
    if (s.record < listEnd || s.record > end || end - s.record < s.recordSize)
        return fail("lies outside the CODE chunk");
    s.length = image.U32(s.record + 4);
    // The new layout stores a signed distance counted from its own field: a record at 200 holding
    // 8 starts its bytecode at 200 + 12 + 8 = 220, right behind the header.
    int64_t start = newLayout ? static_cast<int64_t>(s.record) + 12 + image.I32(s.record + 12)
                              : static_cast<int64_t>(s.record) + 8;
    if (start < static_cast<int64_t>(listEnd) || static_cast<uint64_t>(start) > end ||
        end - static_cast<uint64_t>(start) < s.length)
        return fail("has bytecode outside the CODE chunk");
    s.bytecode = static_cast<uint64_t>(start);
    *out = s;
    return true;
}

// Fields of out are filled while checks are still running, so its contents count only when true is
// returned.
bool CodeEntry_Read(const CodePackageInfo& pkg, int32_t index, CodeEntryView* out, std::string* error)
{
    if (pkg.image == nullptr || pkg.codeChunk == nullptr || index < 0)
        return Fail(error, index, "no code chunk");
    if (pkg.codeChunkSize < 4 || uint64_t(index) >= (pkg.codeChunkSize - 4) / 4)
        return Fail(error, index, "index outside the code chunk");
    // The package check keeps every entry inside the CODE chunk; here the
    // entry only has to lie in the image.
    ByteView image{pkg.image, pkg.imageSize};
    ByteView chunk{pkg.codeChunk, pkg.codeChunkSize};
    uint32_t entryOff = chunk.U32(4 + 4ull * uint32_t(index));
    if (!image.Has(entryOff, pkg.newLayout ? 20 : 8))
        return Fail(error, index, "entry offset outside the package");
    uint32_t nameOff = image.U32(entryOff);
    const char* name = nameOff == 0 ? "" : image.Text(nameOff);
    if (name == nullptr)
        return Fail(error, index, "name offset outside the package");
    out->name = name;
    out->length = image.U32(entryOff + 4ull);
    // The old header holds only name and length, so the counts and the entry offset become 0.
    out->localsCount = pkg.newLayout ? image.U16(entryOff + 8ull) : 0;
    out->argumentsCount = pkg.newLayout ? image.U16(entryOff + 10ull) : 0;
    out->entryOffset = pkg.newLayout ? image.U32(entryOff + 16ull) : 0;
    int64_t dataOff = pkg.newLayout ? int64_t(entryOff) + 12 + image.I32(entryOff + 12ull) : int64_t(entryOff) + 8;
    if (dataOff < 0 || !image.Has(static_cast<uint64_t>(dataOff), out->length))
        return Fail(error, index, "bytecode outside the package");
    // The cap keeps the length positive once CCode stores it in the int32_t size.
    if (out->length % 4 != 0 || out->length > 0x7FFFFFF0u)
        return Fail(error, index, "bytecode length is not a whole number of words");
    // Execution must begin on a word inside the bytecode: length 16 allows 0, 4, 8 and 12, and
    // empty bytecode allows only 0.
    if (out->entryOffset % 4 != 0 || (out->length > 0 && out->entryOffset >= out->length)
        || (out->length == 0 && out->entryOffset != 0))
        return Fail(error, index, "entry offset outside the bytecode");
    out->bytecode = pkg.image + dataOff;
    return true;
}
