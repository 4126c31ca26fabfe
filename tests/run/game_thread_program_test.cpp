// The game runs on a thread of its own: what the process's first thread did
// for it before still reaches the thread that runs the game.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "program_test_util.h"
#include "script_lines.h"

namespace {

struct TaskTimes {
    long ticks = -1;  // user and system time
    long nice = 0;
};

// The time and nice value of thread `tid` of process `pid`.
TaskTimes ReadTask(pid_t pid, const std::string& tid)
{
    TaskTimes t;
    std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/task/" + tid + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return t;
    std::istringstream fields(stat.substr(close + 2));
    std::vector<std::string> f;
    for (std::string w; fields >> w;)
        f.push_back(w);
    // fields from the state on: utime and stime are 11 and 12, nice 16
    if (f.size() > 16) {
        t.ticks = std::stol(f[11]) + std::stol(f[12]);
        t.nice = std::stol(f[16]);
    }
    return t;
}

// The nice value of the busiest thread of the process.
long BusiestThreadNice(pid_t pid)
{
    TaskTimes busiest;
    DIR* tasks = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (tasks == nullptr)
        return -100;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.')
            continue;
        TaskTimes t = ReadTask(pid, e->d_name);
        if (t.ticks > busiest.ticks)
            busiest = t;
    }
    closedir(tasks);
    return busiest.ticks >= 0 ? busiest.nice : -100;
}

class GameThread : public ProgramTest {};

// set_program_priority(-1) asks for nice 5: the thread that runs the game
// (the one busy in its endless step) gets it, not the idle first thread.
TEST_F(GameThread, ProgramPriorityReachesTheThreadRunningTheGame)
{
    WriteGame("header project=Priority version=15 major=2 order=rm\ncode CreateCode\n" +
              script_lines::Do("set_program_priority", {"-1"}) + script_lines::ShowCall("string_length", {"\"lowered\""}) +
              "    exit.i\nend\ncode StepCode\nspin:\n    b spin\nend\nobject obj\nevent obj create 0 CreateCode\n"
              "event obj step 0 StepCode\nroom rm\ninstance rm obj 0 0\n");
    const std::string program = KinetProgramPath(), saves = "XDG_DATA_HOME=" + dir + "/save";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        putenv(const_cast<char*>(saves.c_str()));
        execl(program.c_str(), "kinet", "-headless", "-game", "game.win", "-output", "out.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 30000 && ReadWholeFile(dir + "/out.txt") != "7\n"; ++i)
        usleep(1000);
    usleep(300000);  // the step spins for a while
    long nice = BusiestThreadNice(pid);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "7\n");
    EXPECT_EQ(nice, 5);
}

}  // namespace
