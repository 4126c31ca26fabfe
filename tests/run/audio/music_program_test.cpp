// Legacy music in whole games: an MP3 sound added at run time is decoded as
// it plays, a quarter second at a time into a queue two seconds long. Music
// many times longer than that queue plays to its end, loops, stops and is
// heard without a gap (OpenAL Soft's wave back end writes what was mixed);
// a file damaged part way plays what comes before the damage and ends with
// a message; music of many minutes takes no more memory than a few seconds.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "../program_test_util.h"
#include "../script_lines.h"
#include "test_dirs.h"

using namespace script_lines;

namespace {

constexpr int kRate = 44100;

// Counts the game's steps in self.frames.
const char* const kCountStep = "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n";

// `body` at step `n` of the count.
std::string AtStep(int n, const std::string& body)
{
    const std::string label = "after" + std::to_string(n);
    return "    push.v self.frames\n    push.i " + std::to_string(n) + "\n    conv.i.v\n    set.v.v eq\n    bf " + label +
           "\n" + body + label + ":\n";
}

class MusicProgram : public ProgramTest {
protected:
    // dir/name: `seconds` of a 441 Hz tone at half scale, 44.1 kHz stereo,
    // 128 kbit/s, with no header frame, so copies of it join into one
    // longer stream. False when lame cannot make it.
    bool WriteTone(const std::string& name, double seconds)
    {
        const size_t frames = static_cast<size_t>(kRate * seconds);
        std::vector<int16_t> pcm(frames * 2);
        for (size_t i = 0; i < frames; ++i)
            pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 441 * i / kRate));
        const std::string raw = dir + "/" + name + ".raw";
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
        const std::string cmd = "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m s -b 128 -t '" + raw +
                                "' '" + dir + "/" + name + "' 2>/dev/null";
        return std::system(cmd.c_str()) == 0;
    }
    // A game at 60 steps a second whose one instance runs `create`, then
    // `step` each step after counting it.
    void WriteMusicGame(const std::string& create, const std::string& step, const std::string& header = "")
    {
        WriteGame("header project=Music version=15 major=2 order=rm_a" + header + "\ncode Create\n    push.i 0\n"
                  "    pop.v.i self.frames\n" + create + "    exit.i\nend\ncode Step\n" + kCountStep + step +
                  "    exit.i\nend\nobject obj_m\nevent obj_m create 0 Create\nevent obj_m step 0 Step\n"
                  "room rm_a speed=60\ninstance rm_a obj_m 0 0\n");
    }
    // Runs the game headless; its exit code, with its peak resident size
    // (the process's own) in `peakKb`.
    int RunMeasured(long* peakKb)
    {
        const std::string cmd = "cd '" + dir + "' && rm -f out.txt && TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir +
                                "/save' exec timeout -s KILL 120 '" + KinetProgramPath() +
                                "' -headless -game game.win -output out.txt -debugoutput debug.txt >stdout.txt 2>stderr.txt";
        int code = RunShellMeasured(cmd, peakKb);
        out = ReadWholeFile(dir + "/out.txt");
        return code;
    }
};

// Twelve and a half minutes of music (132 MB of sound decoded) play with
// about the memory of a run that only loads the file: what plays is decoded
// as it plays, never all at once.
TEST_F(MusicProgram, LongMusicPlaysInLittleMemory)
{
    if (!WriteTone("tone.mp3", 5.0))
        GTEST_SKIP() << "lame is not installed";
    const std::string tone = ReadWholeFile(dir + "/tone.mp3");
    std::ofstream longFile(dir + "/long.mp3", std::ios::binary);
    for (int i = 0; i < 150; ++i)
        longFile << tone;
    longFile.close();
    const double decodedMb = 150 * 5.0 * kRate * 4 / 1e6;
    long peak[2] = {0, 0};
    for (int play = 0; play < 2; ++play) {
        SCOPED_TRACE(play ? "played" : "only loaded");
        std::string create = Store("self.s", "sound_add", {"\"long.mp3\"", "1", "0"});
        if (play)
            create += Do("sound_play", {"self.s"});
        create += ShowCall("sound_isplaying", {"self.s"});
        // Half a second of play, then the end.
        WriteMusicGame(create, AtStep(30, ShowCall("sound_isplaying", {"self.s"}) + Do("game_end")));
        ASSERT_EQ(RunMeasured(&peak[play]), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, play ? "1\n1\n" : "0\n0\n");
    }
    const double grownMb = static_cast<double>(peak[1] - peak[0]) / 1024;
    EXPECT_LT(grownMb, decodedMb / 8) << "peak " << peak[0] / 1024 << " MB loaded, " << peak[1] / 1024 << " MB playing";
}

