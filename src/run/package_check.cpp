// Package checker. It walks the container, checks the header, the code and
// the variable and function reference chains itself, and runs every other
// chunk's row (its entry list and its check) without changing the image.
#include "run/package_check.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/byte_view.h"
#include "run/code_refs.h"
#include "base/game_header.h"
#include "base/package_image.h"
#include "base/game_options.h"
#include "run/modules.h"
#include "run/package_chunks.h"

namespace {

struct Chunk {
    char tag[5];   // printable form for messages ('?' for other bytes)
    char name[5];  // the tag's bytes as the file has them
    uint32_t payload;
    uint32_t length;
};

struct Range {
    uint64_t begin;
    uint64_t end;
};

// No package has nearly so many chunks: the writer puts a few dozen in one.
// The bound keeps a file of empty chunks from costing time by its size.
constexpr uint32_t kMostChunks = 4096;

// The start of the fault of a package with unknown chunks: it is not called
// damaged, since a newer tool may write chunks this program does not know.
constexpr const char* kUnknownChunks = "has ";

bool IsHeader(const Chunk& c)
{
    return std::memcmp(c.tag, "GEN8", 4) == 0 || std::memcmp(c.tag, "GEN7", 4) == 0 || std::memcmp(c.tag, "GENL", 4) == 0;
}

std::string AtOffset(const char* what, uint64_t pos, const char* fault)
{
    return std::string(what) + " at offset " + std::to_string(pos) + " " + fault;
}

// Every chunk header after the FORM header in turn, each read through
// `read`; every chunk with a payload goes to `visit`, which may stop the walk
// by returning false (its fault in `message`). Nothing is kept of empty
// chunks (zero bytes after the last chunk are such chunks), so the walk costs
// memory by the chunks that hold something and time by at most kMostChunks
// headers.
template <typename Visit>
bool WalkChunkHeaders(uint64_t size, const PackageFileRead& read, Visit visit, std::string* message)
{
    uint32_t count = 0;
    for (uint64_t pos = 8; pos < size;) {
        uint8_t header[8];
        if (size - pos < sizeof header) {
            *message = AtOffset("chunk header", pos, "is cut off by the end of the file");
            return false;
        }
        if (!read(pos, header, sizeof header)) {
            *message = AtOffset("chunk header", pos, "cannot be read");
            return false;
        }
        if (++count > kMostChunks) {
            *message = "it has more than " + std::to_string(kMostChunks) + " chunks, more than any package holds";
            return false;
        }
        Chunk c{};
        std::memcpy(c.name, header, 4);
        for (int i = 0; i < 4; ++i)
            c.tag[i] = (header[i] >= 32 && header[i] < 127) ? static_cast<char>(header[i]) : '?';
        c.length = ByteView{header, sizeof header}.U32(4);
        c.payload = static_cast<uint32_t>(pos + 8);
        if (c.length > size - c.payload) {
            *message = std::string("chunk ") + c.tag + ": length " + std::to_string(c.length) + " runs past the end of the file";
            return false;
        }
        if (c.length != 0 && !visit(c))
            return false;
        pos = c.payload + static_cast<uint64_t>(c.length);
    }
    return true;
}

// A chunk tag as text for a message: printable characters as they are,
// others as \xNN.
std::string TagText(const char* tag)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        unsigned char ch = static_cast<unsigned char>(tag[i]);
        if (ch >= 0x20 && ch < 0x7F) {
            text += static_cast<char>(ch);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
            text += escaped;
        }
    }
    return text;
}

// The file's first bytes (at most 8) through `read` into `head`.
bool ReadHead(uint64_t size, const PackageFileRead& read, uint8_t (&head)[8], size_t* headSize)
{
    *headSize = static_cast<size_t>(std::min<uint64_t>(size, sizeof head));
    return read(0, head, *headSize);
}

