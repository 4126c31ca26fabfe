// GEN8 reader. Each format version inserts its new field in front of the
// room order, so the room order's offset follows the version.
#include "base/game_header.h"

// Decodes the header payload into one shared record in two passes. The early pass takes names,
// ids, window fields and switches; the full pass later sets the version, major version, room order
// and game speed. Neither pass checks the fixed fields against the payload length, so the size
// from GameHeader_NeededSize has to be available before they run. Both passes and the size check
// find the room order through the same version-to-offset function.
static GameHeader s_header;

GameHeader& Game_Header() { return s_header; }
void GameHeader_Reset() { s_header = GameHeader(); }

// The steps match the fields read elsewhere here: version 10 adds the display name at 100, version
// 12 the 64-bit platform flags at 112, version 13 the Steam id at 120 and version 14 the debugger
// port at 124. Version 15 adds nothing in front of the room order, so it shares 128 with 14.
uint32_t GameHeader_RoomOrderOffset(uint8_t v)
{
    if (v < 8) return 36;
    if (v <= 9) return 100;
    if (v == 10) return 104;
    if (v == 11) return 112;
    if (v == 12) return 120;
    if (v == 13) return 124;
    return 128;
}

int32_t GameHeader_MajorOf(uint8_t version, int32_t stored)
{
    return version >= GAME_HEADER_FULL_FIELDS_VERSION ? stored : GAME_HEADER_OLD_FORMAT_MAJOR;
}

std::string GameHeader_NewerVersionNote(const ByteView& image, uint32_t p, const std::string& path)
{
    auto line = [&path](const char* which, long met, long newest) {
        return "The game package " + path + " has " + which + " version " + std::to_string(met) +
               ", newer than this program knows (" + std::to_string(newest) + "): it is read as version " +
               std::to_string(newest) + ".\n";
    };
    std::string note;
    uint8_t v = image.data[p + 1];
    if (v > GAME_HEADER_NEWEST_VERSION)
        note += line("format", v, GAME_HEADER_NEWEST_VERSION);
    // Below format 8, offset 44 falls inside the room order, so a room number there could pass for
    // a major version; 0 keeps that line out of the note.
    int32_t major = v >= GAME_HEADER_FULL_FIELDS_VERSION ? image.I32(p + 44) : 0;
    if (major > GAME_HEADER_NEWEST_MAJOR)
        note += line("major", major, GAME_HEADER_NEWEST_MAJOR);
    return note;
}

bool GameHeader_NeededSize(const ByteView& image, uint32_t payload, uint32_t length, uint64_t* needed)
{
    if (length < 2)
        return false;
    uint8_t v = image.data[payload + 1];
    uint64_t r = GameHeader_RoomOrderOffset(v);
    uint64_t fixed = r + 4;
    // The room count lies in the last four bytes of the fixed part, so a shorter payload gets the
    // fixed size as its answer and the count is not read.
    if (length < fixed) {
        *needed = fixed;
        return true;
    }
    // Held in 64 bits so that a huge count cannot wrap the sum. With version 14 and 3 rooms the
    // end is 128 + 4 + 12 + 44 = 188.
    uint64_t n = image.U32(payload + r);
    uint64_t end = r + 4 + 4 * n;
    if (v >= 14)
        end += 44;  // ten unused words, then the f32 game speed
    *needed = end > fixed ? end : fixed;
    return true;
}

static std::string TextOrEmpty(const ByteView& image, uint32_t offset)
{
    const char* t = image.Text(offset);
    return t != nullptr ? std::string(t) : std::string();
}

// Window size and info flags (format 8 and later), read by both passes.
static void ReadWindowFields(const ByteView& image, uint32_t p, bool inAWindow)
{
    GameHeader& h = s_header;
    h.windowWidth = image.I32(p + 60);
    h.windowHeight = image.I32(p + 64);
    h.infoFlags = image.U32(p + 68);
    // Both passes read the flags afresh from the image, so the bit has to be cleared on each read
    // or the full pass would bring full screen back.
    if (inAWindow)
        h.infoFlags &= ~HEADER_FULLSCREEN;
}

