// Reference images computed by a numpy script: the script prints one line
// per row of "r,g,b" words; the helpers run it and compare the result with
// read-back pixels within a tolerance per channel.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

/// Runs a Python file and removes it; `output` gets what it printed (stdout
/// and stderr). The exit status, or -1 when python3 cannot be started.
inline int RunPythonFile(const std::string& path, std::string* output)
{
    FILE* pipe = popen(("/usr/bin/python3 " + path + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output->append(buffer, n);
    int status = pclose(pipe);
    std::remove(path.c_str());
    return status;
}

/// Writes `script` to a file of its own and runs it; `text` gets what it
/// printed. False, with the output in `error`, when it could not run or failed.
inline bool RunPythonScript(const std::string& script, std::string* text, std::string* error)
{
    // One file per process and call: tests run in parallel processes.
    static int calls = 0;
    std::string path = ::testing::TempDir() + "kinet_reference_" + std::to_string(getpid()) + "_" +
                       std::to_string(++calls) + ".py";
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    std::fputs(script.c_str(), f);
    std::fclose(f);
    int status = RunPythonFile(path, text);
    if (status < 0)
        return false;
    if (status != 0) {
        *error = *text;
        return false;
    }
    return true;
}

/// Runs the script; `rgb` gets width x height 0xRRGGBB words, rows top first.
inline bool PythonImage(const std::string& script, int width, int height, std::vector<uint32_t>* rgb, std::string* error)
{
    std::string text;
    if (!RunPythonScript(script, &text, error))
        return false;
    std::istringstream rows(text);
    rgb->assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t& p : *rgb) {
        int r, g, b;
        char c1, c2;
        if (!(rows >> r >> c1 >> g >> c2 >> b)) {
            *error = "short reference output: " + text.substr(0, 200);
            return false;
        }
        p = static_cast<uint32_t>(r << 16 | g << 8 | b);
    }
    return true;
}

/// Pixels (0xAARRGGBB) differing from the reference by more than
/// `tolerance` in a channel; the first few are reported.
inline int ImageMismatches(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want, int width, int tolerance)
{
    int mismatches = 0;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        bool bad = false;
        for (int shift : {16, 8, 0})
            bad = bad || std::abs(static_cast<int>((got[i] >> shift) & 255) - static_cast<int>((want[i] >> shift) & 255)) > tolerance;
        if (bad && ++mismatches <= 5)
            ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": got " << std::hex << (got[i] & 0xFFFFFF)
                          << " want " << want[i];
    }
    return mismatches;
}

/// The lines that print a numpy image `img` (height x width x 3, channels
/// 0 to 1) in the form PythonImage reads.
inline const char* const kPrintImage =
    "for row in np.round(img * 255).astype(int):\n"
    "    print(' '.join('%d,%d,%d' % tuple(p) for p in row))\n";

/// Expects `got` to match, within one step per channel, the image `img`
/// that `script` computes.
inline void ExpectMatchesImage(const std::vector<uint32_t>& got, const std::string& script, int width, int height)
{
    std::vector<uint32_t> want;
    std::string error;
    ASSERT_TRUE(PythonImage(script + kPrintImage, width, height, &want, &error)) << error;
    EXPECT_EQ(ImageMismatches(got, want, width, 1), 0);
}
