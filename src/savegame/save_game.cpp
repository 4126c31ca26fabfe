// The save-game layout and its load: the run globals, the global variables,
// the room table with every visited room, then the virtual buttons. Loading
// reads everything into staging first (rooms into new room objects outside
// the room table) and checks the game id, the counts and the room index, so
// a truncated or foreign save changes nothing.
#include "savegame/save_game.h"

#include <memory>
#include <string>
#include <vector>

#include "core/buffer_registry.h"
#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/ibuffer.h"
#include "core/memory_manager.h"
#include "core/value_bytes.h"
#include "graphics/display.h"
#include "input/virtual_buttons.h"
#include "core/buffer_registry.h"
#include "base/game_header.h"
#include "base/run_globals.h"
#include "script/error_report.h"
#include "script/startup_registry.h"
#include "script/variable_access.h"
#include "world/instance.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_changes.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {

constexpr int32_t kSaveBufferSize = 131072;
// Largest global-used table a save may carry (the running table has 10,000).
constexpr int32_t kMaxUsedFlags = 1 << 24;

// ---- Typed items -----------------------------------------------------------------

void PutNumber(IBuffer* b, int32_t type, double v)
{
    RValue r = RValue_Real(v);
    b->Write(type, &r);
}
void PutS32(IBuffer* b, int32_t v) { PutNumber(b, eBuffer_S32, v); }
void PutFlag(IBuffer* b, bool v) { PutS32(b, v ? 1 : 0); }
void PutText(IBuffer* b, const std::string& s) { b->WriteString(s.c_str()); }

// Reads items and remembers the first failure; failed items read as 0.
class Reader {
public:
    explicit Reader(IBuffer* b) : m_b(b) {}
    double Number(int32_t type)
    {
        RValue r = RValue_Real(0.0);
        if (m_b->Read(type, &r) != 0)
            failed = true;
        double d = RValue_ToReal(&r);
        RValue_Clear(&r);
        return d;
    }
    int32_t S32()
    {
        double d = Number(eBuffer_S32);
        if (!(d > -2147483649.0 && d < 2147483648.0)) {
            failed = true;
            return 0;
        }
        return static_cast<int32_t>(d);
    }
    bool Flag() { return S32() != 0; }
    double F64() { return Number(eBuffer_F64); }
    std::string Text()
    {
        char* text = m_b->ReadString();
        if (text == nullptr) {
            failed = true;
            return std::string();
        }
        std::string s = text;
        VM_Free(text);
        return s;
    }
    bool failed = false;

private:
    IBuffer* m_b;
};

// ---- Items 1 to 18 -----------------------------------------------------------------

struct RunState {
    SaveVariables form = SaveVariables::BY_NUMBER;
    bool namedGlobals = false;  // the globals named at run time follow the numbered ones
    int32_t gameId = 0;
    int32_t room = -1;
    int32_t pendingRoom = PENDING_NONE;
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = false, showScoreSet = false;
    std::string captionScore;
    int32_t lives = 0;
    bool showLives = false;
    std::string captionLives;
    double health = 0;
    bool showHealth = false;
    std::string captionHealth;
    int32_t cursorSprite = -1;
    int32_t frames = 0;
    bool drawEnabled = true;
};

void WriteRunState(IBuffer* b, SaveVariables form, bool namedGlobals)
{
    const RunGlobals& run = Run_Globals();
    PutS32(b, namedGlobals ? SAVEGAME_MARKER_NAMED_GLOBALS : form == SaveVariables::NAMED ? SAVEGAME_MARKER_NAMED : SAVEGAME_MARKER);
    PutS32(b, Game_Header().gameId);
    PutS32(b, Run_GetCurrentRoomIndex());
    PutS32(b, g_PendingRoomCode);
    PutS32(b, run.transitionKind);
    PutS32(b, run.score);
    PutFlag(b, run.showScore);
    PutFlag(b, run.showScoreSet);
    PutText(b, run.captionScore);
    PutS32(b, run.lives);
    PutFlag(b, run.showLives);
    PutText(b, run.captionLives);
    PutNumber(b, eBuffer_F64, run.health);
    PutFlag(b, run.showHealth);
    PutText(b, run.captionHealth);
    PutS32(b, run.cursorSprite);
    PutS32(b, static_cast<int32_t>(run.stepCounter));
    PutFlag(b, GR_Display().drawEventEnabled);
}

