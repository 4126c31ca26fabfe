// The profiler: markers per call path, frame and step totals, the debugger's sample stream.
#include "base/profiler.h"

#include <algorithm>

#include "core/clock.h"
#include "core/file_sandbox.h"
#include "core/process_dir.h"

// Raised only by BeginFrame and dropped by EndFrame, Init, Shutdown, SetEnabled(false) and
// SetHold(true), so a change of mode can stop the markers mid-frame but never start them there.
bool g_ProfilerActive = false;

namespace {
Profiler s_profiler;

// Indexed by phase id, so the order must match ProfilePhase. Ids 18, 19 and 22 to 24 have a name
// here without an enumerator; they keep Start_Frame at 25 and End_Frame at 26.
const char* const kPhaseNames[] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame"};
}  // namespace

Profiler& Profiler_Get() { return s_profiler; }

const char* Profiler_PhaseName(int32_t id)
{
    if (id < 0 || static_cast<size_t>(id) >= sizeof(kPhaseNames) / sizeof(kPhaseNames[0]))
        return "<?>";
    return kPhaseNames[id];
}

uint64_t Profiler::Now() const { return static_cast<uint64_t>(clock()); }

// Only file mode starts enabled; with a null path nothing is measured until SetEnabled(true) and
// the next BeginFrame.
void Profiler::Init(const char* path, int32_t intervalSeconds)
{
    initialised = true;
    dumpToFile = path != nullptr;
    enabled = dumpToFile;
    held = inFrame = false;
    collectSamples = path == nullptr;
    dumpInterval = intervalSeconds;
    lastDumpTime = 0;
    overhead = lastFrameOverhead = 0;
    frameStart = 0;
    m_stack.clear();
    m_stack.reserve(10);
    entries.reserve(128);
    samples.clear();
    if (collectSamples)
        samples.reserve(32768);
    ResetTotals();
    g_ProfilerActive = false;
    reportPath.clear();
    if (path != nullptr) {
        // A bare file name goes to the save folder; a path with a folder is kept.
        std::string p = path;
        if (p.find('/') != std::string::npos) {
            reportPath = p;
        } else {
            // The save folder is made on first use; the report may be first.
            reportPath = LoadSave_SavePath(p.c_str());
            size_t slash = reportPath.rfind('/');
            if (slash != std::string::npos && slash > 0)
                Directory_Create(reportPath.substr(0, slash).c_str());
        }
    }
}

// Drops the root entry too, which Push needs as a parent, so markers may be opened again only
// after Init.
void Profiler::Shutdown()
{
    m_stack = {};
    entries = {};
    samples = {};
    initialised = enabled = false;
    g_ProfilerActive = false;
}

void Profiler::SetEnabled(bool on)
{
    enabled = on;
    if (!on)
        g_ProfilerActive = false;
}

void Profiler::SetHold(bool on)
{
    held = on;
    if (on)
        g_ProfilerActive = false;
}

// Entry 0 is the root of the call tree: it stands for no marker and must exist before any Push.
// The stack is emptied with the tree because its markers hold indexes into the old entries.
void Profiler::ResetTotals()
{
    frameCount = 0;
    totalFrameTime = totalStepTime = totalFrameToFrame = 0;
    m_stack.clear();
    entries.clear();
    entries.push_back(ProfileEntry{});
    currentEntry = 0;
}

void Profiler::BeginFrame()
{
    if (!initialised || !enabled || held) {
        g_ProfilerActive = false;
        // Zero marks a break, so the time spent disabled or held is not added to totalFrameToFrame
        // when profiling resumes.
        frameStart = 0;
        return;
    }
    g_ProfilerActive = true;
    inFrame = true;
    lastFrameOverhead = overhead;
    overhead = 0;
    m_stack.clear();
    currentEntry = 0;
    uint64_t now = Now();
    if (frameStart != 0)
        totalFrameToFrame += now - frameStart;
    frameStart = now;
}

// Searches the children of currentEntry, so the same key under another parent gets its own node.
// Kind 6 with id 21 gives key 0x60000015. Links are indexes rather than pointers because push_back
// may move the entries.
int32_t Profiler::FindOrAddEntry(int32_t kind, int32_t id)
{
    uint32_t key = static_cast<uint32_t>(kind) << 28 | (static_cast<uint32_t>(id) & 0x0FFFFFFFu);
    int32_t last = -1;
    for (int32_t i = entries[currentEntry].firstChild; i >= 0; i = entries[i].nextSibling) {
        if (entries[i].key == key)
            return i;
        last = i;
    }
    ProfileEntry e;
    e.key = key;
    entries.push_back(e);
    int32_t index = static_cast<int32_t>(entries.size() - 1);
    if (last < 0)
        entries[currentEntry].firstChild = index;
    else
        entries[last].nextSibling = index;
    return index;
}

