// Timelines: moments (ascending step numbers, one action each) that
// instances run as their timeline position advances; the registry filled
// from the TMLN chunk; and the per-frame timeline phase.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEvent;
class CRoom;

class CTimeLine {
public:
    CTimeLine() = default;
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    /// Removes every moment; handlers are deleted, script actions dropped.
    void Clear();
    int32_t GetCount() const { return static_cast<int32_t>(m_times.size()); }
    /// The action word of a moment: a CEvent pointer, (script << 1) | 1, or 0.
    intptr_t GetEvent(int32_t index) const;
    int32_t GetTime(int32_t index) const;
    int32_t FindFirstAtOrAfter(double position) const;
    int32_t FindLastAtOrBefore(double position) const;
    int32_t FindMoment(int32_t time) const;
    /// A new script moment at its sorted place; nothing when the time exists.
    void InsertMoment(int32_t time, int32_t script);
    /// The existing moment at that time runs the script instead.
    void AddScript(int32_t time, int32_t script);
    void ClearMomentAt(int32_t time);
    /// Appends a moment with a handler (loading keeps the package's order).
    void AppendEvent(int32_t time, CEvent* event);

private:
    static void Release(intptr_t action);
    std::vector<intptr_t> m_actions;
    std::vector<int32_t> m_times;
};

void TimeLine_Init();
/// Reads a TMLN chunk; false with *error when an entry lies outside the image.
bool TimeLine_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, bool haveCode,
                   std::string* error);
int32_t TimeLine_Count();
bool TimeLine_Exists(int32_t index);
CTimeLine* TimeLine_Get(int32_t index);
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_Find(const char* name);
int32_t TimeLine_Add();
/// Deletes the timeline; every later timeline moves down one index (an
/// instance naming a later index then runs the timeline now there).
bool TimeLine_Delete(int32_t index);
/// Prepares every moment's handler (nothing can fail today).
bool TimeLine_Prepare();
void TimeLine_Free();
/// Installs the moment access that event dispatch uses.
void TimeLine_InstallHooks();

/// The timeline phase over the room's active list.
void HandleTimelines(CRoom* room);
