// Room and game transitions between frames: entering and leaving rooms,
// persistent rooms and instances, starting and ending the game.
#pragma once

#include <cstdint>

class CRoom;

/// What transitions need of the instance code; null steps do nothing.
struct TransitionOps {
    /// Performs (type, sub-type) on every instance of the current room.
    void (*performEventAll)(int32_t type, int32_t subType) = nullptr;
    /// Deletes the instances marked for destruction.
    void (*removeMarked)(CRoom* room) = nullptr;
    /// Copies the persistent instances to the carry list and marks them.
    void (*carryPersistent)(CRoom* room) = nullptr;
    /// Places the carried instances into the room and empties the list.
    void (*placeCarried)(CRoom* room) = nullptr;
    /// Takes a kept room's instances out of (or back into) the registries.
    void (*unregisterDormant)(CRoom* room) = nullptr;
    void (*reregisterDormant)(CRoom* room) = nullptr;
    /// Create events and creation codes of the first-visit list, in order.
    void (*runFirstVisit)(CRoom* room) = nullptr;
    /// Runs room creation code with a temporary instance as self.
    void (*runRoomCode)(CRoom* room) = nullptr;
    void (*buildObjectLists)() = nullptr;
    void (*freeCarryList)() = nullptr;
};
TransitionOps& Run_TransitionOps();

void StartRoom(int32_t index, bool gameStart);
void EndRoom(bool gameEnd);
void SwitchRoom(int32_t index);
void StartGame();
void EndGame();
void CarryList_Free();
/// True once a headless run ended after a room's creation code.
bool Run_HeadlessExitTaken();
