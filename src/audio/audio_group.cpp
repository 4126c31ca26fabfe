// Audio groups: loading and unloading the sound data of "audiogroup%d.dat" files.
#include "audio/audio_group.h"

#include "audio/audio_chunks.h"
#include "audio/audio_device.h"
#include "audio/audio_host.h"
#include "audio/audio_prepare.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "core/byte_view.h"
#include "core/ds/ds_engine.h"
#include "base/async_queue.h"

namespace {

// Loads numbered groups of sound data and drops them again, spreading the work over frames.
// AudioGroup_LoadGroup reads the file on the calling thread, then starts a loader thread that
// prepares the sounds; AudioGroup_Unload asks the group's voices to stop. Both leave the group in
// a transitional state, and AudioGroup_Update finishes the job once the thread has ended or the
// voices are idle. The loader thread does not change the state itself: it reports through
// loaderRunning and through progress, which the group's lock guards. AudioGroup_CountSounds has to
// run before a load, because a group with no counted sounds is refused.
const char* StateText(AudioGroupState s)
{
    switch (s) {
    case AudioGroupState::Unloaded: return "Unloaded";
    case AudioGroupState::Loading: return "Loading...";
    case AudioGroupState::Loaded: return "Loaded";
    case AudioGroupState::Unloading: return "Unloading...";
    }
    return "?";
}

void SetState(CAudioGroup* g, AudioGroupState s)
{
    g->state = s;
    Audio_Log("Audio group %d -> %s\n", g->index, StateText(s));
}

// Gives null for a negative or too large id, so callers can pass an unchecked id and test the
// result.
CAudioGroup* Group(int32_t index)
{
    std::vector<CAudioGroup*>& list = AudioGroup_List();
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[index] : nullptr;
}

}  // namespace

// Destroying a std::thread that is still joinable ends the program, and the loader works through a
// raw pointer to this group, so the destructor waits for it.
CAudioGroup::~CAudioGroup()
{
    if (loader.joinable())
        loader.join();
}

std::vector<CAudioGroup*>& AudioGroup_List()
{
    static std::vector<CAudioGroup*> list;
    return list;
}

bool AudioGroup_HasGroups() { return !AudioGroup_List().empty(); }

void AudioGroup_CountSounds()
{
    // Lists and counts are emptied first, so that a repeated call does not count a sound twice.
    for (CAudioGroup* g : AudioGroup_List()) {
        g->sounds.clear();
        g->soundCount = 0;
    }
    for (CAudioSound* s : Audio_Sounds().assets)
        if (CAudioGroup* g = s != nullptr ? Group(s->audioGroup) : nullptr) {
            g->sounds.push_back(s);
            ++g->soundCount;
        }
}

bool AudioGroup_LoadGroup(int32_t index)
{
    CAudioGroup* g = Group(index);
    // A load starts from Unloaded alone, so a second request during a load or an unload is
    // refused.
    if (index == 0 || g == nullptr || g->soundCount == 0 || g->state != AudioGroupState::Unloaded)
        return false;
    std::string name = "audiogroup" + std::to_string(index) + ".dat";
    std::vector<uint8_t> data;
    if (!g_AudioHostHooks.readGameFile(name.c_str(), &data)) {
        Audio_Log("Failed to load %s\n", name.c_str());
        return false;
    }
    ByteView v{data.data(), data.size()};
    uint32_t size = 0;
    std::string error;
    // The tag sits at bytes 8 to 11, the body's size at 12 to 15, and the body starts at 16. The
    // length test comes first because the tag is read straight from the data.
    if (!v.Has(8, 8) || std::string(reinterpret_cast<const char*>(data.data() + 8), 4) != "AUDO" || !v.ReadU32(12, &size) ||
        size == 0) {
        Audio_Log("Format error loading %s\n", name.c_str());
        return false;
    }
    // A chunk that claims more than the file holds is read up to the file's end.
    uint32_t body = static_cast<uint32_t>(v.Has(16, size) ? size : data.size() - 16);
    // Assigning to a std::thread that is still joinable ends the program.
    if (g->loader.joinable())
        g->loader.join();
    // The bytes move into the group before they are parsed, so pointers taken into them hold until
    // the group's file is cleared.
    g->file = std::move(data);
    if (!Audio_WAVs(g->file.data() + 16, body, g->file.data(), g->file.size(), index, &error)) {
        Audio_Log("Format error loading %s\n", name.c_str());
        g->file.clear();
        return false;
    }
    SetState(g, AudioGroupState::Loading);
    g->prepared = 0;
    g->progress = 0;
    // Set before the thread starts: set afterwards, it could overwrite the thread's own false and
    // leave the group in Loading.
    g->loaderRunning = true;
    g->loader = std::thread([g, index] {
        AudioGroup_PrepareSounds(index);
        g->loaderRunning = false;
    });
    return true;
}

