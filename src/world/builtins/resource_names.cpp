// Names and existence of every resource kind, asset lookup by name and the
// stubs kept for older games.
#include <cstring>

#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "audio/legacy_sound.h"
#include "core/console.h"
#include "graphics/shaders/shader_table.h"
#include "resources/background.h"
#include "resources/fonts/font_table.h"
#include "resources/sprite_registry.h"
#include "script/builtin_args.h"
#include "script/constants.h"
#include "script/error_report.h"
#include "script/script.h"
#include "script/startup_registry.h"
#include "world/builtins/resource_builtins.h"
#include "world/object.h"
#include "world/path.h"
#include "world/room_table.h"
#include "world/timeline.h"

namespace {

// Answers name, existence and asset lookup calls for every resource kind by passing the index or
// name to that kind's registry. Sound calls choose between the new audio system and the legacy
// table each time they run. Finding an asset by name has two separate paths: asset_get_type walks
// kTypeOrder here, while asset_get_index goes through the constant lookup, whose finders
// Resource_InstallAssetLookup has to install first. Resource_SetName and Resource_Delete are
// shared with the built-ins of the other resource kinds.
template <int N>
using Args = BuiltinReader<N>;

// The kind of the first asset named `name`, and its index.
struct AssetKind {
    // The number asset_get_type returns. It is not the position in the table, and both sound
    // finders share 2.
    int32_t type;
    // Gives the asset's index, or a negative number when no asset has the name.
    int32_t (*find)(const char* name);
};

// Walks the table from 0, so the lowest index wins when two sounds share a name: slots 2 and 5
// give 2. Empty slots are skipped before their name is compared, and the match is case-sensitive.
int32_t FindLegacySound(const char* name)
{
    for (int32_t i = 0; i < Sound_GetCount(); ++i)
        if (Sound_Get(i) != nullptr && std::strcmp(Sound_GetName(i), name) == 0)
            return i;
    return -1;
}
// Has the exact signature that AssetKind and the asset hooks take.
int32_t FindFont(const char* name) { return Font_Find(name); }

// The search order of asset_get_type (it differs: objects come first).
const AssetKind kTypeOrder[] = {
    {0, Object_Find},  {1, Sprite_Find},   {2, FindLegacySound}, {2, Audio_FindSound}, {4, Background_Find},
    {5, Path_Find},    {7, FindFont},      {8, TimeLine_Find},   {6, Script_Find},     {3, Room_Find},
    {10, Shader_Find},
};

// With the new audio system the sound built-ins answer as its audio_exists
// (a playing voice counts) and its names; else the legacy sounds answer.
bool SoundExists(int32_t index) { return Audio_Host().newAudio ? Audio_Exists(index) : Sound_Get(index) != nullptr; }
// Follows the same switch as SoundExists, so that an index is named by the system that says it
// exists.
const char* SoundName(int32_t index) { return Audio_Host().newAudio ? Audio_GetName(index) : Sound_GetName(index); }

}  // namespace

void Resource_SetName(RValue* result, const char* name) { RValue_SetString(result, name); }

// The existence test must come first, as it alone raises the error. That path writes nothing to
// result, so the 0 for a missing resource has to be there already.
void Resource_Delete(RValue* result, int32_t index, bool (*exists)(int32_t), bool (*remove)(int32_t),
                     const char* message)
{
    if (!exists(index)) {
        Error_Report(message, false);
        return;
    }
    result->val = remove(index) ? 1 : 0;
}

