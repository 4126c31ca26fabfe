// Process-wide flags that event handlers save and restore.
#pragma once

/// The action built-ins' shared relative flag ("argument_relative").
extern bool g_ArgumentRelative;
