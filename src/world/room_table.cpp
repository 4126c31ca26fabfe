// The room table with its names, the room order, the instance and tile id
// counters, and room_add / room_duplicate / room_assign.
#include "world/room_table.h"

#include <cstdio>
#include <memory>

#include "world/room.h"

namespace {

// Keeps rooms in a vector whose position is the room index, each slot owning its template and its
// own copy of the name. The room order is a separate list of those indexes; adding or duplicating
// a room extends the table but not the order, so the new room has no neighbour until Room_SetOrder
// names it. Room_Init and Room_FreeAll empty both lists and leave the id counters as they are.
// Templates are held by pointer, so growing the table moves slots but not the rooms.
struct Slot {
    std::unique_ptr<CRoom> room;
    std::string name;
    bool hasName = false;
};

std::vector<Slot> s_rooms;
std::vector<int32_t> s_order;
int32_t s_lastInstanceId = 100000;
int32_t s_lastTileId = 10000000;

std::string NewRoomName(int32_t index)
{
    char text[32];
    std::snprintf(text, sizeof text, "__newroom%d", index);
    return text;
}

int32_t OrderPosition(int32_t room)
{
    // The first match wins, so a room listed twice in the order is treated as standing at its
    // earlier place.
    for (size_t i = 0; i < s_order.size(); ++i)
        if (s_order[i] == room)
            return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

void Room_Init()
{
    s_rooms.clear();
    s_order.clear();
}

void Room_FreeAll()
{
    s_rooms.clear();
    s_order.clear();
}

void Room_SetOrder(const std::vector<int32_t>& order) { s_order = order; }
void Room_SetLastInstanceID(int32_t value) { s_lastInstanceId = value; }
void Room_SetLastTileID(int32_t value) { s_lastTileId = value; }
int32_t Room_NextInstanceID() { return ++s_lastInstanceId; }
int32_t Room_NextTileID() { return ++s_lastTileId; }
int32_t Room_LastInstanceID() { return s_lastInstanceId; }
int32_t Room_LastTileID() { return s_lastTileId; }

void Room_SetCount(int32_t count)
{
    if (count < 0)
        count = 0;
    s_rooms.resize(static_cast<size_t>(count));
}

void Room_SetTemplate(int32_t index, CRoom* room, const char* name)
{
    if (index < 0)
        return;
    // Storing index 5 in a table of 3 grows it to 6 and leaves slots 3 and 4 without a room.
    if (static_cast<size_t>(index) >= s_rooms.size())
        s_rooms.resize(static_cast<size_t>(index) + 1);
    Slot& slot = s_rooms[index];
    // This destroys the slot's previous room before name is read, so name must not point into that
    // room.
    slot.room.reset(room);
    slot.hasName = name != nullptr;
    slot.name = name != nullptr ? name : "";
}

int32_t Room_Count() { return static_cast<int32_t>(s_rooms.size()); }

bool Room_Exists(int32_t index) { return index >= 0 && index < Room_Count() && s_rooms[index].room != nullptr; }

// The pointer refers to the slot's string, so it must not be kept across a rename or a resize of
// the table.
const char* Room_GetName(int32_t index) { return Room_Exists(index) ? s_rooms[index].name.c_str() : "<undefined>"; }

int32_t Room_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int32_t i = 0; i < Room_Count(); ++i)
        if (s_rooms[i].room != nullptr && s_rooms[i].name == name)
            return i;
    return -1;
}

CRoom* Room_GetTemplate(int32_t index) { return index >= 0 && index < Room_Count() ? s_rooms[index].room.get() : nullptr; }

int32_t Room_First() { return s_order.empty() ? -1 : s_order.front(); }
int32_t Room_Last() { return s_order.empty() ? -1 : s_order.back(); }

int32_t Room_Previous(int32_t room)
{
    int32_t at = OrderPosition(room);
    // With the order 4, 7, 2, room 7 is at 1 and gives 4; room 4 at 0 and an unlisted room at -1
    // both give -1.
    return s_order.size() < 2 || at <= 0 ? -1 : s_order[at - 1];
}

int32_t Room_Next(int32_t room)
{
    int32_t at = OrderPosition(room);
    return s_order.size() < 2 || at < 0 || at + 1 >= static_cast<int32_t>(s_order.size()) ? -1 : s_order[at + 1];
}

int32_t Room_Add()
{
    int32_t index = Room_Count();
    auto* room = new CRoom();
    room->New();
    room->name = NewRoomName(index);
    Room_SetTemplate(index, room, room->name.c_str());
    return index;
}

int32_t Room_Duplicate(int32_t index)
{
    if (!Room_Exists(index))
        return -1;
    int32_t to = Room_Count();
    auto* room = new CRoom();
    room->New();  // owns a private copy of the source's definition
    room->name = NewRoomName(to);
    room->Assign(s_rooms[index].room.get(), false);
    Room_SetTemplate(to, room, room->name.c_str());
    return to;
}

bool Room_Assign(int32_t destination, int32_t source)
{
    if (!Room_Exists(destination) || !Room_Exists(source))
        return false;
    auto* room = new CRoom();
    room->name = s_rooms[destination].name;
    // The copy is complete before the old room is released, so assigning a room to itself still
    // reads a live source. The slot keeps the destination's name.
    room->Assign(s_rooms[source].room.get(), true);
    // The old room object goes with its instances (CRoom::Clear unregisters
    // and deletes them), so none stays behind in the instance map.
    s_rooms[destination].room.reset(room);
    return true;
}