bool ReadRunState(Reader& r, RunState* s)
{
    const int32_t marker = r.S32();
    if ((marker != SAVEGAME_MARKER && marker != SAVEGAME_MARKER_NAMED && marker != SAVEGAME_MARKER_NAMED_GLOBALS) ||
        r.failed)
        return false;
    s->form = marker != SAVEGAME_MARKER ? SaveVariables::NAMED : SaveVariables::BY_NUMBER;
    s->namedGlobals = marker == SAVEGAME_MARKER_NAMED_GLOBALS;
    s->gameId = r.S32();
    s->room = r.S32();
    s->pendingRoom = r.S32();
    s->transitionKind = r.S32();
    s->score = r.S32();
    s->showScore = r.Flag();
    s->showScoreSet = r.Flag();
    s->captionScore = r.Text();
    s->lives = r.S32();
    s->showLives = r.Flag();
    s->captionLives = r.Text();
    s->health = r.F64();
    s->showHealth = r.Flag();
    s->captionHealth = r.Text();
    s->cursorSprite = r.S32();
    s->frames = r.S32();
    s->drawEnabled = r.Flag();
    return !r.failed;
}

void ApplyRunState(const RunState& s)
{
    RunGlobals& run = Run_Globals();
    g_PendingRoomCode = s.pendingRoom;
    run.transitionKind = s.transitionKind;
    run.score = s.score;
    run.showScore = s.showScore;
    run.showScoreSet = s.showScoreSet;
    run.captionScore = s.captionScore;
    run.lives = s.lives;
    run.showLives = s.showLives;
    run.captionLives = s.captionLives;
    run.health = s.health;
    run.showHealth = s.showHealth;
    run.captionHealth = s.captionHealth;
    run.cursorSprite = s.cursorSprite;
    run.stepCounter = s.frames;
    GR_Display().drawEventEnabled = s.drawEnabled;
}

// ---- Item 19: the global variables, checked by a dry read --------------------------

// Walks the globals record without storing anything; false when it does not
// fit the running game's global slots or is cut short.
bool SkipGlobals(IBuffer* b, Reader& r)
{
    if (r.S32() != g_GlobalSlotCount || r.failed)
        return false;
    for (int32_t i = 0; i < g_GlobalSlotCount; ++i) {
        RValue v = RValue_Undefined();
        bool ok = RValue_Deserialise(&v, b);
        RValue_Clear(&v);
        if (!ok)
            return false;
    }
    int32_t n = r.S32();
    if (r.failed || n < 0 || n > kMaxUsedFlags)
        return false;
    for (int32_t i = 0; i < n && !r.failed; ++i)
        r.S32();
    return !r.failed;
}

// ---- Items 20 to 23: the rooms -----------------------------------------------------

struct StagedRooms {
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    std::vector<std::unique_ptr<CRoom>> rooms;  // null: never visited
};

bool InstancesFit(const ActiveInstanceList& list)
{
    for (const CInstance* at = list.head; at != nullptr; at = at->i_next)
        if (!Object_Exists(at->objectIndex))
            return false;
    return true;
}

bool ReadRooms(IBuffer* b, Reader& r, SaveVariables form, StagedRooms* staged)
{
    const int32_t n = r.S32();
    staged->lastInstanceId = r.S32();
    staged->lastTileId = r.S32();
    if (r.failed || n != Room_Count())
        return false;
    staged->rooms.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        bool visited = r.Flag();
        if (r.failed)
            return false;
        if (!visited)
            continue;
        auto room = std::make_unique<CRoom>();
        room->name = Room_GetName(i);
        // the template gives what the record does not hold (creation code,
        // definition); the record then sets the state
        if (const CRoom* tmpl = Room_GetTemplate(i))
            room->Assign(tmpl, false);
        // instances stay outside the instance map and object lists until applied
        if (!room->LoadState(b, false, form) || !InstancesFit(room->active) || !InstancesFit(room->deactivated))
            return false;
        staged->rooms[static_cast<size_t>(i)] = std::move(room);
    }
    return true;
}

void WriteRooms(IBuffer* b, SaveVariables form)
{
    const int32_t n = Room_Count();
    PutS32(b, n);
    PutS32(b, Room_LastInstanceID());
    PutS32(b, Room_LastTileID());
    for (int32_t i = 0; i < n; ++i) {
        CRoom* room = i < RunRooms_Count() ? RunRooms_Get(i) : nullptr;
        PutFlag(b, room != nullptr);
        if (room != nullptr)
            room->Save(b, form);
    }
}

