// Save games refused in a room with a physics world: nothing is written,
// neither into a buffer nor to a file.
#include <gtest/gtest.h>

#include "core/ibuffer.h"
#include "savegame/save_game.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

TEST(SaveGameRefusal, APhysicsRoomIsRefusedBeforeAnythingIsWritten)
{
    RunRooms_SetCount(2);
    auto* room = new CRoom();
    room->physicsEnabled = true;
    RunRooms_Set(1, room);
    EXPECT_STREQ(SaveGame_Refusal(), "ERROR: game_save unavailable for rooms using physics");
    Buffer_Standard buffer(64, eBuffer_Grow, 1);
    EXPECT_FALSE(SaveGame_Write(&buffer));
    EXPECT_EQ(buffer.Position(), 0);
    EXPECT_FALSE(Game_SaveFile("refused.sav"));
    room->physicsEnabled = false;
    EXPECT_EQ(SaveGame_Refusal(), nullptr);
    RunRooms_FreeAll();
}

// A buffer that holds no save game is refused with the game left alone.
TEST(SaveGameRefusal, BytesThatAreNoSaveAreRefused)
{
    Buffer_Standard buffer(16, eBuffer_Grow, 1);
    RValue v = RValue_Real(853);
    buffer.Write(eBuffer_S32, &v);
    buffer.Seek(eBufferSeek_Start, 0);
    EXPECT_FALSE(SaveGame_Load(&buffer));
    Buffer_Standard empty(1, eBuffer_Grow, 1);
    EXPECT_FALSE(SaveGame_Load(&empty));
}

}  // namespace
