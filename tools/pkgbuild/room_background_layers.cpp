// Background layers made from a room's backgrounds; see room_background_layers.h.
#include "room_background_layers.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/game_header.h"

namespace pkgbuild {

namespace {

// A room without layers draws its backgrounds at depth 12000 and its
// foregrounds at -12000, around every instance.
constexpr int64_t kBackDepth = 12000, kFrontDepth = -12000;
constexpr int kSlots = 8;

}  // namespace

std::vector<int32_t> RoomBackgrounds_Sprites(const PackageBuilder& package)
{
    std::vector<int32_t> shown;
    if (GameHeader_MajorOf(package.header.version, package.header.majorVersion) < 2)
        return shown;
    for (const Room& r : package.rooms) {
        if (r.layerRoom)
            continue;
        for (const RoomBackground& b : r.backgrounds)
            if (b.index >= 0 && static_cast<size_t>(b.index) < package.backgrounds.size() &&
                !package.backgrounds[static_cast<size_t>(b.index)].png.empty())
                shown.push_back(b.index);
    }
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    return shown;
}

std::vector<Layer> RoomBackgrounds_Layers(const Room& room, const std::vector<int32_t>& sprites,
                                          const std::vector<Object>& objects, int32_t* nextId)
{
    int64_t back = kBackDepth, front = kFrontDepth;
    for (const Object& o : objects) {
        back = std::max(back, static_cast<int64_t>(o.depth) + 1);
        front = std::min(front, static_cast<int64_t>(o.depth) - 1);
    }
    back = std::min<int64_t>(back, INT32_MAX - kSlots);
    front = std::max<int64_t>(front, INT32_MIN + kSlots);
    std::vector<Layer> layers;
    for (size_t slot = 0; slot < room.backgrounds.size() && slot < kSlots; ++slot) {
        const RoomBackground& b = room.backgrounds[slot];
        auto sprite = std::find(sprites.begin(), sprites.end(), b.index);
        // A layer without a sprite would fill the view with its colour.
        if (sprite == sprites.end())
            continue;
        Layer l;
        l.name = (b.foreground ? "Foreground_" : "Background_") + std::to_string(slot);
        l.id = (*nextId)++;
        l.type = Layer::Background;
        // Later slots are drawn over earlier ones; a layer marked foreground
        // draws nothing, so its depth puts it in front instead.
        const int64_t s = static_cast<int64_t>(slot);
        l.depth = static_cast<int32_t>(b.foreground ? front - s : back + (kSlots - 1 - s));
        l.xoffset = static_cast<float>(b.x);
        l.yoffset = static_cast<float>(b.y);
        l.hspeed = static_cast<float>(b.hspeed);
        l.vspeed = static_cast<float>(b.vspeed);
        l.backgroundVisible = b.visible;
        l.sprite = static_cast<int32_t>(sprite - sprites.begin());
        l.htiled = b.htiled;
        l.vtiled = b.vtiled;
        l.stretch = b.stretch;
        layers.push_back(l);
    }
    return layers;
}

}  // namespace pkgbuild
