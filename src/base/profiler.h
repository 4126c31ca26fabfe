// The profiler's timing markers: one node per call path (a marker reached
// through a chain of enclosing markers), frame and step totals, and the
// per-frame sample stream of the debugger mode. Engine phases, scripts and
// built-ins open and close markers while g_ProfilerActive is true.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/clock.h"

/// True only inside a frame in which profiling is enabled and not held;
/// every marker call site tests it first.
extern bool g_ProfilerActive;

/// Kinds of marker (the top 4 bits of a node key).
enum ProfileKind : int32_t { PROFILE_BUILTIN = 0, PROFILE_CODE = 1, PROFILE_PHASE = 6 };

/// Engine phase ids of kind 6.
enum ProfilePhase : int32_t {
    PROFILE_HANDLE_COLLISION = 0,
    PROFILE_COLLISION_INSTANCE = 1,
    PROFILE_COMPUTE_BOUNDING_BOX = 2,
    PROFILE_PRECISE_COLLISION = 3,
    PROFILE_HANDLE_STEP = 4,
    PROFILE_HANDLE_INSTANCE_MOVEMENT = 5,
    PROFILE_PHYSICS_WORLD_UPDATE = 6,
    PROFILE_UPDATE_ACTIVE_LISTS = 7,
    PROFILE_HANDLE_ALARM = 8,
    PROFILE_HANDLE_MOUSE = 9,
    PROFILE_HANDLE_OTHER = 10,
    PROFILE_PARTICLE_UPDATE_ALL = 11,
    PROFILE_DRAW_ROOM = 12,
    PROFILE_DRAW_THE_ROOM = 13,
    PROFILE_GRAPHICS_FLUSH = 14,
    PROFILE_SPRITE_DRAW = 15,
    PROFILE_SPRITE_DRAW_SIMPLE = 16,
    PROFILE_SOUND_TICK = 17,
    PROFILE_ROOM_SPEED_SYNC = 20,
    PROFILE_DO_A_STEP = 21,
    PROFILE_START_FRAME = 25,
    PROFILE_END_FRAME = 26,
};

/// The report name of an engine phase ("<?>" outside the table).
const char* Profiler_PhaseName(int32_t id);

struct ProfileMarker {
    uint64_t key = 0;  ///< kind in the low 32 bits, id in the high 32 bits
    int64_t entry = 0;
    uint64_t start = 0;
};

struct ProfileEntry {
    uint32_t key = 0;  ///< kind << 28 | (id & 0x0FFFFFFF)
    uint64_t calls = 0;
    uint64_t total = 0;
    int32_t firstChild = -1;
    int32_t nextSibling = -1;
    uint32_t frameTime = 0;
};

/// One row of the report: a key's counts and times added over all its paths.
struct ProfileRow {
    uint32_t key = 0;
    uint64_t calls = 0;
    uint64_t total = 0;
};

class Profiler {
public:
    /// Words the sample stream may hold before frames stop adding records
    /// (16 MiB); a debugger status reply drains it.
    static constexpr size_t kMaxSampleWords = 4u * 1024u * 1024u;

    /// File mode with a report path, debugger mode (samples) without.
    void Init(const char* reportPath, int32_t intervalSeconds);
    void Shutdown();
    void SetEnabled(bool on);
    void SetHold(bool on);
    void BeginFrame();
    void EndFrame();
    void BeginStep();
    void EndStep();
    void Push(int32_t kind, int32_t id);
    /// Closes the innermost marker; does nothing when none is open.
    void Pop();
    /// Closes markers until `depth` remain (a run that unwound early).
    void PopTo(size_t depth);
    size_t Depth() const { return m_stack.size(); }
    void ResetTotals();

    /// Entries 1.. folded by key, largest total first.
    std::vector<ProfileRow> FoldedRows() const;

    /// Called when the interval elapses in file mode (the report writer;
    /// nothing is written before it is installed).
    void (*dumpHook)() = [] {};
    /// The clock (microseconds); replaceable for tests.
    int64_t (*clock)() = Timing_Time;

    bool initialised = false, enabled = false, held = false, inFrame = false, collectSamples = false,
         dumpToFile = false;
    std::string reportPath;
    uint64_t lastDumpTime = 0;
    int32_t dumpInterval = 0;
    int32_t frameCount = 0;
    uint64_t overhead = 0, lastFrameOverhead = 0;
    uint64_t frameStart = 0, totalFrameTime = 0, totalFrameToFrame = 0, stepStart = 0, totalStepTime = 0,
             lastStepTime = 0;
    int32_t currentEntry = 0;
    std::vector<ProfileEntry> entries;
    std::vector<int32_t> samples;

private:
    uint64_t Now() const;
    int32_t FindOrAddEntry(int32_t kind, int32_t id);
    void AppendSamples(uint64_t frameTime);

    std::vector<ProfileMarker> m_stack;
};

Profiler& Profiler_Get();

/// Brackets an engine phase with a kind-6 marker while profiling is active.
class ProfileScope {
public:
    explicit ProfileScope(int32_t phase)
    {
        if (g_ProfilerActive) {
            Profiler_Get().Push(PROFILE_PHASE, phase);
            m_open = true;
        }
    }
    ~ProfileScope()
    {
        if (m_open && g_ProfilerActive)
            Profiler_Get().Pop();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    bool m_open = false;
};
