// Hook tables: a lower layer's calls up into a higher one. Each table is a
// struct of function pointers with a name (`kName`); every field starts at a
// default that does what the lower layer does when nothing is installed (its
// null row), so a call site calls the field and never tests it. A module
// installs a table (or its own fields of a shared one) through these
// functions, which claim the table for it: two owners of one table fail the
// start. Installed tables are remembered, so a check can list each field
// still at its null row that its owner did not declare left unset on purpose.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

/// Records `owner` as the installer of the hook table `table`: each table
/// has one. False (with a message on stderr) when another owner claimed it
/// first; start-up then fails as for a step installed twice. A table shared
/// field by field (the frame phases, the tick's steps) is claimed per field
/// or group under its own name.
bool Hooks_Claim(const char* table, const char* owner);
/// False once a table was claimed by two owners.
bool Hooks_ClaimsHeld();
/// Forgets every claim and every installed table (tests).
void Hooks_ClearClaims();

/// One installed table as the check sees it: its fields as pointer-sized
/// slots beside the same slots of its null row.
struct HookTableView {
    const char* name = nullptr;
    const char* owner = nullptr;
    const void* table = nullptr;
    const void* nullRow = nullptr;
    size_t slotCount = 0;
    /// Byte offsets of the fields left at the null row on purpose, with why.
    std::vector<std::pair<size_t, std::string>> unset;
};

/// Remembers an installed table for the check (once per table).
HookTableView& Hooks_Remember(const char* name, const char* owner, const void* table, const void* nullRow,
                              size_t size);
/// Each field of an installed table still at its null row without a declared
/// reason, as "table name, field N (owner)"; empty when every one is set.
std::vector<std::string> Hooks_UnsetFields();

namespace hook_table_detail {
template <class T>
const T& NullRow()
{
    static const T row{};
    return row;
}

template <class T>
constexpr void CheckShape()
{
    static_assert(std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T>, "a hook table is a plain struct");
    static_assert(sizeof(T) % sizeof(void (*)()) == 0, "a hook table holds function pointers only");
}

template <class T, class F>
size_t OffsetOf(F T::*field)
{
    const T& probe = NullRow<T>();
    return static_cast<size_t>(reinterpret_cast<const char*>(&(probe.*field)) - reinterpret_cast<const char*>(&probe));
}

template <class T>
HookTableView& Remember(T& table, const char* owner)
{
    CheckShape<T>();
    return Hooks_Remember(T::kName, owner, &table, &NullRow<T>(), sizeof(T));
}
}  // namespace hook_table_detail

/// Installs a whole table: claims it for `owner` and copies `row` over it.
/// Fields the row leaves at their defaults stay at the null row.
template <class T>
bool Hooks_Install(T& table, const T& row, const char* owner)
{
    bool claimed = Hooks_Claim(T::kName, owner);
    hook_table_detail::Remember(table, owner);
    table = row;
    return claimed;
}

/// Installs one field of a table that its owner fills from several places;
/// a field of a table that several owners share is claimed under its own
/// `claim` name instead of the table's.
template <class T, class F>
bool Hooks_Set(T& table, F T::*field, std::type_identity_t<F> value, const char* owner, const char* claim = nullptr)
{
    bool claimed = Hooks_Claim(claim != nullptr ? claim : T::kName, owner);
    hook_table_detail::Remember(table, owner);
    table.*field = value;
    return claimed;
}

/// Claims a shared table's group of fields under `claim` for `owner` and
/// returns the table for the owner to fill its fields.
template <class T>
T& Hooks_Fill(T& table, const char* owner, const char* claim)
{
    Hooks_Claim(claim, owner);
    hook_table_detail::Remember(table, owner);
    return table;
}

/// Declares a field of an installed table left at its null row on purpose,
/// with the reason: the check does not report it.
template <class T, class F>
void Hooks_LeaveUnset(T& table, F T::*field, const char* reason)
{
    HookTableView& view = hook_table_detail::Remember(table, nullptr);
    view.unset.emplace_back(hook_table_detail::OffsetOf(field), reason);
}

/// Claims a field that its owner sets later (at a start-up step, or when
/// the run picks a back end) and declares it left at its null row until
/// then, with the reason.
template <class T, class F>
void Hooks_SetLater(T& table, F T::*field, const char* owner, const char* reason, const char* claim = nullptr)
{
    Hooks_Claim(claim != nullptr ? claim : T::kName, owner);
    hook_table_detail::Remember(table, owner);
    Hooks_LeaveUnset(table, field, reason);
}

/// Puts one field back to its null row (a run that ends takes its hook away).
template <class T, class F>
void Hooks_ResetField(T& table, F T::*field)
{
    table.*field = hook_table_detail::NullRow<T>().*field;
}

/// Puts a table back to its null row (tests that installed a double).
template <class T>
void Hooks_Reset(T& table)
{
    table = hook_table_detail::NullRow<T>();
}
