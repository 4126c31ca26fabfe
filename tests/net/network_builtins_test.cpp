// The network built-ins: registration, argument checks and their messages,
// the socket table limits, and the trace dump format.
#include <cstdarg>

#include "core/capturing_console.h"
#include "net/network_module.h"
#include "net_test_support.h"

using namespace net_test;

namespace {

class NetworkBuiltinTest : public NetTest {
protected:
    // Calling this consumes the pending report, so a test can make only one such check per failing
    // call.
    static bool Reported(const char* text) { return TakeReport().find(text) != std::string::npos; }
};

// Looks up the first name, then walks the function table by index from there, so both the order
// and the lack of gaps are checked. For example, network_connect must sit exactly four entries
// after network_create_socket and take 3 arguments.
TEST_F(NetworkBuiltinTest, AllSixteenAreRegisteredInOrderWithTheirCounts)
{
    const std::pair<const char*, int32_t> expected[] = {
        {"network_create_socket", 1}, {"network_create_socket_ext", 2}, {"network_create_server", 3},
        {"network_create_server_raw", 3}, {"network_connect", 3}, {"network_connect_raw", 3},
        {"network_send_packet", 3}, {"network_send_raw", 3}, {"network_send_broadcast", 4},
        {"network_send_udp", 5}, {"network_send_udp_raw", 5}, {"network_resolve", 1},
        {"network_receive_packet", 3}, {"network_destroy", 1}, {"network_set_timeout", 3},
        {"network_set_config", 2},
    };
    int32_t first = -1;
    // Must stop the test on failure, since the loop below uses this index as its base.
    ASSERT_TRUE(Function_Find("network_create_socket", &first));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const BuiltinFunctionEntry* e = Function_GetEntryRecord(first + static_cast<int32_t>(i));
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, expected[i].first);
        EXPECT_EQ(e->argCount, expected[i].second);
    }
}

// One failing call. The arguments come from a function, so the string values are built only when
// the case runs and each run owns a fresh set. An empty message means the call must fail without
// reporting anything.
struct BadCall {
    const char* name;
    std::vector<RValue> (*args)();
    double result;
    const char* message;
};

TEST_F(NetworkBuiltinTest, ArgumentProblemsReportAndReturnTheDefault)
{
    // The failure result depends on the built-in and on the check that fails: network_set_config
    // gives 0 for a text argument but -1 for an unknown parameter. Buffer 42 never exists here,
    // because the fixture frees all buffers and no case makes one. Broadcast and receive report
    // it, while network_send_packet just returns -1.
    const BadCall cases[] = {
        {"network_create_socket", [] { return std::vector<RValue>{}; }, -1, "Illegal argument count"},
        {"network_create_socket", [] { return std::vector<RValue>{Str("0")}; }, -1, "Illegal argument type"},
        {"network_connect", [] { return std::vector<RValue>{Num(0), Num(1), Num(80)}; }, 0, "Illegal argument type"},
        {"network_connect", [] { return std::vector<RValue>{Num(700), Str("localhost"), Num(80)}; }, 0,
         "Illegal socket index"},
        {"network_create_server", [] { return std::vector<RValue>{Num(0), Num(0), Num(1015)}; }, -1,
         "Maximum number of clients for server must be less than 1014 on this platform"},
        {"network_create_server", [] { return std::vector<RValue>{Num(0), Num(0), Num(0)}; }, -1,
         "Maximum number of clients for server cannot be less than 1"},
        {"network_set_config", [] { return std::vector<RValue>{Num(5), Num(0)}; }, -1,
         "network_set_config : unknown parameter"},
        {"network_set_config", [] { return std::vector<RValue>{Str("a"), Num(0)}; }, 0, "Illegal argument type"},
        {"network_send_broadcast", [] { return std::vector<RValue>{Num(0), Num(9), Num(42), Num(1)}; }, -1,
         "Illegal Buffer ID"},
        {"network_receive_packet", [] { return std::vector<RValue>{Num(0), Num(42), Num(1)}; }, 0,
         "Illegal Buffer ID"},
        {"network_send_packet", [] { return std::vector<RValue>{Num(0), Num(42), Num(1)}; }, -1, ""},
        {"network_send_udp", [] { return std::vector<RValue>{Num(3), Str("localhost"), Num(9), Num(0), Num(1)}; }, -1,
         ""},
        {"network_destroy", [] { return std::vector<RValue>{Num(5000)}; }, -1, ""},
    };
    for (const BadCall& c : cases) {
        SCOPED_TRACE(c.name + std::string(" ") + c.message);
        std::vector<RValue> args = c.args();
        RValue r = builtin_test::CallWith(c.name, args.data(), static_cast<int>(args.size()));
        // The arguments still belong to the test after the call, so their strings are released
        // here.
        for (RValue& v : args)
            RValue_Clear(&v);
        EXPECT_EQ(r.val, c.result);
        // Read once per case, so that text from one case cannot satisfy or spoil the next.
        std::string report = TakeReport();
        if (*c.message == 0)
            EXPECT_EQ(report, "");
        else
            EXPECT_NE(report.find(c.message), std::string::npos) << report;
    }
}

