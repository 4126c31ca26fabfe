// Building and checking machine-bound map files.
#include "core/ds/ds_map_secure.h"

#include <cstdio>
#include <cstring>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/base64.h"
#include "core/json/json_convert.h"
#include "core/sha1.h"
#include "core/shared_library.h"

namespace {

std::string s_machineId;
uint32_t s_gameId = 0;

void Digest(const std::string& text, uint32_t words[5])
{
    SHA1Context c;
    SHA1_Reset(&c);
    SHA1_Input(&c, text.data(), text.size());
    SHA1_Result(&c);
    std::memcpy(words, c.state, sizeof c.state);
}

std::string Key() { return "kinet map key\n" + s_machineId + "\n" + std::to_string(s_gameId); }

// libcrypto is opened by the first map file signed or checked: a game that
// keeps no such file never loads it.
struct CryptoApi {
    decltype(&::HMAC) hmac;
    decltype(&::EVP_sha256) sha256;
    decltype(&::CRYPTO_memcmp) memcmp;
};

// The functions, or null when the library is missing or lacks one of them.
const CryptoApi* Crypto()
{
    static const CryptoApi* s_api = []() -> const CryptoApi* {
        static CryptoApi api{};
        bool bound = SharedLibrary_OpenAll("libcrypto.so.3", {SharedLibrary_Slot("HMAC", &api.hmac),
                                                              SharedLibrary_Slot("EVP_sha256", &api.sha256),
                                                              SharedLibrary_Slot("CRYPTO_memcmp", &api.memcmp)});
        return bound ? &api : nullptr;
    }();
    return s_api;
}

// The signature of the text in hexadecimal; "" when it cannot be made.
std::string Mac(const CryptoApi& crypto, const char* data, size_t length)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    std::string key = Key();
    if (crypto.hmac(crypto.sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data),
                    length, mac, &macLength) == nullptr ||
        macLength * 2 != DSMAP_SECURE_MAC_LENGTH)
        return std::string();
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < macLength; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", mac[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

void DsMapSecure_SetIdentity(const std::string& machineId, uint32_t gameId)
{
    s_machineId = machineId;
    s_gameId = gameId;
}

std::string DsMapSecure_MakeHeader()
{
    // Two digests of texts made from the machine id, interleaved word by word.
    uint32_t a[5], b[5];
    Digest("kinet machine A " + s_machineId, a);
    Digest("kinet machine B " + s_machineId, b);
    std::string header;
    char group[9];
    for (int i = 0; i < 5; ++i) {
        std::snprintf(group, sizeof group, "%08x", a[i]);
        header += group;
        std::snprintf(group, sizeof group, "%08x", b[i]);
        header += group;
    }
    return header;
}

bool DsMapSecure_CheckHeader(const char* stored, size_t length)
{
    if (stored == nullptr || length < DSMAP_SECURE_HEADER_LENGTH)
        return false;
    return DsMapSecure_MakeHeader().compare(0, DSMAP_SECURE_HEADER_LENGTH, stored, DSMAP_SECURE_HEADER_LENGTH) == 0;
}

std::string DsMapSecure_Encode(const std::string& jsonText)
{
    std::vector<char> payload(Base64_EncodedSize(jsonText.size() + 1));
    Base64_Encode(jsonText.c_str(), jsonText.size() + 1, payload.data());
    const CryptoApi* crypto = Crypto();
    if (crypto == nullptr)
        return std::string();
    std::string file = DsMapSecure_MakeHeader() + payload.data();
    std::string mac = Mac(*crypto, file.data(), file.size());
    if (mac.empty())
        return std::string();
    file += DSMAP_SECURE_MAC_SEPARATOR;
    file += mac;
    return file;
}

int32_t DsMapSecure_Decode(const uint8_t* bytes, size_t length)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    if (!DsMapSecure_CheckHeader(text, length))
        return -1;
    // The payload runs to the first byte outside the base64 alphabet; the
    // separator and the HMAC follow it, and whatever comes after them (a line
    // break, the rest of a larger buffer) is not part of the file.
    size_t signedLength = DSMAP_SECURE_HEADER_LENGTH;
    while (signedLength < length && (Base64_IsChar(text[signedLength]) || text[signedLength] == '='))
        ++signedLength;
    if (length - signedLength < 1 + DSMAP_SECURE_MAC_LENGTH || text[signedLength] != DSMAP_SECURE_MAC_SEPARATOR)
        return -1;
    const CryptoApi* crypto = Crypto();
    if (crypto == nullptr)
        return -1;
    std::string expected = Mac(*crypto, text, signedLength);
    if (expected.empty() || crypto->memcmp(expected.data(), text + signedLength + 1, DSMAP_SECURE_MAC_LENGTH) != 0)
        return -1;
    std::string payload(text + DSMAP_SECURE_HEADER_LENGTH, signedLength - DSMAP_SECURE_HEADER_LENGTH);
    std::vector<char> json(payload.size() * 3 / 4 + 4, '\0');
    Base64_Decode(payload.c_str(), json.size() - 1, json.data(), true);
    return Json_ObjectTextToDsMap(json.data());
}
