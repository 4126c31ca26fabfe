// The debugger link's program-wide state: the server and its client, the
// wait for the debugger before the first room, pause and resume, the
// announcement, and the console text collected for the debugger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "debug/debug_link.h"
#include "debug/debug_wire.h"

/// Console text kept for the debugger between two replies.
constexpr size_t DEBUG_LOG_BLOCK = 32768;
/// Longest text the block may hold (a line that would pass it is dropped).
constexpr size_t DEBUG_LOG_LIMIT = 32766;
/// Microseconds between two announcements.
constexpr int64_t DEBUG_ANNOUNCE_PERIOD_US = 500000;
/// Microseconds between two services of the link from running code.
constexpr int64_t DEBUG_SCRIPT_POLL_US = 500000;
/// Longest a paused game waits for the debugger between two frames.
constexpr int64_t DEBUG_PAUSED_FRAME_US = 16667;
/// The announcement sent to the debugger's address (8 bytes, no terminator).
constexpr char DEBUG_ANNOUNCEMENT[9] = "KINETDBG";

struct DebugSession {
    DebugLink link;
    DebugWriter reply;
    std::string token;
    bool connected = false;
    /// A request is being answered (its code must not poll the link).
    bool serving = false;
    int32_t stepMode = -1;
    /// The link is served between two frames (no game code runs).
    bool betweenFrames = false;
    /// A pause asked for while code runs: the game stops after the frame.
    bool pauseRequested = false;
    int32_t pickedId = -1;
    bool pickButtonDown = false;  ///< the left button as picking last saw it
    int64_t lastService = 0;
    double fpsSum = 0;
    int32_t fpsCount = 0;
    bool logMade = false;
    // Console lines may come from any thread.
    std::mutex logMutex;
    std::string log;
    std::string pendingMessage;
    // Announcement: UDP socket (-1 none), address and port, last send.
    int announceSocket = -1;
    std::string announceAddress;
    int32_t announcePort = 0;
    int64_t lastAnnounce = 0;
};
DebugSession& Debug_Session();

/// Makes the token and starts the server on `port`; false (logged) when
/// either fails. `tokenFolder` holds the token file when one is written.
bool DebugServer_Start(int32_t port, const std::string& tokenFolder);
void DebugServer_Close();
bool Debug_IsConnected();
void Debug_SetPaused(bool paused);
bool Debug_IsPaused();

/// The per-frame service (main loop, and the debug run now and then).
void Debug_Tick();

/// Called by long-running code: serves the link when half a second has
/// passed since its last service.
void Debug_PollFromScript();
/// The frame wait while the game is paused: blocks on the link until a
/// request arrives or the time (at least a frame's) passes.
void Debug_PausedWait(int64_t microseconds);

/// Starts announcing to `address`:`port` when it is a loopback address;
/// any other address is logged and ignored.
void DebuggerCreateIPSocket(const std::string& address, int32_t port);
void DebuggerDestroyIPSocket();
void PingIP();

/// Console text for the debugger (the console's debug log, kept while the
/// server listens); Debug_WriteLog writes it as a text and empties the block.
void Debug_AppendLog(const char* text);
void Debug_WriteLog(DebugWriter& out);
void Debug_WritePendingMessage(DebugWriter& out);

/// What a closed debugger connection undoes: breakpoints, pause, stepping.
void Debug_OnDisconnect();

/// One whole request from the debugger.
void ProcessDebugPacket(const uint8_t* packet, size_t length);