// The FORM header against the file's size, then the chunk headers. The
// walk sees every tag before any payload is read: a package with chunks this
// program does not know, or without a game header, is refused there.
template <typename Visit>
bool CheckLayout(uint64_t size, const PackageFileRead& read, Visit visit, std::string* message)
{
    uint8_t head[8] = {};
    size_t headSize = 0;
    if (size <= PACKAGE_IMAGE_MAX && !ReadHead(size, read, head, &headSize)) {
        *message = "the file cannot be read";
        return false;
    }
    if (!Package_CheckHead(head, headSize, size, message))
        return false;
    std::vector<std::string> unknown;  // each unknown tag once, in file order
    bool haveHeader = false;
    auto check = [&](const Chunk& c) {
        haveHeader = haveHeader || IsHeader(c);
        if (!PackageChunks_Known(c.name)) {
            std::string name = "\"" + TagText(c.name) + "\"";
            if (std::find(unknown.begin(), unknown.end(), name) == unknown.end())
                unknown.push_back(name);
        }
        return visit(c);
    };
    if (!WalkChunkHeaders(size, read, check, message))
        return false;
    if (!unknown.empty()) {
        *message = std::string(kUnknownChunks) + (unknown.size() == 1 ? "a chunk" : "chunks") + " this program does not know: ";
        for (size_t i = 0; i < unknown.size(); ++i)
            *message += (i == 0 ? "" : ", ") + unknown[i];
        *message += ".";
        return false;
    }
    if (!haveHeader) {
        *message = "it has no game header chunk (GEN8, GEN7 or GENL), so it holds no game";
        return false;
    }
    return true;
}

class Checker {
public:
    Checker(const uint8_t* data, uint64_t size) : m_view{data, size} {}

    bool Run(std::string* message);

private:
    ByteView m_view;
    std::vector<Chunk> m_chunks;
    std::vector<Range> m_code;       // bytecode ranges, merged
    std::vector<uint64_t> m_codeSlot;  // first word slot of each merged range
    std::vector<bool> m_visited;     // references already walked, by word slot
    std::string m_error;
    uint8_t m_version = 0;
    bool m_haveHeader = false;
    uint32_t m_codeCount = 0;
    bool m_haveCode = false;

    bool Fail(const Chunk& c, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool Refuse(const Chunk& c, const std::string& why);
    PackageChunk View(const Chunk& c) const;
    bool CheckHeader(const Chunk& c);
    bool CheckCode(const Chunk& c);
    bool CheckVariables(const Chunk& c);
    bool CheckFunctions(const Chunk& c);
    bool CheckChain(const Chunk& c, const char* name, uint32_t first, uint32_t count, bool variable);
    bool CheckRow(const Chunk& c, const ChunkRow& row);
    bool CodeSlot(uint64_t ref, uint64_t* slot) const;
};

bool Checker::Fail(const Chunk& c, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return Refuse(c, text);
}

bool Checker::Refuse(const Chunk& c, const std::string& why)
{
    m_error = std::string("chunk ") + c.tag + ": " + why;
    return false;
}

// Rows' checks only read: the image is lent to them through the view that
// readers get.
PackageChunk Checker::View(const Chunk& c) const
{
    return PackageChunk{const_cast<uint8_t*>(m_view.data), m_view.size, c.payload, c.length, nullptr};
}

bool Checker::Run(std::string* message)
{
    const ByteView& v = m_view;
    PackageFileRead read = Package_MemoryReader(v.data, v.size);
    auto keep = [this](const Chunk& c) {
        m_chunks.push_back(c);
        return true;
    };
    if (!CheckLayout(v.size, read, keep, message))
        return false;
    auto is = [](const Chunk& c, const char* tag) { return std::equal(c.tag, c.tag + 4, tag); };
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        const ChunkRow* row = Modules_FindChunk(m_chunks[i].tag);
        if (row == nullptr || !row->once)
            continue;
        for (size_t j = 0; j < i; ++j)
            if (is(m_chunks[j], m_chunks[i].tag)) {
                Fail(m_chunks[i], "appears more than once");
                *message = m_error;
                return false;
            }
    }
    // The header decides the layouts of the chunks after it, and the code
    // ranges are needed before any reference chain can be checked.
    bool ok = true;
    for (const Chunk& c : m_chunks) {
        bool header = IsHeader(c);
        const ChunkRow* row = Modules_FindChunk(c.tag);
        bool layout = row != nullptr && row->afterHeader;
        if (header)
            ok = CheckHeader(c);
        else if (layout && !m_haveHeader)
            ok = Fail(c, "comes before the game header");
        else if (is(c, "CODE"))
            ok = CheckCode(c);
        if (!ok)
            break;
    }
    for (size_t i = 0; ok && i < m_chunks.size(); ++i) {
        const Chunk& c = m_chunks[i];
        if (is(c, "VARI"))
            ok = CheckVariables(c);
        else if (is(c, "FUNC"))
            ok = CheckFunctions(c);
        else if (const ChunkRow* row = Modules_FindChunk(c.tag); row != nullptr)
            ok = CheckRow(c, *row);
    }
    if (!ok)
        *message = m_error;
    return ok;
}