// Whether an instance of a saved room holds a variable named at run time.
bool AnyRunTimeVariables()
{
    for (int32_t i = 0; i < RunRooms_Count(); ++i) {
        CRoom* room = RunRooms_Get(i);
        if (room == nullptr)
            continue;
        for (const ActiveInstanceList* list : {&room->active, &room->deactivated})
            for (CInstance* at = list->head; at != nullptr; at = at->i_next)
                if (at->HasRunTimeVariables())
                    return true;
    }
    return false;
}

void ForgetInstance(CInstance* instance, void* ids)
{
    static_cast<std::vector<int32_t>*>(ids)->push_back(instance->id);
}

// Replaces the room table's run-time rooms by the staged ones and enters the
// current room's instances into the instance map and their object lists.
void ApplyRooms(StagedRooms& staged, int32_t current)
{
    Startup_RunStep(StartupStep::Room_ReleaseLayerElements);
    CRoom* old = Run_GetCurrentRoom();
    if (old != nullptr)
        Room_DeleteAllInstances(old);
    Object_ClearAllInstanceLists();
    std::vector<int32_t> ids;
    InstanceMap_ForEach(ForgetInstance, &ids);
    for (int32_t id : ids)
        InstanceMap_Remove(id);
    Run_SetCurrentRoom(nullptr, -1);
    RunRooms_FreeAll();
    Room_SetLastInstanceID(staged.lastInstanceId);
    Room_SetLastTileID(staged.lastTileId);
    const int32_t n = static_cast<int32_t>(staged.rooms.size());
    RunRooms_SetCount(n);
    for (int32_t i = 0; i < n; ++i)
        RunRooms_Set(i, staged.rooms[static_cast<size_t>(i)].release());
    CRoom* room = RunRooms_Get(current);
    Run_SetCurrentRoom(room, current);
    Room_ReregisterDormant(room);
    for (CInstance* at = room->deactivated.head; at != nullptr; at = at->i_next)
        InstanceMap_Add(at);
    Startup_RunStep(StartupStep::Room_InitLayers);
    Startup_RunStep(StartupStep::Room_ApplyWindowSize);
}

// ---- The queue ---------------------------------------------------------------------

int32_t s_queuedBuffer = -1;           // a script's buffer (game_load_buffer)
std::unique_ptr<IBuffer> s_queuedFile;  // the bytes of a game_load file

void Refuse(const char* why) { DebugConsole->Output("WARNING: Game load failed, %s\n", why); }

}  // namespace

const char* SaveGame_Refusal()
{
    for (int32_t i = 0; i < RunRooms_Count(); ++i) {
        CRoom* room = RunRooms_Get(i);
        if (room != nullptr && (room->physicsEnabled || room->physicsWorld != nullptr))
            return "ERROR: game_save unavailable for rooms using physics";
    }
    return nullptr;
}

bool SaveGame_Write(IBuffer* buffer)
{
    if (SaveGame_Refusal() != nullptr)
        return false;
    const int32_t refusedBefore = RValue_SerialiseRefusals();
    // The older form is kept for every save it can hold, so that such saves
    // stay as they were.
    const bool namedGlobals = Variable_HasRunTimeGlobals();
    const SaveVariables form = namedGlobals || AnyRunTimeVariables() ? SaveVariables::NAMED : SaveVariables::BY_NUMBER;
    WriteRunState(buffer, form, namedGlobals);
    Variable_SaveGlobals(buffer);
    if (namedGlobals)
        Variable_SaveRunTimeGlobals(buffer);
    WriteRooms(buffer, form);
    IO_SaveVirtualButtons(buffer);
    if (RValue_SerialiseRefusals() != refusedBefore) {
        std::string why = "ERROR: game_save refused: arrays nested deeper than " +
                          std::to_string(VALUE_BYTES_MAX_DEPTH) + " levels cannot be saved";
        Error_Report(why.c_str(), false);
        return false;
    }
    return true;
}

