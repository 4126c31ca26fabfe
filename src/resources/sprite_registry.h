// The sprite registry: one slot per sprite id with its name. Slots are only
// appended (a deleted slot stays empty and keeps its index), except that a
// failed add withdraws the slot it had just appended.
#pragma once

#include <cstdint>
#include <string>

class CSprite;

void Sprite_Init();
/// Fills the table from the SPRT chunk body; false, with `error` set, for a
/// malformed chunk.
bool Sprite_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize,
                 int32_t majorVersion, std::string* error);
void Sprite_InitTextures();
void Sprite_FreeTextures();
/// End of the game: every sprite, name and texture.
void Sprite_Free();

int32_t Sprite_Count();
bool Sprite_Exists(int32_t index);
CSprite* Sprite_Get(int32_t index);
/// "<undefined>" for an empty or out-of-range slot.
const char* Sprite_GetName(int32_t index);
/// The index of the sprite of that name (names compared in full); -1 when none.
int32_t Sprite_Find(const char* name);
/// Appends an empty sprite named "__newsprite<index>".
int32_t Sprite_CreateNew();
/// Appends a copy; -1 (and no slot) when the index is not a sprite or the
/// copy cannot be completed.
int32_t Sprite_Duplicate(int32_t index);
bool Sprite_Assign(int32_t destination, int32_t source);
bool Sprite_Delete(int32_t index);
/// The sprite of an in-range slot, an empty sprite put there first when the
/// slot is empty; null out of range.
CSprite* Sprite_GetOrCreate(int32_t index);
/// Removes the last slot again (a failed add).
void Sprite_WithdrawLast();

/// Loads an image file (save area first, then the game folder) or URL into
/// a new slot; the index, or -1 with no slot left behind.
int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                   int32_t xorigin, int32_t yorigin);
/// Replaces a slot's frames from a file (true when loaded) or a URL (false:
/// the download replaces them later).
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool transparent, bool smooth,
                    bool preload, int32_t xorigin, int32_t yorigin);
/// The same keeping the image's own alpha.
int32_t Sprite_AddAlpha(const char* name, int32_t frames, bool precise, bool preload, int32_t xorigin, int32_t yorigin);
bool Sprite_ReplaceAlpha(int32_t index, const char* name, int32_t frames, bool precise, bool preload, int32_t xorigin,
                         int32_t yorigin);
/// Decodes PNG, JPEG or GIF bytes (by their signature) into the sprite's
/// frames; false, with the sprite unchanged, when nothing decodes.
bool Sprite_LoadEncoded(CSprite* sprite, const uint8_t* data, size_t size, int32_t frames, bool precise,
                        bool transparent, bool smooth, int32_t xorigin, int32_t yorigin, bool keepAlpha,
                        bool tryPngWithoutSignature);
/// sprite_save_strip: every frame side by side on opaque black; false,
/// and no file, when a frame has no bitmap or the write fails.
bool Sprite_SaveStrip(int32_t index, const char* name);
/// sprite_save: one frame as a PNG under the save mapping of `name`; false,
/// and no file, when the sprite, the frame's pixels or the write fail.
bool Sprite_SaveFrame(int32_t index, int32_t frame, const char* name);
