// Files written under a temporary name in their target's folder and put in
// place by one rename once whole: nobody sees half a file, and a write that
// fails leaves the old file as it was. A file still being written is removed
// at every way the process ends (see FileReplace_EndWrites), and one
// that a killed process left by a later run (FileReplace_RemoveOrphans).
#pragma once

#include <cstddef>
#include <string>

struct ReplaceFile {
    int folder = -1;   ///< the target's folder
    int fd = -1;       ///< the temporary file while it is written
    std::string temp;  ///< its name in the folder
    std::string name;  ///< the target's name in the folder
    int slot = -1;     ///< its entry in the table of partial files
};

/// Starts writing `path`, whose folder must exist: a new, empty temporary
/// file beside it. False when it cannot be made.
bool FileReplace_Begin(ReplaceFile* file, const std::string& path);
/// Appends bytes; false when not all of them could be written (a full disk).
bool FileReplace_Write(ReplaceFile* file, const void* data, size_t size);
/// Flushes the bytes to the disk and closes the temporary file, which stays
/// for FileReplace_Commit; false (and the file removed) on failure.
bool FileReplace_Finish(ReplaceFile* file);
/// Finishes when still open, then renames the file onto its target; true
/// when the target now holds it. On failure the temporary file is removed.
bool FileReplace_Commit(ReplaceFile* file);
/// Removes the temporary file; nothing when there is none.
void FileReplace_Discard(ReplaceFile* file);
/// True while a temporary file exists.
inline bool FileReplace_Active(const ReplaceFile& file) { return file.folder >= 0; }

/// Removes every temporary file not yet committed or discarded. Safe in a
/// signal handler.
void FileReplace_RemovePartialsNow();
/// For the ends of the process: from now on no temporary file is made (a
/// begin fails), and those being made or written are removed. Safe in a
/// signal handler.
void FileReplace_EndWrites();
/// Removes, anywhere under `folder`, the temporary files of processes that
/// are gone (a run killed while writing): regular files named as this
/// program names them, after a process that no longer exists.
void FileReplace_RemoveOrphans(const std::string& folder);