// Fields that the format lacks are mostly left untouched, so they show the struct defaults only
// after GameHeader_Reset. The version itself is used locally here and stored by
// GameHeader_ReadFull.
void GameHeader_ReadEarly(const ByteView& image, uint32_t p, bool inAWindow, bool subGame, bool steam)
{
    GameHeader& h = s_header;
    h.present = true;
    h.offset = p;
    h.debugOff = image.data[p];
    uint8_t v = image.data[p + 1];
    h.configName = TextOrEmpty(image, image.U32(p + 8));
    if (v >= GAME_HEADER_FULL_FIELDS_VERSION)
        h.projectName = TextOrEmpty(image, image.U32(p + 40));
    h.gameId = image.I32(p + 20);
    // Tests the flags word in the image because h.infoFlags is not filled until ReadWindowFields
    // runs below.
    h.externalCallsOff = (v >= 8 && (image.U32(p + 68) & HEADER_NO_EXTERNAL_CALLS) != 0) || subGame || steam;
    if (v >= 10 && image.U32(p + 100) != 0)
        h.displayName = TextOrEmpty(image, image.U32(p + 100));
    // Formats without this field get all bits set, so a test of a single platform bit succeeds for
    // them.
    h.platformFlags = v >= 12 ? image.U64(p + 112) : ~0ull;
    if (v >= 13)
        h.steamAppId = image.I32(p + 120);
    if (v >= 14)
        h.debuggerPort = image.I32(p + 124);
    if (v >= 8) {
        ReadWindowFields(image, p, inAWindow);
        h.jsMode = (h.infoFlags & HEADER_JS_MODE) != 0;
    }
    h.newLayouts = v >= 15;
    h.formatNumber = 800;
}

bool GameHeader_ReadFull(const ByteView& image, uint32_t p, bool inAWindow)
{
    GameHeader& h = s_header;
    h.present = true;
    h.offset = p;
    h.version = image.data[p + 1];
    bool fullFields = h.version >= GAME_HEADER_FULL_FIELDS_VERSION;
    h.majorVersion = GameHeader_MajorOf(h.version, fullFields ? image.I32(p + 44) : 0);
    // Decides below whether a game speed is read, and through Game_UsesGameSpeed which rate paces
    // the game.
    h.layers = h.majorVersion >= 2;
    h.gameId = image.I32(p + 20);
    for (int i = 0; i < 4; ++i)
        h.guid[i] = fullFields ? image.U32(p + 24 + 4 * i) : 0;
    h.displayTitle = TextOrEmpty(image, image.U32(p + 4));
    h.lastInstanceId = image.I32(p + 12);
    h.lastTileId = image.I32(p + 16);
    uint8_t v = h.version;
    if (v >= 8)
        ReadWindowFields(image, p, inAWindow);
    uint32_t r = p + GameHeader_RoomOrderOffset(v);
    uint32_t n = image.U32(r);
    // Emptied before the bounds check, so a false return leaves no rooms from an earlier read,
    // though the fields above are already overwritten.
    h.roomOrder.clear();
    // The check before loading bounded this count, but code patching may have
    // rewritten bytes that overlap the header since: bound the room order and
    // the game speed after it again.
    bool speed = v >= 14 && h.layers;
    if (!image.Has(r + 4ull, 4ull * n + (speed ? 44u : 0u)))
        return false;
    h.roomOrder.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
        h.roomOrder.push_back(image.I32(r + 4 + 4 * i));
    // For version 14 with 3 rooms the speed sits at payload offset 128 + 4 + 12 + 40 = 184, the
    // last four bytes of the 188 that GameHeader_NeededSize asks for.
    if (speed) {
        // The layout places ten unused words between the room order and the speed.
        h.gameSpeed = image.F32(r + 4 + 4ull * n + 40);
        h.hasGameSpeed = true;
    }
    return true;
}
