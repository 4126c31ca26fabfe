// Name tables of ordinary variables. Each table answers "the first position
// holding this name" through a hash index beside it, so a game that makes
// many names at run time pays the same for each; the positions (and so the
// ids) are those a scan from the first entry would give.
#include "script/variable_names.h"

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/byte_view.h"
#include "script/builtin_variables.h"
#include "script/object_base.h"
#include "script/variable_scope.h"
#include "script/vm_exec.h"

bool g_SlotVariableMode = false;
// Bumped whenever an id may come to name another text (tables laid out
// again, a slot named, a name added).
uint32_t g_VariableNamesGeneration = 0;

namespace {

// Largest local count a code entry can declare (a 16-bit field).
constexpr int32_t kMaxPackageLocals = 65535;

struct CodeLocals {
    std::string codeName;
    std::vector<std::string> names;
};

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// Names by position; positions not defined (slot tables) hold no name. The
// index maps each name to its first defined position. Appending and defining
// a free position keep it exact; renaming a defined position marks it stale
// and the next search builds it again.
struct NameTable {
    std::vector<std::string> names;
    std::vector<bool> defined;
    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> first;
    bool stale = false;

    size_t size() const { return names.size(); }

    void Assign(size_t count)
    {
        names.assign(count, std::string());
        defined.assign(count, false);
        first.clear();
        stale = false;
    }

    const char* NameAt(int64_t k) const
    {
        return k >= 0 && k < static_cast<int64_t>(names.size()) && defined[k] ? names[k].c_str() : nullptr;
    }

    int32_t Find(const char* name)
    {
        if (stale) {
            first.clear();
            for (size_t i = 0; i < names.size(); ++i)
                if (defined[i])
                    first.emplace(names[i], static_cast<int32_t>(i));
            stale = false;
        }
        auto it = first.find(std::string_view(name));
        return it != first.end() ? it->second : -1;
    }

    void Define(int32_t index, const char* name)
    {
        if (index < 0)
            return;
        if (static_cast<size_t>(index) >= names.size()) {
            names.resize(static_cast<size_t>(index) + 1);
            defined.resize(static_cast<size_t>(index) + 1, false);
        }
        if (defined[index] && names[index] == name)
            return;
        ++g_VariableNamesGeneration;
        if (defined[index])
            stale = true;
        names[index] = name;
        defined[index] = true;
        if (!stale) {
            auto [it, added] = first.emplace(names[index], index);
            if (!added && index < it->second)
                it->second = index;
        }
    }
};

NameTable s_userNames;
NameTable s_globalSlots;
NameTable s_instanceSlots;
// Slots the package numbers; names added at run time come after.
int32_t s_packageInstanceSlots = 0;
int32_t s_packageGlobalSlots = 0;
std::vector<CodeLocals> s_codeLocals;

const char kUnknownVariable[] = "<unknown variable>";

}  // namespace

int32_t Variable_FindName(const char* name)
{
    if (name == nullptr)
        return -1;
    int32_t k = s_userNames.Find(name);
    return k >= 0 ? VARIABLE_ID_BASE + k : -1;
}

int32_t Variable_FindOrAddName(const char* name)
{
    if (name == nullptr)
        name = "";
    int32_t id = Variable_FindName(name);
    if (id >= 0)
        return id;
    int32_t k = static_cast<int32_t>(s_userNames.size());
    s_userNames.Define(k, name);
    return VARIABLE_ID_BASE + k;
}

const char* Variable_GetName(int32_t id)
{
    const char* name = s_userNames.NameAt(static_cast<int64_t>(id) - VARIABLE_ID_BASE);
    return name != nullptr ? name : kUnknownVariable;
}

int32_t Variable_Lookup(const char* name)
{
    int32_t index = Variable_BuiltIn_Find(name);
    if (index >= 0)
        return index;
    return Variable_FindOrAddName(name);
}

