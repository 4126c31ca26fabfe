// Game shaders are translated in the translator program beside kinet: a
// package whose shader texts crash it, run it out of memory or keep it busy
// loads and runs, those shaders report that they did not compile (and why,
// when set), a good shader beside or after them draws, and a second start
// takes the translations and the lasting failures (time-outs included) from
// the user's cache, where a name that is no file of its own is a miss.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "graphics/hostile_shaders.h"
#include "platform/hlsl/translator_process.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;
using namespace hostile_shaders;

namespace {

class ShaderTranslatorProgram : public ProgramTest {
protected:
    /// A game with the good shader first, then one shader per vertex text
    /// (named sh_<name>): it shows whether each compiled, draws a rectangle
    /// with the good shader on a surface and shows its colour there, then
    /// sets the second shader, which ends the game.
    void WriteShaderGame(const std::vector<Text>& texts)
    {
        std::string body;
        for (size_t i = 0; i <= texts.size(); ++i)
            body += ShowCall("shader_is_compiled", {std::to_string(i)});
        body += Call("surface_create", {"8", "8"}) + "    pop.v.v self.surf\n" + Do("surface_set_target", {"self.surf"}) +
                Do("draw_clear", {"0"}) + Do("shader_set", {"0"}) + Do("draw_rectangle", {"0", "0", "7", "7", "0"}) +
                Do("shader_reset") + Do("surface_reset_target") + ShowCall("surface_getpixel", {"self.surf", "4", "4"}) +
                Do("shader_set", {"1"});
        std::string source = RoomCodeGame("ShaderTranslator", body);
        source += std::string("shader sh_ok\n") + kGoodVertex + "---\n" + kRedFragment + "end\n";
        for (const Text& t : texts)
            source += "shader sh_" + std::string(t.name) + "\n" + t.text + "\n---\n" + kRedFragment + "end\n";
        WriteGame(source);
    }
    /// A game showing whether each shader compiled, the slow ones first and
    /// the good one last.
    void WriteSlowShaderGame(int slow)
    {
        std::string body;
        for (int i = 0; i <= slow; ++i)
            body += ShowCall("shader_is_compiled", {std::to_string(i)});
        std::string source = RoomCodeGame("SlowShaders", body);
        for (int i = 0; i < slow; ++i)
            source += "shader sh_slow" + std::to_string(i) + "\n" + SlowVertex(i) + "\n---\n" + kRedFragment + "end\n";
        WriteGame(source + "shader sh_ok\n" + kGoodVertex + "---\n" + kRedFragment + "end\n");
    }
    int Run(const std::string& env = "", int seconds = 60)
    {
        return RunHeadless("XDG_CACHE_HOME='" + dir + "/cache' " + env, "-debugoutput debug.txt", seconds);
    }
    std::string Debug() const { return ReadWholeFile(dir + "/debug.txt"); }
    std::string Everything() const { return out + ReadWholeFile(dir + "/stdout.txt") + ReadWholeFile(dir + "/stderr.txt"); }
    /// What the game showed: whether each shader compiled, then the pixel.
    static std::string Shown(size_t hostile)
    {
        return "1\n" + Repeat("0\n", static_cast<int>(hostile)) + "255\n";
    }
    std::vector<std::string> CacheEntries() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir((dir + "/cache/kinet/shaders").c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(dir + "/cache/kinet/shaders/" + e->d_name);
            closedir(d);
        }
        return names;
    }
};

TEST_F(ShaderTranslatorProgram, HostileShaderTextsFailToCompileAndTheGameGoesOn)
{
    const std::vector<Text> texts = VertexTexts();
    WriteShaderGame(texts);
    EXPECT_EQ(Run(), 1) << Everything();
    EXPECT_EQ(WithoutErrorReports(out), Shown(texts.size())) << Everything();
    const std::string all = Everything();
    EXPECT_NE(all.find("FATAL ERROR in Vertex Shader compilation"), std::string::npos) << all;
    EXPECT_NE(all.find("ShaderName: sh_in\n"), std::string::npos) << all;
    EXPECT_NE(all.find("The shader translator crashed (signal 11, Segmentation fault)."), std::string::npos) << all;
    const std::string debug = Debug();
    for (const Text& t : texts) {
        const std::string report = "Error in vertex shader \"sh_" + std::string(t.name) + "\":\n\n ";
        size_t at = debug.find(report);
        ASSERT_NE(at, std::string::npos) << t.name << "\n" << debug;
        EXPECT_TRUE(t.EndedAsExpected(debug.substr(at + report.size()))) << t.name << "\n" << debug;
    }
}

