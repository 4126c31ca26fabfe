// JavaScript-mode packages for whole-game tests: a few shorthand lines
// inside code blocks, expanded into assembler lines, and a headless run.
//   str "TEXT"      push a string value          num N       push a real value
//   fn N            push the function value of script N (@@script_ref@@)
//   this            push the receiver (@@This@@)  glob       push the global scope
//   show            show_debug_message of the value on top
//   print "TEXT"    show_debug_message(TEXT)
//   try CATCH FIN   push a try record (a label, or -1 for none)
//   endtry          pop the innermost try record
//   catch           end of a catch block's entry: record popped, exception taken
//   js FN N         call built-in FN with N arguments, keep the result
//   method V NAME N call member NAME of variable V with N arguments (pushed
//                   before), V as this; keep the result
//   text            the value on top becomes its text (value + "")
//   addto N         o[k] += N for the key and object pushed before (key
//                   first), as a compound assignment compiles it
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "kinet_program_util.h"
#include "pkgbuild.h"
#include "source.h"

namespace jsprog {

inline std::string Expand(const std::string& source)
{
    std::istringstream in(source);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> w;
        pkgbuild::Source_SplitWords(line, &w);
        auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
        if (w.empty()) {
            out << line << "\n";
        } else if (w[0] == "str" && w.size() == 2) {
            out << "    push.s " << quoted(w[1]) << "\n    conv.s.v\n";
        } else if (w[0] == "num" && w.size() == 2) {
            out << "    push.d " << w[1] << "\n    conv.d.v\n";
        } else if (w[0] == "fn" && w.size() == 2) {
            out << "    push.i " << 100000 + std::stoi(w[1]) << "\n    conv.i.v\n    call.i @@script_ref@@ 1\n";
        } else if (w[0] == "this") {
            out << "    call.i @@This@@ 0\n";
        } else if (w[0] == "glob") {
            out << "    call.i @@GlobalScope@@ 0\n";
        } else if (w[0] == "show") {
            out << "    call.i show_debug_message 1\n    popz.v\n";
        } else if (w[0] == "print" && w.size() == 2) {
            out << "    push.s " << quoted(w[1]) << "\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n";
        } else if (w[0] == "try" && w.size() == 3) {
            out << "    push.i " << (w[2] == "-1" ? "-1" : "label:" + w[2]) << "\n    conv.i.v\n"
                << "    push.i " << (w[1] == "-1" ? "-1" : "label:" + w[1]) << "\n    conv.i.v\n"
                << "    call.i @@try_hook@@ 2\n    popz.v\n";
        } else if (w[0] == "endtry") {
            out << "    call.i @@try_unhook@@ 0\n    popz.v\n";
        } else if (w[0] == "catch") {
            out << "    call.i @@try_unhook@@ 0\n    popz.v\n    call.i @@finish_catch@@ 0\n    popz.v\n";
        } else if (w[0] == "js" && w.size() == 3) {
            out << "    call.i " << w[1] << " " << w[2] << "\n";
        } else if (w[0] == "method" && w.size() == 4) {
            out << "    push.v " << w[1] << "\n    push.v " << w[1] << "\n    push.v member." << w[2] << "\n    call.v "
                << w[3] << "\n";
        } else if (w[0] == "text") {
            out << "    push.s \"\"\n    conv.s.v\n    add.v.v js\n";
        } else if (w[0] == "addto" && w.size() == 2) {
            out << "    dup.v 1\n    push.v -10.#100000\n    push.d " << w[1]
                << "\n    conv.d.v\n    add.v.v js\n    dup.v 0x112\n    pop.v.v -10.#100000\n";
        } else {
            out << line << "\n";
        }
    }
    return out.str();
}

struct Run {
    int status = -1;
    std::string output;  // what the game printed
    std::string all;     // output, standard output and error together
};

/// Builds the source into a package in a fresh folder and runs it headless;
/// `environment` ("NAME=value ...") is set for the run.
inline Run BuildAndRun(const std::string& source, const std::string& environment = std::string())
{
    Run r;
    pkgbuild::PackageBuilder package;
    std::string error;
    if (!pkgbuild::Source_Parse(Expand(source), package, &error)) {
        ADD_FAILURE() << error;
        return r;
    }
    char pattern[] = "/tmp/kinet_js_XXXXXX";
    std::string dir = mkdtemp(pattern);
    std::vector<uint8_t> bytes = package.Build();
    std::ofstream(dir + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::string cmd = "cd '" + dir + "' && XDG_DATA_HOME='" + dir + "/save' " + environment + " timeout 60 '" + KinetProgramPath() +
                      "' -headless -game game.win -output out.txt -debugoutput debug.txt >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.output = ReadWholeFile(dir + "/out.txt");
    r.all = r.output + ReadWholeFile(dir + "/stdout.txt") + ReadWholeFile(dir + "/stderr.txt");
    std::system(("rm -rf '" + dir + "'").c_str());
    return r;
}

}  // namespace jsprog
