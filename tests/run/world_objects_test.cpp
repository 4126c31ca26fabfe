// Whole-game runs of builder-made packages with objects: inherited create
// handlers run for room instances, and a parent loop fails the load clearly.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>

#include "program_test_util.h"

namespace {

// Builds small game packages in memory, runs the real program on them headless and checks the exit
// code and printed text. Game() supplies a three-level object chain with one placed grandchild, a
// test may then alter that package, and Run() writes it to disk, starts the program and fills
// `output` and `errors` for the expectations. PrintCode() makes the handlers, whose printed lines
// reveal which code ran and in what order. The last test starts no game and parses event
// directives from source text instead.
class WorldGame : public ProgramTest {
protected:
    int Run(const pkgbuild::PackageBuilder& package)
    {
        std::vector<uint8_t> bytes = package.Build();
        // The stream is a temporary, so it is closed at the end of this statement, before the
        // program opens the file.
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The cd lets the relative file names resolve inside `dir`, and XDG_DATA_HOME keeps saved
        // data there too.
        std::string cmd = "cd '" + dir + "' && XDG_DATA_HOME='" + dir + "/save' '" + KinetProgramPath() +
                          "' -headless -game game.win -output out.txt >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        output = ReadWholeFile(dir + "/out.txt");
        errors = ReadWholeFile(dir + "/stderr.txt");
        // A program ended by a signal gives -1, so a crash can't pass for an exit code of 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A code body that prints one text, then optionally calls event_inherited.
    static int32_t PrintCode(pkgbuild::PackageBuilder& p, const std::string& name, const std::string& text,
                             bool inherited = false)
    {
        using namespace pkgbuild;
        CodeBody code;
        code.name = name;
        // The string is pushed and converted to a variant before the call takes it as its one
        // argument; the call's result is then popped to leave the stack balanced.
        ops::PushString(code, p.AddString(text));
        ops::Convert(code, ops::TYPE_STRING, ops::TYPE_VAR);
        ops::Call(code, "show_debug_message", 1);
        ops::PopDiscard(code, ops::TYPE_VAR);
        if (inherited) {
            ops::Call(code, "event_inherited", 0);
            ops::PopDiscard(code, ops::TYPE_VAR);
        }
        ops::Exit(code);
        // The returned index is what events and rooms use to refer to this code.
        return p.AddCode(code);
    }
    // Objects: obj_base (create handler), obj_mid (child), obj_leaf
    // (grandchild); one room with a leaf instance and a print in its code.
    pkgbuild::PackageBuilder Game()
    {
        pkgbuild::PackageBuilder p;
        p.header.projectName = "World";
        int32_t create = PrintCode(p, "cvl_Object_obj_base_Create_0", "base create");
        int32_t roomCode = PrintCode(p, "cvl_Room_rm_start_Create", "room code");
        pkgbuild::Object base;
        base.name = "obj_base";
        base.events.push_back({0, 0, create});
        p.objects.push_back(base);
        pkgbuild::Object mid;
        mid.name = "obj_mid";
        // Parents are indices in push order: base is 0, mid 1 and leaf 2, so inserting an object
        // earlier would shift these and the instance's object index below.
        mid.parent = 0;
        p.objects.push_back(mid);
        pkgbuild::Object leaf;
        leaf.name = "obj_leaf";
        leaf.parent = 1;
        p.objects.push_back(leaf);
        pkgbuild::Room room;
        room.name = "rm_start";
        room.creationCode = roomCode;
        int32_t r = p.AddRoom(room);
        p.AddInstance(r, {16, 16, 2, 0, -1});
        return p;
    }
    std::string output, errors;
};

TEST_F(WorldGame, InheritedCreateHandlerRunsForARoomInstance)
{
    ASSERT_EQ(Run(Game()), 0) << errors;
    EXPECT_NE(output.find("base create\n"), std::string::npos) << output;
    EXPECT_NE(output.find("room code\n"), std::string::npos) << output;
}

TEST_F(WorldGame, EventInheritedInAChildHandlerRunsTheAncestorsHandler)
{
    pkgbuild::PackageBuilder p = Game();
    // The leaf has no create handler of its own, so the search up its parents now stops at mid,
    // and base runs through event_inherited.
    p.objects[1].events.push_back({0, 0, PrintCode(p, "cvl_Object_obj_mid_Create_0", "mid create", true)});
    ASSERT_EQ(Run(p), 0) << errors;
    EXPECT_NE(output.find("mid create\nbase create\n"), std::string::npos) << output;
}

TEST_F(WorldGame, ParentLoopFailsTheLoadWithAClearMessage)
{
    pkgbuild::PackageBuilder p = Game();
    p.objects[0].parent = 2;  // base <- mid <- leaf <- base
    EXPECT_EQ(Run(p), 1);
    EXPECT_NE((errors + output).find("the object parents form a loop"), std::string::npos) << errors << output;
    // The load must fail before any create handler runs.
    EXPECT_EQ(output.find("base create"), std::string::npos);
}

TEST(WorldSource, EventDirectivesAttachHandlersToObjects)
{
    const char* text =
        "code cvl_Object_obj_a_Step_0\n"
        "exit.i\n"
        "end\n"
        "object obj_a solid=1 persistent=1\n"
        "object obj_b parent=obj_a\n"
        "event obj_a step 0 cvl_Object_obj_a_Step_0\n"
        "event obj_b 9 200 cvl_Object_obj_a_Step_0\n";
    pkgbuild::PackageBuilder p;
    std::string error;
    ASSERT_TRUE(pkgbuild::Source_Parse(text, p, &error)) << error;
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_TRUE(p.objects[0].solid);
    EXPECT_TRUE(p.objects[0].persistent);
    ASSERT_EQ(p.objects[0].events.size(), 1u);
    // The word "step" becomes type 3, while obj_b's numeric 9 and 200 are kept as written.
    EXPECT_EQ(p.objects[0].events[0].type, 3);
    ASSERT_EQ(p.objects[1].events.size(), 1u);
    EXPECT_EQ(p.objects[1].events[0].type, 9);
    EXPECT_EQ(p.objects[1].events[0].sub, 200);
    struct Bad {
        const char* line;
        const char* message;
    } bad[] = {{"event obj_a wobble 0 cvl_Object_obj_a_Step_0", "unknown event type"},
               {"event obj_a step x cvl_Object_obj_a_Step_0", "sub-type needs a number"},
               {"event obj_z step 0 cvl_Object_obj_a_Step_0", "unknown object"},
               {"event obj_a step 0 nothing", "unknown code"},
               {"event obj_a step 0", "needs an object"}};
    for (const Bad& b : bad) {
        pkgbuild::PackageBuilder q;
        std::string e;
        // The lines before the bad one are valid, so the error comes from the directive under
        // test.
        std::string source = std::string("code cvl_Object_obj_a_Step_0\nexit.i\nend\nobject obj_a\n") + b.line + "\n";
        EXPECT_FALSE(pkgbuild::Source_Parse(source, q, &e)) << b.line;
        EXPECT_NE(e.find(b.message), std::string::npos) << e;
    }
}

}  // namespace