// The cost of the lookup goes into overhead, and start is stored with overhead already taken off.
// With overhead 0, t0 = 100 and t1 = 103, overhead becomes 3 and start 100. If nested markers then
// add 2, a Pop at 150 computes 150 - 5 - 100 = 45: the 47 since t1 less the nested 2.
void Profiler::Push(int32_t kind, int32_t id)
{
    uint64_t t0 = Now();
    int32_t e = FindOrAddEntry(kind, id);
    currentEntry = e;
    ProfileMarker m;
    m.key = static_cast<uint32_t>(kind) | static_cast<uint64_t>(static_cast<uint32_t>(id)) << 32;
    m.entry = e;
    m_stack.push_back(m);
    uint64_t t1 = Now();
    overhead += t1 - t0;
    m_stack.back().start = t1 - overhead;
}

void Profiler::Pop()
{
    // Switching profiling off mid-frame can leave a caller's Pop without its
    // marker (the stack was emptied at frame begin).
    if (m_stack.empty())
        return;
    uint64_t t = Now() - overhead;
    ProfileMarker m = m_stack.back();
    m_stack.pop_back();
    uint64_t elapsed = t - m.start;
    if (m.entry >= 0 && static_cast<size_t>(m.entry) < entries.size()) {
        ProfileEntry& e = entries[static_cast<size_t>(m.entry)];
        e.calls += 1;
        e.total += static_cast<uint32_t>(elapsed);
        e.frameTime += static_cast<uint32_t>(elapsed);
    }
    // Steps back to the enclosing marker's node, or to the root, so the next Push becomes a
    // sibling of the one just closed.
    currentEntry = m_stack.empty() ? 0 : static_cast<int32_t>(m_stack.back().entry);
}

void Profiler::PopTo(size_t depth)
{
    while (m_stack.size() > depth)
        Pop();
}

// Pushes without testing g_ProfilerActive, and EndStep pops whatever is innermost, so markers
// opened within the step must be closed before EndStep.
void Profiler::BeginStep()
{
    stepStart = Now() - overhead;
    lastStepTime = 0;
    Push(PROFILE_PHASE, PROFILE_DO_A_STEP);
}

void Profiler::EndStep()
{
    Pop();
    uint64_t t = Now() - overhead - stepStart;
    totalStepTime += t;
    lastStepTime = t;
}

// A record is frame time, step time and entry count, then three words per entry, root included: 4
// entries make 15 words. With the root alone only the 3 leading words are written.
void Profiler::AppendSamples(uint64_t frameTime)
{
    size_t n = entries.size();
    size_t words = 3 + (n > 1 ? 3 * n : 0);
    // Without a debugger draining the stream, frames past the cap add nothing.
    if (samples.size() + words > kMaxSampleWords)
        return;
    samples.push_back(static_cast<int32_t>(static_cast<uint32_t>(frameTime)));
    samples.push_back(static_cast<int32_t>(static_cast<uint32_t>(lastStepTime)));
    samples.push_back(static_cast<int32_t>(n));
    if (n <= 1)
        return;
    for (ProfileEntry& e : entries) {
        uint32_t kind = e.key >> 28, id = e.key & 0x0FFFFFFFu;
        // Kind and id in decimal: phase 21 becomes 600021.
        samples.push_back(static_cast<int32_t>(kind * 100000u + id));
        samples.push_back(static_cast<int32_t>(e.frameTime));
        e.frameTime = 0;
        // Next sibling in the high half, first child in the low half; -1 turns into 0xFFFF.
        // Sibling 3 without a child gives 0x0003FFFF.
        uint32_t links = (static_cast<uint32_t>(e.nextSibling) << 16) | (static_cast<uint32_t>(e.firstChild) & 0xFFFFu);
        samples.push_back(static_cast<int32_t>(links));
    }
}

void Profiler::EndFrame()
{
    inFrame = false;
    if (!g_ProfilerActive)
        return;
    frameCount += 1;
    uint64_t now = Now();
    uint64_t frameTime = now - overhead - frameStart;
    totalFrameTime += frameTime;
    if (collectSamples)
        AppendSamples(frameTime);
    if (dumpToFile && dumpInterval > 0) {
        // The first measured frame only sets the base, so the first report waits a full interval;
        // the clock counts microseconds, hence the factor on the seconds.
        if (lastDumpTime == 0)
            lastDumpTime = now;
        if (now - lastDumpTime > static_cast<uint64_t>(dumpInterval) * 1000000u) {
            dumpHook();
            lastDumpTime = now;
        }
    }
    g_ProfilerActive = false;
}

// Skips the root. A key reached by two paths with totals 300 and 200 yields one row of 500. Totals
// include nested markers, so rows may add up to more than the frame time. Equal totals keep the
// order in which their keys first appeared.
std::vector<ProfileRow> Profiler::FoldedRows() const
{
    std::vector<ProfileRow> rows;
    for (size_t i = 1; i < entries.size(); ++i) {
        const ProfileEntry& e = entries[i];
        auto it = std::find_if(rows.begin(), rows.end(), [&](const ProfileRow& r) { return r.key == e.key; });
        if (it == rows.end()) {
            rows.push_back(ProfileRow{e.key, e.calls, e.total});
        } else {
            it->calls += e.calls;
            it->total += e.total;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ProfileRow& a, const ProfileRow& b) { return a.total > b.total; });
    return rows;
}
