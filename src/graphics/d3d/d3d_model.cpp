// Model records, their replay into recorders, and the model text files.
#include "graphics/d3d/d3d_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "graphics/d3d/primitive3d.h"
#include "graphics/draw_state.h"
#include "script/builtin_args.h"

namespace {

// Never destroyed at exit: a model's cached vertex buffers are freed through
// the device, which may be gone by then. GR_Model_FreeAll empties it.
std::vector<std::unique_ptr<CD3DModel>>& s_models = *new std::vector<std::unique_ptr<CD3DModel>>();

/// The next line: CR, LF and NUL bytes skipped first, then everything up to
/// the next one or the end. False at the end of the data.
bool ReadLine(const char* data, size_t size, size_t* at, std::string* line)
{
    // Skipping a whole run of terminators makes CR LF count once and drops blank lines, so a
    // returned line is never empty.
    size_t p = *at;
    while (p < size && (data[p] == '\r' || data[p] == '\n' || data[p] == '\0'))
        ++p;
    if (p >= size) {
        *at = p;
        return false;
    }
    size_t end = p;
    while (end < size && data[end] != '\r' && data[end] != '\n' && data[end] != '\0')
        ++end;
    line->assign(data + p, end - p);
    *at = end;
    return true;
}

/// "%d %f %f ..." as far as the text goes: later slots stay 0.
void ParseRecord(const std::string& line, D3DModelRecord* r)
{
    const char* p = line.c_str();
    char* end = nullptr;
    const long type = std::strtol(p, &end, 10);
    // A line that starts with no number leaves the record untouched; Parse still adds it, so later
    // records keep their places.
    if (end == p)
        return;
    r->type = Args_TruncToInt32(static_cast<double>(type));
    p = end;
    for (int slot = 1; slot <= 10; ++slot) {
        // Integer slots are read as floats too, which hold whole numbers exactly up to 16777216,
        // enough for a 24-bit colour.
        const float f = std::strtof(p, &end);
        if (end == p)
            break;
        p = end;
        if (D3DModel_IsIntegerSlot(r->type, slot))
            r->slots[slot - 1].i = Args_TruncToInt32(f);
        else
            r->slots[slot - 1].f = f;
    }
}

// Blank-separated words of a line, at most 11 (the type and ten values): as
// many words as a record of the line takes, for the reservation before
// parsing (a word read as two numbers only makes the store grow once more).
size_t WordsOnLine(const std::string& line)
{
    size_t words = 0;
    bool inWord = false;
    for (char c : line) {
        const bool space = c == ' ' || c == '\t' || c == '\v' || c == '\f';
        // A word is counted at its first character, so a line of 2 1.5 0 3 gives 4.
        if (!space && !inWord && ++words == 11)
            break;
        inWord = !space;
    }
    return words;
}

double SlotValue(const D3DModelRecord& r, int slot)
{
    return D3DModel_IsIntegerSlot(r.type, slot) ? r.slots[slot - 1].i : r.slots[slot - 1].f;
}

}  // namespace

bool D3DModel_IsIntegerSlot(int type, int slot)
{
    // Slots are numbered from 1. The cases must match the in() calls in Replay, since parsing,
    // adding and writing text choose the slot's member by this table: type 3 has its integer in
    // slot 4, types 11 and 12 have theirs in 9 and 10.
    switch (type) {
    case 3: return slot == 4;
    case 5: return slot == 6;
    case 7: return slot == 7;
    case 9: return slot == 9;
    case 11:
    case 12: return slot == 9 || slot == 10;
    case 13: return slot == 9;
    default: return false;
    }
}

// Drops the cached recorders along with the records they were built from. The shrink_to_fit calls
// ask for the memory back, which clear alone would keep.
void CD3DModel::Clear()
{
    m_words.clear();
    m_words.shrink_to_fit();
    m_slotCounts.clear();
    m_slotCounts.shrink_to_fit();
    m_cache.clear();
}

void CD3DModel::AddRecord(const D3DModelRecord& record)
{
    // Trailing zero slots are not stored: a type 2 record with 1, 2, 3 takes four words and a
    // count of 3. The test is on the bits, so a float of -0.0 is kept.
    uint8_t count = 10;
    while (count > 0 && record.slots[count - 1].i == 0)
        --count;
    m_words.push_back(static_cast<uint32_t>(record.type));
    for (uint8_t k = 0; k < count; ++k)
        m_words.push_back(static_cast<uint32_t>(record.slots[k].i));
    m_slotCounts.push_back(count);
}

// Walks both arrays in step, as m_slotCounts tells how many words follow each type word. A new
// record is made for each step, so slots cut by AddRecord come back as 0 and not as the previous
// record's values.
template <typename F>
void CD3DModel::ForEachRecord(F&& visit) const
{
    size_t at = 0;
    for (uint8_t count : m_slotCounts) {
        D3DModelRecord r;
        r.type = static_cast<int32_t>(m_words[at++]);
        for (uint8_t k = 0; k < count; ++k)
            r.slots[k].i = static_cast<int32_t>(m_words[at++]);
        visit(r);
    }
}

