// The GEN8 game header: format version, names, window size, info flags,
// platform ids, debugger port, room order and game speed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_view.h"

/// Info-flag bits of the header word at offset 68.
constexpr uint32_t HEADER_FULLSCREEN = 0x1;
constexpr uint32_t HEADER_INTERPOLATION = 0x8;
constexpr uint32_t HEADER_SHOW_CURSOR = 0x20;
constexpr uint32_t HEADER_NO_EXTERNAL_CALLS = 0x1000;
constexpr uint32_t HEADER_ROAMING_SAVES = 0x2000;
constexpr uint32_t HEADER_JS_MODE = 0x8000;

struct GameHeader {
    bool present = false;
    uint32_t offset = 0;            // payload offset in the image
    uint8_t debugOff = 0;           // 0: built for debugging
    uint8_t version = 0;
    bool layers = false;            // major version >= 2
    int32_t majorVersion = 0;
    int32_t gameId = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    int32_t windowWidth = 800;
    int32_t windowHeight = 480;
    uint32_t infoFlags = 2;
    bool jsMode = false;
    bool newLayouts = false;        // version >= 15
    int32_t formatNumber = 800;
    std::string displayTitle;
    std::string configName;
    std::string projectName;
    std::string displayName;
    uint64_t platformFlags = ~0ull;
    int32_t steamAppId = 0;
    int32_t debuggerPort = 6502;
    bool hasGameSpeed = false;
    double gameSpeed = 0.0;
    bool externalCallsOff = false;
    std::vector<int32_t> roomOrder;
};

/// The header of the loaded package (module state for the run).
GameHeader& Game_Header();
/// Back to the values before any package was read.
void GameHeader_Reset();

/// The newest format version (byte 1) and major version this loader knows;
/// newer ones are read as these.
constexpr uint8_t GAME_HEADER_NEWEST_VERSION = 15;
constexpr int32_t GAME_HEADER_NEWEST_MAJOR = 2;
/// Below format 8 the room order starts at 36, over the GUID, the project
/// name and the major version: those fields are not part of that layout, and
/// the header reads as major version 1 (no layers).
constexpr uint8_t GAME_HEADER_FULL_FIELDS_VERSION = 8;
constexpr int32_t GAME_HEADER_OLD_FORMAT_MAJOR = 1;
/// The major version a header of format `version` carries (`stored` is the
/// word at offset 44).
int32_t GameHeader_MajorOf(uint8_t version, int32_t stored);
/// What to tell the user when the header at `payload` is newer than the
/// loader knows: one line per version met ("" when it knows both).
std::string GameHeader_NewerVersionNote(const ByteView& image, uint32_t payload, const std::string& path);
/// Offset of the room order inside the payload for a format version.
uint32_t GameHeader_RoomOrderOffset(uint8_t version);
/// Smallest payload that holds every field of its version (room order included).
/// False when the payload is too short for even the fixed part.
bool GameHeader_NeededSize(const ByteView& image, uint32_t payload, uint32_t length, uint64_t* needed);

/// Early pass: names, ids, window size, flags (`inAWindow` clears bit 0;
/// `subGame`/`steam` switch the external calls off).
void GameHeader_ReadEarly(const ByteView& image, uint32_t payload, bool inAWindow, bool subGame, bool steam);
/// Full pass (`LoadGameHeader`): version, room order, game speed.
bool GameHeader_ReadFull(const ByteView& image, uint32_t payload, bool inAWindow);
