// The debugger link's program-wide state: connection, wait, pause, announcement, console text.
#include "debug/debug_session.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "base/profiler.h"
#include "core/clock.h"
#include "core/console.h"
#include "debug/debug_breakpoints.h"
#include "debug/debug_pick.h"
#include "debug/debug_commands.h"
#include "debug/debug_handles.h"
#include "debug/debug_modal.h"
#include "debug/debug_step.h"
#include "debug/debug_watch.h"
#include "debug/debug_token.h"
#include "net/packet_header.h"
#include "base/run_globals.h"
#include "script/startup_registry.h"

namespace {

// Console text is kept from the server's start to its close. Lines come from
// any thread, and may come while static objects are torn down at exit: the
// flag is constant-initialised and never destroyed.
constinit std::atomic<bool> s_keepingLog{false};

void OnConnect()
{
    DebugSession& s = Debug_Session();
    s.connected = true;
    DebugConsole->Output("Debugger connected\n");
    DebuggerDestroyIPSocket();
}

void OnDisconnect()
{
    // The service thread of a modal dialog leaves it to the main thread.
    if (Debug_InModal()) {
        Debug_Session().connected = false;
        DebugModal_Queue(nullptr, 0);
        return;
    }
    Debug_OnDisconnect();
}

void SendReply()
{
    DebugSession& s = Debug_Session();
    s.reply.Patch(4, static_cast<uint32_t>(s.reply.Size()));
    s.link.Send(s.reply.Bytes().data(), s.reply.Size());
}

}  // namespace

DebugSession& Debug_Session()
{
    static DebugSession session;
    return session;
}

bool DebugServer_Start(int32_t port, const std::string& tokenFolder)
{
    DebugSession& s = Debug_Session();
    DebugConsole->Output("Creating Debugger server port:%d\n", port);
    std::string tokenFile;
    if (!DebugToken_Make(tokenFolder, &s.token, &tokenFile)) {
        DebugConsole->Output("No debugger token could be made\n");
        return false;
    }
    if (!tokenFile.empty())
        OutputConsole->Output("Debugger token file: %s\n", tokenFile.c_str());
    if (!s.link.Start(port, s.token))
        return false;
    s.link.onPacket = ProcessDebugPacket;
    s.link.onConnect = OnConnect;
    s.link.onDisconnect = OnDisconnect;
    s_keepingLog = true;
    return true;
}

void DebugServer_Close()
{
    DebugSession& s = Debug_Session();
    Debug_EndModal();
    s_keepingLog = false;
    DebuggerDestroyIPSocket();
    s.link.onDisconnect = nullptr;
    s.link.Close();
    s.connected = false;
    Debug_FreeWatchInstance();
    Debug_ClearHandles();
}

void Debug_OnDisconnect()
{
    DebugSession& s = Debug_Session();
    DebugBreakpoints_Clear();
    Debug_ClearHandles();
    Debug_SetPaused(false);
    Debug_StopStepping();
    Run_Globals().debuggerPacingOff = false;
    Profiler_Get().SetEnabled(false);
    // A new debugger may already hold the link once a modal dialog ended.
    s.connected = s.link.Connected();
    DebugConsole->Output("Debugger disconnected\n");
}

bool Debug_IsConnected() { return Debug_Session().connected; }

void Debug_SetPaused(bool paused)
{
    Debug_Session().pauseRequested = false;
    Run_Globals().paused = paused;
    Profiler_Get().SetHold(paused);
}

bool Debug_IsPaused() { return Run_Globals().paused; }

void Debug_Tick()
{
    DebugSession& s = Debug_Session();
    if (!s.link.Listening())
        return;
    s.lastService = Timing_Time();
    s.betweenFrames = true;
    DebugBreakpoints_PollLink();
    s.betweenFrames = false;
    RunGlobals& run = Run_Globals();
    if (run.waitingForDebugger && !run.paused) {
        run.waitingForDebugger = false;
        Startup_RunStep(StartupStep::Run_StartFirstRoom);
    }
    PingIP();
    if (s.pauseRequested)
        Debug_SetPaused(true);
    if (run.paused) {
        Debug_PickInstance();
        return;
    }
    s.fpsSum += Debug_FpsReal();
    ++s.fpsCount;
}

