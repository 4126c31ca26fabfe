// Workshop items, queries and screenshots in whole games against the
// stand-in library: notices for this game only, installed folders opened to
// the file built-ins once and only when they are safe to open, item
// requests and their events, query result maps, and screenshot requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/store_game_util.h"

using namespace script_lines;

namespace {

// Writes `text` to the file `name` with the file built-ins.
std::string WriteText(const std::string& name, const std::string& text)
{
    // Builds script text, not a file: when the game runs it, the handle is kept in global.f for
    // the write and the close. Name and text are put between quotes as they are, so neither may
    // hold a quote itself.
    return Call("file_text_open_write", {"\"" + name + "\""}) + "    pop.v.v global.f\n" +
           Do("file_text_write_string", {"global.f", "\"" + text + "\""}) + Do("file_text_close", {"global.f"});
}

class Workshop : public StoreGameTest {
protected:
    // ws lies next to dir, not inside it, so it is removed here separately. It stays empty in
    // tests that never call MakeItemFolders, and those skip the removal.
    void TearDown() override
    {
        if (!ws.empty())
            std::filesystem::remove_all(ws);
        StoreGameTest::TearDown();
    }
    // Item folders outside the game and save folders, as the library keeps them.
    std::string MakeItemFolders()
    {
        ws = dir + "_ws";
        // Only these three items get real folders of their own. Items 80, 82 and 84 are pointed by
        // the scenario at the game folder, a relative path and the root.
        for (const char* sub : {"/77", "/81", "/83"})
            std::filesystem::create_directories(ws + sub);
        return ws;
    }
    std::string ws;
};

TEST_F(Workshop, NoticesForThisGameOnlyAndItemFoldersOpenedOnceWhenSafe)
{
    std::string w = MakeItemFolders();
    // Item 81's path leaves the item area through ".." and comes back by the folder's own name, so
    // it reaches an existing folder and is refused for its spelling alone. Notices carrying 999
    // belong to another game, so items 78 and 79 must not show up in the output. Item 77 is
    // announced as installed twice, to show that its folder is still opened once.
    std::string scenario = "item 77 6 " + w + "/77/item.bin\nitem 80 4 " + dir + "\nitem 81 4 " + w + "/../" +
                           w.substr(w.rfind('/') + 1) + "/81\nitem 82 4 rel/82\nitem 84 4 /\nitem 83 4 " + w + "/83\n"
                           "notice 1 subscribed 77 12345\nnotice 1 subscribed 78 999\nnotice 1 unsubscribed 77 12345\n"
                           "notice 1 installed 77 12345\nnotice 1 installed 79 999\nnotice 2 installed 77 12345\n";
    // Item 83 has no notice, so asking for its install info is what opens its folder, and the
    // write into it has to come after that call. Item 77 isn't asked about here: its installed
    // notice opens it. Both writes use absolute paths outside the game and save folders, so they
    // only work once the folders are opened.
    std::string later = ShowCall("steam_ugc_get_item_install_info", {"80", "-1"}) +
                        ShowCall("steam_ugc_get_item_install_info", {"81", "-1"}) +
                        ShowCall("steam_ugc_get_item_install_info", {"82", "-1"}) +
                        ShowCall("steam_ugc_get_item_install_info", {"84", "-1"}) +
                        ShowCall("steam_ugc_get_item_install_info", {"83", "-1"}) + WriteText(w + "/77/out.txt", "in77") +
                        WriteText(w + "/83/out.txt", "in83");
    ASSERT_EQ(RunGame(scenario, "", 3, later, {"event_type", "published_file_id"}), 0) << debug;
    // Four events of two lines each, then five answers of 1. The refused folders answer 1 as well:
    // refusing a folder withholds file access but doesn't change what the install query returns.
    EXPECT_EQ(out, "ugc_item_subscribed\n77\nugc_item_unsubscribed\n77\nugc_item_installed\n77\nugc_item_installed\n77\n"
                   "1\n1\n1\n1\n1\n");
    // The installed message writes the id in hexadecimal, unlike the other two: 77 = 4 * 16 + 13,
    // so 4d.
    EXPECT_NE(debug.find("Steam UGC - an item was subscribed (77)\nSteam UGC - an item was unsubscribed (77)\n"
                         "SteamUGC - an item was installed (4d)\n"),
              std::string::npos)
        << debug;
    // The legacy item's folder is the one holding its file, opened once.
    EXPECT_EQ(StoreCountOf(debug, "Adding Workshop Item to whitelist: " + w + "/77\n"), 1u) << debug;
    EXPECT_EQ(StoreCountOf(debug, "Adding Workshop Item to whitelist: " + w + "/83\n"), 1u) << debug;
    // Counting the message without a path shows that nothing besides 77 and 83 was opened.
    EXPECT_EQ(StoreCountOf(debug, "Adding Workshop Item to whitelist"), 2u) << debug;
    // The game folder (holding the save folder), a path through "..", a
    // relative folder and the root are refused.
    for (const std::string& refused : {dir, w + "/../" + w.substr(w.rfind('/') + 1) + "/81", std::string("rel/82"), std::string("/")})
        EXPECT_NE(debug.find("Not adding Workshop Item folder to whitelist: " + refused + "\n"), std::string::npos) << refused << debug;
    // Read back from the item folders themselves, so a write redirected into the save folder would
    // fail here.
    EXPECT_EQ(ReadWholeFile(w + "/77/out.txt"), "in77");
    EXPECT_EQ(ReadWholeFile(w + "/83/out.txt"), "in83");
}

TEST_F(Workshop, ItemRequestsAnswerWithTheirEvents)
{
    // The script passes bare names, "content" and "shot.png", which are looked up in the save
    // area; the full paths appear in the call log checked below.
    std::filesystem::create_directories(dir + "/save/Store/content");
    std::ofstream(dir + "/save/Store/shot.png") << "png";
    // Fills global.t with "a", 5, "b" and global.n with a single 7. Numbers are dropped from a tag
    // list, so the library is given a|b for the first, while the second has no tag left and makes
    // no call.
    std::string tags = "    push.i 0\n    conv.i.v\n    pop.v.v global.t\n"
                       "    push.s \"a\"\n    conv.s.v\n    push.i 0\n    pop.v.v global.t[]\n"
                       "    push.i 5\n    conv.i.v\n    push.i 1\n    pop.v.v global.t[]\n"
                       "    push.s \"b\"\n    conv.s.v\n    push.i 2\n    pop.v.v global.t[]\n"
                       "    push.i 0\n    conv.i.v\n    pop.v.v global.n\n"
                       "    push.i 7\n    conv.i.v\n    push.i 0\n    pop.v.v global.n[]\n";
    // The order of the shown calls is the order of the output lines. The list starts with a 99 in
    // it: after the call with -1 its size is still 1, and after the real call index 1 holds 12.
    // Appending 11, 12, 13 behind the 99 would have put 11 there, so the call empties the list
    // first.
    std::string create =
        tags + Call("ds_map_create") + "    pop.v.v global.m\n" + Call("ds_list_create") + "    pop.v.v global.l\n" +
        Do("ds_list_add", {"global.l", "99"}) + ShowCall("steam_ugc_create_item", {"12345", "0"}) +
        Call("steam_ugc_start_item_update", {"12345", "3"}) + "    pop.v.v global.u\n" + Push("global.u") + Show() +
        ShowCall("steam_ugc_set_item_title", {"global.u", "\"Title\""}) +
        ShowCall("steam_ugc_set_item_visibility", {"global.u", "2"}) + ShowCall("steam_ugc_set_item_tags", {"global.u", "global.t"}) +
        ShowCall("steam_ugc_set_item_tags", {"global.u", "global.n"}) +
        ShowCall("steam_ugc_set_item_content", {"global.u", "\"content\""}) +
        ShowCall("steam_ugc_set_item_content", {"global.u", "\"nowhere\""}) +
        ShowCall("steam_ugc_set_item_preview", {"global.u", "\"shot.png\""}) +
        ShowCall("steam_ugc_submit_item_update", {"global.u", "\"note\""}) +
        ShowCall("steam_ugc_get_item_update_progress", {"global.u", "-1"}) +
        ShowCall("steam_ugc_get_item_update_progress", {"global.u", "global.m"}) + Call("json_encode", {"global.m"}) + Show() +
        ShowCall("steam_ugc_subscribe_item", {"41"}) + ShowCall("steam_ugc_unsubscribe_item", {"42"}) +
        ShowCall("steam_ugc_num_subscribed_items") + ShowCall("steam_ugc_get_subscribed_items", {"-1"}) +
        ShowCall("ds_list_size", {"global.l"}) + ShowCall("steam_ugc_get_subscribed_items", {"global.l"}) +
        ShowCall("ds_list_find_value", {"global.l", "1"}) + ShowCall("steam_ugc_get_item_update_info", {"50", "global.m"}) +
        Call("json_encode", {"global.m"}) + Show() + ShowCall("steam_ugc_get_item_update_info", {"51", "global.m"}) +
        Call("json_encode", {"global.m"}) + Show() + ShowCall("steam_ugc_download", {"77", "\"maps/level.bin\""}) +
        ShowCall("steam_ugc_download", {"78", "\"../escape.bin\""}) + ShowCall("steam_ugc_download", {"79", "\"/tmp/abs.bin\""}) +
        ShowCall("steam_ugc_download", {"80", "\"a/../../b.bin\""});
    // The update handle 34359738371 is 8 * 2^32 + 3 and the new item's id 30064771073 is 7 * 2^32
    // + 1, so cutting either to 32 bits would leave 3 or 1. State 61 is 32 + 16 + 8 + 4 + 1:
    // without the 2, is_legacy is the one flag reported as 0. Each event prints its map, then
    // published_file_id and ugc_handle, with "undefined" for an absent key. The JSON shows these
    // ids as null although reading the key gives the full number.
    ASSERT_EQ(RunGame("subscribed 11 12 13\nitem 50 61 /nonexistent/50\n", create, 3, "", {"*", "published_file_id", "ugc_handle"}), 0) << debug;
    // Create item, update handle, setters (only numbers in the tags: 0, no
    // call; a missing content folder: 0), submit, progress with and without a
    // map, subscriptions, subscribed items (list -1 leaves the list alone),
    // update info of a known and an unknown item, downloads.
    EXPECT_EQ(out,
              "0\n34359738371\n1\n1\n1\n0\n1\n0\n1\n1\n1\n1\n"
              "{ \"status_code\": 3.000000, \"status_string\": \"UploadingContent\", \"bytes_total\": 5000000000.000000, "
              "\"bytes_processed\": 50.000000 }\n"
              "2\n3\n3\n0\n1\n3\n12\n1\n"
              "{ \"is_downloading\": 1.000000, \"bytes_total\": 20.000000, \"is_download_pending\": 1.000000, \"is_installed\": 1.000000, "
              "\"needs_update\": 1.000000, \"is_legacy\": 0.000000, \"bytes_downloaded\": 10.000000 }\n"
              "0\n{ }\n4\n-1\n-1\n-1\n"
              "{ \"legal_agreement_required\": 1.000000, \"event_type\": \"ugc_create_item\", \"published_file_id\": null, \"id\": 0.000000, "
              "\"result\": 1.000000 }\n30064771073\nundefined\n"
              "{ \"legal_agreement_required\": 0.000000, \"event_type\": \"ugc_update_item\", \"id\": 1.000000, \"result\": 2.000000 }\n"
              "undefined\nundefined\n"
              "{ \"event_type\": \"ugc_subscribe_item\", \"published_file_id\": null, \"id\": 2.000000, \"result\": 1.000000 }\n41\nundefined\n"
              "{ \"event_type\": \"ugc_unsubscribe_item\", \"published_file_id\": null, \"id\": 3.000000, \"result\": 0.000000 }\n42\nundefined\n"
              "{ \"original_filename\": \"remote_77.bin\", \"event_type\": \"ugc_download\", \"id\": 4.000000, \"ugc_handle\": null, "
              "\"dest_filename\": \"maps\\/level.bin\", \"result\": 1.000000 }\nundefined\n77\n")
        << debug;
    std::string save = dir + "/save/Store/";
    // One search over adjoining lines also proves what is absent: a library call for the tags
    // without texts or for the folder "nowhere" would stand between them and break the match.
    EXPECT_NE(calls.find("StartItemUpdate(12345, 3)\nSetItemTitle(34359738371, Title)\nSetItemVisibility(34359738371, 2)\n"
                         "SetItemTags(34359738371, a|b)\nSetItemContent(34359738371, " + save + "content)\n"
                         "SetItemPreview(34359738371, " + save + "shot.png)\nSubmitItemUpdate(34359738371, note)\n"),
              std::string::npos)
        << calls;
    // Only the plain relative destination reaches the library, inside the save folder.
    EXPECT_NE(calls.find("UGCDownloadToLocation(77, " + save + "maps/level.bin, 0)\n"), std::string::npos) << calls;
    // The refused downloads answer -1 and use up no request id; the accepted one has id 4,
    // following create, submit, subscribe and unsubscribe, which share the same count from 0.
    EXPECT_EQ(StoreCountOf(calls, "UGCDownloadToLocation"), 1u) << calls;
    // Three ways out of the save folder: climbing at once, an absolute path, and a path that looks
    // nested but resolves to ../b.bin.
    for (const char* refused : {"../escape.bin", "/tmp/abs.bin", "a/../../b.bin"})
        EXPECT_NE(debug.find(std::string("steam_ugc_download: refusing destination ") + refused + "\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("ERROR:failed to find content directory nowhere\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("found preview file: " + save + "shot.png\nSetItemPreview result=1\n"), std::string::npos) << debug;
}

// A map or list index that names none is reported once per call; the
// answers stay those of the library.
TEST_F(Workshop, MissingMapsAndListsReportOnce)
{
    // No map or list is created in this game, so index 99 names nothing for any of the four calls.
    std::string create = ShowCall("steam_ugc_get_item_update_progress", {"1", "99"}) +
                         ShowCall("steam_ugc_get_item_install_info", {"50", "99"}) +
                         ShowCall("steam_ugc_get_item_update_info", {"50", "99"}) +
                         ShowCall("steam_ugc_get_subscribed_items", {"99"});
    ASSERT_EQ(RunGame("subscribed 11 12 13\nitem 50 4 /nonexistent/50\n", create, 1, "", {}), 0) << debug;
    EXPECT_EQ(StoreCountOf(out, "Data structure with index does not exist."), 4u) << out;
    // Each 1 is matched with the line breaks around it, so digits inside other numbers don't
    // count. The three item calls still answer 1, and the list call answers 3, the number of
    // subscribed items in the scenario.
    EXPECT_EQ(StoreCountOf(out, "\n1\n"), 3u) << out;
    EXPECT_NE(out.find("\n3\n"), std::string::npos) << out;
}

TEST_F(Workshop, QueriesPostItemMapsAndReleaseTheirHandles)
{
    std::string q = "global.q";
    // The first query's handle goes into global.q and serves the setters and the send that follow.
    // The setters come before the send, because sending ends with the handle's release.
    std::string create = Call("steam_ugc_create_query_user", {"0", "1", "2", "3"}) + "    pop.v.v global.q\n" + Push(q) + Show() +
                         ShowCall("steam_ugc_create_query_user_ex", {"1", "2", "3", "4", "555", "6", "7"}) +
                         ShowCall("steam_ugc_create_query_all", {"9", "8", "2"}) +
                         ShowCall("steam_ugc_create_query_all_ex", {"9", "8", "2", "10", "11"}) +
                         ShowCall("steam_ugc_query_set_cloud_filename_filter", {q, "\"f.sav\""}) +
                         ShowCall("steam_ugc_query_set_match_any_tag", {q, "1"}) +
                         ShowCall("steam_ugc_query_set_search_text", {q, "\"hello\""}) +
                         ShowCall("steam_ugc_query_set_ranked_by_trend_days", {q, "7"}) +
                         ShowCall("steam_ugc_query_add_required_tag", {q, "\"Maps\""}) +
                         ShowCall("steam_ugc_query_add_excluded_tag", {q, "\"Bad\""}) +
                         ShowCall("steam_ugc_query_set_return_long_description", {q, "1"}) +
                         ShowCall("steam_ugc_query_set_return_total_only", {q, "0"}) +
                         ShowCall("steam_ugc_query_set_allow_cached_response", {q, "60"}) + ShowCall("steam_ugc_send_query", {q}) +
                         ShowCall("steam_ugc_request_item_details", {"55", "30"}) +
                         ShowCall("steam_ugc_request_item_details", {"404", "0"});
    // Both user queries show 21474836481 and both queries over all items 21474836482, which are 5
    // * 2^32 + 1 and + 2, too large for 32 bits. The last three numbers before the first map, 0, 1
    // and 2, are the request ids that the events carry as "id".
    ASSERT_EQ(RunGame("query_results 3\nquery_skip 1\n", create, 3, "", {"*", "ugc_query_handle", "published_file_id"}), 0) << debug;
    // Handles, nine setters, three async ids; the query's map lists the
    // items whose details could be read (index 1 could not); the details of
    // item 55 go into the event map itself, a failed details record adds none.
    EXPECT_EQ(out.substr(0, out.find('{')),
              "21474836481\n21474836481\n21474836482\n21474836482\n1\n1\n1\n1\n1\n1\n1\n1\n1\n0\n1\n2\n");
    // The maps are long, so only telling pieces are searched for. num_results stays 3 although the
    // list holds two items, because it repeats the library's count. The votes of 3000000000 exceed
    // the signed 32-bit limit of 2147483647 and would turn negative if read as signed.
    for (const char* part : {"\"num_results\": 3.000000, \"total_matching\": 8.000000, \"event_type\": \"ugc_query\", \"results_list\": [ {",
                             "\"title\": \"Item 700\"", "\"title\": \"Item 702\"", "\"account_id_owner\": 255.000000",
                             "\"votes_up\": 3000000000.000000", "\"score\": 0.750000", "\"tags\": \"Maps,Fun\"",
                             "\"cached_data\": 1.000000, \"result\": 1.000000 }\n21474836481\nundefined\n",
                             "\"title\": \"Item 55\"", "\"description\": \"\" }\nundefined\n55\n",
                             "{ \"event_type\": \"ugc_item_details\", \"id\": 2.000000, \"cached_data\": 0.000000, \"result\": 9.000000 }\n"
                             "undefined\nundefined\n"})
        EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
    EXPECT_EQ(out.find("Item 701"), std::string::npos) << out;
    // The script and the library order their arguments differently. The plain form puts in the
    // current user, 0 and 12345 itself and moves the page, 3, to the end. In the extended form 1,
    // 2, 3, 4, 555, 6, 7 becomes 555, 1, 2, 3, 6, 7, 4: the account goes first and the page last.
    EXPECT_NE(calls.find("CreateQueryUserUGCRequest(22202, 0, 1, 2, 0, 12345, 3)\n"
                         "CreateQueryUserUGCRequest(555, 1, 2, 3, 6, 7, 4)\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("CreateQueryAllUGCRequest(9, 8, 0, 12345, 2)\nCreateQueryAllUGCRequest(9, 8, 10, 11, 2)\n"),
              std::string::npos) << calls;
    // The unreadable item 1 doesn't stop the loop, as item 2 is still read. The release comes
    // after the last read, since the results are fetched through the same handle.
    EXPECT_NE(calls.find("GetQueryUGCResult(21474836481, 0)\nGetQueryUGCResult(21474836481, 1)\n"
                         "GetQueryUGCResult(21474836481, 2)\nReleaseQueryUGCRequest(21474836481)\n"),
              std::string::npos) << calls;
}

// Queries that find nothing, fail, cannot be sent, or whose texts fill
// their fields without an end.
TEST_F(Workshop, QueryEdgeCases)
{
    struct Case {
        const char* scenario;
        std::vector<std::string> parts;  // in the event's map
        bool listed;                     // a "results_list" key
        size_t reads;                    // items asked of the library
    };
    // In the row of odd texts each run is followed directly by the closing quote and the next key,
    // so a text one character longer or shorter than 128, 255 or 1024 fails. In the last row the
    // reported count stays 4000000000 while the reads end at 1000, which keeps a wrong count from
    // holding up the game.
    const Case cases[] = {
        {"query_results 0\n", {"\"num_results\": 0.000000, \"total_matching\": 5.000000"}, false, 0},
        {"query_results 2\nquery_io_failure 1\n", {"\"cached_data\": 1.000000, \"result\": 0.000000 }"}, false, 0},
        {"query_refused 1\n", {"\"cached_data\": 0.000000, \"result\": 0.000000 }"}, false, 0},
        {"query_results 1\nodd_texts 1\n",
         {"\"title\": \"" + std::string(128, 'T') + "\", \"accepted_for_use\"",
          "\"url\": \"" + std::string(255, 'u') + "\", \"handle_file\"",
          "\"tags\": \"" + std::string(1024, 'g') + "\", \"preview_file_size\""},
         true, 1},
        // A count no page holds: the items read stop at the limit.
        {"query_results 4000000000\n", {"\"num_results\": 4000000000.000000"}, true, 1000},
    };
    std::string create = Call("steam_ugc_create_query_all", {"1", "2", "1"}) + "    pop.v.v global.q\n" +
                         ShowCall("steam_ugc_send_query", {"global.q"});
    for (const Case& c : cases) {
        ASSERT_EQ(RunGame(c.scenario, create, 3, "", {"*"}), 0) << debug;
        // The send answers with request id 0 even when the library refuses the query. The script
        // learns of the failure from the event, whose result is 0.
        EXPECT_EQ(out.substr(0, 2), "0\n") << c.scenario;
        for (const std::string& part : c.parts)
            EXPECT_NE(out.find(part), std::string::npos) << c.scenario << out;
        EXPECT_EQ(out.find("results_list") != std::string::npos, c.listed) << c.scenario;
        EXPECT_EQ(StoreCountOf(calls, "GetQueryUGCResult("), c.reads) << c.scenario;
        // The handle is released once, whether the query was answered, failed or could not be sent.
        EXPECT_EQ(StoreCountOf(calls, "ReleaseQueryUGCRequest(21474836482)"), 1u) << c.scenario << calls;
        // The counts above are meant for a single run, so the call log is removed before the next
        // row starts the game again.
        std::filesystem::remove(dir + "/steam_calls.txt");
    }
}

TEST_F(Workshop, ScreenshotRequestsArePolledOnceAndFilesTakenFromTheSaveAreaFirst)
{
    // shot.png lies in both folders and game_only.png in the game folder alone, so the paths in
    // the call log tell which folder was searched first and that the other one is the fallback.
    std::filesystem::create_directories(dir + "/save/Store");
    std::ofstream(dir + "/save/Store/shot.png") << "saved";
    std::ofstream(dir + "/shot.png") << "bundled";
    std::ofstream(dir + "/game_only.png") << "bundled";
    // Two screenshot notices make one pending request, and asking clears it: the first poll here
    // gives 1, the second 0. The poll in the creation code runs before the notices and gives 0.
    std::string later = ShowCall("steam_is_screenshot_requested") + ShowCall("steam_is_screenshot_requested") +
                        ShowCall("steam_send_screenshot", {"\"shot.png\"", "640.7", "480"}) +
                        ShowCall("steam_send_screenshot", {"\"game_only.png\"", "32", "16"}) +
                        ShowCall("steam_send_screenshot", {"\"missing.png\"", "1", "1"});
    ASSERT_EQ(RunGame("notice 1 screenshot 0\nnotice 1 screenshot 0\n", ShowCall("steam_is_screenshot_requested"), 3, later, {}), 0)
        << debug;
    // 4294967280 is 2^32 - 16: the screenshot handle is shown as an unsigned number, not as -16,
    // so it can't be confused with the -1 for a missing file.
    EXPECT_EQ(out, "0\n1\n0\n4294967280\n4294967280\n-1\n");
    // The width 640.7 reaches the library as 640, so fractions are cut off and not rounded up.
    EXPECT_NE(calls.find("AddScreenshotToLibrary(" + dir + "/save/Store/shot.png, null, 640, 480)\n"
                         "AddScreenshotToLibrary(" + dir + "/game_only.png, null, 32, 16)\n"),
              std::string::npos)
        << calls;
    EXPECT_NE(debug.find("steam_send_screenshot: failed to find file missing.png\n"), std::string::npos) << debug;
}

}  // namespace
