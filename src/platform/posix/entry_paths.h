// Process paths on Linux: the executable's own path and absolute forms of
// user-given paths (argv is already UTF-8).
#pragma once

#include <string>

/// Full path of the running executable; empty when it cannot be read.
std::string Entry_ExecutablePath();
/// Folder part of a path including its last '/', or "" without one.
std::string Entry_FolderOf(const std::string& path);
/// Absolute form of a path: realpath when it exists, else joined onto the
/// working folder and cleaned of "." and ".." lexically.
std::string Entry_AbsolutePath(const std::string& path);
/// Lexical clean-up of an absolute path: no "", "." or ".." components.
std::string Entry_NormalisePath(const std::string& path);