bool Checker::CheckHeader(const Chunk& c)
{
    uint64_t needed = 0;
    if (!GameHeader_NeededSize(m_view, c.payload, c.length, &needed))
        return Fail(c, "payload of %u bytes is too short for a game header", c.length);
    if (c.length < needed)
        return Fail(c, "payload of %u bytes is too short for its version (%llu needed)", c.length,
                    static_cast<unsigned long long>(needed));
    m_version = m_view.data[c.payload + 1];
    // the project name's place holds the room order below format 8
    static const uint32_t texts[] = {4, 8, 40};
    for (uint32_t at : texts)
        if ((at < 40 || m_version >= GAME_HEADER_FULL_FIELDS_VERSION) && !m_view.TextOk(m_view.U32(c.payload + at)))
            return Fail(c, "text offset at +%u is outside the file", at);
    if (m_version >= 10 && !m_view.TextOk(m_view.U32(c.payload + 100)))
        return Fail(c, "display name offset is outside the file");
    m_haveHeader = true;
    return true;
}

// The row's entry list (offsets of entries of at least its entry size, 0
// for none), then its check with what the first pass learnt.
bool Checker::CheckRow(const Chunk& c, const ChunkRow& row)
{
    std::string why;
    uint32_t count = 0;
    if (row.entrySize != kChunkNotListed &&
        !Chunk_CheckOffsetList(View(c), static_cast<uint32_t>(row.entrySize), true, &count, &why))
        return Refuse(c, why);
    PackageFacts facts{m_version, m_haveCode, m_codeCount};
    if (row.check != nullptr && !row.check(View(c), facts, &why))
        return Refuse(c, why);
    return true;
}

bool Checker::CheckCode(const Chunk& c)
{
    bool newLayout = m_version >= 15;
    uint32_t count = 0;
    std::string why;
    if (!Chunk_CheckOffsetList(View(c), newLayout ? 20 : 8, false, &count, &why))
        return Refuse(c, why);
    std::vector<Range> records;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = m_view.U32(c.payload + 4 + 4ull * i);
        if (!m_view.TextOk(m_view.U32(entry)))
            return Fail(c, "entry %u has a name offset outside the file", i);
        // Renumbering and reference patching rewrite bytecode in place: every
        // entry keeps its record and bytecode inside this chunk.
        CodeEntrySpan span;
        const char* why = nullptr;
        if (!Code_EntrySpan(m_view, c.payload, c.length, i, newLayout, &span, &why))
            return Fail(c, "entry %u %s", i, why);
        if (newLayout && m_view.U32(entry + 16) > span.length)
            return Fail(c, "entry %u starts past the end of its bytecode", i);
        if (!newLayout) {
            uint64_t pc = 0;
            while (pc + 4 <= span.length)
                pc += Code_InstructionSize(m_view.U32(span.bytecode + pc));
            if (pc != span.length)
                return Fail(c, "entry %u: its last instruction runs past the bytecode length %llu", i,
                            static_cast<unsigned long long>(span.length));
        }
        records.push_back({span.record, span.record + span.recordSize});
        m_code.push_back({span.bytecode, span.bytecode + span.length});
    }
    auto byBegin = [](const Range& a, const Range& b) { return a.begin < b.begin; };
    std::sort(m_code.begin(), m_code.end(), byBegin);
    // Older bytecode is renumbered in place, entry by entry: a shared byte
    // would be renumbered twice.
    for (size_t i = 1; !newLayout && i < m_code.size(); ++i)
        if (m_code[i].begin < m_code[i - 1].end)
            return Fail(c, "entries share bytecode, which this format does not allow");
    std::vector<Range> merged;
    for (const Range& r : m_code) {
        if (!merged.empty() && r.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, r.end);
        else
            merged.push_back(r);
    }
    m_code.swap(merged);
    // A reference is an instruction's first word: one slot per word of code.
    uint64_t slots = 0;
    for (const Range& r : m_code) {
        m_codeSlot.push_back(slots);
        slots += (r.end - r.begin + 3) / 4;
    }
    m_visited.assign(slots, false);
    // Renumbered words and patched operands must never land in an entry record.
    for (size_t i = 0; i < records.size(); ++i) {
        auto it = std::upper_bound(m_code.begin(), m_code.end(), records[i].begin,
                                   [](uint64_t x, const Range& r) { return x < r.begin; });
        bool overlaps = (it != m_code.end() && it->begin < records[i].end) ||
                        (it != m_code.begin() && std::prev(it)->end > records[i].begin);
        if (overlaps)
            return Fail(c, "entry %zu has its record inside bytecode", i);
    }
    m_codeCount = count;
    m_haveCode = true;
    return true;
}

