// The bytes between the runtime and its shader translator program, and the
// body of a cached translation. A request lists the shaders' text pairs; the
// answer gives, per shader in order, a mark once its vertex stage is done
// and then its result. Every reader checks every length: the answer comes
// from a process that has just read outside text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/shader_program.h"

/// Exit status of the translator program for a request it cannot read, and
/// for a translation that ran out of memory.
inline constexpr int kTranslatorBadRequest = 2;
inline constexpr int kTranslatorOutOfMemory = 3;

/// Request: u32 count, then per shader the vertex and the fragment text, each
/// a u32 length and its bytes.
std::string TranslationWire_Request(const std::vector<ShaderSources>& sources);
/// The texts of a request, vertex and fragment in turn; false when the bytes
/// are not a whole request.
bool TranslationWire_ReadRequest(const std::string& bytes, std::vector<std::string>* texts);

/// Answer pieces: a vertex-stage mark alone, and a result: the tag, a u32
/// length and a result record.
inline constexpr char kWireVertexDone = 'V';
inline constexpr char kWireResult = 'R';
/// A result record appended to `out`.
void TranslationWire_PutResult(const ShaderTranslation& t, std::string* out);
/// The tagged result piece: kWireResult, the record's length and the record.
std::string TranslationWire_ResultPiece(const ShaderTranslation& t);
/// Reads a record that spans exactly `size` bytes; false when malformed.
bool TranslationWire_GetResult(const uint8_t* data, size_t size, ShaderTranslation* t);

/// What an answer (whole or cut short) holds.
struct TranslationAnswers {
    std::vector<ShaderTranslation> results;  // complete results, in order
    bool vertexDone = false;                 // the next shader's vertex stage was done
    bool malformed = false;                  // bytes that are no answer (reading stopped there)
};
TranslationAnswers TranslationWire_ReadAnswers(const std::string& bytes);
