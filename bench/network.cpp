// Loopback throughput of framed TCP packets of 1 KB and 64 KB: two sockets
// of one game (network_send_packet on the client, the frame's network step
// delivering data events on the accepted client) against a plain C pair of
// loopback TCP sockets writing header + payload and reading whole packets.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "core/buffer_registry.h"
#include "core/hook_table.h"
#include "core/rvalue.h"
#include "buffers/builtins/buffer_builtins.h"
#include "net/builtins/network_builtins.h"
#include "net/net_table.h"
#include "script/function_registry.h"

namespace {

// Packets in flight per round: enough to fill a pipe, not the kernel buffer.
int32_t Batch(int32_t size) { return size >= 65536 ? 4 : 64; }

// Shared between the hook and the timed loop: BM_GameFramedTcp zeroes it before each round and
// polls it to learn when the round is complete.
int32_t s_events = 0;

void CountData(int32_t map)
{
    (void)map;
    ++s_events;
}

// A TCP socket bound to a free loopback port.
int BoundLoopback(sockaddr_in* address)
{
    // The port is left at zero by the value-initialised address, so bind picks a free one;
    // getsockname then writes the chosen port back for the caller to read.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(address), sizeof *address);
    socklen_t length = sizeof *address;
    getsockname(fd, reinterpret_cast<sockaddr*>(address), &length);
    return fd;
}

// Binds and closes at once, just to learn a port number the server can be given; ntohs turns it
// back from network order.
int FreePort()
{
    sockaddr_in a;
    close(BoundLoopback(&a));
    return ntohs(a.sin_port);
}

// Takes the arguments by value and clears each one after the call, so a string such as the address
// is released here. Only the numeric field of the result is returned, so it suits functions that
// answer with a number.
double CallNumber(TBuiltinFunction f, std::vector<RValue> args)
{
    RValue result = RValue_Real(0);
    f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    for (RValue& v : args)
        RValue_Clear(&v);
    return result.val;
}

void BM_GameFramedTcp(benchmark::State& state)
{
    int32_t size = static_cast<int32_t>(state.range(0));
    InitNetworkFunctions();
    int port = FreePort();
    Hooks_Set(g_NetworkEventHooks, &NetworkEventHooks::fire, CountData, "network");
    CallNumber(F_NETWORK_Create_Server, {RValue_Real(0), RValue_Real(port), RValue_Real(4)});
    double client = CallNumber(F_NETWORK_Create_Socket, {RValue_Real(0)});
    if (CallNumber(F_NETWORK_Connect, {RValue_Real(client), RValue_String("127.0.0.1"), RValue_Real(port)}) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    int32_t buffer = Buffer_Create(size, eBuffer_Fixed, 1);
    int32_t batch = Batch(size);
    for (auto _ : state) {
        s_events = 0;
        for (int32_t i = 0; i < batch; ++i)
            CallNumber(F_NETWORK_Send_Packet, {RValue_Real(client), RValue_Real(buffer), RValue_Real(size)});
        // Ticks until the whole batch has arrived, so no packet of one round is still under way
        // when the next one resets the counter.
        while (s_events < batch)
            Network_Tick();
    }
    // Counts payload only, without headers, as the plain version does: 64 * 1024 = 65,536 bytes a
    // round for 1 KB packets.
    state.SetBytesProcessed(state.iterations() * batch * size);
    Network_CloseAll();
    Buffer_Delete(buffer);
    Hooks_ResetField(g_NetworkEventHooks, &NetworkEventHooks::fire);
}

void BM_PlainFramedTcp(benchmark::State& state)
{
    int32_t size = static_cast<int32_t>(state.range(0));
    sockaddr_in a;
    int listener = BoundLoopback(&a);
    listen(listener, 1);
    int out = socket(AF_INET, SOCK_STREAM, 0);
    // The listener's backlog completes the connection, so one thread can connect first and accept
    // afterwards.
    connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int in = accept(listener, nullptr, nullptr);
    int on = 1;
    // Turns off Nagle's algorithm, which could otherwise hold back a small send until earlier data
    // is acknowledged.
    setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::vector<uint8_t> packet(static_cast<size_t>(size) + 12), got(static_cast<size_t>(size) + 12);
    uint32_t header[3] = {0xDEADC0DEu, 12u, static_cast<uint32_t>(size)};
    std::memcpy(packet.data(), header, 12);
    int32_t batch = Batch(size);
    for (auto _ : state) {
        // Sending and reading share one thread, so the whole batch has to fit in the socket
        // buffers before the first recv: 64 * 1,036 = 66,304 bytes, or 4 * 65,548 = 262,192.
        for (int32_t i = 0; i < batch; ++i)
            send(out, packet.data(), packet.size(), MSG_NOSIGNAL);
        for (int32_t i = 0; i < batch; ++i) {
            size_t have = 0;
            // TCP may hand over part of a packet; asking only for the missing bytes keeps each
            // read from running into the next packet.
            while (have < got.size()) {
                ssize_t n = recv(in, got.data() + have, got.size() - have, 0);
                if (n <= 0)
                    break;
                have += static_cast<size_t>(n);
            }
            benchmark::DoNotOptimize(got.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * batch * size);
    close(in);
    close(out);
    close(listener);
}

}  // namespace

BENCHMARK(BM_GameFramedTcp)->Arg(1024)->Arg(65536);
BENCHMARK(BM_PlainFramedTcp)->Arg(1024)->Arg(65536);
BENCHMARK_MAIN();
