// Handle table for .s items and the package string constants.
#include "script/vm_string_table.h"

#include <vector>

// Maps 32-bit handles to RefString pointers. Adding a record fills a freed slot or grows the
// table; taking one empties its slot and queues the handle for reuse. The package and debugger
// strings are separate arrays, kept by pointer and read by index.
static std::vector<RefString*> s_records{nullptr};  // slot 0: the null record
static std::vector<uint32_t> s_free;
static int32_t s_live = 0;

static const char* const* s_pkgStrings = nullptr;
static int32_t s_pkgCount = 0;
static const char* const* s_dbgStrings = nullptr;
static int32_t s_dbgCount = 0;

uint32_t VMStr_Add(RefString* record)
{
    if (record == nullptr)
        return 0;
    ++s_live;
    // Last freed, first reused: after handles 3 and 5 are taken, the next add returns 5, so a
    // handle must not be used once taken.
    if (!s_free.empty()) {
        uint32_t h = s_free.back();
        s_free.pop_back();
        s_records[h] = record;
        return h;
    }
    s_records.push_back(record);
    return static_cast<uint32_t>(s_records.size() - 1);
}

RefString* VMStr_Take(uint32_t handle)
{
    // Refusing an empty slot keeps a second take from queuing the handle twice, which would give
    // two records one slot.
    if (handle == 0 || handle >= s_records.size() || s_records[handle] == nullptr)
        return nullptr;
    RefString* record = s_records[handle];
    s_records[handle] = nullptr;
    s_free.push_back(handle);
    --s_live;
    return record;
}

RefString* VMStr_Peek(uint32_t handle)
{
    return handle < s_records.size() ? s_records[handle] : nullptr;
}

uint32_t VMStr_NewText(const char* text)
{
    if (text == nullptr)
        return 0;
    RValue v;
    RValue_InitString(&v, text);
    // The record's reference moves into the table, so v is not released here.
    return VMStr_Add(v.pRefString);
}

int32_t VMStr_LiveCount() { return s_live; }

void VM_SetPackageStrings(const char* const* texts, int32_t count)
{
    s_pkgStrings = texts;
    // A null array forces the count to 0, so every index lookup yields null.
    s_pkgCount = texts != nullptr ? count : 0;
}

int32_t VM_PackageStringCount() { return s_pkgCount; }

const char* VM_PackageString(int32_t index)
{
    return index >= 0 && index < s_pkgCount ? s_pkgStrings[index] : nullptr;
}

void VM_SetDebugStrings(const char* const* texts, int32_t count)
{
    s_dbgStrings = texts;
    s_dbgCount = texts != nullptr ? count : 0;
}

const char* VM_DebugString(int32_t index)
{
    return index >= 0 && index < s_dbgCount ? s_dbgStrings[index] : nullptr;
}
