// Products given to iap_activate as JSON text: each member names a product
// and its object fills the record; a member whose value is no object gives a
// product with its id alone, never one filled from a map the game holds;
// details asked into a map that does not exist are reported once.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "store/store_game_util.h"

using namespace script_lines;

namespace {

class IapProductsProgram : public ProgramTest {};

TEST_F(IapProductsProgram, OnlyAnObjectMemberFillsTheProduct)
{
    // The game's own map 0, whose keys a product could wrongly pick up.
    std::string body = Store("global.own", "ds_map_create") + Do("ds_map_add", {"global.own", "\"title\"", "\"stolen\""}) +
                       Do("ds_map_add", {"global.own", "\"price\"", "\"9.99\""}) +
                       Do("iap_activate", {"\"{\\\"num\\\":0,\\\"txt\\\":\\\"x\\\",\\\"arr\\\":[1],"
                                           "\\\"ruby\\\":{\\\"title\\\":\\\"Ruby\\\",\\\"price\\\":0.5}}\""}) +
                       Store("global.d", "ds_map_create");
    for (const char* product : {"num", "txt", "arr", "ruby"})
        body += Do("iap_product_details", {std::string("\"") + product + "\"", "global.d"}) +
                Call("ds_map_find_value", {"global.d", "\"id\""}) + Show() +
                Call("ds_map_find_value", {"global.d", "\"title\""}) + Show() +
                Call("ds_map_find_value", {"global.d", "\"price\""}) + Show();
    WriteGame(RoomCodeGame("IapProducts", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    // Each details request waits for the store that is still activating.
    std::string shown;
    for (const char* line :
         {"num\nundefined\nundefined\n", "txt\nundefined\nundefined\n", "arr\nundefined\nundefined\n", "ruby\nRuby\n0.50\n"})
        shown += std::string("BILLING: Request deferred, store isn't available right now\n") + line;
    EXPECT_EQ(out, shown);
}

// A details map index that names no map is reported once per call, not once
// per entry the details would have written.
TEST_F(IapProductsProgram, DetailsIntoAMissingMapReportOnce)
{
    std::string body = Do("iap_activate", {"\"{\\\"gem\\\":{\\\"title\\\":\\\"Gem\\\"}}\""}) +
                       Do("iap_acquire", {"\"gem\"", "\"\""}) + ShowCall("iap_product_details", {"\"gem\"", "99"}) +
                       ShowCall("iap_purchase_details", {"0", "99"});
    WriteGame(RoomCodeGame("IapMissingMap", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    // Each call answers 1 after its one report.
    EXPECT_EQ(StoreCountOf(out, "Data structure with index does not exist."), 2u) << out;
    EXPECT_EQ(StoreCountOf(out, "\n1\n"), 2u) << out;
}

}  // namespace