bool SaveGame_Load(IBuffer* buffer)
{
    Reader r(buffer);
    RunState state;
    if (!ReadRunState(r, &state)) {
        Refuse("the data is not a save game");
        return false;
    }
    if (state.gameId != Game_Header().gameId) {
        Refuse("the save game belongs to another game");
        return false;
    }
    const int32_t globalsAt = buffer->Position();
    if (!SkipGlobals(buffer, r) || (state.namedGlobals && !Variable_LoadRunTimeGlobals(buffer, false))) {
        Refuse("its global variables do not fit this game");
        return false;
    }
    StagedRooms staged;
    if (!ReadRooms(buffer, r, state.form, &staged)) {
        Refuse("its rooms are damaged or do not fit this game");
        return false;
    }
    if (state.room < 0 || state.room >= static_cast<int32_t>(staged.rooms.size()) ||
        staged.rooms[static_cast<size_t>(state.room)] == nullptr) {
        Refuse("its current room is not among its rooms");
        return false;
    }
    // The step that saved may have asked for a room change or for the end,
    // a restart or a stop of the game, which the load asks for again; any
    // other word is damage and must not reach the room switch.
    const int32_t pending = state.pendingRoom;
    if (pending != PENDING_NONE && pending != PENDING_END_GAME && pending != PENDING_RESTART_GAME &&
        pending != PENDING_STOP && !Room_Exists(pending)) {
        Refuse("its pending room is not a room of this game");
        return false;
    }
    // the buttons come last and are taken only when whole
    if (!IO_LoadVirtualButtons(buffer)) {
        Refuse("its virtual buttons are damaged");
        return false;
    }
    // Everything was read and fits: apply. The globals were checked by the
    // dry read, so reading them again cannot fail half way.
    const int32_t end = buffer->Position();
    buffer->Seek(eBufferSeek_Start, globalsAt);
    Variable_LoadGlobals(buffer);
    if (state.namedGlobals)
        Variable_LoadRunTimeGlobals(buffer, true);
    buffer->Seek(eBufferSeek_Start, end);
    ApplyRunState(state);
    ApplyRooms(staged, state.room);
    return true;
}

bool Game_SaveBuffer(int32_t bufferIndex)
{
    IBuffer* buffer = Buffer_Get(bufferIndex);
    return buffer != nullptr && SaveGame_Write(buffer);
}

bool Game_SaveFile(const char* name)
{
    if (name == nullptr)
        return false;
    Buffer_Standard buffer(kSaveBufferSize, eBuffer_Grow, 1);
    if (!SaveGame_Write(&buffer))
        return false;
    if (!LoadSave_WriteSaveFile(name, buffer.GetData(), buffer.Position())) {
        DebugConsole->Output("ERROR: game_save could not write %s\n", name);
        return false;
    }
    return true;
}

bool Game_QueueLoadBuffer(int32_t bufferIndex)
{
    if (s_queuedFile != nullptr) {
        DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    if (Buffer_Get(bufferIndex) == nullptr) {
        DebugConsole->Output("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    s_queuedBuffer = bufferIndex;
    return true;
}

bool Game_LoadFile(const char* name)
{
    if (name == nullptr) {
        DebugConsole->Output("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    if (s_queuedFile != nullptr) {
        DebugConsole->Output("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadExistingFile(name, &size);
    if (bytes == nullptr) {
        std::string mapped = LoadSave_SaveFileExists(name) ? LoadSave_SavePath(name) : "";
        DebugConsole->Output("WARNING: Game load failed, %s not found\n", mapped.c_str());
        return false;
    }
    auto buffer = std::make_unique<Buffer_Standard>(size > 0 ? size : 1, eBuffer_Grow, 1);
    buffer->WriteBytes(bytes, 1, size);
    buffer->Seek(eBufferSeek_Start, 0);
    MemoryManager_Free(bytes);
    s_queuedFile = std::move(buffer);
    s_queuedBuffer = -1;
    return true;
}

bool Game_ApplyQueuedLoad()
{
    std::unique_ptr<IBuffer> file = std::move(s_queuedFile);
    IBuffer* buffer = file != nullptr ? file.get() : Buffer_Get(s_queuedBuffer);
    s_queuedBuffer = -1;
    if (buffer == nullptr)
        return false;
    if (!SaveGame_Load(buffer))
        return false;
    // keys held or typed before the load belong to the game left behind
    Startup_RunStep(StartupStep::IO_Clear);
    return true;
}

void Game_ClearQueuedLoad()
{
    s_queuedFile.reset();
    s_queuedBuffer = -1;
}
