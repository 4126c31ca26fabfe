// The game's one top-level window over SDL, with the event pump that turns
// SDL events into the input, focus, size and close paths.
#pragma once

#include <cstdint>

#include "core/process_end.h"

/// Where window events go; the run layer's window steps install them, and
/// the null row drops every event. Modifier flags: bit 0 shift, bit 1 alt,
/// bit 2 control.
struct WindowHooks {
    static constexpr const char* kName = "window";
    void (*keyDown)(int vk, int modifiers, bool repeat) = [](int, int, bool) {};
    void (*keyUp)(int vk, int modifiers) = [](int, int) {};
    void (*character)(uint32_t codepoint) = [](uint32_t) {};
    void (*mouseMove)(int x, int y) = [](int, int) {};
    /// button 1 left, 2 right, 3 middle.
    void (*mouseDown)(int button, int x, int y) = [](int, int, int) {};
    void (*mouseUp)(int button, int x, int y) = [](int, int, int) {};
    /// Mouse-state flags as for keys plus bit 3 left, 4 right, 5 middle
    /// button; `up` for the wheel turned away from the user.
    void (*wheel)(bool up, int flags, int x, int y) = [](bool, int, int, int) {};
    /// The user finished resizing: the new client size.
    void (*resized)(int width, int height) = [](int, int) {};
    void (*focus)(bool active) = [](bool) {};
    /// Alt+Enter while the full-screen switch is allowed.
    void (*toggleFullscreen)() = [] {};
    /// Alt+F4 (the caller decides whether it ends a sub-game).
    void (*altF4)() = [] {};
    /// The user closed the window; it is destroyed right after this returns,
    /// so whatever draws into it is released here.
    void (*closing)() = [] {};
    /// A joystick or controller was attached or removed.
    void (*deviceChange)() = [] {};
    /// The display is gone (its server ended, or the connection was
    /// killed): called from inside the display call that found out, with
    /// nothing drawn any more releasable. It ends the process, as the null
    /// row does with code 1.
    void (*displayLost)() = [] { Process_EndNow(1); };
};
/// The table the window's events go to (for its owner's install).
WindowHooks& Window_Hooks();

/// Header flags used: bit 0 full screen, 0x40 resizable, 0x4000 borderless.
/// Creates the window (for an OpenGL context) with that client size, centred
/// on the screen; false when SDL cannot, or when no display could be opened
/// and SDL fell back on its own to a video driver that shows nothing.
bool Window_Create(int width, int height, uint32_t headerFlags, const char* title);
/// Why the last Window_Create failed ("" after a success).
const char* Window_LastError();
/// The SDL_Window*, null when there is none.
void* Window_GetHandle();
void Window_Destroy();
/// Shows the window the first time it is called for it (once its first frame
/// is drawn); later calls do nothing.
void Window_Show();
void Window_BringToFront();
void Window_GetClientSize(int* width, int* height);
void Window_SetClientSize(int width, int height, bool centre);
void Window_SetFullscreen(bool on);
bool Window_IsFullscreen();
void Window_SetCaption(const char* text);
/// Screen position of the client area's top-left corner.
void Window_GetPosition(int* x, int* y);
void Window_SetPosition(int x, int y);
/// A system cursor by SDL_SystemCursor number; negative hides the cursor.
void Window_SetCursorShape(int shape);
/// Limits of the client size set by the window built-ins (<= 0: none).
void Window_SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);
/// Whether Alt+Enter may switch full screen (a game option).
void Window_AllowFullscreenSwitch(bool allow);

/// Handles every pending event; false once the window was closed (by the
/// user, or destroyed by another client) or the process asked to quit, after
/// which the main loop ends.
bool Window_PumpEvents();
/// Handles one event (the pump's step; also used by tests).
bool Window_HandleEvent(const void* sdlEvent);
