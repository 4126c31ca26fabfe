// The room table: templates by index with their names, the room order, the
// id counters, and the rooms and records made while the game runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CRoom;

/// Empties the room and name tables and the room order.
void Room_Init();
/// Frees every template and name and the room order (shutdown).
void Room_FreeAll();
/// Stores the room order read from the game header.
void Room_SetOrder(const std::vector<int32_t>& order);
void Room_SetLastInstanceID(int32_t value);
void Room_SetLastTileID(int32_t value);
/// Takes the next instance id / tile id (the counter advances).
int32_t Room_NextInstanceID();
int32_t Room_NextTileID();
int32_t Room_LastInstanceID();
int32_t Room_LastTileID();

/// Stores a loaded template at an index (the table grows); takes ownership.
/// A null room leaves the index empty.
void Room_SetTemplate(int32_t index, CRoom* room, const char* name);
/// Sets the table length; shrinking deletes the dropped templates.
void Room_SetCount(int32_t count);

int32_t Room_Count();
bool Room_Exists(int32_t index);
/// The name, or "<undefined>" when the index holds no room.
const char* Room_GetName(int32_t index);
int32_t Room_Find(const char* name);
/// The template of an index; null when out of range or empty.
CRoom* Room_GetTemplate(int32_t index);
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);

/// room_add: a new empty room at the end, named "__newroom<index>".
int32_t Room_Add();
/// room_duplicate: a copy of a template at the end, or -1.
int32_t Room_Duplicate(int32_t index);
/// room_assign: the destination becomes a copy of the source template; the
/// instances of the destination's previous room object are freed first.
bool Room_Assign(int32_t destination, int32_t source);
