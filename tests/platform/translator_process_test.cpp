// Shaders translated by the translator program: a text that crashes it, runs
// it out of memory or keeps it busy fails alone with a message saying so,
// the shaders around it translate (those a run did not reach in its time in
// a new run), and results come back from the cache on the next batch, where
// a damaged entry is a miss. A stop request ends the batch at once.
#include "platform/hlsl/translator_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "graphics/hostile_shaders.h"
#include "platform/hlsl/glslang/hlsl_translate.h"
#include "platform/hlsl/translation_cache.h"
#include "platform/hlsl/translation_wire.h"
#include "test_dirs.h"

namespace {

using namespace hostile_shaders;

class TranslatorProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kinet_translator_XXXXXX";
        folder = mkdtemp(pattern);
        setup.program = TestBinaryDir() + "/kinet-shaderc";
        setup.cacheFolder = folder + "/cache/";
        // Smaller limits than the runtime's, so the hostile texts end sooner.
        setup.limits.shaderMilliseconds = 3000;
        setup.limits.addressSpaceBytes = 256u << 20;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    std::string folder;
    TranslatorSetup setup;
};

TEST_F(TranslatorProcess, HostileTextsFailAloneAndTheGoodOnesTranslate)
{
    const std::vector<Text> texts = VertexTexts();
    std::vector<ShaderSources> sources{{kGoodVertex, kRedFragment}};
    for (const Text& t : texts) {
        sources.push_back({t.text.c_str(), kRedFragment});
        sources.push_back({kGoodVertex, kRedFragment});
    }
    // A fragment text that crashes it is blamed on the fragment stage.
    sources.push_back({kGoodVertex, "in"});
    std::vector<ShaderTranslation> out;
    TranslatorCounts counts = TranslatorProcess_Translate(setup, sources, &out);
    ASSERT_EQ(out.size(), sources.size());
    EXPECT_EQ(counts.translated, sources.size());
    EXPECT_EQ(counts.runs, texts.size() + 1);
    const ShaderTranslation local = Hlsl_Translate(kGoodVertex, kRedFragment);
    ASSERT_TRUE(local.ok) << local.error;
    for (size_t i = 0; i + 1 < sources.size(); i += 2) {
        EXPECT_TRUE(out[i].ok) << i << ": " << out[i].error;
        EXPECT_EQ(out[i].shader.vertexSource, local.shader.vertexSource);
        EXPECT_EQ(out[i].shader.fragmentSource, local.shader.fragmentSource);
        EXPECT_EQ(out[i].shader.uniforms.size(), local.shader.uniforms.size());
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        const ShaderTranslation& t = out[2 * k + 1];
        EXPECT_FALSE(t.ok) << texts[k].name;
        EXPECT_EQ(t.failedStage, 0) << texts[k].name;
        EXPECT_TRUE(texts[k].EndedAsExpected(t.error)) << texts[k].name << ": " << t.error;
        EXPECT_EQ(t.error.back(), '\n') << texts[k].name;
    }
    EXPECT_FALSE(out.back().ok);
    EXPECT_EQ(out.back().failedStage, 1);
    EXPECT_EQ(out.back().error, "The shader translator crashed (signal 11, Segmentation fault).\n");
}

