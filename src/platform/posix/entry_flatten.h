// Files shipped flat beside the executable whose names encode a folder path
// with '@' ("data@levels@one.txt") are moved into those folders at start-up.
#pragma once

#include <string>

/// Moves every plain, visible, writable file of `folder` whose name holds '@'.
/// Returns the number of files moved.
int UnpackFlattenedFiles(const std::string& folder);
/// Moves one file of `folder`; false when the name is refused or the move fails.
/// Refused: no '@', an empty, "." or ".." component, a target that exists, or
/// a folder on the way that is a symbolic link (it could lead outside).
bool UnpackFlattenedFile(const std::string& folder, const std::string& name);