TEST_F(ShaderTranslatorProgram, ASecondStartTakesTheTranslationsFromTheCache)
{
    const std::vector<Text> texts = {VertexTexts()[0]};
    WriteShaderGame(texts);
    EXPECT_EQ(Run(), 1) << Everything();
    EXPECT_EQ(WithoutErrorReports(out), Shown(1)) << Everything();
    EXPECT_NE(Debug().find("Shader translations: 0 from the cache, 2 translated, translator runs: 1\n"), std::string::npos) << Debug();
    EXPECT_EQ(CacheEntries().size(), 2u);

    EXPECT_EQ(Run(), 1) << Everything();
    EXPECT_EQ(WithoutErrorReports(out), Shown(1)) << Everything();
    EXPECT_NE(Debug().find("Shader translations: 2 from the cache, 0 translated, translator runs: 0\n"), std::string::npos) << Debug();
    EXPECT_NE(Everything().find("The shader translator crashed (signal 11, Segmentation fault)."), std::string::npos);

    // Damaged entries are misses: translated again, and the game is the same.
    for (const std::string& entry : CacheEntries())
        std::ofstream(entry, std::ios::binary | std::ios::trunc) << "damaged";
    EXPECT_EQ(Run(), 1) << Everything();
    EXPECT_EQ(WithoutErrorReports(out), Shown(1)) << Everything();
    EXPECT_NE(Debug().find("Shader translations: 0 from the cache, 2 translated, translator runs: 1\n"), std::string::npos) << Debug();
}

// Each slow shader takes its run the whole shader limit (shortened to 3 s),
// together more than a run's limit (8 s): the good shader after them still
// compiles, and the next start answers every shader from the cache.
TEST_F(ShaderTranslatorProgram, TimeOutsAreRememberedAndDoNotFailTheShadersAfterThem)
{
    WriteSlowShaderGame(3);
    const std::string limits = std::string(kTranslatorTestLimits) + "='3000 8000'";
    EXPECT_EQ(Run(limits), 0) << Everything();
    EXPECT_EQ(out, "0\n0\n0\n1\n") << Everything();
    EXPECT_NE(Debug().find("Shader translations: 0 from the cache, 4 translated, translator runs: 4\n"), std::string::npos) << Debug();
    EXPECT_NE(Debug().find("The shader translator took longer than 3 seconds."), std::string::npos) << Debug();

    EXPECT_EQ(Run(limits), 0) << Everything();
    EXPECT_EQ(out, "0\n0\n0\n1\n") << Everything();
    EXPECT_NE(Debug().find("Shader translations: 4 from the cache, 0 translated, translator runs: 0\n"), std::string::npos) << Debug();
    EXPECT_NE(Debug().find("The shader translator took longer than 3 seconds."), std::string::npos) << Debug();
}

// A pipe or a link planted at an entry's name is neither waited on nor
// followed: a miss, translated again and replaced by an entry of its own,
// with the link's target left as it was.
TEST_F(ShaderTranslatorProgram, AnEntryThatIsNoFileOfItsOwnIsAMissAndIsReplaced)
{
    WriteSlowShaderGame(0);
    EXPECT_EQ(Run(), 0) << Everything();
    ASSERT_EQ(CacheEntries().size(), 1u);
    const std::string entry = CacheEntries()[0];
    const std::string copy = dir + "/entry-copy";
    ASSERT_EQ(std::rename(entry.c_str(), copy.c_str()), 0);
    const std::string whole = ReadWholeFile(copy);
    struct Plant {
        const char* what;
        int (*make)(const std::string& entry, const std::string& copy);
    };
    const Plant plants[] = {
        {"pipe", [](const std::string& entry, const std::string&) { return mkfifo(entry.c_str(), 0600); }},
        {"link", [](const std::string& entry, const std::string& copy) { return symlink(copy.c_str(), entry.c_str()); }},
    };
    for (const Plant& p : plants) {
        unlink(entry.c_str());
        ASSERT_EQ(p.make(entry, copy), 0) << p.what;
        EXPECT_EQ(Run("", 30), 0) << p.what << "\n" << Everything();
        EXPECT_EQ(out, "1\n") << p.what;
        EXPECT_NE(Debug().find("Shader translations: 0 from the cache, 1 translated, translator runs: 1\n"), std::string::npos)
            << p.what << "\n" << Debug();
        struct stat st;
        ASSERT_EQ(lstat(entry.c_str(), &st), 0) << p.what;
        ASSERT_TRUE(S_ISREG(st.st_mode)) << p.what;
        EXPECT_EQ(ReadWholeFile(entry), whole) << p.what;
        EXPECT_EQ(ReadWholeFile(copy), whole) << p.what;
    }
}

}  // namespace
