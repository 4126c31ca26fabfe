// Programs, desktop "open" actions, directories, path splitting, environment,
// directory search and the per-run temporary folder (POSIX implementation).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Splits an argument text into words the way a program's own command line is
/// split: blanks separate, double quotes group (a doubled quote inside quotes
/// is one quote), backslashes are literal unless they precede a quote.
std::vector<std::string> Command_SplitArguments(const char* text);

/// Starts `program` with the split `arguments` (no shell is involved) in
/// `directory` (null or empty: the current one). With `wait` exactly 1 waits
/// for its end, pumping window messages (PumpMessages). False when it cannot
/// start.
bool File_ExecuteProgram(const char* program, const char* arguments, const char* directory, int wait);
/// Opens a file with the desktop (xdg-open); an executable file is started
/// directly with the split `parameters`. True when it was started.
bool File_ExecuteShell(const char* file, const char* parameters, const char* directory);

std::string File_GetCurrentDirectory();
/// True when the name exists and is neither a directory nor a device.
bool File_Exists(const char* name);

bool Directory_Exists(const char* name);
bool Directory_CreateOne(const char* name);
/// Creates the directory and any missing parents; true when it exists after.
bool Directory_Create(const char* name);
/// Deletes the directory with everything in it, never following links.
bool Directory_Destroy(const char* name);

/// Part before the last "\" (else "/"), without it; empty when there is no
/// separator or it is the first character.
std::string Filename_Dir(const char* path);
/// Part after the last "\" (else "/"), or the whole path.
std::string Filename_Name(const char* path);
/// Drive letter and colon, or empty.
std::string Filename_Drive(const char* path);
/// Extension of the file part with its dot, or empty.
std::string Filename_Ext(const char* path);

/// Value of an environment variable; none when it is not set.
std::optional<std::string> Environment_GetVariable(const char* name);
/// The user's home folder: $HOME when it is an absolute path, else the
/// account's home in the password database (a service manager or a
/// container may start the program without HOME); empty when neither knows.
std::string Environment_HomeFolder();
/// A limit that an environment variable may lower: its whole number when it
/// lies between 1 and `limit` - 1, else `limit`.
int32_t Environment_GetLoweredLimit(const char* name, int32_t limit);

/// The per-run temporary folder (value of temp_directory).
const char* File_GetTempDirectory();
/// Creates a private (0700) folder "cv_ttt_XXXXXX" under $TMPDIR, else /tmp.
void TempDirectory_Init();
/// Deletes the temporary folder and its content.
void TempDirectory_Shutdown();
/// The same, async-signal-safe, for every way the process ends (exit,
/// out of memory, signals), together with the files still being written
/// beside their targets (core/file_replace.h); does nothing once they are
/// gone.
void TempDirectory_RemoveNow();

/// Directory search: adds to `names` the entries matching `mask1`, then
/// `mask2` (wild cards in the last component; "*.*" matches every name),
/// dropping "." and ".." and exact duplicates. Folders count only with
/// attribute bit 16; other entries when `attributes` has no bit but 16, or
/// shares a bit with theirs.
void File_FindAll(std::vector<std::string>& names, const char* mask1, const char* mask2, int attributes);
/// Attribute bits (read-only 1, hidden 2, directory 16, archive 32) of a
/// path; 0 when it does not exist.
int File_GetAttributes(const char* path);
