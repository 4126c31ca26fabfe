// The path registry: slots by index, the PATH chunk reader, run-time paths.
#include <memory>
#include <string>
#include <vector>

#include "core/byte_view.h"
#include "script/error_report.h"
#include "world/path.h"

namespace {

struct PathSlot {
    std::unique_ptr<CPath> path;
    std::string name;
};

std::vector<PathSlot>& Slots()
{
    static std::vector<PathSlot> slots;
    return slots;
}

// A control-point count above this is not a path a package can hold.
constexpr uint32_t kMaxLoadedPoints = 1u << 20;

int32_t NewSlot(std::unique_ptr<CPath> path)
{
    auto& slots = Slots();
    int32_t index = static_cast<int32_t>(slots.size());
    slots.push_back({std::move(path), "__newpath" + std::to_string(index)});
    return index;
}

}  // namespace

void Path_Init() { Slots().clear(); }
void Path_ClearAll() { Path_FreeAll(); }
void Path_FreeAll() { Slots().clear(); }

bool Path_Load(const uint8_t* payload, uint32_t length, const uint8_t* image, uint32_t imageSize, std::string* error)
{
    Path_FreeAll();
    ByteView chunk{payload, length};
    ByteView file{image, imageSize};
    uint32_t count = 0;
    if (!chunk.ReadU32(0, &count) || !chunk.Has(4, uint64_t(count) * 4)) {
        *error = "the path list runs past the end of its chunk";
        return false;
    }
    auto& slots = Slots();
    slots.resize(count);
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t at = chunk.U32(4 + 4 * uint64_t(k));
        if (at == 0)
            continue;
        int32_t points = file.I32(uint64_t(at) + 16);
        if (!file.Has(at, 20) || !file.TextOk(file.U32(at))) {
            *error = "path " + std::to_string(k) + " lies outside the file";
            return false;
        }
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
        auto path = std::make_unique<CPath>();
        path->SetLoaded(file.I32(uint64_t(at) + 4), file.U32(uint64_t(at) + 8) != 0, file.I32(uint64_t(at) + 12),
                        std::move(list));
        const char* name = file.Text(file.U32(at));
        slots[k] = {std::move(path), name != nullptr ? name : ""};
    }
    return true;
}

int32_t Path_Count() { return static_cast<int32_t>(Slots().size()); }

bool Path_Exists(int32_t index) { return Path_Get(index) != nullptr; }

CPath* Path_Get(int32_t index)
{
    auto& slots = Slots();
    if (index < 0 || index >= static_cast<int32_t>(slots.size()))
        return nullptr;
    return slots[index].path.get();
}

const char* Path_GetName(int32_t index)
{
    return Path_Exists(index) ? Slots()[index].name.c_str() : "<undefined>";
}

int32_t Path_Find(const char* name)
{
    auto& slots = Slots();
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].path != nullptr && slots[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t Path_Add()
{
    auto path = std::make_unique<CPath>();
    path->Init();
    return NewSlot(std::move(path));
}

int32_t Path_Duplicate(int32_t index)
{
    CPath* source = Path_Get(index);
    if (source == nullptr)
        return -1;
    auto path = std::make_unique<CPath>();
    path->Assign(*source);
    return NewSlot(std::move(path));
}

bool Path_Assign(int32_t destination, int32_t source)
{
    CPath* from = Path_Get(source);
    if (from == nullptr || destination < 0 || destination >= Path_Count())
        return false;
    if (destination == source) {
        Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    PathSlot& slot = Slots()[destination];
    if (slot.path == nullptr) {
        slot.path = std::make_unique<CPath>();
        slot.path->Init();
    }
    slot.path->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index)
{
    if (!Path_Exists(index))
        return false;
    Slots()[index] = PathSlot{};
    return true;
}
