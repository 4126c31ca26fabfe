// The translator's answer read back: every field of a result survives, an
// answer cut anywhere keeps the whole results before the cut, and bytes that
// are no answer are reported as such.
#include "platform/hlsl/translation_wire.h"

#include <gtest/gtest.h>

namespace {

// Builds translation results by hand, turns them into bytes with the TranslationWire functions and
// reads them back whole, cut short or damaged. Sample supplies the successful result and
// ExpectSame compares two results field by field. In an answer, each result piece follows a
// one-byte mark that says the vertex stage is done. The damage tests also rely on the byte layout
// of a record, so a change of that layout means changing their offsets too.
ShaderTranslation Sample()
{
    ShaderTranslation t;
    t.ok = true;
    t.shader.vertexSource = "#version 330\nvoid main() {}\n";
    t.shader.fragmentSource = "#version 330\nout vec4 c;\nvoid main() { c = vec4(1); }\n";
    t.shader.blockBytes[0] = 320;
    t.shader.blockBytes[1] = 48;
    // The numbers agree with each other: 5 elements with a stride of 64 make 320 bytes, or 20
    // registers of 16.
    ShaderUniformInfo m{"cv_Matrices", true, 0, 320, 20, SHADER_FLOAT, true, 4, 4, 5, 64};
    // Differs from the first uniform in its stage, type and matrix flag, so fields that were mixed
    // up or taken from the wrong entry would show.
    ShaderUniformInfo b{"u_flag", false, 32, 4, 1, SHADER_BOOL, false, 1, 1, 1, 16};
    t.shader.uniforms = {m, b};
    t.shader.samplers = {{"cv_BaseTexture", 0}, {"u_tex", 3}};
    return t;
}

// The list sizes are asserted before the loops because a shorter list in b would be read past its
// end.
void ExpectSame(const ShaderTranslation& a, const ShaderTranslation& b)
{
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.failedStage, b.failedStage);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.shader.vertexSource, b.shader.vertexSource);
    EXPECT_EQ(a.shader.fragmentSource, b.shader.fragmentSource);
    EXPECT_EQ(a.shader.blockBytes[0], b.shader.blockBytes[0]);
    EXPECT_EQ(a.shader.blockBytes[1], b.shader.blockBytes[1]);
    ASSERT_EQ(a.shader.uniforms.size(), b.shader.uniforms.size());
    for (size_t i = 0; i < a.shader.uniforms.size(); ++i) {
        const ShaderUniformInfo& x = a.shader.uniforms[i];
        const ShaderUniformInfo& y = b.shader.uniforms[i];
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.vertex, y.vertex);
        EXPECT_EQ(x.offset, y.offset);
        EXPECT_EQ(x.bytes, y.bytes);
        EXPECT_EQ(x.registerCount, y.registerCount);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.matrix, y.matrix);
        EXPECT_EQ(x.rows, y.rows);
        EXPECT_EQ(x.columns, y.columns);
        EXPECT_EQ(x.elements, y.elements);
        EXPECT_EQ(x.arrayStride, y.arrayStride);
    }
    ASSERT_EQ(a.shader.samplers.size(), b.shader.samplers.size());
    for (size_t i = 0; i < a.shader.samplers.size(); ++i) {
        EXPECT_EQ(a.shader.samplers[i].name, b.shader.samplers[i].name);
        EXPECT_EQ(a.shader.samplers[i].stage, b.shader.samplers[i].stage);
    }
}

