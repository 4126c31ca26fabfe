// Language table: L records of {language, region, E strings} over E entry names.
#include "run/language.h"

#include <cstring>
#include <vector>

namespace {
// The pointers refer to text inside the package image and own nothing, so the table must be
// cleared or reloaded before that image is released.
struct LanguageRecord {
    const char* language = nullptr;
    const char* region = nullptr;
    std::vector<const char*> strings;
};
std::vector<const char*> s_entryNames;
std::vector<LanguageRecord> s_records;
// Index into s_records, or -1 while nothing is selected.
int s_selected = -1;

// A null text equals nothing, not even another null.
bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
}  // namespace

bool Language_NeededSize(const ByteView& image, uint32_t p, uint32_t length, uint64_t* needed)
{
    // The header is three words, with the language count at byte 4 and the entry count at byte 8.
    if (length < 12)
        return false;
    // With 2 languages and 3 entries the payload holds 3 header words, 3 names and 2 * (3 + 2)
    // record words: 16 words, or 64 bytes.
    int32_t l = image.I32(p + 4);
    int32_t e = image.I32(p + 8);
    if (l <= 0 || e <= 0) {
        *needed = 12;
        return true;
    }
    *needed = 4ull * (3 + static_cast<uint64_t>(e) + static_cast<uint64_t>(l) * (static_cast<uint64_t>(e) + 2));
    return true;
}

bool Language_TextsOk(const ByteView& image, uint32_t p)
{
    int32_t l = image.I32(p + 4);
    int32_t e = image.I32(p + 8);
    if (l <= 0 || e <= 0)
        return true;
    // The word count of Language_NeededSize less the three header words; each of these words is a
    // text offset.
    uint64_t words = static_cast<uint64_t>(e) + static_cast<uint64_t>(l) * (static_cast<uint64_t>(e) + 2);
    for (uint64_t i = 0; i < words; ++i)
        if (!image.TextOk(image.U32(p + 12 + 4 * i)))
            return false;
    return true;
}

void Language_Clear()
{
    s_entryNames.clear();
    s_records.clear();
    s_selected = -1;
}

void Language_Load(const ByteView& image, uint32_t p)
{
    // Clearing comes first, so an empty table also drops the previous one and its selection.
    Language_Clear();
    int32_t l = image.I32(p + 4);
    int32_t e = image.I32(p + 8);
    if (l <= 0 || e <= 0)
        return;
    // One cursor walks the names, then each record's language, region and strings, so strings[i]
    // belongs to s_entryNames[i].
    uint32_t at = p + 12;
    for (int32_t i = 0; i < e; ++i, at += 4)
        s_entryNames.push_back(image.Text(image.U32(at)));
    s_records.resize(l);
    for (LanguageRecord& r : s_records) {
        r.language = image.Text(image.U32(at));
        r.region = image.Text(image.U32(at + 4));
        at += 8;
        for (int32_t i = 0; i < e; ++i, at += 4)
            r.strings.push_back(image.Text(image.U32(at)));
    }
    // The first record is the default until Language_Select picks another.
    s_selected = 0;
}

void Language_Select(const char* language, const char* region)
{
    if (language == nullptr || region == nullptr || s_records.empty())
        return;
    int candidate = -1;
    for (size_t i = 0; i < s_records.size(); ++i) {
        const LanguageRecord& r = s_records[i];
        if (!Same(r.language, language))
            continue;
        if (Same(r.region, region)) {
            s_selected = static_cast<int>(i);
            return;
        }
        // The first record of the language is the fallback, but one without a region replaces it.
        // With en-GB, en and en-US loaded, asking for en-AU selects plain en.
        if (candidate < 0 || (r.region == nullptr || r.region[0] == '\0'))
            candidate = static_cast<int>(i);
    }
    // With no record in the wanted language the first record is used, so a loaded table keeps a
    // valid selection.
    s_selected = candidate >= 0 ? candidate : 0;
}

bool Language_GetSelected(std::string* language, std::string* region)
{
    language->clear();
    region->clear();
    if (s_selected < 0 || static_cast<size_t>(s_selected) >= s_records.size())
        return false;
    const LanguageRecord& r = s_records[s_selected];
    *language = r.language != nullptr ? r.language : "";
    *region = r.region != nullptr ? r.region : "";
    return true;
}

int Language_SelectedIndex() { return s_selected; }