TEST_F(TranslatorProcess, TheNextBatchComesFromTheCacheAndADamagedEntryIsAMiss)
{
    const std::vector<ShaderSources> sources{{kGoodVertex, kRedFragment}, {"in", kRedFragment}, {kGoodVertex, "float4 main() : COLOR0 { return 1 }"}};
    std::vector<ShaderTranslation> first, second;
    EXPECT_EQ(TranslatorProcess_Translate(setup, sources, &first).translated, 3u);
    TranslatorCounts counts = TranslatorProcess_Translate(setup, sources, &second);
    EXPECT_EQ(counts.cached, 3u);
    EXPECT_EQ(counts.runs, 0u);
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(second[i].ok, first[i].ok) << i;
        EXPECT_EQ(second[i].error, first[i].error) << i;
        EXPECT_EQ(second[i].failedStage, first[i].failedStage) << i;
        EXPECT_EQ(second[i].shader.vertexSource, first[i].shader.vertexSource) << i;
        EXPECT_EQ(second[i].shader.fragmentSource, first[i].shader.fragmentSource) << i;
        EXPECT_EQ(second[i].shader.uniforms.size(), first[i].shader.uniforms.size()) << i;
        EXPECT_EQ(second[i].shader.samplers.size(), first[i].shader.samplers.size()) << i;
    }
    EXPECT_TRUE(second[0].ok);
    EXPECT_EQ(second[1].error, "The shader translator crashed (signal 11, Segmentation fault).\n");
    EXPECT_EQ(second[2].failedStage, 1);
    EXPECT_NE(second[2].error.find("ERROR"), std::string::npos) << second[2].error;

    // Damaged entries: each is a miss, translated again and written anew.
    const std::string version = TranslationCache_Version(setup.program, setup.limits.shaderMilliseconds);
    const std::string entry = setup.cacheFolder + TranslationCache_Key(version, sources[0]);
    std::string whole;
    {
        std::ifstream in(entry, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(whole.size(), 200u);
    struct Damage {
        const char* what;
        std::string bytes;
    };
    std::string flipped = whole;
    flipped[whole.size() / 2] ^= 0x20;
    std::string otherKey = whole;
    otherKey[10] = otherKey[10] == 'a' ? 'b' : 'a';
    for (const Damage& d : {Damage{"empty", ""}, Damage{"cut", whole.substr(0, whole.size() - 7)}, Damage{"flipped", flipped},
                            Damage{"longer", whole + "x"}, Damage{"other key", otherKey}, Damage{"garbage", std::string(300, '\xff')}}) {
        std::ofstream(entry, std::ios::binary | std::ios::trunc) << d.bytes;
        std::vector<ShaderTranslation> again;
        TranslatorCounts c = TranslatorProcess_Translate(setup, sources, &again);
        EXPECT_EQ(c.cached, 2u) << d.what;
        EXPECT_EQ(c.runs, 1u) << d.what;
        EXPECT_TRUE(again[0].ok) << d.what << ": " << again[0].error;
        EXPECT_EQ(again[0].shader.vertexSource, first[0].shader.vertexSource) << d.what;
        EXPECT_EQ(TranslatorProcess_Translate(setup, sources, &again).cached, 3u) << d.what;
    }
}

// Without the program every shader fails saying so, and nothing is cached:
// the next batch with the program translates.
TEST_F(TranslatorProcess, AMissingProgramFailsEveryShaderAndKeepsNothing)
{
    TranslatorSetup missing = setup;
    missing.program = folder + "/no-such-translator";
    const std::vector<ShaderSources> sources{{kGoodVertex, kRedFragment}, {kGoodVertex, kRedFragment}};
    std::vector<ShaderTranslation> out;
    EXPECT_EQ(TranslatorProcess_Translate(missing, sources, &out).runs, 1u);
    for (const ShaderTranslation& t : out)
        EXPECT_EQ(t.error, "The shader translator could not be started (" + missing.program + ": No such file or directory).\n");
    EXPECT_EQ(TranslatorProcess_Translate(missing, sources, &out).cached, 0u);
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + setup.cacheFolder + "' 2>/dev/null)\"").c_str()), 0);
}

// An answer over the size limit ends a run; the shader it stopped at is not
// blamed when the run answered for others first, only one that alone is over.
TEST_F(TranslatorProcess, AnAnswerOverItsLimitBlamesOnlyAShaderThatIsOverAlone)
{
    const ShaderTranslation local = Hlsl_Translate(kGoodVertex, kRedFragment);
    const size_t one = TranslationWire_ResultPiece(local).size() + 1;
    setup.cacheFolder.clear();
    setup.limits.answerBytes = one + one / 2;
    std::vector<ShaderTranslation> out;
    TranslatorCounts counts =
        TranslatorProcess_Translate(setup, {{kGoodVertex, kRedFragment}, {kGoodVertex, kRedFragment}, {kGoodVertex, kRedFragment}}, &out);
    EXPECT_EQ(counts.runs, 3u);
    for (const ShaderTranslation& t : out)
        EXPECT_TRUE(t.ok) << t.error;

    setup.limits.answerBytes = one / 2;
    counts = TranslatorProcess_Translate(setup, {{kGoodVertex, kRedFragment}, {kGoodVertex, kRedFragment}}, &out);
    EXPECT_EQ(counts.runs, 2u);
    for (const ShaderTranslation& t : out)
        EXPECT_EQ(t.error, "The shader translator's answer exceeded " + std::to_string(setup.limits.answerBytes) + " bytes.\n");
}

