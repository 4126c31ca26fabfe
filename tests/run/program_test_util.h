// Helpers for tests that run the kinet program on builder-made packages: the
// program's path, a scratch folder per test with its own temporary folder,
// and whole-file reads.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "graphics/images/image_write.h"
#include "kinet_program_util.h"
#include "pkgbuild.h"
#include "source.h"

/// What a game showed, without the blocks of reported errors (from an
/// "ERROR!!!" line to the closing line of '#'), and without blank lines.
inline std::string WithoutErrorReports(const std::string& out)
{
    std::string kept, line;
    bool inReport = false;
    for (char ch : out) {
        if (ch != '\n') {
            line += ch;
            continue;
        }
        if (line.rfind("ERROR!!!", 0) == 0)
            inReport = true;
        else if (inReport && !line.empty() && line.find_first_not_of('#') == std::string::npos)
            inReport = false;
        else if (!inReport && !line.empty())
            kept += line + "\n";
        line.clear();
    }
    return kept;
}

/// In a forked child: runs the kinet program in `dir` with `args` after its
/// name, its standard output and error going to stdout.txt and stderr.txt
/// there and its temporary, save and cache folders inside `dir`. The
/// environment of the child is kept otherwise. Does not return.
/// `wrapper` (a command and its arguments, "timeout 600" say) runs kinet
/// when given.
[[noreturn]] inline void ExecKinetIn(const std::string& dir, std::vector<const char*> args,
                                     std::vector<const char*> wrapper = {})
{
    if (chdir(dir.c_str()) != 0)
        _exit(126);
    setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/save").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    std::string program = KinetProgramPath();
    args.insert(args.begin(), wrapper.empty() ? "kinet" : program.c_str());
    args.insert(args.begin(), wrapper.begin(), wrapper.end());
    args.push_back(nullptr);
    if (wrapper.empty())
        execv(program.c_str(), const_cast<char* const*>(args.data()));
    else
        execvp(args[0], const_cast<char* const*>(args.data()));
    _exit(127);
}

/// The resident memory of a running process in kB (VmRSS), -1 when it
/// cannot be read.
inline long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

/// For a child about to run kinet whose memory is measured: a sanitizer's
/// quarantine of freed memory would grow the resident size by its own
/// 256 MB, so a small one leaves the game's own growth to be seen.
inline void SmallSanitizerQuarantine()
{
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", ((asan != nullptr ? std::string(asan) + ":" : "") + "quarantine_size_mb=16").c_str(), 1);
}

/// The names in `folder`, hidden ones included ("." and ".." not), sorted.
inline std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const struct dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

/// A scratch folder `dir` for one test, with `dir`/tmp for the run's TMPDIR;
/// skipped when the program is not built.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct stat st;
        if (stat(KinetProgramPath().c_str(), &st) != 0)
            GTEST_SKIP() << "kinet program not built";
        char pattern[] = "/tmp/kinet_run_XXXXXX";
        dir = mkdtemp(pattern);
        mkdir((dir + "/tmp").c_str(), 0700);
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    /// Builds the package source into `dir`/game.win.
    void WriteGame(const std::string& source)
    {
        pkgbuild::PackageBuilder package;
        std::string error;
        ASSERT_TRUE(pkgbuild::Source_Parse(source, package, &error)) << error;
        std::vector<uint8_t> bytes = package.Build();
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    /// Makes a stand-in for the system's URL opener and returns its folder,
    /// to be put first on PATH: it appends to `dir`/opened.txt the text of
    /// the Python expression `line`, over `a` (the address it was given) and
    /// `u` (its parts, as urllib's urlsplit gives them).
    std::string WriteStandInOpener(const std::string& line)
    {
        const std::string bin = dir + "/bin";
        mkdir(bin.c_str(), 0700);
        std::ofstream(bin + "/xdg-open") << "#!/usr/bin/env python3\n"
                                            "import os, sys, urllib.parse\n"
                                            "a = sys.argv[1]\n"
                                            "u = urllib.parse.urlsplit(a)\n"
                                            "with open('" << dir << "/opened.txt', 'a') as f:\n"
                                            "    f.write(" << line << ")\n";
        EXPECT_EQ(chmod((bin + "/xdg-open").c_str(), 0700), 0);
        return bin;
    }
    /// Writes `dir`/`name`: a `size` x `size` PNG all of one colour (RGBA
    /// bytes as they lie in memory).
    void WriteSolidPng(const std::string& name, int size, uint32_t rgba)
    {
        WritePng(name, size, size, std::vector<uint32_t>(static_cast<size_t>(size) * static_cast<size_t>(size), rgba));
    }
    /// Writes `dir`/`name`: a `width` x `height` PNG of `pixels`, row after
    /// row (RGBA bytes as they lie in memory).
    void WritePng(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels)
    {
        std::vector<uint8_t> png;
        ASSERT_TRUE(Image_EncodePNG(pixels.data(), width, height, &png));
        std::ofstream(dir + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    /// Runs `dir`/game.win headless with `env` (assignments) before the
    /// program and `args` after its own, for at most `seconds`; returns its
    /// exit code (-1 when it did not exit, 124 when it ran out of time; one
    /// that outlives the stop signal then sent is killed 5 s later) and
    /// keeps what the game printed to its output file in `out`.
    int RunHeadless(const std::string& env = "", const std::string& args = "", int seconds = 60)
    {
        int status = std::system(HeadlessCommand(env, args, seconds).c_str());
        out = ReadWholeFile(dir + "/out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// RunHeadless, keeping the program's peak resident size in `peakKb`.
    /// A sanitizer build keeps no quarantine of freed memory here, so the
    /// size is the game's own and not up to 256 MB of freed blocks.
    int RunHeadlessMeasured(long* peakKb, const std::string& env = "", const std::string& args = "", int seconds = 60)
    {
        const std::string noQuarantine = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0\" ";
        int code = RunShellMeasured(HeadlessCommand(noQuarantine + env, args, seconds), peakKb);
        out = ReadWholeFile(dir + "/out.txt");
        return code;
    }
    /// The same run with a window on the off-screen video driver (and the
    /// null audio driver), for games that need a device; `options` go to
    /// the program, and `env` (assignments) comes after the defaults, so
    /// it may change them.
    int RunWindowed(const std::string& options = "", const std::string& env = "")
    {
        std::string cmd = "cd '" + dir + "' && rm -f out.txt && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "
                          "ASAN_OPTIONS=detect_leaks=0 " + env + " TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir +
                          "/save' timeout -k 5 60 '" + KinetProgramPath() +
                          "' -game game.win -output out.txt " + options + " >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        out = ReadWholeFile(dir + "/out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// The shell command of a headless run of `dir`/game.win.
    std::string HeadlessCommand(const std::string& env, const std::string& args, int seconds) const
    {
        return "cd '" + dir + "' && rm -f out.txt && TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir + "/save' " + env +
               " timeout -k 5 " + std::to_string(seconds) + " '" + KinetProgramPath() + "' -headless -game game.win -output out.txt " +
               args + " >stdout.txt 2>stderr.txt";
    }
    /// How often `text` occurs in what the game printed.
    size_t OutCount(const std::string& text) const
    {
        size_t n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            ++n;
        return n;
    }
    /// Whether the run left nothing in its temporary folder's parent.
    bool TempFolderEmpty() const { return std::system(("test -z \"$(ls -A '" + dir + "/tmp')\"").c_str()) == 0; }

    std::string dir;
    std::string out;
};