TEST_F(NetworkBuiltinTest, TheTableHoldsTenTwentyFourSockets)
{
    // Indices are handed out from 0 upwards without gaps, and the loop ends with every entry
    // taken.
    for (int i = 0; i < NET_TABLE_SIZE; ++i)
        ASSERT_EQ(Call("network_create_socket", {Num(0)}), i);
    EXPECT_EQ(Call("network_create_socket", {Num(0)}), -1);
    EXPECT_TRUE(Reported("Cannot allocate any more sockets"));
    // The port is free and the client limit valid, which leaves the full table as the reason for
    // failure. The wording differs slightly from the socket message above.
    EXPECT_EQ(Call("network_create_server", {Num(0), Num(FreePort()), Num(2)}), -1);
    EXPECT_TRUE(Reported("Cannot allocate anymore sockets"));
    // Entry 17 becomes the only hole, so the next socket has to land there.
    Call("network_destroy", {Num(17)});
    EXPECT_EQ(Call("network_create_socket", {Num(0)}), 17);
}

TEST_F(NetworkBuiltinTest, ResolveGivesDottedText)
{
    EXPECT_EQ(builtin_test::CallText("network_resolve", {Str("localhost")}), "127.0.0.1");
    EXPECT_EQ(builtin_test::CallText("network_resolve", {Str("10.1.2.3")}), "10.1.2.3");
    EXPECT_EQ(builtin_test::CallText("network_resolve", {Str("")}), "");
}

TEST_F(NetworkBuiltinTest, FailedServerStartFreesItsEntry)
{
    int port = FreePort();
    double first = Call("network_create_server", {Num(0), Num(port), Num(2)});
    ASSERT_GE(first, 0);
    // The port is still held by the first server, so this start fails after valid arguments.
    EXPECT_EQ(Call("network_create_server", {Num(0), Num(port), Num(2)}), -1);
    // With first at 0 this expects 1; an entry kept by the failed start would push it to 2.
    EXPECT_EQ(Call("network_create_socket", {Num(0)}), first + 1);
}

TEST_F(NetworkBuiltinTest, TracedSendsAreDumpedInHex)
{
    CapturingConsole console;
    tagIConsole* saved = DebugConsole;
    // The console is a local object, so the saved pointer must be put back before the test
    // returns. Avoid ASSERT macros in between, as they return early.
    DebugConsole = &console;
    Network_SetTrace(true);
    int port = FreePort();
    Call("network_create_server_raw", {Num(0), Num(port), Num(2)});
    double client = Call("network_create_socket", {Num(0)});
    Call("network_connect_raw", {Num(client), Str("127.0.0.1"), Num(port)});
    // Drops anything traced while connecting, leaving only the send to compare.
    console.text.clear();
    Call("network_send_packet", {Num(client), Num(BufferOf("AB")), Num(2)});
    Network_SetTrace(false);
    DebugConsole = saved;
    // Only the two payload bytes appear, as the client connected raw and no packet header precedes
    // them.
    EXPECT_EQ(console.text, "WRI : 00000000 ::  41 42\t A B\n");

    // Twenty bytes fill one row of sixteen and leave four. Byte 16 is therefore first in the row
    // at offset 00000010, where 'z' shows as 7a and as itself, while the 01 bytes show as dots.
    // The short row is not padded.
    std::string bytes(20, '\x01');
    bytes[16] = 'z';
    console.text.clear();
    Network_HexDump(&console, reinterpret_cast<const uint8_t*>(bytes.data()), 20);
    EXPECT_EQ(console.text,
              "00000000 ::  01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01\t . . . . . . . . . . . . . . . .\n"
              "00000010 ::  7a 01 01 01\t z . . .\n");
}

}  // namespace
