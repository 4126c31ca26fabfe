// How the world model meets the physics subsystem: the hooks physics calls
// upward (the current room's world, events, collision upkeep, the pair list,
// drawing) and the room's world through its life.
#pragma once

class CRoom;

/// Fills the physics hooks and the instance hook that destroys bodies.
void World_InstallPhysicsHooks();
/// A copied room gets a world of its own when the room uses physics (the
/// source's scale and gravity, none of its bodies).
void Room_CreatePhysicsWorld(CRoom* room);
/// Deletes the room's world (after its instances are gone).
void Room_DeletePhysicsWorld(CRoom* room);
/// The motion phase of a room with a world: steps it; false when the room
/// has none (ordinary motion then runs).
bool Room_StepPhysics(CRoom* room, int frameRate, bool followPaths);
