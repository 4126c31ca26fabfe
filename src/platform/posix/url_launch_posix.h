// Hands an address to the desktop's opener (xdg-open) as one argument of a
// new process; no shell reads it.
#pragma once

bool UrlLaunch_Open(const char* url);
