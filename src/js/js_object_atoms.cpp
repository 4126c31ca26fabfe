// The atom table: atoms by hash, each holding one reference to its string
// record. A record only the table holds names nothing, so the sweep frees it.
#include "js/js_object_atoms.h"

#include <cstring>
#include <vector>

#include "core/checksum.h"
#include "script/variable_list.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"

namespace {

// Open addressing by hash (a power-of-two table, linear probes, at most half
// full); the sweep rebuilds it.
std::vector<JSAtom*>& Table()
{
    static auto& table = *new std::vector<JSAtom*>(1024, nullptr);
    return table;
}

size_t s_count = 0;
size_t s_sweepAt = 1024;

// Atoms found by text, by the text's address: library code names the same
// properties from the same literals again and again.
struct TextEntry {
    const char* text = nullptr;
    const JSAtom* atom = nullptr;
};
TextEntry s_byText[256];

size_t Mask() { return Table().size() - 1; }

void Place(std::vector<JSAtom*>& table, JSAtom* atom)
{
    size_t mask = table.size() - 1;
    size_t i = static_cast<uint32_t>(atom->hash) & mask;
    while (table[i] != nullptr)
        i = (i + 1) & mask;
    table[i] = atom;
}

// Puts every atom the keep test accepts into a table of `size` entries.
template <typename F>
void Rebuild(size_t size, F&& keep)
{
    std::vector<JSAtom*> fresh(size, nullptr);
    for (JSAtom* atom : Table())
        if (atom != nullptr && keep(atom))
            Place(fresh, atom);
    Table().swap(fresh);
}

void Release(const JSAtom* atom) { RefString_Release(atom->key.pRefString); }

}  // namespace

int32_t JS_NameHash(const char* name, size_t length)
{
    return static_cast<int32_t>(CRC32_Update(name, length, 0xFFFFFFFFu));
}

const JSAtom* JS_AtomFind(const char* name, int32_t hash)
{
    if (name == nullptr)
        return nullptr;
    const std::vector<JSAtom*>& table = Table();
    size_t mask = Mask();
    for (size_t i = static_cast<uint32_t>(hash) & mask; table[i] != nullptr; i = (i + 1) & mask)
        if (table[i]->hash == hash && std::strcmp(table[i]->Text(), name) == 0)
            return table[i];
    return nullptr;
}

const JSAtom* JS_AtomOfText(const char* name, int32_t* length, int32_t* hash)
{
    TextEntry& entry = s_byText[(reinterpret_cast<uintptr_t>(name) >> 3) & 255];
    if (entry.text == name && name != nullptr && std::strcmp(entry.atom->Text(), name) == 0) {
        *length = entry.atom->key.pRefString->length;
        *hash = entry.atom->hash;
        return entry.atom;
    }
    size_t bytes = name != nullptr ? std::strlen(name) : 0;
    *length = static_cast<int32_t>(bytes < static_cast<size_t>(INT32_MAX) ? bytes : INT32_MAX);
    *hash = JS_NameHash(name, bytes);
    const JSAtom* atom = JS_AtomFind(name, *hash);
    if (atom != nullptr)
        entry = TextEntry{name, atom};
    return atom;
}

const JSAtom* JS_Atom(const char* name)
{
    if (name == nullptr)
        name = "";
    int32_t hash = JS_NameHash(name, std::strlen(name));
    if (const JSAtom* found = JS_AtomFind(name, hash))
        return found;
    auto* atom = new JSAtom();
    RValue_InitString(&atom->key, name);
    atom->hash = hash;
    if ((s_count + 1) * 2 > Table().size())
        Rebuild(Table().size() * 2, [](JSAtom*) { return true; });
    Place(Table(), atom);
    ++s_count;
    return atom;
}


JSMemberAtoms g_JSMemberAtoms;

const JSAtom* JS_MemberAtomResolve(int32_t id)
{
    if (g_JSMemberAtoms.generation != Variable_NamesGeneration()) {
        JS_AtomsForgetMembers();
        g_JSMemberAtoms.generation = Variable_NamesGeneration();
    }
    const char* name = Variable_GetNameInScope(nullptr, SCOPE_MEMBER, id);
    size_t k = static_cast<uint32_t>(id) - static_cast<uint32_t>(VARIABLE_ID_BASE);
    if (id < VARIABLE_ID_BASE || k >= (size_t{1} << 24))
        return JS_Atom(name);  // built-in names and ids past any table are not kept
    std::vector<const JSAtom*>& atoms = g_JSMemberAtoms.byId;
    if (k >= atoms.size())
        atoms.resize(k + 1, nullptr);
    const JSAtom* atom = JS_Atom(name);
    RefString_Retain(atom->key.pRefString);
    atoms[k] = atom;
    return atom;
}

void JS_AtomsForgetMembers()
{
    for (const JSAtom*& atom : g_JSMemberAtoms.byId)
        if (atom != nullptr)
            Release(atom);
    g_JSMemberAtoms.byId.clear();
}

void JS_AtomsSweep()
{
    if (s_count < s_sweepAt)
        return;
    for (TextEntry& entry : s_byText)
        entry = TextEntry{};
    Rebuild(Table().size(), [](JSAtom* atom) {
        if (atom->key.pRefString->refCount > 1)
            return true;
        Release(atom);
        delete atom;
        --s_count;
        return false;
    });
    s_sweepAt = s_count * 2 > 1024 ? s_count * 2 : 1024;
}

int32_t JS_AtomCount() { return static_cast<int32_t>(s_count); }
