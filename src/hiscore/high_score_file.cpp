// "hiscore.dat": "HISC", the u32 length of the whole file, then ten rows of
// {u32 name length, name bytes padded with 0xF0 to a multiple of 4, i32
// score}, little-endian. Reads never pass the end of the file image.
#include <cstring>

#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "hiscore/high_score.h"

namespace {

// Converts the score table to the bytes of its file and back, and wraps both in reading and
// writing a path. The table is reached through HighScore_GetRow and HighScore_SetRow, so both
// directions use row numbers from 1. At shutdown the changed flag decides whether anything is
// written.
void PutU32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The top byte is widened before the shift, as 0x80 or more shifted by 24 does not fit a signed
// int.
uint32_t GetU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

std::string SavePath() { return LoadSave_SavePath("hiscore.dat"); }

}  // namespace

std::vector<uint8_t> HighScore_ToBytes()
{
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C'};
    // Holds the place of the file length, which is known only after the rows are written.
    PutU32(&out, 0);
    for (int32_t row = 1; row <= HIGHSCORE_ROWS; ++row) {
        const HighScoreRow* r = HighScore_GetRow(row);
        uint32_t length = r->hasName ? static_cast<uint32_t>(r->name.size()) : 0;
        PutU32(&out, length);
        out.insert(out.end(), r->name.begin(), r->name.begin() + length);
        // The length field already holds the true size; a name of 5 bytes gets 3 bytes of padding,
        // one of 8 gets none.
        while (length % 4 != 0) {
            out.push_back(0xF0);
            ++length;
        }
        PutU32(&out, static_cast<uint32_t>(r->score));
    }
    uint32_t size = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return out;
}

bool HighScore_FromBytes(const uint8_t* bytes, size_t length)
{
    // The length is tested before the bytes are read. An image longer than its stored length is
    // accepted.
    if (bytes == nullptr || length < 8 || std::memcmp(bytes, "HISC", 4) != 0 || GetU32(bytes + 4) > length)
        return false;
    size_t at = 8;
    for (int32_t row = 1; row <= HIGHSCORE_ROWS; ++row) {
        // at does not pass length, so this unsigned subtraction cannot wrap.
        if (length - at < 4)
            break;
        uint32_t nameLength = GetU32(bytes + at);
        if (nameLength > HIGHSCORE_MAX_NAME)
            break;
        size_t padded = (nameLength + 3u) & ~size_t{3};
        if (length - at - 4 < padded + 4)
            break;  // the row runs past the end of the file
        HighScoreRow r;
        // An empty name comes back as a row without a name.
        r.hasName = nameLength != 0;
        r.name.assign(reinterpret_cast<const char*>(bytes + at + 4), nameLength);
        r.score = static_cast<int32_t>(GetU32(bytes + at + 4 + padded));
        HighScore_SetRow(row, r);
        at += 4 + padded + 4;
    }
    return true;
}

bool HighScore_Save(const std::string& path)
{
    std::vector<uint8_t> bytes = HighScore_ToBytes();
    if (path.empty() || !File_CreateFolderFor(path.c_str()) || !File_WriteWhole(path, bytes.data(), bytes.size()))
        return false;  // the table stays marked changed
    HighScore_SetChanged(false);
    return true;
}

void HighScore_Load(const std::string& path)
{
    int32_t size = path.empty() ? -1 : LoadSave_FileSize(path.c_str());
    if (size >= 8 && size <= HIGHSCORE_MAX_FILE) {
        int32_t got = 0;
        uint8_t* bytes = LoadSave_ReadFile(path.c_str(), &got);
        if (bytes != nullptr) {
            HighScore_FromBytes(bytes, static_cast<size_t>(got));
            // The rows hold copies of the names, so the buffer can go now.
            MemoryManager_Free(bytes);
        }
    }
    HighScore_SetChanged(false);
}

void HighScore_LoadAtStart() { HighScore_Load(SavePath()); }

void HighScore_SaveIfChanged()
{
    if (!HighScore_Changed())
        return;
    std::string path = SavePath();
    // With an empty path there is no file to name, so nothing is reported.
    if (!HighScore_Save(path) && !path.empty())
        LoadSave_ReportUnwritten(path.c_str());
}
