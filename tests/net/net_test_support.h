// Shared pieces of the networking tests: a fixture with the buffer and
// network families registered and every networking event captured, and
// Python peers on 127.0.0.1 that run beside the test as the oracle.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/buffer_registry.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "buffers/builtins/buffer_builtins.h"
#include "core/hook_table.h"
#include "net/builtins/network_builtins.h"
#include "net/net_table.h"
#include "net/packet_header.h"
#include "net/qv_socket.h"
#include "net/reliable_udp.h"
#include "net/socket_layer.h"
#include "script/builtins_test_util.h"

namespace net_test {

/// One networking event: the async_load entries (numbers as text keys to
/// reals, texts to "ip") and the bytes of its buffer.
struct NetEvent {
    std::map<std::string, double> numbers;
    std::string ip;
    std::string bytes;
    double operator[](const char* key) const
    {
        auto it = numbers.find(key);
        return it != numbers.end() ? it->second : -999;
    }
    size_t keyCount() const { return numbers.size() + (ip.empty() ? 0 : 1); }
};

inline bool Is(const NetEvent& e, NetworkEventType type) { return e["type"] == static_cast<double>(type); }

inline std::vector<NetEvent>& Events()
{
    static std::vector<NetEvent> events;
    return events;
}

inline void CaptureEvent(int32_t map)
{
    NetEvent e;
    CDS_Map* m = DsMap_Get(map);
    for (CDS_Map::Node* n = m->First(); n != nullptr; n = m->Next(n)) {
        DsMapEntry* entry = CDS_Map::EntryOf(n);
        std::string key = RValue_GetString(&entry->key);
        if (RValue_Kind(entry->value) == VALUE_STRING)
            e.ip = RValue_GetString(&entry->value);
        else
            e.numbers[key] = entry->value.val;
    }
    if (e.numbers.count("buffer") != 0) {
        IBuffer* b = Buffer_Get(static_cast<int32_t>(e.numbers["buffer"]));
        if (b != nullptr)
            e.bytes.assign(reinterpret_cast<const char*>(b->GetData()), static_cast<size_t>(b->Size()));
    }
    Events().push_back(e);
}

/// A port nobody listens on right now.
inline int FreePort(int type = SOCK_STREAM)
{
    int fd = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    close(fd);
    return ntohs(a.sin_port);
}

/// The handshake values for Python peers, as Python assignments.
inline std::string HandshakeConstants()
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "GREETING = b'%s\\x00'\nANSWER = struct.pack('<IIII', %u, %u, 16, 0)\n"
                  "CONFIRM = struct.pack('<III', %u, %u, 12)\n",
                  NET_GREETING, NET_ANSWER_A, NET_ANSWER_B, NET_CONFIRM_C, NET_CONFIRM_D);
    return text;
}

/// Helpers every peer has: framing and the reliable-UDP header with the
/// checksum computed independently (CRC-32 without its final inversion).
inline const char* const kPythonHelpers = R"(
def frame(p): return struct.pack('<III', 0xDEADC0DE, 12, len(p)) + p
def crc(b): return zlib.crc32(b) ^ 0xFFFFFFFF
def rely(kind, seq, payload):
    body = struct.pack('<II', kind, seq) + payload
    return struct.pack('<I', crc(body)) + body
def rely_check(d):
    return len(d) >= 12 and struct.unpack('<I', d[:4])[0] == crc(d[4:])
)";

/// A Python program running beside the test. It prints one line when it is
/// ready (read by Ready()); everything else it prints is read by Finish()
/// once it has ended.
class PythonPeer {
public:
    explicit PythonPeer(const std::string& program)
    {
        char pattern[] = "/tmp/kinet_peer_XXXXXX";
        int fd = mkstemp(pattern);
        m_path = pattern;
        std::string text = "import socket, struct, sys, time, zlib\n" + HandshakeConstants() + kPythonHelpers + program;
        (void)!write(fd, text.data(), text.size());
        close(fd);
        m_pipe = popen(("timeout 30 python3 -u '" + m_path + "'").c_str(), "r");
        setvbuf(m_pipe, nullptr, _IONBF, 0);
    }
    ~PythonPeer()
    {
        if (m_pipe != nullptr)
            pclose(m_pipe);
        std::remove(m_path.c_str());
    }
    /// The first line (a port, or "ready").
    std::string Ready() { return Line(); }
    /// True once the peer has printed something more (or ended).
    bool HasOutput() const
    {
        pollfd p{fileno(m_pipe), POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
    /// The remaining lines once the peer has ended.
    std::vector<std::string> Finish()
    {
        std::vector<std::string> lines;
        for (std::string line = Line(); !m_ended; line = Line())
            lines.push_back(line);
        return lines;
    }

private:
    std::string Line()
    {
        std::string line;
        int c;
        while ((c = std::fgetc(m_pipe)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        if (c == EOF && line.empty())
            m_ended = true;
        return line;
    }
    std::string m_path;
    FILE* m_pipe = nullptr;
    bool m_ended = false;
};

/// Fixture: the buffer and network families, events captured, every socket
/// closed after each test.
class NetTest : public builtin_test::BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        Buffer_FreeAll();
        InitBufferFunctions();
        InitNetworkFunctions();
        Rely_Reset();
        Network_Config() = NetworkConfig{};
        Events().clear();
        Hooks_Set(g_NetworkEventHooks, &NetworkEventHooks::fire, CaptureEvent, "network");
    }
    void TearDown() override
    {
        Network_CloseAll();
        Hooks_Reset(g_RelyHooks);
        Hooks_ResetField(g_NetworkEventHooks, &NetworkEventHooks::fire);
        Network_Config() = NetworkConfig{};
        Buffer_FreeAll();
        BuiltinTest::TearDown();
    }
    /// Runs the network step until `done` holds or `ms` pass.
    static bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Network_Tick();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static bool PumpEvents(size_t count, int ms = 5000)
    {
        return PumpUntil([&] { return Events().size() >= count; }, ms);
    }
    /// Runs the network step for `ms`.
    static void PumpFor(int ms) { PumpUntil([] { return false; }, ms); }
    /// A new buffer holding `bytes` (fixed, alignment 1).
    static int32_t BufferOf(const std::string& bytes)
    {
        int32_t index = Buffer_Create(static_cast<int32_t>(bytes.size()), 0, 1);
        std::memcpy(Buffer_Get(index)->GetData(), bytes.data(), bytes.size());
        return index;
    }
    static double Call(const char* name, std::initializer_list<RValue> args) { return builtin_test::CallReal(name, args); }
};

using builtin_test::Num;
using builtin_test::Str;

}  // namespace net_test
