// Assembler lines for whole-game tests that call built-ins and show results:
// arguments are written as they would be in a script (numbers, texts in
// double quotes, or self. and global. variables) and pushed last first, as
// calls expect.
#pragma once

#include <string>
#include <vector>

namespace script_lines {

/// Pushes one argument: a text in double quotes as a string, a self. or
/// global. variable as itself, else a real.
inline std::string Push(const std::string& arg)
{
    if (!arg.empty() && arg.front() == '"')
        return "    push.s " + arg + "\n    conv.s.v\n";
    if (arg.rfind("self.", 0) == 0 || arg.rfind("global.", 0) == 0)
        return "    push.v " + arg + "\n";
    return "    push.d " + arg + "\n    conv.d.v\n";
}

/// fn(args...) with its result left on the stack.
inline std::string Call(const std::string& fn, const std::vector<std::string>& args = {})
{
    std::string lines;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        lines += Push(*it);
    return lines + "    call.i " + fn + " " + std::to_string(args.size()) + "\n";
}

/// show_debug_message of the value on top of the stack.
inline std::string Show() { return "    call.i show_debug_message 1\n    popz.v\n"; }

/// show_debug_message of a variable (self., global., builtin., ...).
inline std::string ShowVar(const std::string& variable) { return "    push.v " + variable + "\n" + Show(); }

/// show_debug_message(fn(args...)).
inline std::string ShowCall(const std::string& fn, const std::vector<std::string>& args = {}) { return Call(fn, args) + Show(); }

/// var = fn(args...), var being a self. or global. variable.
inline std::string Store(const std::string& var, const std::string& fn, const std::vector<std::string>& args = {})
{
    return Call(fn, args) + "    pop.v.v " + var + "\n";
}

/// fn(args...) with its result dropped.
inline std::string Do(const std::string& fn, const std::vector<std::string>& args = {}) { return Call(fn, args) + "    popz.v\n"; }

/// A package with one room whose creation code runs `body`.
inline std::string RoomCodeGame(const std::string& project, const std::string& body)
{
    return "header project=" + project + " version=15 major=2 order=rm_a\ncode RoomCode\n" + body +
           "    exit.i\nend\nroom rm_a code=RoomCode\n";
}

/// A game with one instance, in a room of colour 0 the size of its
/// `width` x `height` window (640 x 480 unless given), whose object runs
/// `create` in its create event, `draw` in its draw event and `gui` in its
/// draw GUI end event.
inline std::string DrawEventGame(const std::string& project, int major, const std::string& create,
                                 const std::string& draw, const std::string& gui, int width = 640, int height = 480)
{
    const std::string w = std::to_string(width), h = std::to_string(height);
    return "header project=" + project + " window=" + w + "x" + h + " version=15 major=" + std::to_string(major) +
           "\ncode Create\n" + create + "    exit.i\nend\ncode Draw\n" + draw + "    exit.i\nend\ncode GuiEnd\n" + gui +
           "    exit.i\nend\nobject obj_painter\nevent obj_painter create 0 Create\nevent obj_painter draw 0 Draw\n"
           "event obj_painter draw 75 GuiEnd\nroom rm_start width=" + w + " height=" + h +
           " colour=0\ninstance rm_start obj_painter 0 0\n";
}

/// Counts the calls in self.frames (which the create code sets to 0) and
/// runs `body` in call n only.
inline std::string OnCall(int n, const std::string& body)
{
    return "    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
           "    push.v self.frames\n    push.i " + std::to_string(n) + "\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
           body + "later:\n";
}

}  // namespace script_lines
