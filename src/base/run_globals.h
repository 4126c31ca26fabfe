// The globals of one run of a game: caption texts, score, lives and health,
// the running and restart flags and the step counter.
#pragma once

#include <cstdint>
#include <string>

struct RunGlobals {
    std::string captionScore = "Score: '";
    std::string captionLives = "Lives: ";
    std::string captionHealth = "Health: ";
    bool running = false;
    bool paused = false;
    int32_t transitionKind = 0;
    int32_t score = 0;
    bool showScore = true;
    bool showScoreSet = false;
    int32_t lives = -1;
    bool showLives = false;
    double health = 100.0;
    bool showHealth = false;
    int32_t viewCurrent = 0;
    int32_t cursorSprite = -1;
    int64_t stepCounter = 0;
    int32_t gameId = 0;
    bool restart = false;
    bool firstRun = true;
    bool subGame = false;
    bool debugServerRunning = false;
    bool waitingForDebugger = false;
    /// The debugger's status asked the main loop not to wait for the next frame time.
    bool debuggerPacingOff = false;
    /// fps_real of the last frame (the rate its processing time alone allows).
    double fpsReal = 0;
    bool boundsChecking = true;
};
RunGlobals& Run_Globals();
void Run_InitGlobals();

/// True while the running game was started with a game to return to.
bool Startup_IsSubGame();
