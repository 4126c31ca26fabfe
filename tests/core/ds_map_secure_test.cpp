// Machine-bound map files: a plain reader's view of the format (header,
// base64 JSON with its zero byte) stays as it was, Python's hmac module
// checks the HMAC, and any edit, another machine or another game refuses.
#include <gtest/gtest.h>

#include <string>

#include "core/ds/ds_map.h"
#include "core/ds/ds_map_secure.h"
#include "core/ds/ds_registry.h"
#include "core/ds_test_support.h"
#include "core/json/json_convert.h"

namespace {

class DsMapSecure : public DsTest {
protected:
    void SetUp() override
    {
        DsTest::SetUp();
        DsMapSecure_SetIdentity("0123456789abcdef0123456789abcdef", 4242);
    }
    void TearDown() override
    {
        DsMapSecure_SetIdentity("", 0);
        DsTest::TearDown();
    }
    static int32_t Decode(const std::string& file)
    {
        return DsMapSecure_Decode(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    }
};

TEST_F(DsMapSecure, RoundTripKeepsNestedContainers)
{
    int32_t map = Json_DecodeText("{\"name\": \"ada\", \"scores\": [1, 2], \"opts\": {\"on\": true}}");
    std::string text = DsMap_ToJsonText(map);
    int32_t loaded = Decode(DsMapSecure_Encode(text));
    ASSERT_GE(loaded, 0);
    EXPECT_NE(loaded, map);
    EXPECT_EQ(DsMap_ToJsonText(loaded), text);
}

TEST_F(DsMapSecure, FormatStaysReadableAndTheHmacChecksInPython)
{
    std::string file = DsMapSecure_Encode("{ \"k\": \"v\" }");
    EXPECT_EQ(file.substr(0, 80), DsMapSecure_MakeHeader());
    std::string oracle = RunPythonOracle(
        "import sys, base64, hmac, hashlib\n"
        "data = sys.stdin.buffer.read().rstrip(b\"\\n\")\n"
        "body, mac = data.rsplit(b\".\", 1)\n"
        "payload = body[80:]\n"
        "print(base64.b64decode(payload))\n"
        "key = b\"kinet map key\\n0123456789abcdef0123456789abcdef\\n4242\"\n"
        "print(hmac.compare_digest(hmac.new(key, body, hashlib.sha256).hexdigest().encode(), mac))",
        "<<\"EOF\"\n" + file + "\nEOF");
    // The here-document adds a line break after the HMAC; Python strips it.
    EXPECT_EQ(oracle, "b'{ \"k\": \"v\" }\\x00'\nTrue\n");
}

// The file ends with its HMAC: what follows (a line break, a zero byte, the
// rest of a larger buffer) is left alone, while a file cut short still fails.
TEST_F(DsMapSecure, BytesAfterTheHmacAreIgnored)
{
    std::string file = DsMapSecure_Encode("{ \"k\": \"v\" }");
    for (const std::string& after : {std::string("\n"), std::string(1, '\0'), std::string(4000, '\0'), std::string("=AAAA.x")}) {
        int32_t loaded = Decode(file + after);
        ASSERT_GE(loaded, 0) << after.size();
        EXPECT_EQ(DsMap_ToJsonText(loaded), "{ \"k\": \"v\" }");
    }
    EXPECT_EQ(Decode(file.substr(0, file.size() - 1) + "\n"), -1);
    EXPECT_EQ(Decode(file.substr(0, file.size() - 1)), -1);
}

TEST_F(DsMapSecure, EditsOtherMachinesAndOtherGamesAreRefused)
{
    std::string file = DsMapSecure_Encode("{ \"k\": \"v\" }");
    ASSERT_GE(Decode(file), 0);
    struct Edit {
        const char* what;
        size_t at;
    } edits[] = {{"header", 3}, {"payload", 85}, {"hmac", file.size() - 2}, {"separator", file.size() - 65}};
    for (const Edit& e : edits) {
        std::string edited = file;
        edited[e.at] = edited[e.at] == 'A' ? 'B' : 'A';
        EXPECT_EQ(Decode(edited), -1) << e.what;
    }
    // A file in the format without an HMAC, or of the header alone.
    EXPECT_EQ(Decode(file.substr(0, file.size() - 65)), -1);
    EXPECT_EQ(Decode(file.substr(0, 80)), -1);
    EXPECT_EQ(Decode(""), -1);
    DsMapSecure_SetIdentity("fedcba9876543210fedcba9876543210", 4242);
    EXPECT_EQ(Decode(file), -1) << "another machine";
    DsMapSecure_SetIdentity("0123456789abcdef0123456789abcdef", 4243);
    EXPECT_EQ(Decode(file), -1) << "another game";
    // The header depends on the machine only.
    EXPECT_EQ(DsMapSecure_MakeHeader(), file.substr(0, 80));
}

}  // namespace
