// The global functions isNaN, isFinite, parseInt, parseFloat and the routine
// standing for every library function the system does not provide.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

void JS_Global_isNaN(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Global_isFinite(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Global_parseInt(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Global_parseFloat(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Unimplemented(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
/// parseInt and parseFloat over a text (the tables test them directly).
double JS_ParseIntText(const char* text, int32_t radix, bool radixGiven);
double JS_ParseFloatText(const char* text);
