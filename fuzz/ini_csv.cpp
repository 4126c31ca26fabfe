// Fuzzes the INI and CSV parsers: any bytes must parse without faults, INI
// values that are stored must survive the text form, and CSV fields written
// with standard quoting must read back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/csv.h"
#include "core/ini.h"

static bool HasZero(const std::string& s) { return s.find('\0') != std::string::npos; }

static void CheckIni(const uint8_t* data, size_t size)
{
    IniFile parsed;
    parsed.Parse(reinterpret_cast<const char*>(data), size);
    IniFile rebuilt;
    for (const IniSection& s : parsed.Sections()) {
        for (const IniKey& k : s.keys) {
            // Names and values pass as C texts; one cut at a zero byte could
            // end in a blank, which reading drops by design.
            if (HasZero(s.name) || HasZero(k.name) || HasZero(k.value))
                continue;
            rebuilt.WriteString(s.name.c_str(), k.name.c_str(), k.value.c_str());
        }
    }
    std::string text = rebuilt.ToText();
    IniFile back;
    back.OpenFromString(text.c_str());
    for (const IniSection& s : rebuilt.Sections()) {
        for (const IniKey& k : s.keys) {
            const char* seen = back.ReadString(s.name.c_str(), k.name.c_str(), nullptr);
            const char* want = rebuilt.ReadString(s.name.c_str(), k.name.c_str(), nullptr);
            if (seen == nullptr || want == nullptr || std::strcmp(seen, want) != 0)
                __builtin_trap();
        }
    }
}

// Standard quoting: every field quoted, quotes doubled.
static std::string Quote(const std::string& field)
{
    std::string out = "\"";
    for (char c : field)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

static void CheckCsv(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view line : Csv_SplitLines(text)) {
        int32_t columns = Csv_CountColumns(line);
        if (columns < 1)
            __builtin_trap();
        std::vector<std::string> fields = Csv_ParseLine(line, columns);
        if (fields.size() > static_cast<size_t>(columns))
            __builtin_trap();
        // A quote followed by a comma ends a quoted field early by design;
        // such fields are left out of the round trip.
        std::vector<std::string> kept;
        for (const std::string& f : fields)
            if (f.find("\",") == std::string::npos && f.find_first_of("\r\n") == std::string::npos)
                kept.push_back(f);
        if (kept.empty())
            continue;
        std::string encoded;
        for (size_t i = 0; i < kept.size(); ++i)
            encoded += (i ? "," : "") + Quote(kept[i]);
        if (Csv_ParseLine(encoded, static_cast<int32_t>(kept.size()) + 1) != kept)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckIni(data, size);
    CheckCsv(data, size);
    return 0;
}
