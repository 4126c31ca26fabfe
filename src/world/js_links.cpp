// What the JavaScript runtime needs of the world: instance roots and resource names.
#include "world/js_links.h"

#include "audio/audio_sound.h"
#include "audio/legacy_sound.h"
#include "graphics/shaders/shader_table.h"
#include "js/js_collector.h"
#include "js/js_resource.h"
#include "resources/background.h"
#include "resources/fonts/font_table.h"
#include "resources/sprite_registry.h"
#include "script/object_base.h"
#include "script/script.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/layers/layer_dummy.h"
#include "world/object.h"
#include "world/path.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_table.h"
#include "world/timeline.h"

namespace {

// Ties the world to the JavaScript runtime in two ways: a root visitor that hands instances to the
// collector's marker, and a table giving each resource kind a count and a name function.
// World_InstallJSLinks registers both. The visitor draws on several overlapping sources, so the
// same instance may be reported more than once in a pass.
void MarkInstance(CInstance* instance, void* context)
{
    const auto* marker = static_cast<const JSRootMarker*>(context);
    marker->markObject(Instance_Base(instance), marker->context);
}

void MarkRoomLists(const JSRootMarker& marker, const CRoom* room)
{
    // Callers pass on whatever the room lookups give, so having no room is an ordinary case here.
    if (room == nullptr)
        return;
    // Deactivated instances are roots too. The link is read after the instance is marked, so
    // marking must leave the list as it is.
    for (const ActiveInstanceList* list : {&room->active, &room->deactivated})
        for (CInstance* i = list->head; i != nullptr; i = i->Next())
            MarkInstance(i, const_cast<JSRootMarker*>(&marker));
}

// Instances are roots wherever they are: the id map, the current room's
// lists, the rooms kept by persistence, the layer system's dummy instance.
void VisitInstances(const JSRootMarker& marker)
{
    // The cast only fits the callback's untyped context: MarkInstance turns it back into a const
    // pointer, and nothing is written through it.
    InstanceMap_ForEach(MarkInstance, const_cast<JSRootMarker*>(&marker));
    MarkRoomLists(marker, Run_GetCurrentRoom());
    for (int32_t i = 0; i < RunRooms_Count(); ++i)
        MarkRoomLists(marker, RunRooms_Get(i));
    if (CInstance* dummy = Layer_DummyInstance())
        MarkInstance(dummy, const_cast<JSRootMarker*>(&marker));
}

// Both functions are template arguments, so each pair becomes a plain function with no state of
// its own. Name is not called for an index that Exists refuses; the answer is then null.
template <bool (*Exists)(int32_t), const char* (*Name)(int32_t)>
const char* NameIfExists(int32_t i)
{
    return Exists(i) ? Name(i) : nullptr;
}

bool FontExists(int32_t i) { return Font_Exists(i); }
const char* FontName(int32_t i) { return Font_GetName(i); }
int32_t FontCount() { return Font_Count(); }
bool SoundExists(int32_t i) { return Sound_Get(i) != nullptr; }
int32_t ShaderCount() { return Shader_Count(); }
bool ShaderExists(int32_t i) { return Shader_Exists(i); }
const char* ShaderName(int32_t i)
{
    const ShaderEntry* entry = Shader_Get(i);
    return entry != nullptr ? entry->name : nullptr;
}
// Counts the name table, so the range may take in indices that AudioExists refuses.
int32_t AudioCount() { return static_cast<int32_t>(Audio_Sounds().names.size()); }
// Needs both a set name and a sound; the name is tested first, so Audio_GetSound is not asked
// about an index without one.
bool AudioExists(int32_t i) { return Audio_Sounds().nameSet(i) && Audio_GetSound(i) != nullptr; }

}  // namespace

void World_InstallJSLinks()
{
    JS_AddRootVisitor(VisitInstances);
    // Rows are set by kind constant, so their order here does not matter. A count bounds the
    // indices but does not promise that each is in use: the name function gives null for a gap.
    JSResourceKind* k = g_JSResourceKinds;
    k[JS_RESOURCE_OBJECTS] = {Object_Count, NameIfExists<Object_Exists, Object_GetName>};
    k[JS_RESOURCE_SPRITES] = {Sprite_Count, NameIfExists<Sprite_Exists, Sprite_GetName>};
    k[JS_RESOURCE_SOUNDS] = {Sound_GetCount, NameIfExists<SoundExists, Sound_GetName>};
    k[JS_RESOURCE_AUDIO] = {AudioCount, NameIfExists<AudioExists, Audio_GetName>};
    k[JS_RESOURCE_BACKGROUNDS] = {Background_Count, NameIfExists<Background_Exists, Background_GetName>};
    k[JS_RESOURCE_PATHS] = {Path_Count, NameIfExists<Path_Exists, Path_GetName>};
    k[JS_RESOURCE_FONTS] = {FontCount, NameIfExists<FontExists, FontName>};
    k[JS_RESOURCE_TIMELINES] = {TimeLine_Count, NameIfExists<TimeLine_Exists, TimeLine_GetName>};
    k[JS_RESOURCE_SCRIPTS] = {Script_Count, NameIfExists<Script_Exists, Script_GetName>};
    k[JS_RESOURCE_ROOMS] = {Room_Count, NameIfExists<Room_Exists, Room_GetName>};
    k[JS_RESOURCE_SHADERS] = {ShaderCount, NameIfExists<ShaderExists, ShaderName>};
}
