// CRoom: defaults, checking and loading package room records, copying rooms and the
// definition records that room_instance_add and room_tile_add extend.
#include "world/room.h"

#include <cstdio>

#include "core/byte_view.h"
#include "resources/background.h"
#include "script/code.h"
#include "script/module.h"
#include "world/instance.h"
#include "world/layers/layer.h"
#include "world/layers/room_layers.h"
#include "world/room_physics.h"
#include "world/room_table.h"

namespace {

// Turns package room records into CRoom templates and copies rooms from one another.
// Room_CheckChunk tests the records without building anything; Room_Load then makes one CRoom for
// each non-zero offset and hands it to the room table. Assign copies a room and, when asked, turns
// its definition's records into instances and tiles. A definition may be shared by several rooms,
// so a record added through one of them shows in the others. This vector is shared state too:
// CRoom::Load appends to it, Room_InstanceCode reads it, and Room_Load empties it before reading
// the rooms.
std::vector<int32_t> s_instanceCodes;  // code-table index per loaded instance record

// A pointer list: count, then count offsets. Empty for offset 0; a count
// larger than the rest of the image clears `ok` and gives no entries.
std::vector<uint64_t> ReadList(ByteReader& r, uint64_t at)
{
    std::vector<uint64_t> out;
    if (at == 0)
        return out;
    // The reader has to accept the count before the subtraction below runs: a successful read
    // means at + 4 is within the image, so size - at - 4 cannot wrap. With 20 bytes left after the
    // count, at most 5 offsets are accepted.
    uint32_t n = r.U32(at);
    if (!r.ok || n > (r.view.size - at - 4) / 4) {
        r.ok = false;
        return out;
    }
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        out.push_back(r.U32(at + 4 + 4ull * i));
    return out;
}

// Bytes of one entry of each list of a room record, as CRoom::Load reads them.
constexpr uint32_t kRoomRecordSize = 60;
// The layer list's offset is the four bytes at +88, so a record needs 92 bytes to hold it.
constexpr uint32_t kLayerRecordSize = 92;  // a record with a layer list
// Each entry size is the offset of the last field read plus its four bytes, here 36 + 4. Load and
// Room_CheckRecord depend on the same layouts, so a field added to one must be reflected in the
// other.
constexpr uint32_t kBackgroundEntrySize = 40;
constexpr uint32_t kViewEntrySize = 56;
constexpr uint32_t kInstanceEntrySize = 36;
constexpr uint32_t kTileEntrySize = 48;

int32_t TruncToInt(float f)
{
    // Converting a NaN or an out-of-range float to int32_t is undefined in C++. The test is
    // written as a negated range so that NaN, which fails both comparisons, also gives 0. Values
    // in range lose their fraction: 9.8 gives 9 and -9.8 gives -9.
    if (!(f > -2147483648.0f && f < 2147483648.0f))
        return 0;
    return static_cast<int32_t>(f);
}

// A stretched background is scaled to the room's size; one whose resource is
// missing keeps scale 1.
void StretchToRoom(RoomBackground* bg, int32_t roomWidth, int32_t roomHeight)
{
    const CBackground* image = Background_Get(bg->index);
    if (image == nullptr)
        return;
    // A zero width or height would divide by zero, so that axis keeps its scale. A 320-pixel-wide
    // image in a 640-pixel-wide room gets xscale 2.
    if (image->GetWidth() > 0)
        bg->xscale = static_cast<float>(static_cast<double>(roomWidth) / image->GetWidth());
    if (image->GetHeight() > 0)
        bg->yscale = static_cast<float>(static_cast<double>(roomHeight) / image->GetHeight());
}

}  // namespace

// Reads twelve four-byte fields, the last at +44, which makes up the 48 bytes callers must have
// checked; no bounds result is reported from here.
RoomTileRecord RoomTileRecord_Read(const ByteView& image, uint64_t at)
{
    RoomTileRecord t;
    t.x = image.I32(at);
    t.y = image.I32(at + 4);
    t.background = image.I32(at + 8);
    t.left = image.I32(at + 12);
    t.top = image.I32(at + 16);
    t.width = image.I32(at + 20);
    t.height = image.I32(at + 24);
    t.depth = image.I32(at + 28);
    t.id = image.I32(at + 32);
    t.xscale = image.F32(at + 36);
    t.yscale = image.F32(at + 40);
    t.colour = image.U32(at + 44);
    return t;
}

