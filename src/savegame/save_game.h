// Save games: a snapshot of the running game (run globals, global variables,
// every visited room with its instances, the virtual buttons) written as
// typed buffer values, and the queued load that applies one at the start of
// the next frame step. A load is read whole into a staging area and checked
// before anything of the running game changes.
#pragma once

#include <cstdint>

class IBuffer;

/// Marker at the start of a save game whose instance records hold their
/// variables by slot number only (what every save was at first, and still is
/// while no instance holds a variable named at run time).
constexpr int32_t SAVEGAME_MARKER = 851;
/// Marker of a save game whose instance records also hold the variables
/// named at run time, by name.
constexpr int32_t SAVEGAME_MARKER_NAMED = 852;
/// Marker of a save game of the named form whose global variables are
/// followed by the globals named at run time, by name.
constexpr int32_t SAVEGAME_MARKER_NAMED_GLOBALS = 853;

/// Why a save cannot be written now; null when it can. A room with a
/// physics world cannot be saved.
const char* SaveGame_Refusal();
/// Writes the whole snapshot at the buffer's position; false (nothing
/// written) when SaveGame_Refusal says why not.
bool SaveGame_Write(IBuffer* buffer);

/// game_save_buffer: false when no buffer has that index or the save is refused.
bool Game_SaveBuffer(int32_t bufferIndex);
/// game_save: the snapshot into a temporary file that replaces the save
/// folder's file of that name only when whole; false on any failure.
bool Game_SaveFile(const char* name);
/// game_load_buffer: queues the buffer (a later call replaces it); false
/// when a file load is queued or no buffer has that index.
bool Game_QueueLoadBuffer(int32_t bufferIndex);
/// game_load: reads the file (save folder first, else game folder) and queues
/// it; false when it cannot be read or queued.
bool Game_LoadFile(const char* name);
/// Start of every frame step: applies a queued load and clears the input
/// state. False when none was queued or the save was refused (the game,
/// its input included, then stays as it was).
bool Game_ApplyQueuedLoad();
/// Drops a queued load (end of a run).
void Game_ClearQueuedLoad();

/// Reads a snapshot from the buffer's position into staging, checks it
/// against the running game and applies it only when it is whole and fits.
bool SaveGame_Load(IBuffer* buffer);