std::atomic<bool> s_stop{false};
bool StopAsked() { return s_stop.load(); }

// A stop request kills the run going on and starts no other; nothing of the
// stopped shaders is remembered. One asked before the batch starts no run.
TEST_F(TranslatorProcess, AStopEndsTheRunGoingOnAndStartsNoOther)
{
    setup.stop = StopAsked;
    const std::string slow0 = SlowVertex(0), slow1 = SlowVertex(1);
    const std::vector<ShaderSources> sources{{slow0.c_str(), kRedFragment}, {slow1.c_str(), kRedFragment}, {kGoodVertex, kRedFragment}};
    for (int delay : {500, 0}) {
        s_stop = delay == 0;
        std::thread stopper([delay] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            s_stop = true;
        });
        std::vector<ShaderTranslation> out;
        const TranslatorCounts counts = TranslatorProcess_Translate(setup, sources, &out);
        stopper.join();
        EXPECT_EQ(counts.runs, delay == 0 ? 0u : 1u) << delay;
        for (const ShaderTranslation& t : out)
            EXPECT_EQ(t.error, "The shader translator was stopped.\n") << delay;
    }
    s_stop = false;
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + setup.cacheFolder + "' 2>/dev/null)\"").c_str()), 0);
}

// A time-out is remembered when the program was working on the text all the
// while, not when it was idle (a machine too busy to run it looks the same).
TEST_F(TranslatorProcess, ATimeOutIsRememberedWhenTheProgramWorkedOnTheText)
{
    const std::string idle = folder + "/idle-translator";
    std::ofstream(idle) << "#!/bin/sh\nexec sleep 30\n";
    ASSERT_EQ(chmod(idle.c_str(), 0700), 0);
    setup.limits.shaderMilliseconds = 1000;
    const std::string slow = SlowVertex();
    struct Case {
        const char* what;
        std::string program;
        bool remembered;
    };
    for (const Case& c : {Case{"working", setup.program, true}, Case{"idle", idle, false}}) {
        TranslatorSetup s = setup;
        s.program = c.program;
        std::vector<ShaderTranslation> out;
        EXPECT_EQ(TranslatorProcess_Translate(s, {{slow.c_str(), kRedFragment}}, &out).runs, 1u) << c.what;
        EXPECT_EQ(out[0].error, "The shader translator took longer than 1 seconds.\n") << c.what;
        const TranslatorCounts again = TranslatorProcess_Translate(s, {{slow.c_str(), kRedFragment}}, &out);
        EXPECT_EQ(again.cached, c.remembered ? 1u : 0u) << c.what;
        EXPECT_EQ(out[0].error, "The shader translator took longer than 1 seconds.\n") << c.what;
    }
}

// A run that reaches its own time limit after answering for some shaders
// hands the rest to a new run: only a shader that alone outlasts a run fails
// (and is not remembered), and the good shader after it translates.
TEST_F(TranslatorProcess, AShaderARunDidNotReachInItsTimeGoesToANewRun)
{
    setup.limits.shaderMilliseconds = 5000;
    setup.limits.runMilliseconds = 2500;
    const std::string slow = SlowVertex();
    const std::vector<ShaderSources> sources{{kGoodVertex, kRedFragment},
                                             {kGoodVertex, "float4 main() : COLOR0 { return 1; }"},
                                             {slow.c_str(), kRedFragment},
                                             {kGoodVertex, "float4 main() : COLOR0 { return 0; }"}};
    std::vector<ShaderTranslation> out;
    EXPECT_EQ(TranslatorProcess_Translate(setup, sources, &out).runs, 3u);
    EXPECT_TRUE(out[0].ok && out[1].ok && out[3].ok) << out[0].error << out[1].error << out[3].error;
    EXPECT_EQ(out[2].error, "The shader translator took longer than 2 seconds.\n");
    const TranslatorCounts again = TranslatorProcess_Translate(setup, sources, &out);
    EXPECT_EQ(again.cached, 3u);
    EXPECT_EQ(again.runs, 1u);
}

}  // namespace
