// How the world model meets the physics subsystem: the hooks physics calls
// upward (the current room's world, path events, collision upkeep, the pair
// list, drawing), the room's world through its life, and the collision
// events raised from the contacts each step leaves on the world.
#pragma once

#include <cstdint>

class CRoom;

/// Fills the physics hooks, which have no other installer, and the instance
/// hooks that create and destroy bodies.
void World_InstallPhysicsHooks();
/// A room loaded with physics on gets its world: its scale and gravity, and
/// the game's speed as steps per second.
void Room_CreatePhysicsWorld(CRoom* room);
/// A copied room gets a world of its own when the source has one (the
/// source world's scale, speed, iterations and gravity, none of its bodies).
void Room_CopyPhysicsWorld(CRoom* room, const CRoom* source);
/// Deletes the room's world (after its instances are gone).
void Room_DeletePhysicsWorld(CRoom* room);
/// The motion phase of a room with a world: steps it, then raises the
/// collision events of the step's contacts; false when the room has none
/// (ordinary motion then runs).
bool Room_StepPhysics(CRoom* room, int frameRate, bool followPaths);