std::vector<D3DModelRecord> CD3DModel::Records() const
{
    std::vector<D3DModelRecord> records;
    records.reserve(RecordCount());
    ForEachRecord([&](const D3DModelRecord& r) { records.push_back(r); });
    return records;
}

std::string CD3DModel::Text() const
{
    std::string out = "100\n" + std::to_string(RecordCount()) + "\n";
    char field[64];
    ForEachRecord([&](const D3DModelRecord& r) {
        out += std::to_string(r.type);
        for (int slot = 1; slot <= 10; ++slot) {
            // The leading blank keeps fields apart even when a number fills the ten columns. Four
            // decimals are written, so a saved and reloaded value may differ slightly.
            std::snprintf(field, sizeof field, " %10.4f", SlotValue(r, slot));
            out += field;
        }
        out += "\n";
    });
    return out;
}

bool CD3DModel::Save(const char* path) const
{
    const std::string text = Text();
    return File_WriteWhole(path, text.data(), text.size());
}

bool CD3DModel::Parse(const char* data, size_t size)
{
    Clear();
    size_t at = 0;
    std::string line;
    // The model is already empty here, so a refused text does not leave the old records.
    if (!ReadLine(data, size, &at, &line) || line != "100")
        return false;
    long count = 0;
    // A missing, zero or negative count gives an empty model and still returns true.
    if (ReadLine(data, size, &at, &line))
        count = std::strtol(line.c_str(), nullptr, 10);
    // A first pass over the lines the count covers reserves what they take,
    // so the records hold no growth room and are not copied as they grow.
    size_t records = 0, words = 0;
    // scan moves on while at stays put for the second pass. The count is tested first, so no line
    // past the last record is read.
    for (size_t scan = at; static_cast<long>(records) < count && ReadLine(data, size, &scan, &line); ++records)
        words += WordsOnLine(line);
    m_words.reserve(words);
    m_slotCounts.reserve(records);
    for (long i = 0; i < count; ++i) {
        D3DModelRecord r;
        if (!ReadLine(data, size, &at, &line))
            break;
        ParseRecord(line, &r);
        AddRecord(r);
    }
    // Records the count names past the last line stay zeroed (type 0, which
    // draws nothing). A count far past the lines present is refused instead:
    // a damaged count must not fill memory.
    if (count > static_cast<long>(RecordCount())) {
        // The limit applies to the difference, not to the count: a count of 5 with 3 lines is 2
        // short.
        if (count - static_cast<long>(RecordCount()) > kMaxMissingRecords) {
            Clear();
            return false;
        }
        const D3DModelRecord zeroed{};
        while (static_cast<long>(RecordCount()) < count)
            AddRecord(zeroed);
    }
    return true;
}

bool CD3DModel::Load(const char* path)
{
    // Cleared before the read, so a failed read also leaves the model empty.
    Clear();
    int32_t size = 0;
    uint8_t* data = LoadSave_ReadFile(path, &size);
    if (data == nullptr)
        return false;
    const bool ok = size > 0 && Parse(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    MemoryManager_Free(data);
    return ok;
}

void CD3DModel::Replay(intptr_t t, bool* usedDrawColour) const
{
    ForEachRecord([&](const D3DModelRecord& r) {
        float f[10];
        // f[0] is slot 1. Integer slots are copied too, but their float reading has no meaning, so
        // they are taken through in().
        for (int k = 0; k < 10; ++k)
            f[k] = r.slots[k].f;
        const auto in = [&r](int slot) { return r.slots[slot - 1].i; };
        switch (r.type) {
        case 0: GR_3D_PrimitiveBegin(Args_TruncToInt32(std::nearbyint(f[0])), t); break;
        case 1: GR_3D_PrimitiveEnd(); break;
        case 2: GR_3D_Vertex(f[0], f[1], f[2]); break;
        case 3: GR_3D_VertexColour(f[0], f[1], f[2], in(4), f[4]); break;
        case 4: GR_3D_VertexTexture(f[0], f[1], f[2], f[3], f[4]); break;
        case 5: GR_3D_VertexTextureColour(f[0], f[1], f[2], f[3], f[4], in(6), f[6]); break;
        case 6: GR_3D_VertexNormal(f[0], f[1], f[2], f[3], f[4], f[5]); break;
        case 7: GR_3D_VertexNormalColour(f[0], f[1], f[2], f[3], f[4], f[5], in(7), f[7]); break;
        case 8: GR_3D_VertexNormalTexture(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]); break;
        case 9: GR_3D_VertexNormalTextureColour(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], in(9), f[9]); break;
        case 10: GR_3D_DrawBlock(f[0], f[1], f[2], f[3], f[4], f[5], t, f[6], f[7]); break;
        case 11: GR_3D_DrawCylinder(f[0], f[1], f[2], f[3], f[4], f[5], t, f[6], f[7], in(9) != 0, in(10)); break;
        case 12: GR_3D_DrawCone(f[0], f[1], f[2], f[3], f[4], f[5], t, f[6], f[7], in(9) != 0, in(10)); break;
        case 13: GR_3D_DrawEllipsoid(f[0], f[1], f[2], f[3], f[4], f[5], t, f[6], f[7], in(9)); break;
        case 14: GR_3D_DrawWall(f[0], f[1], f[2], f[3], f[4], f[5], t, f[6], f[7]); break;
        case 15: GR_3D_DrawFloor(f[0], f[1], f[2], f[3], f[4], f[5], t, f[6], f[7]); break;
        default: return;
        }
        // Types 2, 4, 6, 8 and the shapes from 10 up pass no colour of their own, while 3, 5, 7
        // and 9 do. An unknown type has already returned and cannot set the flag.
        if (r.type == 2 || r.type == 4 || r.type == 6 || r.type == 8 || r.type >= 10)
            *usedDrawColour = true;
    });
}