// A file whose second half is no MPEG audio plays its first three seconds
// and then ends, saying so; the game goes on.
TEST_F(MusicProgram, DamagedMusicEndsWithAMessage)
{
    if (!WriteTone("whole.mp3", 6.0))
        GTEST_SKIP() << "lame is not installed";
    std::string bytes = ReadWholeFile(dir + "/whole.mp3");
    std::fill(bytes.begin() + static_cast<ptrdiff_t>(bytes.size() / 2), bytes.end(), '\0');
    std::ofstream(dir + "/damaged.mp3", std::ios::binary) << bytes;
    WriteMusicGame(Store("self.s", "sound_add", {"\"damaged.mp3\"", "1", "0"}) + Do("sound_play", {"self.s"}),
                   AtStep(120, ShowCall("sound_isplaying", {"self.s"})) +
                       AtStep(300, ShowCall("sound_isplaying", {"self.s"}) + Do("game_end")));
    long peak = 0;
    ASSERT_EQ(RunMeasured(&peak), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\n0\n");
    std::string debug = ReadWholeFile(dir + "/debug.txt");
    EXPECT_NE(debug.find("error playing file for damaged.mp3 - MP3 decode error: "), std::string::npos) << debug;
}

// With the real mixer: six seconds of music, three times its queue, play to
// their end and are heard whole; played again looping they go on past their
// end until sound_stop. The game's own queries follow, and the mixed sound
// is the tone without a gap wherever it plays.
TEST_F(MusicProgram, MusicPlaysToItsEndLoopsAndStopsAndIsHeardWhole)
{
    if (!WriteTone("tone.mp3", 6.0))
        GTEST_SKIP() << "lame is not installed";
    // The music starts once the first frames, which make the drawing
    // device, are behind.
    const std::string isPlaying = ShowCall("sound_isplaying", {"self.s"});
    WriteMusicGame(Store("self.s", "sound_add", {"\"tone.mp3\"", "1", "0"}),
                   AtStep(30, Do("sound_play", {"self.s"}) + isPlaying) + AtStep(270, isPlaying) +
                       AtStep(510, isPlaying + Do("sound_loop", {"self.s"}) + isPlaying) +
                       AtStep(990, isPlaying + Do("sound_stop", {"self.s"}) + isPlaying) + AtStep(1020, Do("game_end")),
                   " window=64x48");
    std::ofstream(dir + "/alsoft.conf") << "[general]\ndrivers = wave\nchannels = mono\nfrequency = 44100\n"
                                           "sample-type = int16\n[wave]\nfile = " << dir << "/out.wav\n";
    const std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=wave ALSOFT_CONF='" + dir +
                            "/alsoft.conf' ASAN_OPTIONS=detect_leaks=0 TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir +
                            "/save' timeout 90 '" + KinetProgramPath() +
                            "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(dir + "/stderr.txt");
    // Playing at once and at 4 s; ended by 8 s; looping on past its end at
    // 16 s; stopped at once.
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "1\n1\n0\n1\n1\n0\n");

    // The mixed sound in 10 ms windows: RMS and zero crossings.
    const std::string measure = "python3 '" + TestSourceDir() + "/tests/audio/wave_measure.py' '" + dir + "/out.wav' > '" +
                                dir + "/measure.txt'";
    ASSERT_EQ(std::system(measure.c_str()), 0);
    std::ifstream in(dir + "/measure.txt");
    int rate = 0;
    in >> rate;
    std::vector<double> rms;
    double level = 0, crossings = 0;
    while (in >> level >> crossings)
        rms.push_back(level);
    // Where the tone is heard, and the share of the windows of a stretch
    // that hold it.
    auto loud = [&](size_t i) { return i < rms.size() && rms[i] > 0.1; };
    auto heard = [&](size_t from, size_t to) {
        size_t n = 0;
        for (size_t i = from; i < to; ++i)
            n += loud(i);
        return to > from ? static_cast<double>(n) / static_cast<double>(to - from) : 0.0;
    };
    size_t first = 0;
    while (first < rms.size() && !loud(first))
        ++first;
    ASSERT_LT(first, rms.size()) << "nothing was heard";
    // The first play: six seconds of tone, then silence until the loop.
    EXPECT_GT(heard(first, first + 595), 0.99) << "the whole file is heard";
    size_t again = first + 620;
    while (again < rms.size() && !loud(again))
        ++again;
    ASSERT_LT(again, rms.size()) << "the loop was not heard";
    EXPECT_GT(again, first + 700) << "silent between the end and the loop";
    EXPECT_EQ(heard(first + 620, again), 0.0);
    // The loop: past the file's end, until the stop (at about 8 s).
    EXPECT_GT(heard(again, again + 750), 0.98) << "the loop goes on past the end of the file";
    size_t stopped = again + 750;
    while (stopped < rms.size() && loud(stopped))
        ++stopped;
    EXPECT_LT(heard(stopped + 10, rms.size()), 0.01) << "silent after the stop";
}

}  // namespace
