// The network built-ins' argument checks in a running game: a call with the
// wrong count or a value of the wrong kind is reported with the family's
// message, gives the built-in's default result, and the game goes on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class NetworkArgsProgram : public ProgramTest {};

TEST_F(NetworkArgsProgram, WrongCountsAndKindsAreReportedWithTheDefaultResult)
{
    struct Case {
        std::string call;
        const char* report;  // null: none
        const char* shown;
    } cases[] = {
        {ShowCall("network_create_socket"), "Illegal argument count", "-1"},
        {ShowCall("network_create_socket", {"\"0\""}), "Illegal argument type", "-1"},
        {ShowCall("network_connect", {"0", "1", "80"}), "Illegal argument type", "0"},
        {ShowCall("network_send_udp", {"0", "\"host\"", "1", "2"}), "Illegal argument count", "-1"},
        {ShowCall("network_send_raw", {"0", "1", "\"2\""}), "Illegal argument type", "-1"},
        {ShowCall("network_set_config", {"\"a\"", "0"}), "Illegal argument type", "0"},
        {ShowCall("network_set_config", {"9", "0"}), "network_set_config : unknown parameter", "-1"},
        // An index far outside the table names no entry: nothing to destroy.
        {ShowCall("network_destroy", {"3000000000"}), nullptr, "-1"},
        {ShowCall("network_connect", {"3000000000", "\"127.0.0.1\"", "80"}), "Illegal socket index", "0"},
    };
    std::string body;
    for (const Case& c : cases)
        body += c.call;
    WriteGame(RoomCodeGame("NetworkArgs", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    // Each shown result with the report printed before it (empty for none).
    std::vector<std::pair<std::string, std::string>> seen;
    std::string report, line;
    bool inReport = false;
    std::istringstream lines(out);
    while (std::getline(lines, line)) {
        if (line.rfind("ERROR!!!", 0) == 0)
            inReport = true;
        else if (inReport && !line.empty() && line.find_first_not_of('#') == std::string::npos)
            inReport = false;
        else if (inReport)
            report += line + "\n";
        else if (!line.empty())
            seen.emplace_back(std::exchange(report, ""), line);
    }
    ASSERT_EQ(seen.size(), std::size(cases)) << out;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].second, cases[i].shown) << i;
        if (cases[i].report == nullptr)
            EXPECT_EQ(seen[i].first, "") << i;
        else
            EXPECT_NE(seen[i].first.find(cases[i].report), std::string::npos) << i << ": " << seen[i].first;
    }
}

}  // namespace
