// Keeping the debugger link alive while a modal dialog blocks the main
// thread: a service thread polls the link and answers status requests; the
// other requests wait for the main thread, since the interpreter and the
// containers are only touched there.
#pragma once

#include <cstddef>
#include <cstdint>

/// Around a modal dialog (hooked into the dialogs by the module).
void Debug_BeginModal();
void Debug_EndModal();
/// True while the service thread owns the link.
bool Debug_InModal();
/// Holds a request (or a disconnect, with a null packet) for the main
/// thread; they are carried out, in order, when the dialog ends.
void DebugModal_Queue(const uint8_t* packet, size_t length);