int32_t Variable_FindInScope(const char* name, int32_t scope)
{
    if (name == nullptr)
        return -1;
    int32_t index = Variable_BuiltIn_Find(name);
    if (index >= 0)
        return index;
    if (!g_SlotVariableMode)
        return Variable_FindName(name);
    int32_t slot = scope == SCOPE_GLOBAL ? Variable_FindGlobalSlot(name) : Variable_FindInstanceSlot(name);
    return slot >= 0 ? VARIABLE_ID_BASE + slot : -1;
}

int32_t Variable_LookupInScope(const char* name, int32_t scope)
{
    if (!g_SlotVariableMode)
        return Variable_Lookup(name);
    int32_t id = Variable_FindInScope(name, scope);
    if (id >= 0 || name == nullptr)
        return id;
    // a name the package never used gets the next slot of its scope; objects
    // reach slots past their dense array through the overflow map
    NameTable& table = scope == SCOPE_GLOBAL ? s_globalSlots : s_instanceSlots;
    int32_t slot = static_cast<int32_t>(table.size());
    table.Define(slot, name);
    return VARIABLE_ID_BASE + slot;
}

// ---- Slot tables ----------------------------------------------------------------------


void Variable_InitSlotTables(int32_t globalCount, int32_t instanceCount, int32_t localMax)
{
    ++g_VariableNamesGeneration;
    // Every locals object gets this many dense slots; a count from a damaged
    // package is kept within what a code entry can declare.
    g_VMLocalVariableCount = localMax < 0 ? 0 : (localMax > kMaxPackageLocals ? kMaxPackageLocals : localMax);
    if (globalCount < 0)
        globalCount = 0;
    if (instanceCount < 0)
        instanceCount = 0;
    s_globalSlots.Assign(static_cast<size_t>(globalCount));
    s_instanceSlots.Assign(static_cast<size_t>(instanceCount));
    s_packageInstanceSlots = instanceCount;
    s_packageGlobalSlots = globalCount;
}

int32_t Variable_DefineSlot(const char* name, int32_t scope, int32_t index)
{
    if (scope == SCOPE_SELF_OR_GLOBAL)
        return Variable_BuiltIn_Find(name);
    if (name == nullptr)
        name = "";
    if (scope == SCOPE_GLOBAL && index >= 0) {
        s_globalSlots.Define(index, name);
        if (index >= s_packageGlobalSlots)
            s_packageGlobalSlots = index + 1;
    } else if (scope == SCOPE_SELF && index >= 0) {
        s_instanceSlots.Define(index, name);
        if (index >= s_packageInstanceSlots)
            s_packageInstanceSlots = index + 1;
    }
    return VARIABLE_ID_BASE + index;
}

int32_t Variable_FindGlobalSlot(const char* name)
{
    return name != nullptr ? s_globalSlots.Find(name) : -1;
}

int32_t Variable_FindInstanceSlot(const char* name)
{
    return name != nullptr ? s_instanceSlots.Find(name) : -1;
}

int32_t Variable_GlobalSlotCount() { return static_cast<int32_t>(s_globalSlots.size()); }
int32_t Variable_InstanceSlotCount() { return static_cast<int32_t>(s_instanceSlots.size()); }
int32_t Variable_PackageInstanceSlotCount() { return g_SlotVariableMode ? s_packageInstanceSlots : 0; }
int32_t Variable_PackageGlobalSlotCount() { return g_SlotVariableMode ? s_packageGlobalSlots : 0; }

int32_t Code_FindVariableSlot(QVObjectBase* object, const char* name)
{
    if (object == g_GlobalObject && !g_VMJSMode)
        return Variable_FindGlobalSlot(name);
    return Variable_FindInstanceSlot(name);
}

// Text at a package offset; null for 0, false when it does not end in the image.
static bool ReadText(const ByteView& image, uint32_t offset, const char** out)
{
    *out = offset == 0 ? nullptr : image.Text(offset);
    return offset == 0 || *out != nullptr;
}

