// A room's record in a save game: settings, backgrounds, views, tiles and the
// instances of both lists, written and read through a buffer's typed items.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/rvalue.h"
#include "core/ibuffer.h"
#include "script/error_report.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/save_record.h"

namespace {

// Every read of the record goes through this wrapper, so that a failed item
// anywhere (also inside an instance's variables) marks the whole load failed.
class CheckedBuffer : public IBuffer {
public:
    explicit CheckedBuffer(IBuffer* inner) : m_inner(inner) {}
    bool failed = false;

    int32_t Write(int32_t type, RValue* value) override { return m_inner->Write(type, value); }
    int32_t Read(int32_t type, RValue* value) override
    {
        int32_t result = m_inner->Read(type, value);
        if (result != 0)
            failed = true;
        return result;
    }

private:
    IBuffer* m_inner;
};

// Everything a record holds besides the instances, read before the room is
// changed so that a failed load leaves it as it was.
struct RoomSettings {
    std::string caption;
    std::string creationCodeName;
    int32_t width = 0, height = 0, speed = 0;
    bool persistent = false;
    int32_t colour = 0;
    bool showColour = false;
    RoomBackground backgrounds[8];
    bool viewsEnabled = false;
    RoomView views[8];
    std::vector<RoomTile> tiles;
};

void WriteInstances(SaveRecordWriter& w, IBuffer* buffer, const ActiveInstanceList& list, SaveVariables form)
{
    w.S32(list.count);
    for (CInstance* at = list.head; at != nullptr; at = at->i_next)
        at->Serialise(buffer, form);
}

// Reads a count and that many instances; false on a negative count or a
// failed item. What was read is kept in `out` for the caller to free.
bool ReadInstances(SaveRecordReader& r, CheckedBuffer* buffer, bool registerFlag, SaveVariables form,
                   std::vector<CInstance*>& out)
{
    const int32_t n = r.S32();
    if (r.Failed() || n < 0)
        return false;
    for (int32_t k = 0; k < n; ++k) {
        auto* instance = new CInstance(0, 0, 0, 0, false);
        out.push_back(instance);
        instance->Deserialise(buffer, registerFlag, form);
        if (r.Failed())
            return false;
    }
    return true;
}

}  // namespace

void CRoom::Save(IBuffer* buffer, SaveVariables form)
{
    if (physicsEnabled || physicsWorld != nullptr)
        Error_Show("ERROR: game_save unavailable for rooms using physics", true);
    SaveRecordWriter w(buffer);
    w.Text(caption);
    w.S32(width);
    w.S32(height);
    w.S32(speed);
    w.Flag(persistent);
    w.U32(static_cast<uint32_t>(colour));
    w.Flag(showColour);
    // the compiled creation code is kept by index; this is its text ("" when
    // none was given)
    buffer->WriteString(creationCodeName.c_str());
    for (const RoomBackground& b : backgrounds) {
        w.Flag(b.visible);
        w.Flag(b.foreground);
        w.S32(b.index);
        w.F32(b.x);
        w.F32(b.y);
        w.Flag(b.htiled);
        w.Flag(b.vtiled);
        w.F32(b.hspeed);
        w.F32(b.vspeed);
        w.F32(b.xscale);
        w.F32(b.yscale);
        w.S32(b.blend);
        w.F32(b.alpha);
    }
    w.Flag(viewsEnabled);
    for (const RoomView& v : views) {
        w.Flag(v.visible);
        for (float f : {v.xview, v.yview, v.wview, v.hview})
            w.Whole(f);
        for (int32_t p : {v.xport, v.yport, v.wport, v.hport})
            w.S32(p);
        w.F32(v.angle);
        for (int32_t p : {v.hborder, v.vborder, v.hspeed, v.vspeed, v.object, v.surface})
            w.S32(p);
    }
    w.S32(static_cast<int32_t>(tiles.size()));
    for (const RoomTile& t : tiles) {
        w.F32(t.x);
        w.F32(t.y);
        for (int32_t p : {t.background, t.left, t.top, t.width, t.height})
            w.S32(p);
        w.F32(t.depth);
        w.S32(t.id);
        w.F32(t.xscale);
        w.F32(t.yscale);
        w.S32(t.blend);
        w.F32(t.alpha);
        w.Flag(t.visible);
    }
    WriteInstances(w, buffer, active, form);
    WriteInstances(w, buffer, deactivated, form);
}

