// Whole games against the stand-in store library: the library and a
// scenario in the game folder, a game whose create event, one step frame and
// store events run given code, and the run's logs and call log read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

/// Times `part` occurs in `text` (overlaps counted).
inline size_t StoreCountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class StoreGameTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::copy_file(TestBinaryDir() + "/tests/steam_double/libsteam_api.so", dir + "/libsteam_api.so");
    }
    // Runs `create` in the create event, `atFrame` in the step of frame
    // `frame`, ends the game in frame `endFrame` (default `frame`) and prints
    // `keys` of every store event ("*": the whole map as JSON).
    int RunGame(const std::string& scenario, const std::string& create, int frame, const std::string& atFrame,
                const std::vector<std::string>& keys, int endFrame = 0)
    {
        std::string end = "    push.v global.frames\n    push.i " + std::to_string(endFrame > 0 ? endFrame : frame) +
                          "\n    conv.i.v\n    set.v.v eq\n    bf running\n" + script_lines::Do("game_end") + "running:\n";
        std::ofstream(dir + "/steam_scenario.txt") << scenario;
        std::string step = "    push.v global.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frames\n"
                           "    push.v global.frames\n    push.i " + std::to_string(frame) +
                           "\n    conv.i.v\n    set.v.v eq\n    bf later\n" + atFrame + "later:\n" + end;
        std::string async;
        for (const std::string& key : keys)
            if (key == "*")  // the whole map as JSON
                async += "    push.v builtin.async_load\n    call.i json_encode 1\n" + script_lines::Show();
            else if (key[0] == '>')  // the value goes to a file of the save area
                async += script_lines::Call("file_text_open_write", {"\"" + key.substr(1) + ".txt\""}) + "    pop.v.v global.f\n"
                         "    push.s \"" + key.substr(1) + "\"\n    conv.s.v\n    push.v builtin.async_load\n"
                         "    call.i ds_map_find_value 2\n    push.v global.f\n    call.i file_text_write_string 2\n"
                         "    popz.v\n" + script_lines::Do("file_text_close", {"global.f"});
            else
                async += "    push.s \"" + key + "\"\n    conv.s.v\n    push.v builtin.async_load\n"
                     "    call.i ds_map_find_value 2\n" + script_lines::Show();
        WriteGame("header project=Store version=15 major=2 speed=60 order=rm_a steam=12345\ncode C\n"
                  "    push.i 0\n    pop.v.i global.frames\n" + create + "    exit.i\nend\ncode S\n" + step +
                  "    exit.i\nend\ncode A\n" + async +
                  "    exit.i\nend\nobject obj\nevent obj create 0 C\nevent obj step 0 S\nevent obj other 69 A\n"
                  "room rm_a speed=60\ninstance rm_a obj 0 0\n");
        int code = RunHeadless("", "-debugoutput debug.txt");
        debug = ReadWholeFile(dir + "/debug.txt");
        calls = ReadWholeFile(dir + "/steam_calls.txt");
        return code;
    }
    std::string debug, calls;
};

