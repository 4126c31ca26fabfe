// Name tables of ordinary variables. Lookups are linear scans: they run at
// load time and in built-ins that take a name, never per instruction.
#include "script/variable_names.h"

#include <cstring>
#include <string>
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

std::vector<std::string> s_userNames;
// slot tables keep "defined" apart from the empty name
std::vector<std::string> s_globalSlotNames;
std::vector<bool> s_globalDefined;
std::vector<std::string> s_instanceSlotNames;
std::vector<bool> s_instanceDefined;
// Instance slots the package numbers; names added at run time come after.
int32_t s_packageInstanceSlots = 0;
std::vector<CodeLocals> s_codeLocals;

const char kUnknownVariable[] = "<unknown variable>";

int32_t FindIn(const std::vector<std::string>& names, const std::vector<bool>& defined, const char* name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (defined[i] && names[i] == name)
            return static_cast<int32_t>(i);
    return -1;
}

void DefineIn(std::vector<std::string>& names, std::vector<bool>& defined, int32_t index, const char* name)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= names.size()) {
        names.resize(static_cast<size_t>(index) + 1);
        defined.resize(static_cast<size_t>(index) + 1, false);
    }
    if (!defined[index] || names[index] != name)
        ++g_VariableNamesGeneration;
    names[index] = name;
    defined[index] = true;
}

}  // namespace

int32_t Variable_FindName(const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < s_userNames.size(); ++i)
        if (s_userNames[i] == name)
            return VARIABLE_ID_BASE + static_cast<int32_t>(i);
    return -1;
}

int32_t Variable_FindOrAddName(const char* name)
{
    if (name == nullptr)
        name = "";
    int32_t id = Variable_FindName(name);
    if (id >= 0)
        return id;
    s_userNames.emplace_back(name);
    ++g_VariableNamesGeneration;
    return VARIABLE_ID_BASE + static_cast<int32_t>(s_userNames.size() - 1);
}

const char* Variable_GetName(int32_t id)
{
    int64_t k = static_cast<int64_t>(id) - VARIABLE_ID_BASE;
    if (k < 0 || k >= static_cast<int64_t>(s_userNames.size()))
        return kUnknownVariable;
    return s_userNames[k].c_str();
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
    if (scope == SCOPE_GLOBAL) {
        int32_t slot = static_cast<int32_t>(s_globalSlotNames.size());
        DefineIn(s_globalSlotNames, s_globalDefined, slot, name);
        return VARIABLE_ID_BASE + slot;
    }
    int32_t slot = static_cast<int32_t>(s_instanceSlotNames.size());
    DefineIn(s_instanceSlotNames, s_instanceDefined, slot, name);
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
    s_globalSlotNames.assign(static_cast<size_t>(globalCount), std::string());
    s_globalDefined.assign(static_cast<size_t>(globalCount), false);
    s_instanceSlotNames.assign(static_cast<size_t>(instanceCount), std::string());
    s_instanceDefined.assign(static_cast<size_t>(instanceCount), false);
    s_packageInstanceSlots = instanceCount;
}

int32_t Variable_DefineSlot(const char* name, int32_t scope, int32_t index)
{
    if (scope == SCOPE_SELF_OR_GLOBAL)
        return Variable_BuiltIn_Find(name);
    if (name == nullptr)
        name = "";
    if (scope == SCOPE_GLOBAL)
        DefineIn(s_globalSlotNames, s_globalDefined, index, name);
    else if (scope == SCOPE_SELF && index >= 0) {
        DefineIn(s_instanceSlotNames, s_instanceDefined, index, name);
        if (index >= s_packageInstanceSlots)
            s_packageInstanceSlots = index + 1;
    }
    return VARIABLE_ID_BASE + index;
}

int32_t Variable_FindGlobalSlot(const char* name)
{
    return name != nullptr ? FindIn(s_globalSlotNames, s_globalDefined, name) : -1;
}

int32_t Variable_FindInstanceSlot(const char* name)
{
    return name != nullptr ? FindIn(s_instanceSlotNames, s_instanceDefined, name) : -1;
}

int32_t Variable_GlobalSlotCount() { return static_cast<int32_t>(s_globalSlotNames.size()); }
int32_t Variable_InstanceSlotCount() { return static_cast<int32_t>(s_instanceSlotNames.size()); }
int32_t Variable_PackageInstanceSlotCount() { return g_SlotVariableMode ? s_packageInstanceSlots : 0; }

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
        if (k < static_cast<int64_t>(s_globalSlotNames.size()) && s_globalDefined[k])
            return s_globalSlotNames[k].c_str();
        return kUnknownVariable;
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
        if (k < static_cast<int64_t>(s_instanceSlotNames.size()) && s_instanceDefined[k])
            return s_instanceSlotNames[k].c_str();
        return kUnknownVariable;
    }
    return kUnknownVariable;
}

void Code_Variable_Shutdown() {}

void Variable_ResetNames()
{
    ++g_VariableNamesGeneration;
    s_userNames.clear();
    s_globalSlotNames.clear();
    s_globalDefined.clear();
    s_instanceSlotNames.clear();
    s_instanceDefined.clear();
    s_packageInstanceSlots = 0;
    s_codeLocals.clear();
}