TEST(TranslationWire, AnswersCutAnywhereKeepTheWholeResultsBeforeTheCut)
{
    // The second result is a failure, so the error text and the stage travel too, next to empty
    // sources.
    ShaderTranslation failed;
    failed.failedStage = 1;
    failed.error = "ERROR: 0:1: '' : syntax error\n";
    const std::string first = std::string(1, kWireVertexDone) + TranslationWire_ResultPiece(Sample());
    const std::string second = std::string(1, kWireVertexDone) + TranslationWire_ResultPiece(failed);
    const std::string whole = first + second;
    // Runs from the empty answer to the complete one, both ends included.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        TranslationAnswers a = TranslationWire_ReadAnswers(whole.substr(0, cut));
        // An answer that merely stops early is not malformed; the reader reports what it has so
        // far.
        EXPECT_FALSE(a.malformed) << cut;
        // A result counts once its last byte is there: a cut at first.size() gives 1, one byte
        // less gives 0.
        const size_t done = cut == whole.size() ? 2 : cut >= first.size() ? 1 : 0;
        ASSERT_EQ(a.results.size(), done) << cut;
        if (done > 0)
            ExpectSame(a.results[0], Sample());
        if (done > 1)
            ExpectSame(a.results[1], failed);
        // The flag speaks of the shader still in progress. At a cut of first.size() it is false,
        // one byte later the second mark has been read and it is true, and with both results
        // complete it is false again.
        EXPECT_EQ(a.vertexDone, done < 2 && cut > (done == 0 ? 0 : first.size())) << cut;
    }
}

TEST(TranslationWire, BytesThatAreNoAnswerAreMalformed)
{
    std::string record;
    TranslationWire_PutResult(Sample(), &record);
    // Frames a body by hand as a tag, a 4-byte length with the low byte first, and the body. A
    // body of 300 bytes gets the length bytes 2C 01 00 00. The length is right even for a damaged
    // body, so the reader has to find the damage inside.
    auto piece = [](const std::string& body) {
        std::string p(1, kWireResult);
        for (int i = 0; i < 4; ++i)
            p.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xFF));
        return p + body;
    };
    std::string badType = record;
    // The first uniform's type byte: after ok, stage, three texts, two block
    // sizes, the count, the name, the vertex flag and four words.
    size_t at = 2;
    // Each text is stored as a 4-byte length and its characters, so the empty error text still
    // takes 4 bytes.
    for (const std::string& text : {Sample().error, Sample().shader.vertexSource, Sample().shader.fragmentSource})
        at += 4 + text.size();
    at += 8 + 4 + 4 + std::string("cv_Matrices").size() + 1 + 16;
    badType[at] = 7;
    std::string hugeCount = record;
    // Aims at the highest byte of the uniform count. The sample's error text is empty and adds
    // just its length word, one of the three. The count goes from 2 to 0x7F000002, far more
    // uniforms than the record has bytes for.
    hugeCount[2 + 4 * 3 + Sample().shader.vertexSource.size() + Sample().shader.fragmentSource.size() + 8 + 3] = '\x7f';
    struct Case {
        const char* what;
        std::string bytes;
    };
    for (const Case& c : {Case{"unknown tag", "X"}, Case{"second vertex mark", "VV"}, Case{"record with bytes over", piece(record + "!")},
                          Case{"uniform type", piece(badType)}, Case{"uniform count past the end", piece(hugeCount)},
                          Case{"ok flag", piece(std::string(1, '\x02') + record.substr(1))}}) {
        // The damaged bytes follow a complete answer, so the test also shows that a good result
        // read earlier is kept.
        TranslationAnswers a = TranslationWire_ReadAnswers(std::string(1, kWireVertexDone) + TranslationWire_ResultPiece(Sample()) + c.bytes);
        EXPECT_TRUE(a.malformed) << c.what;
        EXPECT_EQ(a.results.size(), 1u) << c.what;
    }
}

TEST(TranslationWire, RequestsReadBackWholeOrNotAtAll)
{
    // The pairs come back as one flat list, vertex before fragment. The empty fragment text must
    // keep its place, or later texts would move to the wrong stage.
    const std::string request = TranslationWire_Request({{"vs one", "fs one"}, {"vs two", ""}});
    std::vector<std::string> texts;
    ASSERT_TRUE(TranslationWire_ReadRequest(request, &texts));
    EXPECT_EQ(texts, (std::vector<std::string>{"vs one", "fs one", "vs two", ""}));
    // Stops short of the full size, because the uncut request is the one that must be accepted.
    for (size_t cut = 0; cut < request.size(); ++cut)
        EXPECT_FALSE(TranslationWire_ReadRequest(request.substr(0, cut), &texts)) << cut;
    EXPECT_FALSE(TranslationWire_ReadRequest(request + "x", &texts));
}

}  // namespace
