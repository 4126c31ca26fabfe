// The owners of the hook tables and the tables installed so far.
#include "core/hook_table.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace {
// Keyed by claim name, which for a shared table can name a field or group instead of the table.
std::map<std::string, std::string> s_hookOwners;
bool s_hookClash = false;
// Views hold raw pointers, so tables, null rows and name texts must outlive them.
std::vector<HookTableView> s_tables;
}  // namespace

bool Hooks_Claim(const char* table, const char* owner)
{
    // On a duplicate, emplace keeps the first owner; the same owner may claim again and still gets
    // true.
    auto [it, added] = s_hookOwners.emplace(table, owner);
    if (!added && it->second != owner) {
        std::fprintf(stderr, "Hook table %s is installed by %s and by %s\n", table, it->second.c_str(), owner);
        s_hookClash = true;
        return false;
    }
    return true;
}

bool Hooks_ClaimsHeld() { return !s_hookClash; }

void Hooks_ClearClaims()
{
    s_hookOwners.clear();
    s_hookClash = false;
    s_tables.clear();
}

// The returned reference holds only until another table is remembered, since push_back may move
// the views.
HookTableView& Hooks_Remember(const char* name, const char* owner, const void* table, const void* nullRow, size_t size)
{
    for (HookTableView& view : s_tables)
        if (view.table == table) {
            // Hooks_LeaveUnset passes no owner, so a later install fills it in; the first owner
            // given stays.
            if (view.owner == nullptr)
                view.owner = owner;
            return view;
        }
    HookTableView view;
    view.name = name;
    view.owner = owner;
    view.table = table;
    view.nullRow = nullRow;
    // With 8-byte pointers, a 24-byte table has 3 slots.
    view.slotCount = size / sizeof(void (*)());
    s_tables.push_back(std::move(view));
    return s_tables.back();
}

std::vector<std::string> Hooks_UnsetFields()
{
    constexpr size_t kSlot = sizeof(void (*)());
    std::vector<std::string> unset;
    for (const HookTableView& view : s_tables)
        for (size_t i = 0; i < view.slotCount; ++i) {
            const char* field = static_cast<const char*>(view.table) + i * kSlot;
            const char* null = static_cast<const char*>(view.nullRow) + i * kSlot;
            // Compares the table's present bytes, so a field set after installation counts as set.
            if (std::memcmp(field, null, kSlot) != 0)
                continue;
            bool declared = false;
            // Declared offsets are in bytes: with 8-byte pointers, slot 2 matches offset 16.
            for (const auto& [offset, reason] : view.unset)
                declared = declared || offset == i * kSlot;
            if (!declared)
                unset.push_back(std::string(view.name) + ", field " + std::to_string(i) + " (" +
                                (view.owner != nullptr ? view.owner : "no owner") + ")");
        }
    return unset;
}
