// The path registry: slots by index, the PATH chunk reader, run-time paths.
#include <memory>
#include <string>
#include <vector>

#include "core/byte_view.h"
#include "script/error_report.h"
#include "world/path.h"
#include "world/resource_slots.h"

namespace {

// Holds all paths in one function-local slot table, created on first use, which the Path_
// functions share. Path_Load fills it from the chunk by giving the slot table a callback that
// checks and decodes one entry, while Path_Add and Path_Duplicate append paths made at run time.
// Lookups go through Path_Get, and a null result there is how the other functions recognise a
// missing path.
ResourceSlots<CPath>& Slots()
{
    static ResourceSlots<CPath> slots;
    return slots;
}

// A control-point count above this is not a path a package can hold.
constexpr uint32_t kMaxLoadedPoints = 1u << 20;

}  // namespace

void Path_Init() { Slots().Clear(); }
void Path_ClearAll() { Path_FreeAll(); }
void Path_FreeAll() { Slots().Clear(); }

bool Path_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error)
{
    ByteView file{image, imageSize};
    return Slots().Load(payload, length, "path", error, [&](uint32_t k, uint32_t at, ResourceSlots<CPath>::Slot* slot) {
        int32_t points = file.I32(uint64_t(at) + 16);
        if (!file.Has(at, 20) || !file.TextOk(file.U32(at))) {
            *error = "path " + std::to_string(k) + " lies outside the file";
            return false;
        }
        // Runs before the list is allocated, so a bad count cannot cause a huge request. Points
        // take 12 bytes each behind the 20-byte head, so 3 points need 36 more bytes; the product
        // is formed in 64 bits.
        if (points < 0 || static_cast<uint32_t>(points) > kMaxLoadedPoints ||
            !file.Has(uint64_t(at) + 20, uint64_t(points) * 12)) {
            *error = "path " + std::to_string(k) + " has a point count of " + std::to_string(points) +
                     " that its entry cannot hold";
            return false;
        }
        std::vector<PathPoint> list(static_cast<size_t>(points));
        for (int32_t p = 0; p < points; ++p) {
            uint64_t o = uint64_t(at) + 20 + uint64_t(p) * 12;
            list[p] = {file.F32(o), file.F32(o + 4), file.F32(o + 8)};
        }
        slot->item = std::make_unique<CPath>();
        slot->item->SetLoaded(file.I32(uint64_t(at) + 4), file.U32(uint64_t(at) + 8) != 0, file.I32(uint64_t(at) + 12),
                              std::move(list));
        const char* name = file.Text(file.U32(at));
        slot->name = name != nullptr ? name : "";
        return true;
    });
}

int32_t Path_Count() { return Slots().Count(); }
bool Path_Exists(int32_t index) { return Path_Get(index) != nullptr; }
CPath* Path_Get(int32_t index) { return Slots().Get(index); }
const char* Path_GetName(int32_t index) { return Slots().Name(index); }
int32_t Path_Find(const char* name) { return Slots().Find(name); }

int32_t Path_Add()
{
    auto path = std::make_unique<CPath>();
    path->Init();
    return Slots().Append(std::move(path), "__newpath");
}

// Returns -1 if the source is missing. The copy gets the general new-path name, not the source's.
int32_t Path_Duplicate(int32_t index)
{
    CPath* source = Path_Get(index);
    if (source == nullptr)
        return -1;
    auto path = std::make_unique<CPath>();
    path->Assign(*source);
    return Slots().Append(std::move(path), "__newpath");
}

bool Path_Assign(int32_t destination, int32_t source)
{
    CPath* from = Path_Get(source);
    // The destination must be an index below the count, as the table is not extended here, but its
    // slot may be empty.
    if (from == nullptr || destination < 0 || destination >= Path_Count())
        return false;
    if (destination == source) {
        Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    auto& slot = Slots().At(destination);
    if (slot.item == nullptr) {
        slot.item = std::make_unique<CPath>();
        slot.item->Init();
    }
    // An existing destination is changed in place, so it keeps its name and pointers to its CPath
    // stay valid.
    slot.item->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index) { return Slots().Delete(index); }