void Resource_InstallAssetLookup()
{
    // asset_get_index's order: sprites, legacy sounds, objects, new-audio
    // sounds, backgrounds, paths, fonts, timelines, scripts, rooms, shaders.
    ConstantAssetHooks h;
    // The position in find matters: it follows the order above, in which a sprite comes before an
    // object of the same name.
    h.find[0] = Sprite_Find;
    h.find[1] = FindLegacySound;
    h.find[2] = Object_Find;
    h.find[3] = Audio_FindSound;
    h.find[4] = Background_Find;
    h.find[5] = Path_Find;
    h.find[6] = FindFont;
    h.find[7] = TimeLine_Find;
    h.find[8] = Script_Find;
    h.find[9] = Room_Find;
    h.find[10] = Shader_Find;
    // Hands over the whole table at once, after all eleven finders are set.
    Hooks_Install(g_ConstantAssetHooks, h, "world");
}

BUILTIN(F_SpriteName) { Resource_SetName(result, Sprite_GetName(Args<1>(argc, args).I(0))); }
BUILTIN(F_SpriteExists) { result->val = Sprite_Exists(Args<1>(argc, args).I(0)) ? 1 : 0; }
BUILTIN(F_BackgroundName) { Resource_SetName(result, Background_GetName(Args<1>(argc, args).I(0))); }
BUILTIN(F_BackgroundExists) { result->val = Background_Exists(Args<1>(argc, args).I(0)) ? 1 : 0; }
BUILTIN(F_SoundName) { Resource_SetName(result, SoundName(Args<1>(argc, args).I(0))); }
BUILTIN(F_SoundExists) { result->val = SoundExists(Args<1>(argc, args).I(0)) ? 1 : 0; }
BUILTIN(F_FontName) { Resource_SetName(result, Font_GetName(Args<1>(argc, args).I(0))); }
BUILTIN(F_FontExists) { result->val = Font_Exists(Args<1>(argc, args).I(0)) ? 1 : 0; }
BUILTIN(F_ScriptName) { Resource_SetName(result, Script_GetName(Args<1>(argc, args).I(0))); }
BUILTIN(F_ScriptExists) { result->val = Script_Exists(Args<1>(argc, args).I(0)) ? 1 : 0; }
BUILTIN(F_PathName) { Resource_SetName(result, Path_GetName(Args<1>(argc, args).I(0))); }
BUILTIN(F_PathExists) { result->val = Path_Exists(Args<1>(argc, args).I(0)) ? 1 : 0; }
BUILTIN(F_TimelineName) { Resource_SetName(result, TimeLine_GetName(Args<1>(argc, args).I(0))); }
BUILTIN(F_TimelineExists) { result->val = TimeLine_Exists(Args<1>(argc, args).I(0)) ? 1 : 0; }
BUILTIN(F_ObjectName) { Resource_SetName(result, Object_GetName(Args<1>(argc, args).I(0))); }
BUILTIN(F_ObjectExists) { result->val = Object_Exists(Args<1>(argc, args).I(0)) ? 1 : 0; }
BUILTIN(F_RoomName) { Resource_SetName(result, Room_GetName(Args<1>(argc, args).I(0))); }
BUILTIN(F_RoomExists) { result->val = Room_Exists(Args<1>(argc, args).I(0)) ? 1 : 0; }

BUILTIN(F_AssetGetIndex)
{
    const char* name = Args<1>(argc, args).S(0);
    // The resolver is given result itself, so the answer for an unknown name is the one it writes.
    Constant_ResolveName(name, result);
}

BUILTIN(F_AssetGetType)
{
    const char* name = Args<1>(argc, args).S(0);
    // Stands for both a missing name argument and a name that no registry knows.
    result->val = -1;
    if (name == nullptr)
        return;
    for (const AssetKind& k : kTypeOrder) {
        // Index 0 is a real asset, so the test is for 0 or above. The first hit ends the search: a
        // name shared by an object and a sprite gives type 0, though asset_get_index would find
        // the sprite first.
        if (k.find(name) >= 0) {
            result->val = k.type;
            return;
        }
    }
}

// Kept for older games: does nothing.
BUILTIN(F_ResourceStub) {}

BUILTIN(F_ResourceUnsupported)
{
    // Only logs and returns -1; no script error is reported.
    DebugConsole->Output("unsupported function");
    result->val = -1;
}

