// The link while a modal dialog blocks the main thread: the service thread
// answers status at once and holds every other request until the dialog
// ends, when the main thread answers it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "debug/debug_modal.h"
#include "debug/debug_session.h"
#include "net/packet_header.h"
#include "base/run_globals.h"

namespace {

// Plays the debugger's client over a real loopback socket while the test's own thread acts as the
// game's main thread. The fixture starts the server, connects and serves the handshake by calling
// Poll itself. Each test then opens a modal section with Debug_BeginModal, sends requests or hangs
// up, and closes it with Debug_EndModal. Checks made between the two calls see the service
// thread's work alone; held work shows after the end, and a pause after the next Debug_Tick.
const char kModalToken[] = "00112233445566778899aabbccddeeff";

// Reads exactly n bytes within `ms`; false on a time-out or a close.
bool ReadExactly(int fd, uint8_t* into, size_t n, int ms)
{
    size_t got = 0;
    while (got < n) {
        // The time-out starts afresh for each piece, so `ms` bounds one silence and not the whole
        // read. With n = 0 the loop is skipped and the read succeeds.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return false;
        ssize_t r = recv(fd, into + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

void SendRequest(int fd, uint32_t command, const std::vector<uint32_t>& words)
{
    // The command sits at offset 12 and the words start at 16, so {7, 0} makes a request of 24
    // bytes, the size given to the record.
    std::vector<uint8_t> p(16 + 4 * words.size());
    Net_WriteRecord(p.data(), NET_DEBUG_MAGIC, NET_DEBUG_HEADER_WORD, static_cast<uint32_t>(p.size()));
    Net_WriteWord(p.data() + 12, command);
    for (size_t i = 0; i < words.size(); ++i)
        Net_WriteWord(p.data() + 16 + 4 * i, words[i]);
    ASSERT_EQ(send(fd, p.data(), p.size(), 0), static_cast<ssize_t>(p.size()));
}

// The command of the next reply (its body is skipped); 0 when none came.
uint32_t NextReply(int fd, int ms)
{
    uint8_t header[12];
    if (!ReadExactly(fd, header, 12, ms))
        return 0;
    // The length at offset 4 counts the 12 header bytes too. A reply has its command at offset 8,
    // where a request has it at 12.
    std::vector<uint8_t> body(Net_ReadWord(header + 4) - 12);
    if (!ReadExactly(fd, body.data(), body.size(), ms))
        return 0;
    return Net_ReadWord(header + 8);
}

class DebugModalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KINET_DEBUG_TOKEN", kModalToken, 1);
        ASSERT_TRUE(DebugServer_Start(0, "/tmp"));
        client = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(Debug_Session().link.Port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // The main thread serves the handshake.
        uint8_t greeting[NET_GREETING_SIZE];
        // connect returns before the link has served the client, so the same thread can go on to
        // Poll, which must run before the greeting is read.
        Debug_Session().link.Poll();
        ASSERT_TRUE(ReadExactly(client, greeting, sizeof greeting, 2000));
        uint8_t answer[48];
        Net_WriteRecord(answer, NET_ANSWER_A, NET_ANSWER_B, 48);
        Net_WriteWord(answer + 12, 0);
        // 16 + 32 fills the 48-byte answer exactly; the token goes without its NUL.
        std::memcpy(answer + 16, kModalToken, 32);
        ASSERT_EQ(send(client, answer, sizeof answer, 0), 48);
        uint8_t confirm[NET_CONFIRM_SIZE];
        // Waits at most 200 x 5 ms, about a second, for the answer to be accepted.
        for (int i = 0; i < 200 && !Debug_IsConnected(); ++i) {
            Debug_Session().link.Poll();
            usleep(5000);
        }
        ASSERT_TRUE(ReadExactly(client, confirm, sizeof confirm, 2000));
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test inside the modal section, so it is ended before the
        // server closes.
        Debug_EndModal();
        if (client >= 0)
            close(client);
        DebugServer_Close();
        unsetenv("KINET_DEBUG_TOKEN");
        Debug_SetPaused(false);
    }
    int client = -1;
};

TEST_F(DebugModalTest, StatusIsAnsweredAndTheRestWaitsForTheMainThread)
{
    Debug_BeginModal();
    ASSERT_TRUE(Debug_InModal());
    SendRequest(client, 11, {0});  // state
    SendRequest(client, 3, {});    // pause
    // Sent last yet answered first: status overtakes the two held requests.
    SendRequest(client, 1, {7, 0});
    EXPECT_EQ(NextReply(client, 3000), 1u) << "status answered by the service thread";
    // A time-out here consumes no bytes, so the next read still starts at a reply's header.
    EXPECT_EQ(NextReply(client, 300), 0u) << "state held back";
    EXPECT_FALSE(Run_Globals().paused) << "pause held for the main thread";
    Debug_EndModal();
    EXPECT_FALSE(Debug_InModal());
    EXPECT_EQ(NextReply(client, 3000), 11u);
    // The dialog was shown by running code: the pause waits for the frame's end.
    EXPECT_FALSE(Run_Globals().paused) << "paused inside the running code";
    Debug_Tick();
    EXPECT_TRUE(Run_Globals().paused) << "paused between frames";
}

TEST_F(DebugModalTest, DisconnectDuringADialogIsCarriedOutAfterIt)
{
    Run_Globals().paused = true;
    Debug_BeginModal();
    close(client);
    client = -1;
    // Nothing polls the link on this thread, so the loop ends early only if the service thread
    // notices the close.
    for (int i = 0; i < 200 && Debug_IsConnected(); ++i)
        usleep(5000);
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_TRUE(Run_Globals().paused) << "the game state is the main thread's";
    Debug_EndModal();
    EXPECT_FALSE(Run_Globals().paused) << "the disconnect resumed the game";
}

}  // namespace
