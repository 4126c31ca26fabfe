// The particle built-ins through the registry: every no-world message and
// result, the argument conventions, and particle data written into buffers
// in the layout a Python struct reader expects.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "core/buffer_registry.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_registry.h"
#include "core/ibuffer.h"
#include "physics/builtins/physics_builtins.h"
#include "physics/fluid/fluid_system.h"
#include "physics/physics_test_support.h"
#include "script/builtins_test_util.h"

using builtin_test::Num;
using physics_test::Scene;

namespace {

// Calls the particle built-ins by name through the function registry, with each argument a real
// number. The fixture refills the registry before each test. The table test calls each listed
// function with no world and compares the message and result; the others work on a Scene's world
// and check results either through more built-ins or on scene.world directly. Deletes only mark
// particles, so counts drop after the next StepFrame. Tests of buffer contents pass the written
// bytes to a small Python program and compare its printed lines.
class ParticleBuiltins : public builtin_test::BuiltinTest {
protected:
    // The order matters: clearing after the physics init would throw away the functions the tests
    // look up by name.
    void SetUp() override
    {
        BuiltinTest::SetUp();
        Function_Clear();
        Function_Physics_Init();
    }
    // Wraps every value with Num, so ids, flags and indexes arrive as reals and the built-in does
    // its own truncating or rounding. The result starts as 0.0, so a built-in that leaves it alone
    // reads as 0.
    static double Call(const char* name, std::vector<double> values)
    {
        std::vector<RValue> args;
        for (double d : values)
            args.push_back(Num(d));
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        RValue result = RValue_Real(0.0);
        Function_GetEntryRecord(index)->function(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result.val;
    }
};

// One built-in called without a world. The name in the message is kept apart from the registered
// name because some differ: physics_particle_get_data reports as physics_particle_data.
struct ParticleNoWorldCase {
    const char* name;
    // How many arguments to pass; their values are all 1.0.
    int32_t argc;
    // The name the message starts with, without its brackets. physics_particle_draw and
    // physics_particle_draw_ext share physics_particles_draw.
    const char* prefix;
    // In the table -1 goes with create, group_end and the getters, and 0 with the functions that
    // delete, set, draw or build.
    double result;
};

class ParticleNoWorld : public ParticleBuiltins, public ::testing::WithParamInterface<ParticleNoWorldCase> {};

TEST_P(ParticleNoWorld, ReportsPrefixedMessage)
{
    const ParticleNoWorldCase& c = GetParam();
    Scene scene(0.1f, 30, false);
    const std::string message = std::string(c.prefix) + "() The current room does not have a physics world representation";
    // Having no room at all and having a room without a world must give the same message and
    // result.
    for (bool room : {false, true}) {
        scene.hasRoom = room;
        double result = Call(c.name, std::vector<double>(c.argc, 1.0));
        std::string report = TakeReport();
        // The newlines on both sides make the message match as a whole line, so a longer name that
        // merely ends in this prefix does not pass.
        EXPECT_NE(report.find("\n" + message + "\n"), std::string::npos) << c.name << ": " << report;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

// The last argument names each test after its built-in. googletest needs these names to be unique
// and made of letters, digits and underscores, so a built-in can stand in the table only once.
INSTANTIATE_TEST_SUITE_P(
    All, ParticleNoWorld,
    ::testing::Values(
        ParticleNoWorldCase{"physics_particle_create", 8, "physics_particle_create", -1},
        ParticleNoWorldCase{"physics_particle_delete", 1, "physics_particle_delete", 0},
        ParticleNoWorldCase{"physics_particle_delete_region_circle", 3, "physics_particle_delete_region_circle", 0},
        ParticleNoWorldCase{"physics_particle_delete_region_box", 4, "physics_particle_delete_region_box", 0},
        ParticleNoWorldCase{"physics_particle_delete_region_poly", 1, "physics_particle_delete_region_poly", 0},
        ParticleNoWorldCase{"physics_particle_set_flags", 2, "physics_particle_set_flags", 0},
        ParticleNoWorldCase{"physics_particle_set_category_flags", 2, "physics_particle_set_category_flags", 0},
        ParticleNoWorldCase{"physics_particle_set_group_flags", 2, "physics_particle_set_group_flags", 0},
        ParticleNoWorldCase{"physics_particle_get_group_flags", 1, "physics_particle_get_group_flags", -1},
        ParticleNoWorldCase{"physics_particle_draw", 4, "physics_particles_draw", 0},
        ParticleNoWorldCase{"physics_particle_draw_ext", 9, "physics_particles_draw", 0},
        ParticleNoWorldCase{"physics_particle_count", 0, "physics_particle_count", -1},
        ParticleNoWorldCase{"physics_particle_get_data", 2, "physics_particle_data", -1},
        ParticleNoWorldCase{"physics_particle_get_data_particle", 3, "physics_particle_get_data_particle", -1},
        ParticleNoWorldCase{"physics_particle_group_begin", 12, "physics_particle_group_begin", 0},
        ParticleNoWorldCase{"physics_particle_group_circle", 1, "physics_particle_group_circle", 0},
        ParticleNoWorldCase{"physics_particle_group_box", 2, "physics_particle_group_box", 0},
        ParticleNoWorldCase{"physics_particle_group_polygon", 0, "physics_particle_group_polygon", 0},
        ParticleNoWorldCase{"physics_particle_group_add_point", 2, "physics_particle_group_add_point", 0},
        ParticleNoWorldCase{"physics_particle_group_end", 0, "physics_particle_group_end", -1},
        ParticleNoWorldCase{"physics_particle_group_join", 2, "physics_particle_group_join", 0},
        ParticleNoWorldCase{"physics_particle_group_delete", 1, "physics_particle_group_delete", 0},
        ParticleNoWorldCase{"physics_particle_group_count", 1, "physics_particle_group_count", -1},
        ParticleNoWorldCase{"physics_particle_group_get_data", 3, "physics_particle_group_get_data", -1},
        ParticleNoWorldCase{"physics_particle_group_get_mass", 1, "physics_particle_group_get_mass", -1},
        ParticleNoWorldCase{"physics_particle_group_get_inertia", 1, "physics_particle_group_get_inertia", -1},
        ParticleNoWorldCase{"physics_particle_group_get_centre_x", 1, "physics_particle_group_get_centre_x", -1},
        ParticleNoWorldCase{"physics_particle_group_get_centre_y", 1, "physics_particle_group_get_centre_y", -1},
        ParticleNoWorldCase{"physics_particle_group_get_vel_x", 1, "physics_particle_group_get_vel_x", -1},
        ParticleNoWorldCase{"physics_particle_group_get_vel_y", 1, "physics_particle_group_get_vel_y", -1},
        ParticleNoWorldCase{"physics_particle_group_get_ang_vel", 1, "physics_particle_group_get_ang_vel", -1},
        ParticleNoWorldCase{"physics_particle_group_get_x", 1, "physics_particle_group_get_x", -1},
        ParticleNoWorldCase{"physics_particle_group_get_y", 1, "physics_particle_group_get_y", -1},
        ParticleNoWorldCase{"physics_particle_group_get_angle", 1, "physics_particle_group_get_angle", -1},
        ParticleNoWorldCase{"physics_particle_get_max_count", 0, "physics_particle_max_count", -1},
        ParticleNoWorldCase{"physics_particle_get_radius", 0, "physics_particle_radius", -1},
        ParticleNoWorldCase{"physics_particle_get_density", 0, "physics_particle_density", -1},
        ParticleNoWorldCase{"physics_particle_get_damping", 0, "physics_particle_damping", -1},
        ParticleNoWorldCase{"physics_particle_get_gravity_scale", 0, "physics_particle_gravity_scale", -1},
        ParticleNoWorldCase{"physics_particle_set_max_count", 1, "physics_particle_set_max_count", 0},
        ParticleNoWorldCase{"physics_particle_set_radius", 1, "physics_particle_set_radius", 0},
        ParticleNoWorldCase{"physics_particle_set_density", 1, "physics_particle_set_density", 0},
        ParticleNoWorldCase{"physics_particle_set_damping", 1, "physics_particle_set_damping", 0},
        ParticleNoWorldCase{"physics_particle_set_gravity_scale", 1, "physics_particle_set_gravity_scale", 0}),
    [](const ::testing::TestParamInfo<ParticleNoWorldCase>& info) { return std::string(info.param.name); });

// The steps build on each other: slot numbers and counts further down depend on the groups made,
// joined and deleted above.
TEST_F(ParticleBuiltins, GroupsAndParticlesThroughTheBuiltIns)
{
    Scene scene(0.1f, 30);
    // Flags truncate (5.9 -> 5), indexes and colours round.
    EXPECT_EQ(Call("physics_particle_create", {5.9, 10, 20, 0, 0, 255.4, 1.0, 2.6}), 0);
    EXPECT_EQ(scene.world->Particles().flags[0], 5u);
    // The category 2.6 rounds to 3, where truncation would give 2.
    EXPECT_EQ(scene.world->Particles().userData[0], 3);
    // 255.4 becomes 255, or 0x0000FF, and red is the low byte of a script colour.
    EXPECT_EQ(scene.world->Particles().colours[0].r, 255);
    Call("physics_particle_group_begin", {0, 0, 100, 100, 0, 0, 0, 0, 0, 1, 1, 0});
    Call("physics_particle_group_box", {0, 10});
    // A half width of 0 pixels is raised to 1, which at 0.1 metres per pixel is 0.1.
    EXPECT_NEAR(scene.world->PendingGroup().shape.halfWidth, 0.1f, 1e-6);
    // The circle replaces the box as the shape of the pending definition.
    Call("physics_particle_group_circle", {20});
    // Ending a group does not use up the definition, so three calls in a row make three equal
    // groups in slots 0, 1 and 2.
    EXPECT_EQ(Call("physics_particle_group_end", {}), 0);
    EXPECT_EQ(Call("physics_particle_group_end", {}), 1);
    EXPECT_EQ(Call("physics_particle_group_end", {}), 2);
    double each = Call("physics_particle_group_count", {0});
    EXPECT_GT(each, 0);
    // The 1 is the single particle created before the groups.
    EXPECT_EQ(Call("physics_particle_count", {}), 1 + 3 * each);
    // Group 2 goes into group 0, which then holds twice as many particles, while slot 2 becomes
    // free.
    Call("physics_particle_group_join", {0, 2});
    EXPECT_EQ(Call("physics_particle_group_count", {2}), 0);
    EXPECT_EQ(Call("physics_particle_group_count", {0}), 2 * each);
    Call("physics_particle_group_delete", {1});
    // Slots 1 and 2 are both free by now, and the lower one is taken.
    EXPECT_EQ(Call("physics_particle_group_end", {}), 1);
    // Group getters truncate: 0.9 names group 0.
    EXPECT_NEAR(Call("physics_particle_group_get_x", {0.9}), 100, 1e-3);
    // Both groups in the join were laid out around x = 100, so the joined centre stays there,
    // checked to half a pixel.
    EXPECT_NEAR(Call("physics_particle_group_get_centre_x", {0.9}), 100, 0.5);
    // No group is in slot 57: the getter gives 0 and, as the last check shows, reports nothing.
    EXPECT_EQ(Call("physics_particle_group_get_mass", {57}), 0);
    Call("physics_particle_set_radius", {20});
    EXPECT_NEAR(Call("physics_particle_get_radius", {}), 20, 1e-4);
    Call("physics_particle_set_radius", {-3});  // refused: the radius stays
    EXPECT_NEAR(Call("physics_particle_get_radius", {}), 20, 1e-4);
    // 0 is the starting value and stands for no limit of its own.
    EXPECT_EQ(Call("physics_particle_get_max_count", {}), 0);
    // Two million is more than allowed and is cut down to the cap without a message.
    Call("physics_particle_set_max_count", {2e6});
    EXPECT_EQ(Call("physics_particle_get_max_count", {}), PARTICLE_COUNT_CAP);
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(ParticleBuiltins, RegionPolygonFromAList)
{
    Scene scene(0.1f, 30);
    // Ten particles in a row at x = 10, 30, 50 and so on up to 190, all at y = 50.
    for (int32_t i = 0; i < 10; ++i)
        Call("physics_particle_create", {0, 10.0 + 20 * i, 50, 0, 0, 0, 1, 0});
    // The test owns the list. Add only gives it an id for the built-in to look up, and Take at the
    // end hands the pointer back for deletion.
    CDS_List* list = new CDS_List();
    int32_t id = g_DsLists.Add(list);
    Call("physics_particle_delete_region_poly", {static_cast<double>(id)});  // empty list: nothing
    // Values are read as x, y pairs: four corners of a 75 by 100 rectangle. The ninth value, 999,
    // has no partner and must not become a corner.
    for (double v : {0.0, 0.0, 75.0, 0.0, 75.0, 100.0, 0.0, 100.0, 999.0}) {
        RValue r = RValue_Real(v);
        list->Add(&r);
    }
    Call("physics_particle_delete_region_poly", {static_cast<double>(id)});
    EXPECT_EQ(Call("physics_particle_count", {}), 10);  // counted until the next step
    scene.world->StepFrame(30);
    EXPECT_EQ(Call("physics_particle_count", {}), 6);  // 10, 30, 50, 70 went
    EXPECT_EQ(TakeReport(), "");
    // This comes after the report was checked, so only the particle count is asserted for an
    // unknown list id.
    Call("physics_particle_delete_region_poly", {static_cast<double>(id + 40)});  // no such list
    EXPECT_EQ(Call("physics_particle_count", {}), 6);
    delete g_DsLists.Take(id);
}

// The bytes a buffer holds, decoded by Python's struct module in the
// layout of the flag bits, one line per particle.
std::string DecodeWithStruct(const IBuffer& buffer, int32_t bytes, uint32_t flags)
{
    // Hex digits let the binary data travel as one command-line argument, with no zero bytes or
    // spaces in it.
    std::ostringstream hex;
    for (int32_t i = 0; i < bytes; ++i) {
        // Two hex digits and the terminating zero.
        char b[3];
        std::snprintf(b, sizeof b, "%02x", buffer.GetData()[i]);
        hex << b;
    }
    // The format string takes its fields in flag bit order, and '<' means little-endian without
    // padding. Flags 31 give 'IffffIi', which is 28 bytes a particle. The loop prints whole
    // records only, so leftover bytes at the end are dropped.
    std::string program =
        "import struct, sys\n"
        "data = bytes.fromhex(sys.argv[1]); flags = int(sys.argv[2]); at = 0\n"
        "fmt = ''.join(f for bit, f in ((1, 'I'), (2, 'ff'), (4, 'ff'), (8, 'I'), (16, 'i')) if flags & bit)\n"
        "size = struct.calcsize('<' + fmt)\n"
        "while at + size <= len(data):\n"
        "    print(' '.join(str(v) if isinstance(v, int) else '%g' % v for v in struct.unpack_from('<' + fmt, data, at))); at += size\n";
    std::string path = ::testing::TempDir() + "particle_struct.py";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(program.c_str(), f);
    // Closing the file writes it out in full before Python opens it.
    std::fclose(f);
    return CommandOutput("python3 " + path + " " + hex.str() + " " + std::to_string(flags));
}

TEST_F(ParticleBuiltins, DataLayoutReadBackWithStruct)
{
    // A scale of 0.5 is a power of two, so these pixel values survive the trip to metres and back
    // exactly and can be compared as text.
    Scene scene(0.5f, 30);
    // Each read-back goes to a fresh buffer of the script registry.
    const double first = Buffer_Create(0, eBuffer_Grow, 1), second = Buffer_Create(0, eBuffer_Grow, 1),
                 third = Buffer_Create(0, eBuffer_Grow, 1);
    IBuffer& buffer = *Buffer_Get(static_cast<int32_t>(first));
    // The colour comes back with alpha on top and red above blue: 0x332211 with alpha 1.0 reads as
    // 0xFF112233, which is 4279312947. The next particle, 0xFF at alpha 0.5, reads as 0x7FFF0000,
    // or 2147418112.
    Call("physics_particle_create", {4, 10, 20, 30, -40, 0x332211, 1.0, 7});
    Call("physics_particle_create", {0, -5, 2.5, 0, 1, 0xFF, 0.5, -2});
    RValue lead = RValue_Real(9);
    buffer.Write(eBuffer_U8, &lead);  // data goes after this byte
    // -1 comes back although the data was written, so a caller cannot tell success from this
    // value.
    EXPECT_EQ(Call("physics_particle_get_data", {first, 31}), -1);
    // Writing the data leaves the buffer position where it was, just after the lead byte.
    EXPECT_EQ(buffer.Position(), 1);
    // A copy without the lead byte, so that decoding starts on the first record.
    IBuffer shifted(buffer.Size() - 1, eBuffer_Fixed, 1);
    shifted.LoadBytes(buffer.GetData() + 1, buffer.Size() - 1, 0, buffer.Size() - 1, 0);
    EXPECT_EQ(DecodeWithStruct(shifted, buffer.Size() - 1, 31),
              "4 10 20 30 -40 4279312947 7\n0 -5 2.5 0 1 2147418112 -2\n");
    // Flags 2 | 8: x, y and colour only.
    IBuffer& xyc = *Buffer_Get(static_cast<int32_t>(second));
    Call("physics_particle_get_data", {second, 10});
    EXPECT_EQ(DecodeWithStruct(xyc, xyc.Size(), 10), "10 20 4279312947\n-5 2.5 2147418112\n");
    EXPECT_EQ(xyc.Position(), 0);
    // One particle, and an index out of range writes nothing.
    IBuffer& one = *Buffer_Get(static_cast<int32_t>(third));
    // Index 1 is the second particle, whose category is -2. Index 2 is one past the last, and that
    // call must leave the four bytes already there unchanged.
    Call("physics_particle_get_data_particle", {1, third, 16});
    Call("physics_particle_get_data_particle", {2, third, 16});
    EXPECT_EQ(DecodeWithStruct(one, one.Size(), 16), "-2\n");
    EXPECT_EQ(TakeReport(), "");
    Call("physics_particle_get_data", {-1, 31});
    EXPECT_NE(TakeReport().find("Illegal Buffer Index"), std::string::npos);
    // The buffer references taken above must not be used after this.
    Buffer_FreeAll();
}

TEST_F(ParticleBuiltins, FixedBufferTakesOnlyWhatFits)
{
    Scene scene(1.0f, 30);
    for (int32_t i = 0; i < 5; ++i)
        scene.world->CreateParticle(0, i, 0, 0, 0, 0, 1, i + 1);
    // 5 particles of 12 bytes (x, y, category) into 30 bytes.
    std::vector<uint8_t> memory(40, 0xAB);
    IBuffer fixed(memory.data(), 30, eBuffer_Fixed, 1, false);
    scene.world->WriteParticleData(&fixed, 2 | 16, 0, 5);
    EXPECT_EQ(fixed.Position(), 0);
    // Two records take 24 bytes and a third would need 36. The decoder skips the 6 bytes left
    // over.
    EXPECT_EQ(DecodeWithStruct(fixed, 30, 2 | 16), "0 0 1\n1 0 2\n");
    for (size_t i = 30; i < memory.size(); ++i)
        EXPECT_EQ(memory[i], 0xAB) << "byte " << i << " past the buffer";
    // Ranges outside the particles write nothing.
    IBuffer grow(0, eBuffer_Grow, 1);
    // The range runs from first up to but not including end. In turn: a negative start, an empty
    // range, a reversed one, and an end past the 5 particles, which is refused as a whole instead
    // of being shortened.
    for (auto [first, end] : {std::pair{-1, 2}, {5, 5}, {3, 2}, {0, 6}})
        scene.world->WriteParticleData(&grow, 31, first, end);
    EXPECT_EQ(grow.Size(), 0);
}

}  // namespace