void CD3DModel::Draw(float x, float y, float z, intptr_t texture)
{
    // Bit 0 is kept free for the key 1, set below when the replay used no draw colour. Colours
    // that differ in that bit alone share a key: 0xFF0000FF becomes 0xFF0000FE.
    const int32_t drawKey = static_cast<int32_t>(GR_GetDrawColourDevice() & ~1u);
    GraphicsRecorder* found = nullptr;
    for (const auto& recorder : m_cache)
        if (recorder->Texture() == texture) {
            found = recorder.get();
            break;
        }
    if (found != nullptr) {
        // An odd key means the draw colour plays no part, so the recorder is drawn as it is.
        // Otherwise a new colour recolours it without another replay.
        if ((found->Key() & 1) == 0 && found->Key() != drawKey)
            found->Recolour(static_cast<uint32_t>(drawKey));
    } else {
        // The recorder built first goes first, however recently it was drawn.
        if (m_cache.size() >= kMaxRecorders)
            m_cache.pop_front();
        m_cache.push_back(std::make_unique<GraphicsRecorder>(texture));
        found = m_cache.back().get();
        found->SetKey(drawKey);
        // Replay draws into the active recorder, so the new one is put in place for it and the
        // previous one restored afterwards.
        GraphicsRecorder* previous = GR_3D_ActiveRecorder();
        GR_3D_SetActiveRecorder(found);
        bool used = false;
        Replay(texture, &used);
        GR_3D_SetActiveRecorder(previous);
        if (!used)
            found->SetKey(1);
    }
    found->Draw(x, y, z);
}

CD3DModel* GR_Model_Get(int id)
{
    // Null for a negative id, one past the end or a destroyed model; the functions below rely on
    // this test.
    return id >= 0 && static_cast<size_t>(id) < s_models.size() ? s_models[static_cast<size_t>(id)].get() : nullptr;
}

int GR_Model_Create()
{
    // The lowest free slot is reused: with models 0, 1 and 2, destroying 1 makes the next create
    // return 1.
    for (size_t i = 0; i < s_models.size(); ++i)
        if (s_models[i] == nullptr) {
            s_models[i] = std::make_unique<CD3DModel>();
            return static_cast<int>(i);
        }
    s_models.push_back(std::make_unique<CD3DModel>());
    return static_cast<int>(s_models.size() - 1);
}

void GR_Model_Destroy(int id)
{
    // The slot itself stays, so the ids of later models do not shift.
    if (GR_Model_Get(id) != nullptr)
        s_models[static_cast<size_t>(id)].reset();
}

void GR_Model_Clear(int id)
{
    if (CD3DModel* m = GR_Model_Get(id))
        m->Clear();
}

bool GR_Model_Load(int id, const char* path)
{
    CD3DModel* m = GR_Model_Get(id);
    return m != nullptr && m->Load(path);
}

bool GR_Model_Save(int id, const char* path)
{
    CD3DModel* m = GR_Model_Get(id);
    return m != nullptr && m->Save(path);
}

void GR_Model_Draw(int id, float x, float y, float z, intptr_t texture)
{
    if (CD3DModel* m = GR_Model_Get(id))
        m->Draw(x, y, z, texture);
}

void GR_Model_Add(int id, int type, std::initializer_list<double> values)
{
    CD3DModel* m = GR_Model_Get(id);
    if (m == nullptr)
        return;
    D3DModelRecord r;
    r.type = type;
    int slot = 1;
    for (double v : values) {
        if (slot > 10)
            break;
        // Integer slots round with ties to even, so 2.5 is stored as 2. Values past the tenth have
        // been cut off above.
        if (D3DModel_IsIntegerSlot(type, slot))
            r.slots[slot - 1].i = Args_TruncToInt32(std::nearbyint(v));
        else
            r.slots[slot - 1].f = static_cast<float>(v);
        ++slot;
    }
    m->AddRecord(r);
}

// Old ids find nothing after this, and new ones start again at 0.
void GR_Model_FreeAll() { s_models.clear(); }