bool CRoom::LoadState(IBuffer* buffer, bool registerFlag, SaveVariables form)
{
    CheckedBuffer checked(buffer);
    SaveRecordReader r(&checked, &checked.failed);
    RoomSettings s;
    s.caption = r.Text();
    s.width = r.S32();
    s.height = r.S32();
    s.speed = r.S32();
    s.persistent = r.Flag();
    s.colour = static_cast<int32_t>(r.U32());
    s.showColour = r.Flag();
    s.creationCodeName = r.Text();  // the compiled code stays the one the room has
    for (RoomBackground& b : s.backgrounds) {
        b.visible = r.Flag();
        b.foreground = r.Flag();
        b.index = r.S32();
        b.x = r.F32();
        b.y = r.F32();
        b.htiled = r.Flag();
        b.vtiled = r.Flag();
        b.hspeed = r.F32();
        b.vspeed = r.F32();
        b.xscale = r.F32();
        b.yscale = r.F32();
        b.blend = r.S32();
        b.alpha = r.F32();
    }
    s.viewsEnabled = r.Flag();
    for (RoomView& v : s.views) {
        v.visible = r.Flag();
        for (float* f : {&v.xview, &v.yview, &v.wview, &v.hview})
            *f = static_cast<float>(r.S32());
        for (int32_t* p : {&v.xport, &v.yport, &v.wport, &v.hport})
            *p = r.S32();
        v.angle = r.F32();
        for (int32_t* p : {&v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.object, &v.surface})
            *p = r.S32();
    }
    const int32_t tileCount = r.S32();
    if (r.Failed() || tileCount < 0)
        return false;
    // the count is outside input: the array grows as tiles really arrive
    s.tiles.reserve(static_cast<size_t>(tileCount < 1024 ? tileCount : 1024));
    for (int32_t k = 0; k < tileCount && !r.Failed(); ++k) {
        RoomTile t;
        t.x = r.F32();
        t.y = r.F32();
        for (int32_t* p : {&t.background, &t.left, &t.top, &t.width, &t.height})
            *p = r.S32();
        t.depth = r.F32();
        t.id = r.S32();
        t.xscale = r.F32();
        t.yscale = r.F32();
        t.blend = r.S32();
        t.alpha = r.F32();
        t.visible = r.Flag();
        s.tiles.push_back(t);
    }
    if (r.Failed())
        return false;

    std::vector<CInstance*> loadedActive, loadedDeactivated;
    bool ok = ReadInstances(r, &checked, registerFlag, form, loadedActive) &&
              ReadInstances(r, &checked, registerFlag, form, loadedDeactivated);
    // ids are unique and not negative in a sound record; a repeated one would
    // leave two map entries of one id, which the removal of either cannot tell
    // apart, and a negative one an entry no lookup reaches
    std::vector<int32_t> ids;
    for (const std::vector<CInstance*>* list : {&loadedActive, &loadedDeactivated})
        for (CInstance* instance : *list)
            ids.push_back(instance->id);
    std::sort(ids.begin(), ids.end());
    if (ok && ((!ids.empty() && ids.front() < 0) || std::adjacent_find(ids.begin(), ids.end()) != ids.end()))
        ok = false;
    if (!ok) {
        // nothing was entered in the room or the instance map yet
        for (CInstance* instance : loadedActive)
            delete instance;
        for (CInstance* instance : loadedDeactivated)
            delete instance;
        return false;
    }

    caption = s.caption;
    creationCodeName = s.creationCodeName;
    width = s.width;
    height = s.height;
    speed = s.speed;
    persistent = s.persistent;
    colour = s.colour;
    showColour = s.showColour;
    for (int i = 0; i < 8; ++i) {
        backgrounds[i] = s.backgrounds[i];
        views[i] = s.views[i];
    }
    viewsEnabled = s.viewsEnabled;
    // tiles keep their saved ids; the tile id counter is left as it was
    tiles = std::move(s.tiles);
    tiles.shrink_to_fit();
    if (!tiles.empty())
        cachedTile = static_cast<int32_t>(tiles.size()) - 1;
    for (CInstance* instance : loadedActive) {
        active.Insert(instance);
        if (registerFlag)
            InstanceMap_Add(instance);
    }
    for (CInstance* instance : loadedDeactivated) {
        deactivated.Append(instance);
        if (registerFlag)
            InstanceMap_Add(instance);
    }
    activationPending = true;
    return true;
}
