// The program's own byte scrambler: a seed-derived permutation of byte values
// built by neighbour swaps, undone in place on a stream's bytes.
#include <algorithm>

#include "core/memory_stream.h"

namespace {

constexpr int SCRAMBLE_SWAPS = 10000;

// The byte range [start, end) of a stream that a scramble call touches.
bool ScrambleRange(const CStream* stream, int64_t start, int64_t count, int64_t* end)
{
    int64_t size = stream->GetSize();
    if (start < 0 || start >= size || stream->GetData() == nullptr)
        return false;
    *end = count <= 0 ? size : std::min(size, start + count);
    return true;
}

}  // namespace

void Scramble_BuildTable(uint32_t seed, ScrambleTable* table)
{
    for (int i = 0; i < 256; ++i)
        table->forward[i] = static_cast<uint8_t>(i);
    // The step and offset both come from the seed; positions stay in 1..254
    // so that every swap exchanges two neighbours inside the table.
    uint32_t step = 6 + seed % 250;
    uint32_t offset = seed / 250;
    for (uint32_t i = 0; i < SCRAMBLE_SWAPS; ++i) {
        uint32_t at = ((i + 1) * step + offset) % 254 + 1;
        std::swap(table->forward[at], table->forward[at + 1]);
    }
    for (int i = 0; i < 256; ++i)
        table->inverse[table->forward[i]] = static_cast<uint8_t>(i);
}

void CStream::Unscramble(uint32_t seed, int64_t start, int64_t count)
{
    int64_t end;
    if (!ScrambleRange(this, start, count, &end))
        return;
    ScrambleTable table;
    Scramble_BuildTable(seed, &table);
    for (int64_t i = start; i < end; ++i)
        m_data[i] = table.inverse[m_data[i]];
}

void Scramble_ApplyIndexed(CStream* stream, uint32_t seed, int64_t start, int64_t count)
{
    int64_t end;
    if (!ScrambleRange(stream, start, count, &end))
        return;
    ScrambleTable table;
    Scramble_BuildTable(seed, &table);
    uint8_t* data = stream->GetData();
    for (int64_t i = start; i < end; ++i)
        data[i] = static_cast<uint8_t>(table.inverse[data[i]] - i);
}
