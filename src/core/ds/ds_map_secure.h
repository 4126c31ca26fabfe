// Machine-bound map files: an 80-character header derived from the machine's
// identity, the map's JSON text (with its terminating zero byte) in base64,
// and an HMAC-SHA256 over both keyed from the machine id and the game id.
// The payload stays readable base64: the file is tamper-evident, not secret.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Length of the machine header, and the separator and hexadecimal HMAC
/// that follow the base64 payload.
constexpr size_t DSMAP_SECURE_HEADER_LENGTH = 80;
constexpr char DSMAP_SECURE_MAC_SEPARATOR = '.';
constexpr size_t DSMAP_SECURE_MAC_LENGTH = 64;
/// Files larger than this are refused before they are read whole.
constexpr int64_t DSMAP_SECURE_MAX_FILE_BYTES = int64_t{64} << 20;

/// The identity the header and the HMAC key are derived from: this machine's
/// id and the running game's id. Set at start-up.
void DsMapSecure_SetIdentity(const std::string& machineId, uint32_t gameId);

/// This machine's 80-character header.
std::string DsMapSecure_MakeHeader();
/// True when the first 80 characters of `stored` are this machine's header.
bool DsMapSecure_CheckHeader(const char* stored, size_t length);

/// The whole file for a map's JSON text; "" when it cannot be signed (the
/// cryptography library cannot be loaded).
std::string DsMapSecure_Encode(const std::string& jsonText);
/// A new map from a file image, which may be followed by other bytes (a
/// line break, the rest of a buffer); -1 when the header or the HMAC does
/// not match, the payload is not base64 of a JSON object, or the HMAC cannot
/// be checked.
int32_t DsMapSecure_Decode(const uint8_t* bytes, size_t length);