bool AudioGroup_Unload(int32_t index)
{
    CAudioGroup* g = Group(index);
    if (index == 0 || g == nullptr || g->state != AudioGroupState::Loaded)
        return false;
    SetState(g, AudioGroupState::Unloading);
    // Nothing is released here, since a voice may still be using the data; AudioGroup_Update frees
    // it once the voices are inactive.
    Audio_StopGroup(index);
    return true;
}

bool AudioGroup_IsLoaded(int32_t index)
{
    if (index == 0)
        return true;
    CAudioGroup* g = Group(index);
    return g != nullptr && g->state == AudioGroupState::Loaded;
}

int32_t AudioGroup_GetProgress(int32_t index)
{
    if (index == 0)
        return 100;
    CAudioGroup* g = Group(index);
    if (g == nullptr)
        return 0;
    if (g->state == AudioGroupState::Loaded)
        return 100;
    if (g->state == AudioGroupState::Loading) {
        // The loader thread writes progress under the same lock. The value can reach 100 while the
        // state is still Loading, until the next AudioGroup_Update.
        std::lock_guard<std::mutex> lock(g->lock);
        return g->progress;
    }
    return 0;
}

const char* AudioGroup_GetName(int32_t index)
{
    CAudioGroup* g = Group(index);
    return g != nullptr ? g->name.c_str() : "<undefined>";
}

void Audio_StopGroup(int32_t index)
{
    for (CAudioVoice* v : Audio_Voices().voices) {
        if (!v->active)
            continue;
        CAudioSound* s = Audio_GetSound(v->soundId);
        if (s != nullptr && s->audioGroup == index && v->soundId < AudioIdRange::BufferSounds)
            v->Stop(false);
    }
}

void Audio_GroupSetGain(int32_t index, float gain, int32_t milliseconds)
{
    std::vector<CAudioSound*>& assets = Audio_Sounds().assets;
    // An asset's position in the list is also its sound id.
    for (size_t i = 0; i < assets.size(); ++i)
        if (assets[i] != nullptr && assets[i]->audioGroup == index)
            Audio_SoundSetGain(static_cast<int32_t>(i), gain, milliseconds);
}

bool Audio_GroupInUse(int32_t index)
{
    // True when the group may be unloaded: no active voice plays one of its sounds.
    for (CAudioVoice* v : Audio_Voices().voices) {
        if (!v->active || v->soundId >= AudioIdRange::BufferSounds)
            continue;
        CAudioSound* s = Audio_GetSound(v->soundId);
        if (s != nullptr && s->audioGroup == index)
            return false;
    }
    return true;
}

void AudioGroup_Update()
{
    std::vector<CAudioGroup*>& list = AudioGroup_List();
    for (size_t i = 1; i < list.size(); ++i) {
        CAudioGroup* g = list[i];
        if (g->state == AudioGroupState::Unloading) {
            // Audio_GroupInUse answers true when the group is free, so this branch means a voice
            // still plays and the unload is tried again at the next update.
            if (!Audio_GroupInUse(static_cast<int32_t>(i)))
                continue;
            // The sounds drop their data pointers before the bytes behind them are released.
            for (CAudioSound* s : g->sounds) {
                s->Free();
                s->sampleData = nullptr;
                s->sampleLength = 0;
            }
            g->file.clear();
            g->file.shrink_to_fit();
            SetState(g, AudioGroupState::Unloaded);
        } else if (g->state == AudioGroupState::Loading && !g->loaderRunning) {
            if (g->loader.joinable())
                g->loader.join();
            // The state changes before the event is posted, so a handler that asks
            // AudioGroup_IsLoaded gets true.
            SetState(g, AudioGroupState::Loaded);
            int32_t map = DsMap_CreateWithEntries(2, "type", 0.0, "audiogroup_load", "group_id", static_cast<double>(i), static_cast<const char*>(nullptr));
            g_AudioHostHooks.postEvent(map, -1, ASYNC_EVENT_SAVE_LOAD);
        }
    }
}

void AudioGroup_Free()
{
    for (CAudioGroup* g : AudioGroup_List())
        delete g;
    AudioGroup_List().clear();
}
