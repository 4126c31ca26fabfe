// What the package loader hands the script engine and asks of it: the code
// and string tables the early pass found, the check of every code entry,
// load errors and code run for no instance. Plain calls from the loader.
#pragma once

#include <cstdint>
#include <string>

/// Takes the code and string tables (and the debug symbols) the early pass
/// found, and names message boxes after the game.
void Script_TakePackageTables();
/// Checks the patched bytecode of every code entry once references are
/// resolved; false with a message naming the entry fails the load.
bool Script_VerifyCode(std::string* error);
/// Runs compiled code by its CODE index for no instance; false when the
/// index names no code.
bool Script_RunCode(int32_t codeIndex);
/// Reports a fatal load error ("Error on load ..."): logged and shown, and
/// recorded in g_LoadErrorShown so the entry does not show it again.
void Script_ShowLoadError(const char* text);
