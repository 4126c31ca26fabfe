// CSV splitting and field parsing, and the loader that fills a ds_grid.
#include "core/csv.h"

#include <cstring>

#include "core/ds/ds_grid.h"
#include "core/ds/ds_registry.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"

// Turns comma-separated text into a grid of string cells. LoadCsv reads the file into one block,
// cuts it into lines, sizes the grid from the first line's columns and the line count, then parses
// each line into a row. The lines are views into the caller's text, which must outlive them.
// Splitting ignores quotes, so a break inside a quoted field still ends the line.
std::vector<std::string_view> Csv_SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            // CR LF is stepped over as one break; the text a, CR LF, CR LF, b gives three lines,
            // the middle one empty.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

int32_t Csv_CountLines(std::string_view text)
{
    return static_cast<int32_t>(Csv_SplitLines(text).size());
}

// Uses the same quote rules as Csv_ParseLine, so a change to one needs the other. An empty line
// counts as one column.
int32_t Csv_CountColumns(std::string_view line)
{
    int32_t count = 1;
    bool quoted = false;
    bool fieldStart = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ',' && !quoted) {
            ++count;
            fieldStart = true;
            continue;
        }
        if (c == '"') {
            // A quote closes only before a comma or the line end, and opens only as a field's
            // first character: "a,b",c counts 2 columns.
            if (quoted && (i + 1 == line.size() || line[i + 1] == ','))
                quoted = false;
            else if (fieldStart || i == 0)
                quoted = true;
        }
        fieldStart = false;
    }
    return count;
}

std::vector<std::string> Csv_ParseLine(std::string_view line, int32_t maxFields)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool fieldStart = false;
    // Not reset between fields: two lone quotes in one line make one quote.
    bool pendingQuote = false;
    auto close = [&] {
        // Extra fields are dropped, which keeps x below the grid's width in LoadCsv.
        if (static_cast<int32_t>(fields.size()) < maxFields)
            fields.push_back(field);
        field.clear();
    };
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ',' && !quoted) {
            close();
            fieldStart = true;
            continue;
        }
        if (c != '"') {
            field += c;
        } else if (quoted && (i + 1 == line.size() || line[i + 1] == ',')) {
            quoted = false;
        } else if (fieldStart || i == 0) {
            quoted = true;
        } else if (pendingQuote) {
            // The second quote of a pair writes one: "a""b" becomes a"b, while a lone inner quote
            // vanishes.
            field += '"';
            pendingQuote = false;
        } else {
            pendingQuote = true;
        }
        fieldStart = false;
    }
    close();
    return fields;
}

int32_t LoadCsv(const char* name)
{
    int32_t size = 0;
    uint8_t* block = LoadSave_ReadExistingFile(name, &size);
    if (block == nullptr)
        return -1;
    const char* text = reinterpret_cast<const char*>(block);
    // The text ends at the first zero byte, or at size if there is none.
    std::string_view view(text, strnlen(text, static_cast<size_t>(size)));
    std::vector<std::string_view> lines = Csv_SplitLines(view);
    int32_t id = -1;
    if (!lines.empty()) {
        int32_t columns = Csv_CountColumns(lines[0]);
        if (CDS_Grid::SizeOk(columns, static_cast<int32_t>(lines.size())))
            id = DsGrid_Create(columns, static_cast<int32_t>(lines.size()));
        CDS_Grid* grid = g_DsGrids.Get(id);
        for (size_t y = 0; grid != nullptr && y < lines.size(); ++y) {
            std::vector<std::string> fields = Csv_ParseLine(lines[y], columns);
            for (size_t x = 0; x < fields.size(); ++x) {
                RValue cell = RValue_String(fields[x].c_str());
                grid->SetCell(static_cast<int32_t>(x), static_cast<int32_t>(y), &cell);
                RValue_Free(&cell);
            }
        }
    }
    // Freed only now, since the lines point into the block.
    MemoryManager_Free(block);
    return id;
}
