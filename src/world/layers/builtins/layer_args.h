// Conventions shared by the layer family: the argument count and kind checks
// with their messages, console lines, tile word arguments, and the lookups of
// layers, elements and instances named by arguments.
#pragma once

#include <cstdint>

#include "core/rvalue.h"
#include "script/builtin_args.h"

/// Texts after a built-in's name.
constexpr const char* kLayerWrongCount = "() - wrong number of arguments";
constexpr const char* kLayerWrongType = "() - parameter wrong type";
constexpr const char* kLayerTypeInvalid = "() - argument type invalid";
constexpr const char* kLayerNotFound = "() - could not find specified layer in current room";

/// The result as a real.
void LayerResult_Set(RValue* result, double value);

/// "<name><text>" through the error report (non-fatal).
void Layer_ShowError(const char* name, const char* text);
/// "<name><text>" as one line of the debug console (a line end is added when
/// the text has none).
void Layer_ConsoleLine(const char* name, const char* text);

/// False after "<name>() - wrong number of arguments" unless argc == want.
bool LayerArgs_Count(const char* name, int argc, int want);

/// Which part of the kind word a real-kinds check compares.
enum class LayerKindCheck { Exact, Low24 };
/// True when arguments first..last (inclusive) are reals; otherwise shows
/// "<name><text>" and gives false.
bool LayerArgs_Reals(const char* name, const ArgReader& a, int first, int last, const char* text,
                     LayerKindCheck check = LayerKindCheck::Exact);

/// A tile word, mask or colour argument: the low 32 bits of its integer
/// value, so a word given in its signed form (as the tile_set_ built-ins
/// answer) and in its unsigned form (as tilemap_get answers) reads the same.
uint32_t LayerArgs_Word(const ArgReader& a, int index);
/// The field readers of the setters: single precision and int32.
float LayerArgs_Float(const ArgReader& a, int index);
int32_t LayerArgs_Int(const ArgReader& a, int index);

class CInstance;
class CLayer;
class CRoom;
struct CLayerElement;

/// The current room (null when none).
CRoom* LayerArgs_Room();
/// The layer an argument names in the current room: by name (ASCII case
/// ignored) when the argument is a string, else by id. Null when none.
CLayer* LayerArgs_Layer(const ArgReader& a, int index);
/// The element of the current room with the id of argument `index` when it
/// has `kind`; null otherwise.
CLayerElement* LayerArgs_Element(const ArgReader& a, int index, int32_t kind);
/// The instance whose id an argument gives; special values such as -1 (self)
/// name no instance.
CInstance* LayerArgs_Instance(const ArgReader& a, int index);
/// Depth of the calling instance (0 when self is none).
float LayerArgs_CallerDepth(CInstance* self);