RoomTile RoomTile_FromRecord(const RoomTileRecord& r)
{
    RoomTile t;
    t.x = static_cast<float>(r.x);
    t.y = static_cast<float>(r.y);
    t.depth = static_cast<float>(r.depth);
    t.background = r.background;
    t.left = r.left;
    t.top = r.top;
    t.width = r.width;
    t.height = r.height;
    t.id = r.id;
    t.xscale = r.xscale;
    t.yscale = r.yscale;
    // The colour word holds alpha in its top byte and the blend colour in the lower 24 bits:
    // 0x80FF0000 gives blend 0xFF0000 and alpha 128 / 255, about 0.5.
    t.blend = static_cast<int32_t>(r.colour & 0xFFFFFF);
    t.alpha = static_cast<float>((r.colour >> 24) / 255.0);
    return t;
}

int32_t Room_InstanceCodeCount() { return static_cast<int32_t>(s_instanceCodes.size()); }

CCode* Room_InstanceCode(int32_t index)
{
    // Two kinds of "no code" end here: an index outside the table, such as the -1 of a record
    // added at run time, and a valid index whose entry is -1 because the package instance had no
    // code.
    if (index < 0 || index >= static_cast<int32_t>(s_instanceCodes.size()) || s_instanceCodes[index] < 0)
        return nullptr;
    return Code_Get(s_instanceCodes[index]);
}

CRoom::CRoom() { Clear(); }

CRoom::~CRoom()
{
    // Drops only this room's reference; the definition itself lives on while another room still
    // shares it.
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
    creationCodeName.clear();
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
        // Assigning a default RoomView would set the surface to -1, so it is saved around the
        // reset.
        int32_t surface = v.surface;
        v = RoomView();
        v.surface = surface;
    }
    physicsEnabled = false;
    if (active.count != 0 || deactivated.count != 0)
        Room_DeleteAllInstances(this);
    Room_DeletePhysicsWorld(this);
    // The lists are replaced only after their instances are deleted, since the list heads are how
    // the instances are reached.
    active = ActiveInstanceList();
    deactivated = ActiveInstanceList();
    firstVisit.clear();
    tiles.clear();
    cachedTile = -1;
    Room_ClearLayers(this);
    layerMap.Reset();
    elementMap.Reset();
}

