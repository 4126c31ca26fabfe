// "options.ini" keys of the "Windows" and "DEFAULT" sections.
#include <gtest/gtest.h>

#include <map>

#include "base/options_ini.h"

namespace {

using Ini = std::map<std::pair<std::string, std::string>, std::string>;

// The lambda holds a reference to the map and returns pointers into its strings, so the map must
// outlive the lookup and stay unchanged while it is used.
IniLookup LookupOf(const Ini& ini)
{
    return [&ini](const char* section, const char* key) -> const char* {
        auto it = ini.find({section, key});
        // Null means the key is absent, while a key without a value gives empty text; the reader
        // under test has to cope with both.
        return it == ini.end() ? nullptr : it->second.c_str();
    };
}

struct Result {
    IniSettings settings;
    CommandLineOptions cmd;
};

// The options are taken by value because the reader changes them: the caller's copy stays as it
// was, and the changed one comes back in the result. The settings are process-wide, so they are
// reset before each read.
Result Read(const Ini& ini, CommandLineOptions cmd = CommandLineOptions())
{
    IniSettings_Reset();
    Options_ReadDefaults(LookupOf(ini), cmd);
    return {Game_IniSettings(), cmd};
}

TEST(OptionsIni, WindowsSection)
{
    // Each row sets one key, so the other columns must show defaults: method 0, margin 10 and no
    // textures on demand. A margin of -3 is raised to 0, and "  7x" reads as 7.
    struct Case {
        const char* key;
        const char* value;
        int method;
        int margin;
        bool onDemand;
    } cases[] = {
        {"VertexBufferMethod", "2", 2, 10, false},
        {"VertexBufferMethod", "5", 0, 10, false},   // out of range: default stays
        {"VertexBufferMethod", "", 0, 10, false},    // key without a value changes nothing
        {"SleepMargin", "-3", 0, 0, false},
        {"SleepMargin", "25", 0, 25, false},
        {"SleepMargin", "  7x", 0, 7, false},
        {"CreateTexturesOnDemand", "1", 0, 10, true},
        {"CreateTexturesOnDemand", "0", 0, 10, false},
    };
    for (const Case& c : cases) {
        Result r = Read({{{"Windows", c.key}, c.value}});
        EXPECT_EQ(r.settings.vertexBufferMethod, c.method) << c.key << "=" << c.value;
        EXPECT_EQ(r.cmd.sleepMargin, c.margin) << c.key << "=" << c.value;
        EXPECT_EQ(r.settings.createTexturesOnDemand, c.onDemand) << c.key << "=" << c.value;
    }
}

TEST(OptionsIni, CommandLineChoicesWin)
{
    CommandLineOptions cmd;
    cmd.sleepMargin = 3;
    cmd.sleepMarginSet = true;
    cmd.vertexMethodSet = true;
    // The two "Set" flags guard the values: the file's margin of 20 must not replace 3, and its
    // method 1 must not replace 0.
    Result r = Read({{{"Windows", "SleepMargin"}, "20"}, {{"Windows", "VertexBufferMethod"}, "1"}}, cmd);
    EXPECT_EQ(r.cmd.sleepMargin, 3);
    EXPECT_EQ(r.settings.vertexBufferMethod, 0);
}

TEST(OptionsIni, DebugKeyOverridesCommandLine)
{
    CommandLineOptions cmd;
    cmd.debugMode = true;
    // Unlike the sleep margin, the file has the last word on debug mode, so a 0 switches off what
    // the command line had switched on.
    EXPECT_FALSE(Read({{{"DEFAULT", "Debug"}, "0"}}, cmd).cmd.debugMode);
    Result on = Read({{{"DEFAULT", "Debug"}, "1"}});
    EXPECT_TRUE(on.cmd.debugMode);
    EXPECT_EQ(on.cmd.debugFlags, 2);
    EXPECT_TRUE(Read({{{"DEFAULT", "Trace"}, "1"}}).cmd.trace);
}

TEST(OptionsIni, DebugAddressAndPort)
{
    // The text is split at its last colon, so "a:b:99" gives address "a:b" and port 99. The colon
    // alone selects the new debugger: "host:x" does so even though its port reads as 0.
    struct Case {
        const char* value;
        const char* address;
        int port;
        bool newDebugger;
    } cases[] = {
        {"192.168.1.5", "192.168.1.5", 0, false},
        {"127.0.0.1:6510", "127.0.0.1", 6510, true},
        {"host:x", "host", 0, true},
        {"a:b:99", "a:b", 99, true},
    };
    for (const Case& c : cases) {
        Result r = Read({{{"DEFAULT", "debugIP"}, c.value}});
        EXPECT_EQ(r.settings.debugIP, c.address) << c.value;
        EXPECT_EQ(r.settings.debugPort, c.port) << c.value;
        EXPECT_EQ(r.settings.newDebugger, c.newDebugger) << c.value;
    }
    EXPECT_TRUE(Read({{{"DEFAULT", "NewDebugger"}, "1"}}).settings.newDebugger);
}

TEST(OptionsIni, MissingFileKeepsDefaults)
{
    Result r = Read({});
    for (bool allowed : r.settings.orientations)
        EXPECT_TRUE(allowed);
    EXPECT_EQ(r.cmd.sleepMargin, 10);
    EXPECT_FALSE(r.settings.newDebugger);
    // Portrait is index 2 in the orientations; clearing it must leave the others allowed, which
    // index 0 stands for here.
    Result o = Read({{{"DEFAULT", "OrientPortrait"}, "0"}});
    EXPECT_FALSE(o.settings.orientations[2]);
    EXPECT_TRUE(o.settings.orientations[0]);
}

}  // namespace
