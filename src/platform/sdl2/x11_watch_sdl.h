// The X display under the game's window, watched with handlers of our own.
// Xlib's default handlers end the process through exit() on any protocol
// error and when the connection breaks; here a window destroyed by another
// client ends the run as a close does, and a lost display (the server ended,
// the connection killed) goes to the caller's end of the process. Num Lock
// on that display is set from here too.
#pragma once

struct SDL_Window;

/// Watches `window` when SDL made it on X11 (nothing otherwise): installs
/// the error handlers (again after SDL's video start put its own in place)
/// and the watch for its destruction, and has a write to the connection
/// after the server closed it fail instead of raising SIGPIPE. `displayLost` is called, from inside
/// the display call that found the connection broken or an error that names
/// nothing of the window's, and must end the process.
void X11Watch_Start(SDL_Window* window, void (*displayLost)());
/// The window is about to be destroyed by the program itself: its
/// destruction and the errors that name it from now on are expected.
void X11Watch_Stop();
/// Whether another client destroyed the watched window.
bool X11Watch_WindowGone();
/// Asks the server whether the watched window still exists (a round trip);
/// true when nothing is watched.
bool X11Watch_WindowThere();
/// Takes in the events the connection has already received. SDL looks only
/// at events in Xlib's queue and at the socket, so an event read from the
/// socket during some other call (a reply awaited) would wait there until
/// the next one arrives: a window's destruction, or a key, seen seconds
/// late or never.
void X11Watch_ReadPending();
/// Locks or unlocks Num Lock on the watched window's display (nothing when
/// no window is watched).
void X11Watch_SetNumLock(bool on);
