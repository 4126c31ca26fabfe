// Instance commands: creation with the create event, deferred destruction
// with the destroy event run once, and object changes.
#pragma once

#include <cstdint>

class CInstance;

/// Creates an instance of an object in the current room and runs its create
/// event; null (after a non-fatal report) when the object does not exist or
/// there is no room.
CInstance* Command_CreateInstance(int32_t object, float x, float y);
/// The same with speed and then direction set before the create event.
CInstance* Command_CreateInstanceMoving(int32_t object, float x, float y, float speed, float direction);
CInstance* Command_CreateInstanceDepth(int32_t object, float x, float y, int32_t depth);
/// On a layer of the current room (by id or name, case-insensitive); null
/// with a debug-console line when the room has no such layer.
CInstance* Command_CreateInstanceLayer(int32_t object, float x, float y, int32_t layerId);
CInstance* Command_CreateInstanceLayerName(int32_t object, float x, float y, const char* layerName);
/// Runs the destroy event once and marks the instance for removal.
void Command_DestroyInstance(CInstance* instance);
void Command_ChangeInstance(CInstance* instance, int32_t object, bool perform);
void Command_SetSprite(CInstance* instance, int32_t sprite);
