/*
 * Writes and reads the translator's requests and answers as flat bytes: numbers as four bytes,
 * texts as a length and their bytes. The Put functions append to a string, and Cursor takes the
 * fields back in the same order while checking the space left. PutResult and GetResult must
 * therefore list identical fields in identical order, and the minimum item sizes must follow them.
 * ReadAnswers walks the tagged pieces of an answer and hands each result record to GetResult.
 */
#include "platform/hlsl/translation_wire.h"

#include <cstring>

namespace {

// Low byte first on any host: 258 becomes the bytes 2, 1, 0, 0.
void PutU32(uint32_t v, std::string* out)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutText(const std::string& text, std::string* out)
{
    PutU32(static_cast<uint32_t>(text.size()), out);
    out->append(text);
}

/// Bounded reads over a block; once a read fails every later one does.
struct Cursor {
    const uint8_t* at;
    size_t left;
    bool ok = true;

    // Only checks and does not advance, so the caller moves `at` and `left` itself. Comparing `n`
    // with `left` avoids forming a pointer past the block.
    bool Take(size_t n)
    {
        ok = ok && n <= left;
        return ok;
    }
    uint32_t U32()
    {
        if (!Take(4))
            return 0;
        // Each byte is widened to unsigned before its shift; as a plain int, a high top byte would
        // be shifted into the sign bit.
        uint32_t v = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
                     static_cast<uint32_t>(at[3]) << 24;
        at += 4;
        left -= 4;
        return v;
    }
    uint8_t U8()
    {
        if (!Take(1))
            return 0;
        --left;
        return *at++;
    }
    std::string Text()
    {
        const uint32_t n = U32();
        if (!Take(n))
            return std::string();
        std::string s(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return s;
    }
    /// A count of items of at least `minBytes` each that can still fit.
    uint32_t Count(size_t minBytes)
    {
        const uint32_t n = U32();
        // Dividing avoids the overflow that count times size could have. With 20 bytes left and 8
        // per item, 2 passes and 3 fails, before anything is stored for the items.
        ok = ok && n <= left / minBytes;
        return ok ? n : 0;
    }
};

// 35 bytes for a uniform with an empty name: name length, stage flag, four numbers, type, matrix
// flag, three numbers. A larger figure here would reject valid records.
constexpr size_t kUniformMinBytes = 4 + 1 + 4 * 4 + 1 + 1 + 3 * 4;
constexpr size_t kSamplerMinBytes = 4 + 4;

}  // namespace

std::string TranslationWire_Request(const std::vector<ShaderSources>& sources)
{
    std::string out;
    PutU32(static_cast<uint32_t>(sources.size()), &out);
    for (const ShaderSources& s : sources) {
        PutText(s.vertex != nullptr ? s.vertex : "", &out);
        PutText(s.fragment != nullptr ? s.fragment : "", &out);
    }
    return out;
}

bool TranslationWire_ReadRequest(const std::string& bytes, std::vector<std::string>* texts)
{
    Cursor c{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    // A pair takes at least 8 bytes, the two length words of empty texts.
    const uint32_t count = c.Count(8);
    texts->clear();
    for (uint32_t i = 0; i < 2 * count && c.ok; ++i)
        texts->push_back(c.Text());
    // Bytes left over after the last text make the request invalid too.
    return c.ok && c.left == 0;
}

void TranslationWire_PutResult(const ShaderTranslation& t, std::string* out)
{
    out->push_back(t.ok ? 1 : 0);
    out->push_back(static_cast<char>(t.failedStage == 1 ? 1 : 0));
    PutText(t.error, out);
    PutText(t.shader.vertexSource, out);
    PutText(t.shader.fragmentSource, out);
    PutU32(t.shader.blockBytes[0], out);
    PutU32(t.shader.blockBytes[1], out);
    PutU32(static_cast<uint32_t>(t.shader.uniforms.size()), out);
    for (const ShaderUniformInfo& u : t.shader.uniforms) {
        PutText(u.name, out);
        out->push_back(u.vertex ? 1 : 0);
        for (uint32_t v : {u.offset, u.bytes, u.registerCount, u.rows})
            PutU32(v, out);
        out->push_back(static_cast<char>(u.type));
        out->push_back(u.matrix ? 1 : 0);
        for (uint32_t v : {u.columns, u.elements, u.arrayStride})
            PutU32(v, out);
    }
    PutU32(static_cast<uint32_t>(t.shader.samplers.size()), out);
    for (const ShaderSamplerInfo& s : t.shader.samplers) {
        PutText(s.name, out);
        PutU32(static_cast<uint32_t>(s.stage), out);
    }
}

std::string TranslationWire_ResultPiece(const ShaderTranslation& t)
{
    std::string record;
    TranslationWire_PutResult(t, &record);
    std::string piece(1, kWireResult);
    // The length in front lets ReadAnswers tell a result that was cut short from one that is
    // complete but wrong.
    PutU32(static_cast<uint32_t>(record.size()), &piece);
    return piece + record;
}

bool TranslationWire_GetResult(const uint8_t* data, size_t size, ShaderTranslation* t)
{
    // `t` is reset and then filled as reading goes on, so after a false return it may hold part of
    // a record.
    Cursor c{data, size};
    *t = ShaderTranslation();
    const uint8_t ok = c.U8();
    const uint8_t stage = c.U8();
    t->ok = ok == 1;
    t->failedStage = stage;
    t->error = c.Text();
    t->shader.vertexSource = c.Text();
    t->shader.fragmentSource = c.Text();
    t->shader.blockBytes[0] = c.U32();
    t->shader.blockBytes[1] = c.U32();
    const uint32_t uniforms = c.Count(kUniformMinBytes);
    for (uint32_t i = 0; i < uniforms && c.ok; ++i) {
        ShaderUniformInfo u;
        u.name = c.Text();
        const uint8_t vertex = c.U8();
        u.vertex = vertex == 1;
        u.offset = c.U32();
        u.bytes = c.U32();
        u.registerCount = c.U32();
        u.rows = c.U32();
        const uint8_t type = c.U8();
        const uint8_t matrix = c.U8();
        u.type = static_cast<ShaderValueType>(type);
        u.matrix = matrix == 1;
        u.columns = c.U32();
        u.elements = c.U32();
        u.arrayStride = c.U32();
        // A flag other than 0 or 1, or a type above SHADER_BOOL, fails the cursor, which ends the
        // loop and rejects the whole record.
        c.ok = c.ok && vertex <= 1 && matrix <= 1 && type <= SHADER_BOOL;
        t->shader.uniforms.push_back(std::move(u));
    }
    const uint32_t samplers = c.Count(kSamplerMinBytes);
    for (uint32_t i = 0; i < samplers && c.ok; ++i) {
        ShaderSamplerInfo s;
        s.name = c.Text();
        s.stage = static_cast<int>(c.U32());
        t->shader.samplers.push_back(std::move(s));
    }
    return c.ok && c.left == 0 && ok <= 1 && stage <= 1;
}

TranslationAnswers TranslationWire_ReadAnswers(const std::string& bytes)
{
    TranslationAnswers answers;
    Cursor c{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
    while (c.left > 0) {
        const uint8_t tag = c.U8();
        // One mark is accepted per shader; a second one before a result falls through to the tag
        // test and counts as malformed. The pieces V, R, V give one result and leave vertexDone
        // set for the second shader.
        if (tag == kWireVertexDone && !answers.vertexDone) {
            answers.vertexDone = true;
            continue;
        }
        if (tag != kWireResult) {
            answers.malformed = true;
            break;
        }
        const uint32_t length = c.U32();
        if (!c.Take(length))
            break;  // cut short: the run ended in the middle of this piece
        ShaderTranslation t;
        // The record is read with a cursor of its own, limited to `length`, so it cannot run into
        // the next piece.
        if (!TranslationWire_GetResult(c.at, length, &t)) {
            answers.malformed = true;
            break;
        }
        c.at += length;
        c.left -= length;
        answers.results.push_back(std::move(t));
        // The mark belonged to the shader just completed; the next one starts without it.
        answers.vertexDone = false;
    }
    return answers;
}
