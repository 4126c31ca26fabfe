// The legacy layer's one music channel. An MP3 sound plays its own file; a
// MIDI sound plays the MP3 file of the same name beside it. The file is
// decoded whole into one buffer, kept while the same file plays again, and
// played on one source with the music volume (the master volume does not
// apply to music).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Starts the music of a sound named `fileName` (".mp3", ".mid" or ".midi"),
/// stopping what plays. The MP3 bytes are `data` when given (a sound file
/// added at run time), else read from the game folder. Failures are logged
/// and leave no music playing.
void Music_Play(const std::string& fileName, const std::vector<uint8_t>* data, bool loop);
/// True when `fileName` names the sound whose music is current.
bool Music_IsCurrent(const std::string& fileName);
bool Music_IsPlaying();
/// Stops and forgets the current music (its buffer stays for a replay).
void Music_Stop();
/// Moves the music volume to `volume` over `milliseconds` (at least a frame).
void Music_SetVolume(float volume, int32_t milliseconds);
float Music_GetVolume();
/// One frame of a volume fade.
void Music_Tick();
/// Frees the source and buffer; the volume returns to 1 (end of a run).
void Music_Quit();
/// True for the names that play as music.
bool Music_IsMusicFile(const std::string& fileName);
