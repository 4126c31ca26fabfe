// A TCP peer written in the test for whole-game runs: it connects to the
// game's server (retrying while the game starts), answers the greeting, and
// sends framed headers and bytes with blocking sends that give up after a
// while, so a game that never reads cannot hang the test.
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "net/packet_header.h"

namespace net_test {

class TcpPeer {
public:
    TcpPeer() = default;
    ~TcpPeer() { Close(); }
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    /// Connects to 127.0.0.1:port, trying again until `ms` pass.
    bool Connect(int port, int ms = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            m_fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(port));
            if (connect(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
                SetTimeouts();
                return true;
            }
            Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    /// Takes over a connection accepted by a listener of the test.
    void Adopt(int fd)
    {
        Close();
        m_fd = fd;
        SetTimeouts();
    }

    /// Reads the server's greeting, answers it and reads the confirmation.
    bool Handshake()
    {
        uint8_t greeting[NET_GREETING_SIZE], confirm[NET_CONFIRM_SIZE], answer[NET_ANSWER_SIZE] = {};
        if (!ReadExactly(greeting, sizeof greeting) || std::memcmp(greeting, NET_GREETING, sizeof greeting) != 0)
            return false;
        Net_WriteRecord(answer, NET_ANSWER_A, NET_ANSWER_B, NET_ANSWER_SIZE);
        if (!Send(answer, sizeof answer) || !ReadExactly(confirm, sizeof confirm))
            return false;
        return Net_StartsWith(confirm, sizeof confirm, NET_CONFIRM_C, NET_CONFIRM_D, NET_CONFIRM_SIZE);
    }

    /// The 12-byte header of a framed packet with `payload` bytes.
    bool SendHeader(int32_t payload)
    {
        uint8_t header[NET_PACKET_HEADER_SIZE];
        Net_WriteRecord(header, NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE, static_cast<uint32_t>(payload));
        return Send(header, sizeof header);
    }

    /// `count` bytes of filler, sent from one shared block so that many
    /// peers sending long packets hold no copies of their own.
    bool SendFiller(int32_t count)
    {
        static const std::vector<uint8_t> block(1 << 20, 'p');
        for (; count > 0; count -= static_cast<int32_t>(block.size()))
            if (!Send(block.data(), std::min(block.size(), static_cast<size_t>(count))))
                return false;
        return true;
    }

    bool Send(const void* bytes, size_t length)
    {
        const auto* p = static_cast<const uint8_t*>(bytes);
        while (length > 0) {
            ssize_t n = send(m_fd, p, length, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            p += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }

    /// How long a blocked send waits before it gives up (30 s unless set).
    void SetSendTimeout(int seconds)
    {
        timeval t{seconds, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
    }

    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    void SetTimeouts()
    {
        timeval t{30, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    }
    bool ReadExactly(uint8_t* into, size_t length)
    {
        while (length > 0) {
            ssize_t n = recv(m_fd, into, length, 0);
            if (n <= 0)
                return false;
            into += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }

    int m_fd = -1;
};

}  // namespace net_test
