// What goes over the wire in front of framed payloads and in the
// connection handshake. Every peer of the system shares these values.
#pragma once

#include <cstdint>
#include <cstring>

/// Framed packet header: magic, header size, payload length (LE words).
constexpr uint32_t NET_PACKET_MAGIC = 0xDEADC0DEu;
constexpr int32_t NET_PACKET_HEADER_SIZE = 12;
/// The debugger's header: magic, 44, total length with the header.
constexpr uint32_t NET_DEBUG_MAGIC = 0xBE11C0DEu;
constexpr uint32_t NET_DEBUG_HEADER_WORD = 44;

/// Greeting text sent by a server (17 characters and the NUL).
constexpr char NET_GREETING[18] = "KINET-NET-HELLO-1";
constexpr int32_t NET_GREETING_SIZE = 18;
/// Client answer: words A, B, 16 and a zero word (16 bytes); server
/// confirmation: C, D, then 12.
constexpr uint32_t NET_ANSWER_A = 0x4B4E4554u;
constexpr uint32_t NET_ANSWER_B = 0x0000C11Eu;
constexpr uint32_t NET_CONFIRM_C = 0x4B4E4554u;
constexpr uint32_t NET_CONFIRM_D = 0x00005E4Bu;
constexpr int32_t NET_ANSWER_SIZE = 16;
constexpr int32_t NET_CONFIRM_SIZE = 12;
/// Refusal sent to a client the server cannot take (no terminator).
constexpr char NET_REFUSAL[] = "CV:BYE";

inline uint32_t Net_ReadWord(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline void Net_WriteWord(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

/// Three little-endian words.
inline void Net_WriteRecord(uint8_t* p, uint32_t a, uint32_t b, uint32_t c)
{
    Net_WriteWord(p, a);
    Net_WriteWord(p + 4, b);
    Net_WriteWord(p + 8, c);
}

/// True when `bytes` (at least 12 of them) start with the three words.
inline bool Net_StartsWith(const uint8_t* bytes, int32_t length, uint32_t a, uint32_t b, uint32_t c)
{
    return length >= 12 && Net_ReadWord(bytes) == a && Net_ReadWord(bytes + 4) == b && Net_ReadWord(bytes + 8) == c;
}