bool Checker::CodeSlot(uint64_t ref, uint64_t* slot) const
{
    auto it = std::upper_bound(m_code.begin(), m_code.end(), ref, [](uint64_t x, const Range& r) { return x < r.begin; });
    if (it == m_code.begin())
        return false;
    --it;
    if (ref < it->begin || ref + 8 > it->end || (ref - it->begin) % 4 != 0)
        return false;
    *slot = m_codeSlot[static_cast<size_t>(it - m_code.begin())] + (ref - it->begin) / 4;
    return true;
}

bool Checker::CheckChain(const Chunk& c, const char* name, uint32_t first, uint32_t count, bool variable)
{
    if (count == 0)
        return true;
    if (!m_haveCode)
        return Fail(c, "'%s' has references but the package has no code", name);
    bool newLayout = m_version >= 15;
    uint32_t bad = 0;
    const char* why = nullptr;
    bool walked = Code_WalkChain(m_view, first, count, variable, newLayout, [&](uint32_t ref) {
        uint64_t slot = 0;
        if (!CodeSlot(ref, &slot)) {
            why = "outside the bytecode";
        } else if (m_visited[slot]) {
            why = "already used by another reference";
        } else if (Code_InstructionSize(m_view.U32(ref)) != 8) {
            why = "not an instruction with a 4-byte operand";
        } else {
            m_visited[slot] = true;
            return true;
        }
        bad = ref;
        return false;
    });
    if (!walked) {
        if (why == nullptr)
            return Fail(c, "reference chain of '%s' leaves the file", name);
        return Fail(c, "reference of '%s' at offset %u is %s", name, bad, why);
    }
    return true;
}

bool Checker::CheckVariables(const Chunk& c)
{
    bool newLayout = m_version >= 15;
    uint32_t at = c.payload;
    uint32_t entry = 12;
    if (newLayout) {
        if (c.length < 12)
            return Fail(c, "payload too short for the three variable counts");
        at += 12;
        entry = 20;
    }
    uint32_t end = c.payload + c.length;
    if ((end - at) % entry != 0)
        return Fail(c, "payload is not a whole number of %u-byte entries", entry);
    // The slot tables are sized from the counts: no count may exceed the
    // entries present (an instance count of 0 stands for 2).
    uint32_t entries = (end - at) / entry;
    if (newLayout) {
        uint32_t globals = m_view.U32(c.payload);
        uint32_t instances = m_view.U32(c.payload + 4);
        if (globals > entries)
            return Fail(c, "global variable count %u is more than its %u entries", globals, entries);
        if (instances > std::max(entries, 2u))
            return Fail(c, "instance variable count %u is more than its %u entries", instances, entries);
    }
    for (uint32_t i = 0; at < end; at += entry, ++i) {
        const char* name = m_view.Text(m_view.U32(at));
        if (name == nullptr)
            return Fail(c, "entry %u has no readable name", i);
        int32_t id = newLayout ? m_view.I32(at + 8) : 0;
        if (id >= 0 && static_cast<uint32_t>(id) >= entries)
            return Fail(c, "entry %u has variable id %d, beyond its %u entries", i, id, entries);
        uint32_t countAt = newLayout ? 12 : 4;
        if (!CheckChain(c, name, m_view.U32(at + countAt + 4), m_view.U32(at + countAt), true))
            return false;
    }
    return true;
}

