// Collision upkeep and the collision phase. With the tree option the
// instances' boxes live in one RTree, kept current through the changed-box
// and moved lists; without it the phase walks the object pairs' instance
// lists.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;
class RTree;

/// The game's collision-tree option (held for the whole run).
extern bool g_CollisionTreeOption;
void Collision_SetTreeOption(bool on);

/// Puts the instance at the front of the changed-box and moved lists.
void Collision_MarkMoved(CInstance* instance);
/// Puts the instance at the front of the moved list.
void Collision_MovedListAdd(CInstance* instance);
/// Recomputes the box of every instance on the changed-box list (refreshing
/// its tree entry) and empties the list.
void Collision_UpdateMoved();
/// The end of a box computation: replaces the instance's tree entry.
void Collision_TreeUpdate(CInstance* instance, const int32_t oldBox[4]);
/// The instance is going away: out of the tree and both lists.
void Collision_RemoveInstance(CInstance* instance);
/// A room stops being current: its instances leave the tree (they are found
/// again once the room is current and they are marked moved).
void Collision_RoomLeft(CRoom* room);
void Collision_RoomEntered(CRoom* room);
/// Drops the tree (mass destruction) and makes a new one from the room.
void Collision_DropTree();
void Collision_Rebuild(CRoom* room);
/// The tree, or null while none was needed.
RTree* Collision_Tree();
/// Frees the tree and empties the lists (game end, tests).
void Collision_Reset();
/// The collision phase over the current room.
void HandleCollisions(CRoom* room);
/// Installs the upkeep hooks into the instance hooks.
void Collision_InstallHooks();