bool CRoom::Load(const uint8_t* image, uint64_t size, uint64_t offset, int32_t headerVersion)
{
    // The room is emptied before the record is checked, so a failed Load leaves defaults or a
    // partly filled room, never the earlier contents.
    Clear();
    ReleaseDefinition();
    ByteReader r{ByteView{image, size}};
    // Testing offset > size first keeps size - offset from wrapping. It covers the fixed 60 bytes;
    // fields beyond them have their own tests.
    if (offset > size || size - offset < kRoomRecordSize)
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
    // This bit is inverted, unlike the two above: flags of 3 turn all three settings on, while 7
    // turns clearDisplay off.
    clearDisplay = (flags & 4) == 0;
    roomFormat = static_cast<int16_t>(r.U16(offset + 38));
    // The last physics field is the float at +84, hence 88 bytes. The world is created after
    // gravity and scale are stored, and the call is made whether or not physicsEnabled was set.
    if (headerVersion >= 6 && size - offset >= 88) {
        physicsEnabled = r.U32(offset + 56) != 0;
        gravityX = TruncToInt(r.F32(offset + 76));
        gravityY = TruncToInt(r.F32(offset + 80));
        pixelsToMetres = r.F32(offset + 84);
        Room_CreatePhysicsWorld(this);
    }
    std::vector<uint64_t> bgs = ReadList(r, r.U32(offset + 40));
    // The room has eight background slots, so further entries are ignored; slots without an entry
    // keep the defaults from Clear. Stretching uses width and height, which must therefore be read
    // before this loop.
    for (size_t i = 0; i < bgs.size() && i < 8 && r.ok; ++i) {
        uint64_t b = bgs[i];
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
        if (r.U32(b + 36) != 0)
            StretchToRoom(&bg, width, height);
    }
    std::vector<uint64_t> vws = ReadList(r, r.U32(offset + 44));
    for (size_t i = 0; i < vws.size() && i < 8 && r.ok; ++i) {
        uint64_t p = vws[i];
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
    std::vector<uint64_t> insts = ReadList(r, r.U32(offset + 48));
    // A room whose package list is empty still gets an instance list, so
    // that records added later by room_instance_add are created on entry.
    def->hasInstances = true;
    for (uint64_t p : insts) {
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
        // A truncated entry is dropped before it reaches either table, so the record list and the
        // code table stay in step.
        if (!r.ok)
            break;
        // The record stores a position in s_instanceCodes, not a code-table index. If three
        // entries exist already, this record gets 3 and the push below fills entry 3, so the size
        // must be taken before the push.
        rec.creationCode = static_cast<int32_t>(s_instanceCodes.size());
        s_instanceCodes.push_back(codeIndex >= 0 ? Code_Add(codeIndex, 0) : -1);
        def->instances.push_back(rec);
    }
    std::vector<uint64_t> tls = ReadList(r, r.U32(offset + 52));
    for (uint64_t p : tls) {
        // RoomTileRecord_Read leaves bounds to its caller, so the whole 48-byte entry is tested
        // here.
        if (!r.view.Has(p, kTileEntrySize)) {
            r.ok = false;
            break;
        }
        def->tiles.push_back(RoomTileRecord_Read(r.view, p));
    }
    // Layers exist only from format 2 on. They are read last, when the settings, instance records
    // and tile records are already in the room.
    if (roomFormat >= 2 && r.ok) {
        uint32_t list = r.U32(offset + 88);
        if (!r.ok || !Room_LoadLayers(this, r.view, list))
            return false;
    }
    return r.ok;
}

// Replaces any shared definition with an empty private one. Setting ownsDefinition makes later
// Assign calls copy the source's records instead of sharing them.
void CRoom::New()
{
    ReleaseDefinition();
    definition = std::make_shared<RoomDefinition>();
    definition->hasInstances = true;
    ownsDefinition = true;
}

void CRoom::Assign(const CRoom* source, bool createInstances)
{
    // Clearing comes first, so source must be a different room: its instances, tiles and layers
    // would be gone before they were copied. A null source simply leaves this room cleared.
    Clear();
    if (source == nullptr)
        return;
    caption = source->caption;
    creationCodeName = source->creationCodeName;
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
    Room_CopyPhysicsWorld(this, source);
    roomFormat = source->roomFormat;
    for (int i = 0; i < 8; ++i) {
        backgrounds[i] = source->backgrounds[i];
        // This room's own surface survives the copy, so the two rooms do not end up with the same
        // surface index.
        int32_t surface = views[i].surface;
        views[i] = source->views[i];
        views[i].surface = surface;
    }
    viewsEnabled = source->viewsEnabled;
    clearViewBackground = source->clearViewBackground;
    clearDisplay = source->clearDisplay;
    // An owning room gets a deep copy, so records added to it later leave the source untouched.
    // Otherwise both rooms point at one definition, and AddInstanceRecord or ClearTileRecords on
    // either changes both.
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
                // Records with a negative object index make no instance and do not enter
                // firstVisit.
                if (rec.objectIndex < 0)
                    continue;
                if (CInstance* made = Room_CreateFromRecord(this, rec)) {
                    // the layer of the template that lists this instance (a
                    // copy keeps the template's layer ids)
                    made->layerId = Room_FindInstanceLayerId(const_cast<CRoom*>(source), rec.id);
                    // Only the id is noted here. Room_RunFirstVisit later walks this list, in
                    // record order, to run create events and creation codes, so the room's
                    // instances all exist before the first of those events runs.
                    firstVisit.push_back(rec.id);
                }
            }
        }
        tiles.reserve(def->tiles.size());
        for (const RoomTileRecord& t : def->tiles)
            tiles.push_back(RoomTile_FromRecord(t));
    } else if (!ownsDefinition) {
        // Without creation the live tiles are copied as they stand, including changes made since
        // they were built from their records.
        tiles = source->tiles;
    }
    Room_CopyInstances(this, source);
    // Layers are copied after the instances are in place and the created ones carry their layerId.
    Room_CopyLayers(this, source);
}

int32_t CRoom::AddInstanceRecord(double x, double y, int32_t objectIndex)
{
    // A room without a definition gets a private one; otherwise the record goes into the current
    // definition, seen by each room sharing it. No instance is made now: that happens in the next
    // Assign with createInstances from a room using this definition.
    if (definition == nullptr)
        New();
    RoomInstanceRecord rec;
    // The fraction is cut toward zero, so 10.9 becomes 10 and -10.9 becomes -10. The position must
    // fit an int32_t.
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
    // Only the definition grows; the room's live tiles vector is unchanged until an Assign with
    // creation builds tiles from the records.
    definition->tiles.push_back(t);
    return t.id;
}

void CRoom::ClearTileRecords()
{
    // Empties the records for each room sharing this definition, while live tiles already built
    // from them stay.
    if (definition != nullptr)
        definition->tiles.clear();
}

void CRoom::ClearInstanceRecords()
{
    // hasInstances is left as it was, so records added afterwards can still be created on entry.
    if (definition != nullptr)
        definition->instances.clear();
}

