// Interned property names. One atom per name: its string record is the key
// of every named property node made through it and its table hash is worked
// out once, so a lookup by atom finds its node by hash and record identity
// (no hashing, no text compare). Compiled member names get their atom once
// per name id.
#pragma once

#include <cstdint>

#include <vector>

#include "core/rvalue.h"
#include "script/variable_names.h"


struct JSAtom {
    RValue key;     ///< string value; shared by the property nodes named by it
    int32_t hash;   ///< the named-table hash of the text
    const char* Text() const { return key.pRefString->text; }
};

/// The named-table hash of a text of `length` bytes.
int32_t JS_NameHash(const char* name, size_t length);
/// The atom of a name, made when first seen.
const JSAtom* JS_Atom(const char* name);
/// The atom of a name whose hash is known when one exists, else null
/// (nothing is made).
const JSAtom* JS_AtomFind(const char* name, int32_t hash);
/// The atom of a name text when one exists (else null), remembered by the
/// text's address and checked against the text; the text's length and hash
/// are given either way.
const JSAtom* JS_AtomOfText(const char* name, int32_t* length, int32_t* hash);
/// Atoms of compiled member names by id (minus the id base), each holding a
/// reference to its atom, so the sweep never frees one while it is here;
/// valid while the name tables keep the generation they were made in.
struct JSMemberAtoms {
    std::vector<const JSAtom*> byId;
    uint32_t generation = 0;
};
extern JSMemberAtoms g_JSMemberAtoms;
/// Resolves and keeps the atom of name id `id` (the slow path of JS_MemberAtom).
const JSAtom* JS_MemberAtomResolve(int32_t id);
/// The atom of compiled member name `id`: an array read once resolved.
inline const JSAtom* JS_MemberAtom(int32_t id)
{
    size_t k = static_cast<uint32_t>(id) - static_cast<uint32_t>(VARIABLE_ID_BASE);
    if (g_JSMemberAtoms.generation == Variable_NamesGeneration() && k < g_JSMemberAtoms.byId.size()
        && g_JSMemberAtoms.byId[k] != nullptr) [[likely]]
        return g_JSMemberAtoms.byId[k];
    return JS_MemberAtomResolve(id);
}
/// Drops atoms that no property node and no name id holds any more; runs
/// its walk only once the table has doubled since the last one.
void JS_AtomsSweep();
/// Forgets the atoms of name ids (the program's name tables are replaced).
void JS_AtomsForgetMembers();
/// Atoms alive (tests).
int32_t JS_AtomCount();
