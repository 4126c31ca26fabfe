// The debugger's TCP server: listens on 127.0.0.1 only, holds one client,
// greets it and checks its answer with the run's token, then cuts its
// stream into debugger requests. Polls never wait; Wait blocks for input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/// Longest request a debugger may send.
constexpr uint32_t DEBUG_MAX_REQUEST = 16u << 20;
/// A client that has not answered the greeting after this long is dropped.
constexpr int64_t DEBUG_GREETING_TIMEOUT_US = 10000000;

class DebugLink {
public:
    using PacketHandler = std::function<void(const uint8_t* packet, size_t length)>;
    using EventHandler = std::function<void()>;

    DebugLink() = default;
    ~DebugLink();
    DebugLink(const DebugLink&) = delete;
    DebugLink& operator=(const DebugLink&) = delete;

    /// Listens on 127.0.0.1:`port`; false (logged) when it cannot.
    bool Start(int32_t port, const std::string& token);
    void Close();
    bool Listening() const { return m_listen >= 0; }
    /// The bound port (useful when `port` was 0).
    int32_t Port() const { return m_port; }

    /// Accepts, reads and hands whole requests to `onPacket`.
    void Poll();
    /// Blocks until a connection or request bytes arrive, or `timeoutMs`
    /// passes (a paused game waits here instead of spinning).
    void Wait(int timeoutMs);
    /// Sends all bytes to the connected client; drops it when that fails.
    bool Send(const uint8_t* bytes, size_t length);
    bool Connected() const { return m_client >= 0 && m_state == State::Connected; }
    /// Bytes held for the receive side (for the memory figure of replies).
    size_t ReceiveCapacity() const { return m_receive.capacity(); }

    PacketHandler onPacket;
    EventHandler onConnect;
    EventHandler onDisconnect;

private:
    enum class State { None, Greeting, Connected };
    void AcceptAll();
    void ReadClient();
    // Checks the handshake answer once enough has arrived; false drops.
    bool CheckAnswer();
    // Hands out whole requests; false when a header is bad.
    bool CutPackets();
    void DropClient();

    int m_listen = -1;
    int m_client = -1;
    int32_t m_port = 0;
    State m_state = State::None;
    int64_t m_greetedAt = 0;
    std::string m_token;
    std::string m_peer;
    std::vector<uint8_t> m_receive;
};
