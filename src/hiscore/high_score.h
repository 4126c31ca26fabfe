// The game's table of ten best scores and its file "hiscore.dat" in the save
// folder: filled with defaults at start-up, loaded when the built-ins are
// registered, written back at shutdown when it changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t HIGHSCORE_ROWS = 10;
/// Longest name a file may hold; a longer length ends the reading.
constexpr uint32_t HIGHSCORE_MAX_NAME = 256;
/// Largest "hiscore.dat" read: ten rows of the longest names and more.
constexpr int32_t HIGHSCORE_MAX_FILE = 64 * 1024;

struct HighScoreRow {
    bool hasName = false;  ///< false: a row without a name
    std::string name;
    int32_t score = 0;
};

/// Every row gets the default name and score 0; the changed flag stays.
void HighScore_Init();
void HighScore_Clear();
/// The name new rows get by default ("<nobody>" until replaced).
void HighScore_SetDefaultName(const char* name);
/// Row 1 to 10: a copy of the name (null becomes the empty text) and the score.
void HighScore_Set(int32_t row, const char* name, int32_t score);
/// Row 1 to 10; an empty text (and 0) outside the table.
std::string HighScore_GetName(int32_t row);
int32_t HighScore_GetValue(int32_t row);
const HighScoreRow* HighScore_GetRow(int32_t row);
/// Replaces row 1 to 10 as it is (a row without a name included).
void HighScore_SetRow(int32_t row, const HighScoreRow& value);
/// Inserts below every row whose score is not lower; the old row 10 drops
/// out. Nothing changes when no row is lower.
void HighScore_Add(const char* name, int32_t score);
/// Position of the last inserted row (1 to 10), 0 before any.
int32_t HighScore_LastInserted();
bool HighScore_Changed();
void HighScore_SetChanged(bool changed);

/// The bytes of the table's file.
std::vector<uint8_t> HighScore_ToBytes();
/// Reads rows from a file image; a row that does not fit, or a name longer
/// than 256 bytes, ends the reading (that row and the rest keep what they
/// held). False, with the table untouched, for an image that is not a table.
bool HighScore_FromBytes(const uint8_t* bytes, size_t length);

/// Writes the table to a mapped path by temporary file and rename; the
/// changed flag is cleared only when the file was written.
bool HighScore_Save(const std::string& path);
/// Loads the table from a mapped path when it holds one; clears the changed
/// flag in every case.
void HighScore_Load(const std::string& path);
/// "hiscore.dat" of the save folder: load at start, save at shutdown when changed.
void HighScore_LoadAtStart();
void HighScore_SaveIfChanged();
