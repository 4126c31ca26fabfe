// Temporary game/save folder trees for the file-layer tests: a private root
// with game/, save/ and outside/, the current directory moved into game/ and
// restored afterwards, and small helpers to write, read and run Python.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "command_output.h"
#include "core/file_sandbox.h"
#include "core/process_dir.h"

class FileTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kinet_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = Path_Resolve(pattern);
        game = root + "/game/";
        save = root + "/save/";
        outside = root + "/outside/";
        ASSERT_TRUE(Directory_Create((game + "sub").c_str()));
        ASSERT_TRUE(Directory_Create(save.c_str()));
        ASSERT_TRUE(Directory_Create(outside.c_str()));
        oldCwd = File_GetCurrentDirectory();
        ASSERT_EQ(chdir(game.c_str()), 0);
        LoadSave_SetFolders(game.c_str(), save.c_str(), game.c_str());
        PathWhitelist_Clear(ReadWhitelist);
        PathWhitelist_Clear(WriteWhitelist);
    }

    void TearDown() override
    {
        PathWhitelist_Clear(ReadWhitelist);
        PathWhitelist_Clear(WriteWhitelist);
        LoadSave_SetFolders("", "", "");
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        Directory_Destroy(root.c_str());
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static bool Exists(const std::string& path)
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0;
    }

    /// Runs a Python program (independent oracle or fixture maker) and
    /// returns its standard output.
    static std::string Python(const std::string& program)
    {
        std::string scriptPath = std::string("/tmp/kinet_py_") + std::to_string(getpid()) + ".py";
        Write(scriptPath, program);
        std::string out = CommandOutput("python3 " + scriptPath);
        unlink(scriptPath.c_str());
        return out;
    }

    std::string root, game, save, outside, oldCwd;
};
