// The legacy layer's one music channel. An MP3 sound plays its own file; a
// MIDI sound plays the MP3 file of the same name beside it. The MP3 is
// decoded as it plays, a quarter second at a time, into a few buffers queued
// on one source, so music of any length takes the same small memory. The
// frame's sound tick tops the queue up; the music volume applies (the
// master volume does not apply to music).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Buffers queued on the music source, each a quarter second of sound: two
/// seconds decoded ahead, so frames of up to two seconds never starve it.
constexpr int32_t kMusicBuffers = 8;
constexpr int32_t kMusicBuffersPerSecond = 4;

/// Starts the music of a sound named `fileName` (".mp3", ".mid" or ".midi"),
/// stopping what plays. The MP3 bytes are `data` when given (a sound file
/// added at run time, shared while it plays), else the file is read from the
/// game folder as it plays. Failures are logged and leave no music playing.
void Music_Play(const std::string& fileName, std::shared_ptr<const std::vector<uint8_t>> data, bool loop);
/// True when `fileName` names the sound whose music is current.
bool Music_IsCurrent(const std::string& fileName);
bool Music_IsPlaying();
/// Stops and forgets the current music, releasing its decoder and buffers.
void Music_Stop();
/// Moves the music volume to `volume` over `milliseconds` (at least a frame).
void Music_SetVolume(float volume, int32_t milliseconds);
float Music_GetVolume();
/// One frame: a step of a volume fade, and the played buffers decoded again
/// and queued behind the others. Music that ran out of queued sound (a frame
/// longer than the queue) plays on; music decoded to its end, or stopped by a
/// damaged stream, is released once its last buffer has played.
void Music_Tick();
/// Frees the source and buffers; the volume returns to 1 (end of a run).
void Music_Quit();
/// True for the names that play as music.
bool Music_IsMusicFile(const std::string& fileName);