bool Variable_LoadLocalNames(const uint8_t* table, const uint8_t* image, uint32_t size)
{
    s_codeLocals.clear();
    ByteView view{image, size};
    if (table < image)
        return false;
    uint64_t at = static_cast<uint64_t>(table - image);
    uint32_t codeCount;
    if (!view.ReadU32(at, &codeCount))
        return false;
    at += 4;
    for (uint32_t c = 0; c < codeCount; ++c) {
        uint32_t n, codeNameOffset;
        if (!view.ReadU32(at, &n) || !view.ReadU32(at + 4, &codeNameOffset))
            return false;
        at += 8;
        // n pairs follow; check the whole record fits before reading it
        if (!view.Has(at, 8ull * n))
            return false;
        CodeLocals record;
        const char* codeName;
        if (!ReadText(view, codeNameOffset, &codeName))
            return false;
        record.codeName = codeName != nullptr ? codeName : "";
        record.names.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t nameOffset = view.U32(at + 4);
            at += 8;
            const char* name;
            if (!ReadText(view, nameOffset, &name))
                return false;
            record.names[i] = name != nullptr ? name : "";
        }
        s_codeLocals.push_back(std::move(record));
    }
    return true;
}

int32_t Variable_LocalTableCount() { return static_cast<int32_t>(s_codeLocals.size()); }

const char* Variable_LocalTableCode(int32_t table)
{
    return table >= 0 && table < Variable_LocalTableCount() ? s_codeLocals[table].codeName.c_str() : nullptr;
}

int32_t Variable_LocalTableSize(int32_t table)
{
    return table >= 0 && table < Variable_LocalTableCount() ? static_cast<int32_t>(s_codeLocals[table].names.size()) : 0;
}

const char* Variable_LocalTableName(int32_t table, int32_t k)
{
    if (k < 0 || k >= Variable_LocalTableSize(table))
        return nullptr;
    return s_codeLocals[table].names[k].c_str();
}

// ---- Naming an id ----------------------------------------------------------------------

const char* Variable_GetNameInScope(const char* codeName, int32_t scope, int32_t id)
{
    if (id < VARIABLE_ID_BASE)
        return Variable_BuiltIn_GetName(id);
    return Variable_GetSlotName(codeName, scope, id);
}

const char* Variable_GetSlotName(const char* codeName, int32_t scope, int32_t id)
{
    int64_t k = static_cast<int64_t>(id) - VARIABLE_ID_BASE;
    if (!g_SlotVariableMode)
        return Variable_GetName(id);
    if (k < 0)
        return kUnknownVariable;
    if (scope == SCOPE_GLOBAL) {
        const char* name = s_globalSlots.NameAt(k);
        return name != nullptr ? name : kUnknownVariable;
    }
    if (scope == SCOPE_LOCAL || scope == SCOPE_LOCALS_CHAIN) {
        if (codeName == nullptr)
            return kUnknownVariable;
        for (const CodeLocals& record : s_codeLocals)
            if (record.codeName == codeName)
                return k < static_cast<int64_t>(record.names.size()) ? record.names[k].c_str() : kUnknownVariable;
        return kUnknownVariable;
    }
    if (scope == SCOPE_SELF || scope == SCOPE_MEMBER || scope == SCOPE_CHAIN || scope > VARIABLE_ID_BASE) {
        const char* name = s_instanceSlots.NameAt(k);
        return name != nullptr ? name : kUnknownVariable;
    }
    return kUnknownVariable;
}

void Code_Variable_Shutdown() {}

void Variable_ResetNames()
{
    ++g_VariableNamesGeneration;
    s_userNames.Assign(0);
    s_globalSlots.Assign(0);
    s_instanceSlots.Assign(0);
    s_packageInstanceSlots = 0;
    s_packageGlobalSlots = 0;
    s_codeLocals.clear();
}
