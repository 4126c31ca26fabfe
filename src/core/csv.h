// CSV loading: comma-separated text into a new ds_grid of string cells. The
// first line fixes the column count, the number of lines the row count.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// Number of lines: breaks (CR, LF or the pair CR LF) plus one when text
/// follows the last break.
int32_t Csv_CountLines(std::string_view text);
/// The lines themselves, without their breaks.
std::vector<std::string_view> Csv_SplitLines(std::string_view text);
/// Number of fields of one line.
int32_t Csv_CountColumns(std::string_view line);
/// The first `maxFields` fields of one line with their quoting undone.
std::vector<std::string> Csv_ParseLine(std::string_view line, int32_t maxFields);

/// Reads a file (save copy first) into a new grid; its id, or -1 when the file
/// is in neither place, holds no text, or the grid cannot be made.
int32_t LoadCsv(const char* name);
