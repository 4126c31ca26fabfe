// Audio groups: sets of sound assets whose data ships in "audiogroup%d.dat"
// beside the package, loaded and unloaded at run time. Group 0 is the
// package itself and is always loaded.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CAudioSound;

enum class AudioGroupState : int32_t { Unloaded = 0, Loading = 1, Loaded = 2, Unloading = 3 };

struct CAudioGroup {
    AudioGroupState state = AudioGroupState::Unloaded;
    int32_t index = 0;
    int32_t soundCount = 0;
    int32_t prepared = 0;
    int32_t progress = 0;
    std::vector<uint8_t> file;
    std::string name;
    std::thread loader;
    std::atomic<bool> loaderRunning{false};
    std::mutex lock;
    std::vector<CAudioSound*> sounds;
    ~CAudioGroup();
};

/// The AGRP reader's list; index = group id.
std::vector<CAudioGroup*>& AudioGroup_List();
bool AudioGroup_HasGroups();
/// Counts the assets of each group and fills each group's sound list.
void AudioGroup_CountSounds();
bool AudioGroup_LoadGroup(int32_t index);
bool AudioGroup_Unload(int32_t index);
bool AudioGroup_IsLoaded(int32_t index);
int32_t AudioGroup_GetProgress(int32_t index);
const char* AudioGroup_GetName(int32_t index);
void Audio_StopGroup(int32_t index);
void Audio_GroupSetGain(int32_t index, float gain, int32_t milliseconds);
bool Audio_GroupInUse(int32_t index);
/// Per frame: completes loads (event 72) and unloads.
void AudioGroup_Update();
void AudioGroup_Free();
