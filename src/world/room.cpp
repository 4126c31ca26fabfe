// CRoom: defaults, loading a package room record, copying rooms and the
// definition records that room_instance_add and room_tile_add extend.
#include "world/room.h"

#include <cstring>

#include "script/code.h"
#include "world/room_table.h"

namespace {

std::vector<int32_t> s_instanceCodes;  // code-table index per loaded instance record

// Bounds-checked little-endian reads over the package image.
struct Reader {
    const uint8_t* image;
    uint32_t size;
    bool ok = true;
    uint32_t U32(uint32_t at)
    {
        if (static_cast<uint64_t>(at) + 4 > size) {
            ok = false;
            return 0;
        }
        uint32_t v;
        std::memcpy(&v, image + at, 4);
        return v;
    }
    int32_t I32(uint32_t at) { return static_cast<int32_t>(U32(at)); }
    float F32(uint32_t at)
    {
        uint32_t bits = U32(at);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    uint16_t U16(uint32_t at)
    {
        if (static_cast<uint64_t>(at) + 2 > size) {
            ok = false;
            return 0;
        }
        uint16_t v;
        std::memcpy(&v, image + at, 2);
        return v;
    }
    // A NUL-terminated text inside the image; empty for offset 0.
    std::string Text(uint32_t at)
    {
        if (at == 0)
            return std::string();
        if (at >= size) {
            ok = false;
            return std::string();
        }
        const void* end = std::memchr(image + at, 0, size - at);
        if (end == nullptr) {
            ok = false;
            return std::string();
        }
        return std::string(reinterpret_cast<const char*>(image + at));
    }
    // A pointer list: count, then count offsets. Empty for offset 0.
    std::vector<uint32_t> List(uint32_t at)
    {
        std::vector<uint32_t> out;
        if (at == 0)
            return out;
        uint32_t n = U32(at);
        if (!ok || n > (size - at) / 4) {
            ok = false;
            return out;
        }
        out.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(U32(at + 4 + 4 * i));
        return out;
    }
};

int32_t TruncToInt(float f)
{
    if (!(f > -2147483648.0f && f < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(f);
}

}  // namespace

int32_t Room_InstanceCodeCount() { return static_cast<int32_t>(s_instanceCodes.size()); }

CCode* Room_InstanceCode(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(s_instanceCodes.size()) || s_instanceCodes[index] < 0)
        return nullptr;
    return Code_Get(s_instanceCodes[index]);
}

CRoom::CRoom() { Clear(); }

CRoom::~CRoom()
{
    ReleaseDefinition();
    Clear();
}

void CRoom::ReleaseDefinition()
{
    definition.reset();
    ownsDefinition = false;
}

void CRoom::Clear()
{
    caption.clear();
    speed = 30;
    width = 640;
    height = 480;
    persistent = false;
    colour = 0xC0C0C0;
    showColour = true;
    for (RoomBackground& b : backgrounds)
        b = RoomBackground();
    viewsEnabled = false;
    clearViewBackground = false;
    clearDisplay = false;
    for (RoomView& v : views) {
        int32_t surface = v.surface;
        v = RoomView();
        v.surface = surface;
    }
    physicsEnabled = false;
    if (active.count != 0 || deactivated.count != 0)
        Room_DeleteAllInstances(this);
    active = ActiveInstanceList();
    deactivated = ActiveInstanceList();
    firstVisit.clear();
    tiles.clear();
    cachedTile = -1;
}

bool CRoom::Load(const uint8_t* image, uint32_t size, uint32_t offset, int32_t headerVersion)
{
    Clear();
    ReleaseDefinition();
    Reader r{image, size};
    if (static_cast<uint64_t>(offset) + 60 > size)
        return false;
    definition = std::make_shared<RoomDefinition>();
    RoomDefinition* def = definition.get();
    ownsDefinition = false;
    name = r.Text(r.U32(offset));
    caption = r.Text(r.U32(offset + 4));
    width = r.I32(offset + 8);
    height = r.I32(offset + 12);
    speed = r.I32(offset + 16);
    def->speed = speed;
    persistent = r.U32(offset + 20) != 0;
    colour = r.I32(offset + 24);
    showColour = r.U32(offset + 28) != 0;
    int32_t code = r.I32(offset + 32);
    creationCode = code >= 0 ? Code_Add(code, 0) : -1;
    uint16_t flags = r.U16(offset + 36);
    viewsEnabled = (flags & 1) != 0;
    clearViewBackground = (flags & 2) != 0;
    clearDisplay = (flags & 4) == 0;
    roomFormat = static_cast<int16_t>(r.U16(offset + 38));
    if (headerVersion >= 6 && static_cast<uint64_t>(offset) + 88 <= size) {
        physicsEnabled = r.U32(offset + 56) != 0;
        gravityX = TruncToInt(r.F32(offset + 76));
        gravityY = TruncToInt(r.F32(offset + 80));
        pixelsToMetres = r.F32(offset + 84);
    }
    std::vector<uint32_t> bgs = r.List(r.U32(offset + 40));
    for (size_t i = 0; i < bgs.size() && i < 8 && r.ok; ++i) {
        uint32_t b = bgs[i];
        RoomBackground& bg = backgrounds[i];
        bg.visible = r.U32(b) != 0;
        bg.foreground = r.U32(b + 4) != 0;
        bg.index = r.I32(b + 8);
        bg.x = static_cast<float>(r.I32(b + 12));
        bg.y = static_cast<float>(r.I32(b + 16));
        bg.htiled = r.U32(b + 20) != 0;
        bg.vtiled = r.U32(b + 24) != 0;
        bg.hspeed = static_cast<float>(r.I32(b + 28));
        bg.vspeed = static_cast<float>(r.I32(b + 32));
        bg.blend = 0xFFFFFF;
        bg.alpha = 1;
    }
    std::vector<uint32_t> vws = r.List(r.U32(offset + 44));
    for (size_t i = 0; i < vws.size() && i < 8 && r.ok; ++i) {
        uint32_t p = vws[i];
        RoomView& v = views[i];
        v.visible = r.U32(p) != 0;
        v.xview = static_cast<float>(r.I32(p + 4));
        v.yview = static_cast<float>(r.I32(p + 8));
        v.wview = static_cast<float>(r.I32(p + 12));
        v.hview = static_cast<float>(r.I32(p + 16));
        v.xport = r.I32(p + 20);
        v.yport = r.I32(p + 24);
        v.wport = r.I32(p + 28);
        v.hport = r.I32(p + 32);
        v.angle = 0;
        v.hborder = r.I32(p + 36);
        v.vborder = r.I32(p + 40);
        v.hspeed = r.I32(p + 44);
        v.vspeed = r.I32(p + 48);
        v.object = r.I32(p + 52);
    }
    std::vector<uint32_t> insts = r.List(r.U32(offset + 48));
    // A room whose package list is empty still gets an instance list, so
    // that records added later by room_instance_add are created on entry.
    def->hasInstances = true;
    for (uint32_t p : insts) {
        RoomInstanceRecord rec;
        rec.x = r.I32(p);
        rec.y = r.I32(p + 4);
        rec.objectIndex = r.I32(p + 8);
        rec.id = r.I32(p + 12);
        int32_t codeIndex = r.I32(p + 16);
        rec.xscale = r.F32(p + 20);
        rec.yscale = r.F32(p + 24);
        rec.colour = r.U32(p + 28);
        rec.angle = r.F32(p + 32);
        if (!r.ok)
            break;
        rec.creationCode = static_cast<int32_t>(s_instanceCodes.size());
        s_instanceCodes.push_back(codeIndex >= 0 ? Code_Add(codeIndex, 0) : -1);
        def->instances.push_back(rec);
    }
    std::vector<uint32_t> tls = r.List(r.U32(offset + 52));
    for (uint32_t p : tls) {
        RoomTileRecord t;
        t.x = r.I32(p);
        t.y = r.I32(p + 4);
        t.background = r.I32(p + 8);
        t.left = r.I32(p + 12);
        t.top = r.I32(p + 16);
        t.width = r.I32(p + 20);
        t.height = r.I32(p + 24);
        t.depth = r.I32(p + 28);
        t.id = r.I32(p + 32);
        t.xscale = r.F32(p + 36);
        t.yscale = r.F32(p + 40);
        t.colour = r.U32(p + 44);
        if (!r.ok)
            break;
        def->tiles.push_back(t);
    }
    return r.ok;
}

void CRoom::New()
{
    ReleaseDefinition();
    definition = std::make_shared<RoomDefinition>();
    definition->hasInstances = true;
    ownsDefinition = true;
}

void CRoom::Assign(const CRoom* source, bool createInstances)
{
    Clear();
    if (source == nullptr)
        return;
    caption = source->caption;
    width = source->width;
    height = source->height;
    speed = source->speed;
    persistent = source->persistent;
    colour = source->colour;
    showColour = source->showColour;
    creationCode = source->creationCode;
    physicsEnabled = source->physicsEnabled;
    gravityX = source->gravityX;
    gravityY = source->gravityY;
    pixelsToMetres = source->pixelsToMetres;
    roomFormat = source->roomFormat;
    for (int i = 0; i < 8; ++i) {
        backgrounds[i] = source->backgrounds[i];
        int32_t surface = views[i].surface;
        views[i] = source->views[i];
        views[i].surface = surface;
    }
    viewsEnabled = source->viewsEnabled;
    clearViewBackground = source->clearViewBackground;
    clearDisplay = source->clearDisplay;
    if (ownsDefinition) {
        definition = std::make_shared<RoomDefinition>();
        if (source->definition != nullptr)
            *definition = *source->definition;
        else
            *definition = RoomDefinition();
    } else {
        definition = source->definition;
    }
    const RoomDefinition* def = source->definition.get();
    if (createInstances && def != nullptr) {
        if (def->hasInstances) {
            firstVisit.reserve(def->instances.size());
            for (const RoomInstanceRecord& rec : def->instances) {
                if (rec.objectIndex < 0)
                    continue;
                if (Room_CreateFromRecord(this, rec) != nullptr)
                    firstVisit.push_back(rec.id);
            }
        }
        tiles.reserve(def->tiles.size());
        for (const RoomTileRecord& t : def->tiles) {
            RoomTile tile;
            tile.x = static_cast<float>(t.x);
            tile.y = static_cast<float>(t.y);
            tile.depth = static_cast<float>(t.depth);
            tile.background = t.background;
            tile.left = t.left;
            tile.top = t.top;
            tile.width = t.width;
            tile.height = t.height;
            tile.id = t.id;
            tile.xscale = t.xscale;
            tile.yscale = t.yscale;
            tile.blend = static_cast<int32_t>(t.colour & 0xFFFFFF);
            tile.alpha = static_cast<float>((t.colour >> 24) / 255.0);
            tiles.push_back(tile);
        }
    } else if (!ownsDefinition) {
        tiles = source->tiles;
    }
    Room_CopyInstances(this, source);
}

int32_t CRoom::AddInstanceRecord(double x, double y, int32_t objectIndex)
{
    if (definition == nullptr)
        New();
    RoomInstanceRecord rec;
    rec.x = static_cast<int32_t>(x);
    rec.y = static_cast<int32_t>(y);
    rec.objectIndex = objectIndex;
    rec.id = Room_NextInstanceID();
    // -1: an added instance has no creation code of its own (entry 0 of the
    // code table would run another instance's code).
    rec.creationCode = -1;
    definition->instances.push_back(rec);
    definition->hasInstances = true;
    return rec.id;
}

int32_t CRoom::AddTileRecord(int32_t background, int32_t left, int32_t top, int32_t width_, int32_t height_, double x, double y,
                             int32_t depth, double xscale, double yscale, uint32_t colour_)
{
    if (definition == nullptr)
        New();
    RoomTileRecord t;
    t.x = static_cast<int32_t>(x);
    t.y = static_cast<int32_t>(y);
    t.background = background;
    t.left = left;
    t.top = top;
    t.width = width_;
    t.height = height_;
    t.depth = depth;
    t.id = Room_NextTileID();
    t.xscale = static_cast<float>(xscale);
    t.yscale = static_cast<float>(yscale);
    t.colour = colour_;
    definition->tiles.push_back(t);
    return t.id;
}

void CRoom::ClearTileRecords()
{
    if (definition != nullptr)
        definition->tiles.clear();
}

bool Room_Load(const uint8_t* payload, uint32_t length, const uint8_t* image, uint32_t imageSize, int32_t headerVersion)
{
    s_instanceCodes.clear();
    if (length < 4 || payload < image || payload + length > image + imageSize)
        return false;
    uint32_t base = static_cast<uint32_t>(payload - image);
    Reader r{image, imageSize};
    uint32_t n = r.U32(base);
    if (n > (length - 4) / 4)
        return false;
    Room_SetCount(0);
    Room_SetCount(static_cast<int32_t>(n));
    bool ok = true;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t at = r.U32(base + 4 + 4 * i);
        if (at == 0) {
            Room_SetTemplate(static_cast<int32_t>(i), nullptr, nullptr);
            continue;
        }
        CRoom* room = new CRoom();
        if (!room->Load(image, imageSize, at, headerVersion))
            ok = false;
        std::string name = room->name;
        Room_SetTemplate(static_cast<int32_t>(i), room, name.c_str());
    }
    return ok;
}
