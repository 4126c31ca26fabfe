// Event handlers: CEvent, a reference from an object's event table to the
// compiled code of one event (the code itself belongs to the code list).
#pragma once

#include <cstdint>

class CCode;
class CInstance;

/// Event types (the object's twelve event arrays).
enum EventType : int32_t {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_UNUSED = 11,
};

/// Sub-numbers of the other events.
enum OtherEvent : int32_t {
    OTHER_OUTSIDE = 0,
    OTHER_BOUNDARY = 1,
    OTHER_GAME_START = 2,
    OTHER_GAME_END = 3,
    OTHER_ROOM_START = 4,
    OTHER_ROOM_END = 5,
    OTHER_NO_MORE_LIVES = 6,
    OTHER_ANIMATION_END = 7,
    OTHER_END_OF_PATH = 8,
    OTHER_NO_MORE_HEALTH = 9,
    OTHER_USER0 = 10,
    OTHER_OUTSIDE_VIEW0 = 40,   ///< outside view 0; views 1 to 7 follow
    OTHER_BOUNDARY_VIEW0 = 50,  ///< boundary of view 0; views 1 to 7 follow
};

/// "event_type" while a timeline moment runs.
constexpr int32_t EVENT_TYPE_TIMELINE = 100000;

class CEvent {
public:
    CEvent() = default;
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    /// Attaches the code of CODE entry `codeIndex` (only with a CODE chunk;
    /// otherwise the handler stays unloaded).
    bool LoadCode(int32_t codeIndex, bool haveCode);
    /// Marks the handler loaded with a code object made elsewhere (tests,
    /// handlers made at run time). The code is not owned.
    void SetCode(CCode* code);
    bool Prepare() { return true; }
    /// Runs the code with self and other; errors are reported, not fatal.
    void Execute(CInstance* self, CInstance* other);
    bool IsLoaded() const { return loaded; }

    CCode* code = nullptr;
    bool loaded = false;

private:
    /// The code was made by LoadCode: nothing else frees it, so the handler
    /// does (it leaves the code list as it goes).
    bool m_madeCode = false;
};