void Debug_PollFromScript()
{
    DebugSession& s = Debug_Session();
    // Code a request runs (a watch) must not serve the link again inside it.
    if (!s.connected || s.serving || Timing_Time() - s.lastService <= DEBUG_SCRIPT_POLL_US)
        return;
    s.lastService = Timing_Time();
    DebugBreakpoints_PollLink();
}

void Debug_PausedWait(int64_t microseconds)
{
    DebugLink& link = Debug_Session().link;
    if (!link.Listening()) {
        Timing_Wait(microseconds);
        return;
    }
    // At least a frame's time (a game waiting for its first room has no
    // rate yet), rounded up so the next frame finds its time passed.
    int64_t wait = std::max<int64_t>(microseconds, DEBUG_PAUSED_FRAME_US);
    link.Wait(static_cast<int>((wait + 999) / 1000));
    PumpMessages();
}

void Debug_AppendLog(const char* text)
{
    if (!s_keepingLog)
        return;
    DebugSession& s = Debug_Session();
    std::lock_guard<std::mutex> lock(s.logMutex);
    if (!s.logMade) {
        s.log.reserve(DEBUG_LOG_BLOCK);
        s.logMade = true;
    }
    size_t n = std::strlen(text);
    if (s.log.size() + n > DEBUG_LOG_LIMIT)
        return;
    s.log.append(text, n);
}

void Debug_WriteLog(DebugWriter& out)
{
    DebugSession& s = Debug_Session();
    std::lock_guard<std::mutex> lock(s.logMutex);
    out.Text(s.log);
    s.log.clear();
}

void Debug_WritePendingMessage(DebugWriter& out)
{
    DebugSession& s = Debug_Session();
    out.Text(s.pendingMessage);
    s.pendingMessage.clear();
}

void ProcessDebugPacket(const uint8_t* packet, size_t length)
{
    uint32_t command = Net_ReadWord(packet + 12);
    // While a modal dialog blocks the main thread only status is answered.
    if (Debug_InModal() && command != 1) {
        DebugModal_Queue(packet, length);
        return;
    }
    DebugSession& s = Debug_Session();
    struct ServingMark {
        bool& flag;
        explicit ServingMark(bool& f) : flag(f) { flag = true; }
        ~ServingMark() { flag = false; }
    } serving(s.serving);
    s.reply.Clear();
    // Arrays the game let go of drop out of the handle table (main thread).
    if (!Debug_InModal())
        Debug_SweepHandles();
    DebugReader args(packet + 16, length - 16);
    switch (command) {
    case 2:
        Debug_SendGameStructure(s.reply);
        SendReply();
        return;
    case 3:
        // Code stopped at an instruction stays there, even when a resume
        // came in the same read; code running now (served from inside it)
        // finishes its frame first: the game pauses between frames.
        Debug_StopStepping();
        if (s.betweenFrames || Debug_IsPaused() || Debug_PausedContext() != nullptr)
            Debug_SetPaused(true);
        else
            s.pauseRequested = true;
        return;
    case 4:
        Debug_StopStepping();
        Debug_SetPaused(false);
        return;
    case 6:
        Debug_Step(args);
        return;
    case 9:
        Debug_SetBreakpoints(args);
        return;
    case 14:
        Debug_RestartGame();
        return;
    case 15:
        s.reply.U32(NET_DEBUG_MAGIC);
        s.reply.U32(16);
        s.reply.U32(15);
        s.reply.S32(s.pickedId);
        SendReply();
        return;
    case 1: case 7: case 8: case 10: case 11: case 12: case 13: case 16: case 17: case 18: case 19:
        break;
    default:
        OutputConsole->Output("ProcessDebugPacket called with unknown command %d\n", static_cast<int>(command));
        return;
    }
    s.reply.U32(NET_DEBUG_MAGIC);
    s.reply.U32(0);
    s.reply.U32(command);
    if (!Debug_ReplyRead(command, args, s.reply)) {
        DebugConsole->Output("Debugger request %d is short: dropped\n", static_cast<int>(command));
        return;
    }
    SendReply();
}