bool Room_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, int32_t headerVersion)
{
    // Records hold positions in this table, so it must start empty before the first room is
    // loaded.
    s_instanceCodes.clear();
    // The pointer order is tested before the subtraction, and the offset before the remaining
    // length, so neither difference can wrap. Past this point the whole chunk lies inside the
    // image.
    if (length < 4 || payload < image || static_cast<uint64_t>(payload - image) > imageSize ||
        length > imageSize - static_cast<uint64_t>(payload - image))
        return false;
    uint64_t base = static_cast<uint64_t>(payload - image);
    ByteReader r{ByteView{image, imageSize}};
    uint32_t n = r.U32(base);
    // The count itself takes four bytes and each offset four more: a 12-byte chunk can list at
    // most 2 rooms.
    if (n > (length - 4) / 4)
        return false;
    Package_SetRange(image, imageSize);
    Room_SetCount(0);
    Room_SetCount(static_cast<int32_t>(n));
    bool ok = true;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t at = r.U32(base + 4 + 4ull * i);
        // An absent room still takes up its index, so the rooms after it keep their numbers.
        if (at == 0) {
            Room_SetTemplate(static_cast<int32_t>(i), nullptr, nullptr);
            continue;
        }
        CRoom* room = new CRoom();
        // A room that fails to load is still put in the table and the loop goes on; the failure
        // shows only in the result.
        if (!room->Load(image, imageSize, at, headerVersion))
            ok = false;
        // The copy keeps the text valid during the call, whatever happens to room->name there.
        std::string name = room->name;
        Room_SetTemplate(static_cast<int32_t>(i), room, name.c_str());
    }
    return ok;
}

bool Room_CheckChunk(const PackageChunk& chunk, const PackageFacts& facts, std::string* error)
{
    ByteView image = chunk.View();
    // These reads report no failure, so the offset list must already have been checked against the
    // chunk. The walk stops at the first bad room, and its zero-based index goes into the message.
    uint32_t count = image.U32(chunk.offset);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t room = image.U32(chunk.offset + 4 + 4ull * i);
        std::string why;
        if (room != 0 && !Room_CheckRecord(image, room, facts.codeCount, &why))
            return Chunk_Fail(error, "room %u: %s", i, why.c_str());
    }
    return true;
}

bool Room_CheckRecord(const ByteView& image, uint32_t offset, uint32_t codeCount, std::string* why)
{
    auto fail = [&](const char* text) {
        *why = text;
        return false;
    };
    if (!image.Has(offset, kRoomRecordSize))
        return fail("its record runs past the end of the file");
    if (!image.TextOk(image.U32(offset)) || !image.TextOk(image.U32(offset + 4)))
        return fail("it has a text offset outside the file");
    // Stricter than Load, which takes any negative value as no code. With a codeCount of 5, the
    // values -1 and 0 to 4 pass, while 5 and -2 are refused.
    auto codeOk = [&](int32_t code) { return code == -1 || (code >= 0 && static_cast<uint32_t>(code) < codeCount); };
    char text[96];
    if (!codeOk(image.I32(offset + 32))) {
        std::snprintf(text, sizeof text, "its creation code %d does not exist", image.I32(offset + 32));
        return fail(text);
    }
    struct ListInfo {
        uint32_t at;
        uint32_t entrySize;
        const char* name;
    };
    const ListInfo lists[] = {{40, kBackgroundEntrySize, "background"},
                              {44, kViewEntrySize, "view"},
                              {48, kInstanceEntrySize, "instance"},
                              {52, kTileEntrySize, "tile"}};
    for (const ListInfo& l : lists) {
        uint32_t list = image.U32(offset + l.at);
        if (list == 0)
            continue;
        uint32_t count = 0;
        // The list size is computed in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in
        // 32 bits and pass as an empty list.
        if (!image.ReadU32(list, &count) || !image.Has(list + 4ull, 4ull * count)) {
            std::snprintf(text, sizeof text, "its %s list runs past the end of the file", l.name);
            return fail(text);
        }
        // Each entry is checked, even backgrounds and views past the eighth, which Load does not
        // use.
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t entry = image.U32(list + 4ull + 4ull * i);
            if (!image.Has(entry, l.entrySize)) {
                std::snprintf(text, sizeof text, "%s %u lies outside the file", l.name, i);
                return fail(text);
            }
            // Only instance entries carry a creation code, at +16 where Load reads it.
            if (l.at == 48 && !codeOk(image.I32(entry + 16))) {
                std::snprintf(text, sizeof text, "instance %u has creation code %d, which does not exist", i,
                              image.I32(entry + 16));
                return fail(text);
            }
        }
    }
    // Uses the same signed format test as Load, so a layer list is checked exactly when Load would
    // read one.
    if (static_cast<int16_t>(image.U16(offset + 38)) >= 2) {
        if (!image.Has(offset, kLayerRecordSize))
            return fail("its record is too short for a layer list");
        return Room_CheckLayerList(image, image.U32(offset + 88), why);
    }
    return true;
}
