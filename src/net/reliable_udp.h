// Reliable UDP: framed sends on a reliable socket carry a CRC-32 and a
// sequence number and are sent again until the peer acknowledges them;
// receivers drop damaged packets and duplicates and acknowledge what they
// got about once a second. Acknowledgements are themselves numbered, kept and
// acknowledged in turn, so two open peers trade one about once a second.
#pragma once

#include <cstdint>

#include "core/clock.h"

/// Resend and acknowledgement times (microseconds), the most peers
/// remembered at once (the one heard from longest ago is forgotten first),
/// and the most packets kept for one destination and bytes kept for all
/// (past them the oldest packet of the destination holding most is given
/// up). A packet within them is resent until acknowledged or its socket is
/// closed.
constexpr int64_t RELY_RESEND_TIME = 3000000;
constexpr int64_t RELY_ACK_TIME = 1000000;
constexpr int32_t RELY_MAX_PEERS = 256;
constexpr int32_t RELY_MAX_PENDING_PER_PEER = 4096;
constexpr int64_t RELY_MAX_PENDING_BYTES = 16 << 20;
/// Header kinds.
constexpr uint32_t RELY_KIND_PLAIN = 0;
constexpr uint32_t RELY_KIND_DATA = 1;
constexpr uint32_t RELY_KIND_ACK = 2;

/// Sends `length` bytes as one data packet; payload bytes sent or negative.
int32_t Rely_SendData(int32_t socketIndex, const char* address, int32_t port, const uint8_t* bytes, int32_t length);
/// Checks a received datagram; the offset of its payload, or -1 when it is
/// dropped or was an acknowledgement.
int32_t Rely_Unwrap(int32_t socketIndex, const uint8_t* datagram, int32_t length, const char* address, int32_t port);
/// Acknowledgement and resend timers (once per frame).
void Rely_Tick();
/// Forgets the peers and pending packets of a socket (closed).
void Rely_ForgetSocket(int32_t socketIndex);
/// Forgets everything and restarts the sequence numbers at 1.
void Rely_Reset();

/// The clock the timers read (microseconds). Only tests install another;
/// the null row is the system clock.
struct RelyHooks {
    static constexpr const char* kName = "reliable UDP clock";
    int64_t (*now)() = Timing_Time;
};
extern RelyHooks g_RelyHooks;
int32_t Rely_PeerCount();
int32_t Rely_PendingCount();
/// Bytes of the packets kept for resending, with their bookkeeping.
int64_t Rely_PendingBytes();
/// Datagrams sent by this layer since the last reset (first sends, resends
/// and acknowledgements).
int64_t Rely_SentCount();
