// What the store layer needs from the system: the client library loaded at
// run time, the small file written beside the program, the user's language
// and region and whether the machine is on a network. The platform back end
// installs the row; without one the library never loads and the queries
// answer as a machine with no locale and no network.
#pragma once

#include <string>

struct StorePlatform {
    /// The library handle, or null with the loader's message in `error`.
    void* (*openLibrary)(const std::string& gameFolder, std::string* error);
    /// The address of a named function, or null.
    void* (*librarySymbol)(void* library, const char* name);
    void (*closeLibrary)(void* library);
    /// Replaces a small file with `text` without following a link at its place.
    bool (*writeFileNoFollow)(const std::string& path, const std::string& text);
    /// The folder holding `path`.
    std::string (*folderOf)(const std::string& path);
    /// The user's language and region codes.
    std::string (*language)();
    std::string (*region)();
    /// True when an interface other than loopback is up.
    bool (*networkConnected)();
};

/// Installs the row; null puts the null row back.
void Store_SetPlatform(const StorePlatform* platform);
const StorePlatform& Store_Platform();
