// The game runs on a thread of its own: what the process's first thread did
// for it before still reaches the thread that runs the game.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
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

// Thread id -> its times, for every thread of the process.
std::map<std::string, TaskTimes> ReadTasks(pid_t pid)
{
    std::map<std::string, TaskTimes> tasks;
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (dir == nullptr)
        return tasks;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] != '.')
            tasks[e->d_name] = ReadTask(pid, e->d_name);
    }
    closedir(dir);
    return tasks;
}

// The nice value of the thread of the process that is busiest over a
// third of a second.
long BusiestThreadNice(pid_t pid)
{
    std::map<std::string, TaskTimes> before = ReadTasks(pid);
    usleep(300000);
    long most = -1, nice = -100;
    for (const auto& [tid, t] : ReadTasks(pid)) {
        auto was = before.find(tid);
        long gained = t.ticks - (was != before.end() ? was->second.ticks : 0);
        if (t.ticks >= 0 && gained > most) {
            most = gained;
            nice = t.nice;
        }
    }
    return nice;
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
    long nice = BusiestThreadNice(pid);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "7\n");
    EXPECT_EQ(nice, 5);
}

}  // namespace
