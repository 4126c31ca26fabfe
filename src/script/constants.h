// The constant table: built-in, platform, package-option and extension
// constants by name, searched from the newest entry back so later
// definitions shadow earlier ones.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

void Constant_Add(const char* name, const RValue* value);
void Constant_AddReal(const char* name, double number);
void Constant_AddString(const char* name, const char* text);
/// Case-insensitive (ASCII) search from the newest entry; the stored value or null.
const RValue* Constant_Find(const char* name);
/// asset_get_index: asset lookups in fixed order, then constants by exact
/// name. out starts as -1; false when nothing matched.
bool Constant_ResolveName(const char* name, RValue* out);
bool Constant_IsValidName(const char* text);
/// Adds a package-option or extension constant under its trimmed name; an
/// invalid name shows "Constant name %s  is not valid." and gives false.
bool Constant_DefineGameConstant(const char* name, const char* valueText);
/// Defines the package options' constants in order; false at the first failure.
bool Code_Constant_Prepare(int32_t count, const char* const* names, const char* const* values);
/// Adds the built-in constants, then the platform services' ones.
void Constant_RegisterBuiltins();
void Constant_FreeAll();
int32_t Constant_Count();
/// Name and value of constant i in table order (null outside the table).
const char* Constant_At(int32_t i, const RValue** value);

/// The null row's asset lookup: finds nothing (-1).
int32_t Constant_NoAsset(const char* name);
/// Asset-name lookups of the higher layers, in the order asset_get_index
/// tries them; each gives the index of the asset with exactly that name or -1.
struct ConstantAssetHooks {
    static constexpr const char* kName = "constant assets";
    // sprite, sound, object, audio, background, path, font, timeline, script, room, shader
    int32_t (*find[11])(const char* name) = {Constant_NoAsset, Constant_NoAsset, Constant_NoAsset, Constant_NoAsset,
                                             Constant_NoAsset, Constant_NoAsset, Constant_NoAsset, Constant_NoAsset,
                                             Constant_NoAsset, Constant_NoAsset, Constant_NoAsset};
};
extern ConstantAssetHooks g_ConstantAssetHooks;
