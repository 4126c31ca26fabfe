// Member reads, writes and deletes of object values for the interpreter's
// JavaScript-mode scopes, through the language-level property operations (so
// internal names stay out of reach).
#pragma once

/// Replaces the interpreter's member forms; the other scopes keep theirs.
void JS_InstallVariableHooks();
