// The SDL functions the platform layer calls, reached through a table filled
// when SDL is first needed: a run that never opens a window, reads a device
// or a clipboard never loads SDL nor the display and sound libraries it brings.
#pragma once

#include <SDL2/SDL.h>

#define KINET_SDL_FUNCTIONS(X) \
    X(AddEventWatch) \
    X(CaptureMouse) \
    X(ConvertPixels) \
    X(CreateSystemCursor) \
    X(CreateWindow) \
    X(DestroyWindow) \
    X(EventState) \
    X(GL_CreateContext) \
    X(GL_DeleteContext) \
    X(GL_GetCurrentWindow) \
    X(GL_GetDrawableSize) \
    X(GL_MakeCurrent) \
    X(GL_SetAttribute) \
    X(GL_SetSwapInterval) \
    X(GL_SwapWindow) \
    X(GameControllerClose) \
    X(GameControllerGetAttached) \
    X(GameControllerGetAxis) \
    X(GameControllerGetButton) \
    X(GameControllerGetJoystick) \
    X(GameControllerName) \
    X(GameControllerOpen) \
    X(GameControllerRumble) \
    X(GetClipboardText) \
    X(GetClosestDisplayMode) \
    X(GetCurrentVideoDriver) \
    X(GetDesktopDisplayMode) \
    X(GetDisplayDPI) \
    X(GetDisplayUsableBounds) \
    X(GetError) \
    X(GetGlobalMouseState) \
    X(GetHint) \
    X(GetKeyFromScancode) \
    X(GetKeyboardState) \
    X(GetModState) \
    X(GetMouseState) \
    X(GetWindowDisplayIndex) \
    X(GetWindowFlags) \
    X(GetWindowID) \
    X(GetWindowPosition) \
    X(GetWindowSize) \
    X(GetWindowSurface) \
    X(HasClipboardText) \
    X(InitSubSystem) \
    X(IsGameController) \
    X(JoystickClose) \
    X(JoystickGetAttached) \
    X(JoystickGetAxis) \
    X(JoystickGetButton) \
    X(JoystickGetDeviceInstanceID) \
    X(JoystickGetHat) \
    X(JoystickInstanceID) \
    X(JoystickName) \
    X(JoystickNumAxes) \
    X(JoystickNumButtons) \
    X(JoystickNumHats) \
    X(JoystickOpen) \
    X(NumJoysticks) \
    X(PollEvent) \
    X(PushEvent) \
    X(QuitSubSystem) \
    X(RaiseWindow) \
    X(SetClipboardText) \
    X(SetCursor) \
    X(SetHint) \
    X(SetModState) \
    X(SetWindowDisplayMode) \
    X(SetWindowFullscreen) \
    X(SetWindowInputFocus) \
    X(SetWindowMaximumSize) \
    X(SetWindowMinimumSize) \
    X(SetWindowPosition) \
    X(SetWindowSize) \
    X(SetWindowTitle) \
    X(ShowCursor) \
    X(ShowMessageBox) \
    X(ShowSimpleMessageBox) \
    X(ShowWindow) \
    X(StartTextInput) \
    X(UpdateWindowSurface) \
    X(WarpMouseGlobal) \
    X(WasInit) \
    X(free)

struct SdlApi {
#define KINET_SDL_MEMBER(name) decltype(&::SDL_##name) name;
    KINET_SDL_FUNCTIONS(KINET_SDL_MEMBER)
#undef KINET_SDL_MEMBER
};

/// Loads SDL and fills the table on the first call; false when SDL cannot be
/// loaded (the reason is in the engine log). Each way into SDL (window,
/// input, controllers, GL context, message box) asks this first and fails
/// as without a device.
bool Sdl_Load();
/// The table, loading SDL on the first call; when SDL cannot be loaded the
/// process says so on standard error and exits with status 1.
const SdlApi& Sdl_Api();
/// SDL_WasInit without loading SDL for the question: while SDL is not in the
/// process, nothing of it has been started.
uint32_t Sdl_WasInit(uint32_t flags);
/// The file SDL is loaded from (for the few functions taken apart from the
/// table, whose declarations bring in a window system's headers).
const char* Sdl_LibraryFile();