bool Checker::CheckFunctions(const Chunk& c)
{
    bool newLayout = m_version >= 15;
    uint64_t at = c.payload;
    uint64_t end = static_cast<uint64_t>(c.payload) + c.length;
    uint64_t count;
    if (newLayout) {
        if (c.length < 4)
            return Fail(c, "payload too short for its count");
        count = m_view.U32(at);
        at += 4;
        if (count * 12 > end - at)
            return Fail(c, "count %llu does not fit in the payload", static_cast<unsigned long long>(count));
    } else {
        if (c.length % 12 != 0)
            return Fail(c, "payload is not a whole number of 12-byte entries");
        count = c.length / 12;
    }
    for (uint64_t i = 0; i < count; ++i, at += 12) {
        const char* name = m_view.Text(m_view.U32(at));
        if (name == nullptr)
            return Fail(c, "entry %llu has no readable name", static_cast<unsigned long long>(i));
        if (!CheckChain(c, name, m_view.U32(at + 8), m_view.U32(at + 4), false))
            return false;
    }
    if (!newLayout || at >= end)
        return true;
    // Locals: code count, then per code {local count, code name, count x {word, name}}.
    if (end - at < 4)
        return Fail(c, "locals part too short for its count");
    uint32_t codes = m_view.U32(at);
    at += 4;
    for (uint32_t i = 0; i < codes; ++i) {
        if (end - at < 8)
            return Fail(c, "locals of code %u run past the payload", i);
        uint64_t locals = m_view.U32(at);
        if (!m_view.TextOk(m_view.U32(at + 4)))
            return Fail(c, "locals of code %u have a name outside the file", i);
        at += 8;
        if (locals * 8 > end - at)
            return Fail(c, "locals of code %u run past the payload", i);
        for (uint64_t k = 0; k < locals; ++k, at += 8)
            if (!m_view.TextOk(m_view.U32(at + 4)))
                return Fail(c, "local %llu of code %u has a name outside the file", static_cast<unsigned long long>(k), i);
    }
    return true;
}

}  // namespace

bool Package_CheckHead(const uint8_t* head, uint64_t headSize, uint64_t fileSize, std::string* message)
{
    uint64_t have = std::min<uint64_t>(headSize, fileSize);
    if (fileSize > PACKAGE_IMAGE_MAX) {
        *message = PACKAGE_TOO_LARGE;
        return false;
    }
    if (fileSize == 0) {
        *message = "the file is empty";
        return false;
    }
    if (have < 4 || std::memcmp(head, "FORM", 4) != 0) {
        *message = "it does not begin with FORM, so it is not a game package";
        return false;
    }
    if (have < 8) {
        *message = "the file ends inside its FORM header";
        return false;
    }
    uint32_t length = ByteView{head, have}.U32(4);
    if (length != fileSize - 8) {
        char text[160];
        std::snprintf(text, sizeof text, "its FORM length is %u bytes but %llu follow the header: the file is %s", length,
                      static_cast<unsigned long long>(fileSize - 8), length > fileSize - 8 ? "cut short" : "longer than its package");
        *message = text;
        return false;
    }
    return true;
}

std::string Package_RefusalLine(const std::string& path, const std::string& fault)
{
    bool unknown = fault.rfind(kUnknownChunks, 0) == 0;
    return "The game package " + path + (unknown ? " " : " is damaged: ") + fault;
}

bool Package_CheckFile(uint64_t fileSize, const PackageFileRead& read, std::string* message)
{
    return CheckLayout(fileSize, read, [](const Chunk&) { return true; }, message);
}

bool Package_Check(const uint8_t* image, uint64_t size, std::string* message)
{
    Checker checker(image, size);
    return checker.Run(message);
}

// The FORM length of a debug-symbol file must be its size less 8; the
// marker itself is not looked at.
static bool DebugSymbols_HeadOk(uint64_t size, const PackageFileRead& read)
{
    uint8_t head[8] = {};
    size_t headSize = 0;
    return size >= 8 && size <= 0xFFFFFFF0ull && ReadHead(size, read, head, &headSize) &&
           ByteView{head, headSize}.U32(4) == size - 8;
}

bool DebugSymbols_CheckFile(uint64_t fileSize, const PackageFileRead& read)
{
    std::string unused;
    return DebugSymbols_HeadOk(fileSize, read) && WalkChunkHeaders(fileSize, read, [](const Chunk&) { return true; }, &unused);
}

bool DebugSymbols_Check(const uint8_t* image, uint64_t size)
{
    ByteView v{image, size};
    PackageFileRead read = Package_MemoryReader(v.data, v.size);
    // Each table's count and entry offsets lie in the file.
    auto tableOk = [&v](const Chunk& c) {
        if (c.length < 4)
            return true;
        uint64_t count = v.U32(c.payload);
        if (4 + 4 * count > c.length)
            return false;
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t off = v.U32(c.payload + 4 + 4 * i);
            if (off != 0 && !v.Has(off, 4))
                return false;
        }
        return true;
    };
    std::string unused;
    return DebugSymbols_HeadOk(size, read) && WalkChunkHeaders(size, read, tableOk, &unused);
}
