// The HTTP built-ins in a running game against a loopback Python server: the
// HTTP event's maps (printed as JSON) for GET and POST, answers with and
// without a length, repeated headers, a slow body's progress, 404, a closed
// port, a short body, refused requests, and nine requests of which the ninth
// waits for a free worker.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/stream_python_oracle.h"
#include "net/net_test_support.h"
#include "net/http/loopback_server.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class HttpProgram : public LoopbackProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        StartServer("http_server.py", {dir + "/port", dir + "/server.log"});
    }

    // A game whose create event runs `create` and whose HTTP event prints
    // each map as JSON (and the header map of final events), runs `progress`
    // at progress events and ends the game after `finals` final events. The
    // window and room are 64 x 64: the games run frames while they wait, and
    // under the sanitizers drawing a 640 x 480 window cost a core.
    std::string Game(const std::string& create, int finals, const std::string& progress = "") const
    {
        return "header project=HttpGame version=15 major=2 speed=60 order=rm_a window=64x64\n"
               "code H_Create\n    push.i 0\n    pop.v.i global.done\n" +
               create +
               "    exit.i\nend\n"
               "code H_Http\n"
               "    push.v builtin.async_load\n    call.i json_encode 1\n" +
               Show() +
               "    push.s \"status\"\n    conv.s.v\n    push.v builtin.async_load\n    call.i ds_map_find_value 2\n"
               "    push.i 1\n    conv.i.v\n    set.v.v eq\n    bt progress\n"
               "    push.s \"response_headers\"\n    conv.s.v\n    push.v builtin.async_load\n"
               "    call.i ds_map_find_value 2\n    call.i json_encode 1\n" +
               Show() +
               "    push.v global.done\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.done\n"
               "    push.v global.done\n    push.i " +
               std::to_string(finals) +
               "\n    conv.i.v\n    set.v.v eq\n    bf done\n    call.i game_end 0\n    popz.v\n"
               "done:\n    exit.i\n"
               "progress:\n" +
               progress +
               "    exit.i\nend\n"
               "object obj_h\nevent obj_h create 0 H_Create\nevent obj_h other 62 H_Http\n"
               "room rm_a speed=60 width=64 height=64\ninstance rm_a obj_h 0 0\n";
    }

    // Checks the printed maps with Python's json module in one run: each
    // check is (request id, Python expression over `ev`, the list of that
    // request's maps, `m`, its final map, and `h`, the final map's headers).
    // Returns the lines of the checks that failed.
    std::string Check(const std::vector<std::pair<int, std::string>>& checks) const
    {
        std::string program = "import json, sys\n"
                              "ev = {}\nlines = open(sys.argv[1]).read().split(chr(10))\n"
                              "for i, line in enumerate(lines):\n"
                              "    if line.startswith(chr(123)) and chr(34) + \"url\" + chr(34) in line:\n"
                              "        m = json.loads(line)\n"
                              "        h = json.loads(lines[i + 1]) if m[\"status\"] != 1 else None\n"
                              "        ev.setdefault(int(m[\"id\"]), []).append((m, h))\n"
                              "checks = json.load(open(sys.argv[2]))\n"
                              "for rid, expr in checks:\n"
                              "    got = ev.get(rid, [({}, {})])\n"
                              "    m, h = got[-1]\n"
                              "    try:\n"
                              "        ok = eval(expr, {\"ev\": [g[0] for g in got], \"m\": m, \"h\": h or {}})\n"
                              "    except Exception:\n"
                              "        ok = False\n"
                              "    if not ok:\n"
                              "        print(\"request %d: %s fails on %r %r\" % (rid, expr, m, h))\n"
                              "print(\"checked\")\n";
        std::string json = "[";
        for (const auto& [id, expr] : checks) {
            json += (json.size() > 1 ? ", [" : "[") + std::to_string(id) + ", \"";
            for (char c : expr)
                json += c == '"' ? std::string("\\\"") : std::string(1, c);
            json += "\"]";
        }
        std::ofstream(dir + "/checks.py") << program;
        std::ofstream(dir + "/checks.json") << json << "]";
        std::string failures = RunPythonOracle("exec(open(\"" + dir + "/checks.py\").read())", "'" + dir + "/out.txt' '" + dir + "/checks.json'");
        return failures == "checked\n" ? "" : failures;
    }
};

TEST_F(HttpProgram, AnswersReachTheEventWithTheirStatusHeadersAndBody)
{
    const std::string closed = "\"http://127.0.0.1:" + std::to_string(net_test::FreePort()) + "/x\"";
    std::string create = ShowCall("http_get", {Url("/text")}) +             // 0
                         ShowCall("http_get", {Url("/nolength")}) +         // 1
                         ShowCall("http_get", {Url("/empty")}) +            // 2
                         ShowCall("http_get", {Url("/dup")}) +              // 3
                         ShowCall("http_get", {Url("/missing")}) +          // 4
                         ShowCall("http_get", {closed}) +                   // 5
                         ShowCall("http_get", {Url("/partial")}) +          // 6
                         ShowCall("http_post_string", {Url("/echo"), "\"a=1&b=2\""}) +  // 7
                         // refused: scheme in capitals, another scheme; no id is used up
                         ShowCall("http_get", {"\"HTTP://127.0.0.1/\""}) + ShowCall("http_get", {"\"file:///etc/passwd\""});
    // http_request with a header map: a good one (8), then one whose value
    // would smuggle a second header line (refused)
    create += Call("ds_map_create") + "    pop.v.v global.hm\n" +
              "    push.s \"yes\"\n    conv.s.v\n    push.s \"X-Custom\"\n    conv.s.v\n    push.v global.hm\n"
              "    call.i ds_map_add 3\n    popz.v\n" +
              "    push.s \"put body\"\n    conv.s.v\n    push.v global.hm\n    push.s \"PUT\"\n    conv.s.v\n    push.s " +
              Url("/echo") + "\n    conv.s.v\n    call.i http_request 4\n" + Show() +
              "    push.s \"v\\r\\nX-Evil: 1\"\n    conv.s.v\n    push.s \"X-Bad\"\n    conv.s.v\n    push.v global.hm\n"
              "    call.i ds_map_add 3\n    popz.v\n" +
              "    push.s \"b\"\n    conv.s.v\n    push.v global.hm\n    push.s \"PUT\"\n    conv.s.v\n    push.s " +
              Url("/echo") + "\n    conv.s.v\n    call.i http_request 4\n" + Show();
    WriteGame(Game(create, 9));
    ASSERT_EQ(RunHeadless("http_proxy= https_proxy= HTTP_PROXY= HTTPS_PROXY=", "-debugoutput debug.txt"), 0) << out;
    EXPECT_EQ(out.rfind("0\n1\n2\n3\n4\n5\n6\n7\n-1\n-1\n8\n-1\n", 0), 0u) << out;
    // The failures' log lines name the step: the closed port's send, the
    // short body's read.
    const std::string log = ReadWholeFile(dir + "/debug.txt");
    EXPECT_NE(log.find("HttpError:HttpSendRequest: "), std::string::npos) << log;
    EXPECT_NE(log.find("HttpError:InternetReadFile: "), std::string::npos) << log;

    const std::string base = "set(m) == {'id','url','result','http_status','response_headers','status'} and ";
    EXPECT_EQ(Check({
                  {0, base + "m['result'] == 'hello there' and m['http_status'] == 200 and m['status'] == 0 and h['Content-Length'] == '11'"},
                  {1, base + "m['result'] == 'no length given' and m['status'] == 0 and 'Content-Length' not in h"},
                  {2, base + "m['result'] == '' and m['http_status'] == 200 and m['status'] == 0"},
                  {3, base + "h['X-Dup'] == 'first' and h['X-Other'] == 'o' and not any(k.startswith('HTTP/') for k in h)"},
                  {4, base + "m['http_status'] == 404 and m['result'] == 'nope' and m['status'] == 0"},
                  {5, base + "m['http_status'] == 0 and m['status'] == -1 and m['result'] == ''"},
                  {6, base + "m['status'] == -1 and m['http_status'] == 200"},
                  {7, base + "m['result'] == 'a=1&b=2' and h['X-Method'] == 'POST' and h['X-Type'] == 'application/x-www-form-urlencoded'"},
                  {8, base + "m['result'] == 'put body' and h['X-Method'] == 'PUT' and h['X-Custom'] == 'yes'"},
              }),
              "")
        << out;
    EXPECT_EQ(ReadWholeFile(dir + "/server.log").find("X-Evil"), std::string::npos);
}

TEST_F(HttpProgram, SlowBodiesReportGrowingProgressBeforeTheirEnd)
{
    WriteGame(Game(ShowCall("http_get", {Url("/slow")}), 1));
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY="), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    const std::string progress = "[e for e in ev if e['status'] == 1]";
    EXPECT_EQ(Check({
                  {0, "len(" + progress + ") >= 2"},
                  {0, "all(set(e) == {'id','status','url','contentLength','sizeDownloaded'} and e['contentLength'] == 2000 for e in " +
                          progress + ")"},
                  {0, "[e['sizeDownloaded'] for e in " + progress + "] == sorted(e['sizeDownloaded'] for e in " + progress + ")"},
                  {0, "ev.index(m) == len(ev) - 1 and m['status'] == 0 and m['result'] == 'a'*500 + 'b'*500 + 'c'*500 + 'd'*500"},
              }),
              "")
        << out;
}

TEST_F(HttpProgram, TheNinthConcurrentRequestWaitsForAFreeWorker)
{
    std::string create;
    for (int i = 0; i < 9; ++i)
        create += Do("http_get", {Url("/hold" + std::to_string(i))});
    WriteGame(Game(create, 9));
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY="), 0) << out;
    std::vector<std::pair<int, std::string>> checks;
    for (int i = 0; i < 9; ++i)
        checks.push_back({i, "m['status'] == 0 and m['result'] == '/hold" + std::to_string(i) + "'"});
    EXPECT_EQ(Check(checks), "") << out;
    // the server never saw more than eight at once, and the ninth only after
    // one of the first eight had been answered
    std::string log = ReadWholeFile(dir + "/server.log");
    std::istringstream in(log);
    std::string method, path;
    int seen = 0, most = 0, lines = 0;
    while (in >> method >> path >> seen) {
        std::string rest;
        std::getline(in, rest);
        most = std::max(most, seen);
        ++lines;
        if (lines <= 8) {
            EXPECT_NE(path, "/hold8") << log;
        }
    }
    EXPECT_EQ(lines, 9) << log;
    EXPECT_LE(most, 8) << log;
}

// A request ends when the server ends it: a server that holds a request open
// longer than any quiet spell a transfer used to be allowed (long polling)
// is waited for, as is one whose answer trickles in.
TEST_F(HttpProgram, RequestsHeldOpenByTheServerAreWaitedFor)
{
    WriteGame(Game(Do("http_get", {Url("/longpoll21")}) + Do("http_get", {Url("/drip3")}), 2));
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY="), 0) << out;
    EXPECT_EQ(Check({
                  {0, "m['status'] == 0 and m['http_status'] == 200 and m['result'] == 'news'"},
                  {1, "m['status'] == 0 and m['result'] == 'dddddd'"},
              }),
              "")
        << out;
}

// Connecting is waited for as long as the system waits: here the game's
// proxy (SOCKS, part of connecting) makes the connection only after 12 s,
// as a busy server or a slow link can, and the answer still arrives.
TEST_F(HttpProgram, AConnectionMadeLateIsWaitedFor)
{
    net_test::PythonPeer proxy(R"(
l = socket.socket()
l.bind(('127.0.0.1', 0)); l.listen(4)
print(l.getsockname()[1])
l.settimeout(25)
c, _ = l.accept()
c.settimeout(25)
def take(n):
    b = b''
    while len(b) < n:
        more = c.recv(n - len(b))
        if not more: raise SystemExit('closed')
        b += more
    return b
take(take(2)[1])
c.sendall(b'\x05\x00')
kind = take(4)[3]
take(take(1)[0] if kind == 3 else 4 if kind == 1 else 16)
take(2)
time.sleep(12)
c.sendall(b'\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50')
request = b''
while not request.endswith(b'\r\n\r\n'):
    request += take(1)
c.sendall(b'HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nlate')
c.close()
print('answered')
)");
    const std::string proxyPort = proxy.Ready();
    ASSERT_FALSE(proxyPort.empty());
    WriteGame(Game(Do("http_get", {"\"http://late.invalid/x\""}), 1));
    ASSERT_EQ(RunHeadless("http_proxy=socks5h://127.0.0.1:" + proxyPort +
                          " HTTP_PROXY= https_proxy= HTTPS_PROXY= ALL_PROXY= all_proxy= no_proxy= NO_PROXY="),
              0)
        << out;
    EXPECT_EQ(Check({{0, "m['status'] == 0 and m['http_status'] == 200 and m['result'] == 'late'"}}), "") << out;
}

// http_get_file writes the answer to a file beside its target as it arrives,
// so a download takes as little memory as a small one, whatever its length
// (here many times every receive buffer), and the file holds every byte in
// order.
TEST_F(HttpProgram, DownloadsGoToTheirFileWithSmallMemory)
{
    constexpr long kBytes = 32L << 20;
    long baseKb = 0, peakKb = 0;
    WriteGame(Game(Do("http_get_file", {Url("/stream1000"), "\"dl/big.bin\""}), 1));
    ASSERT_EQ(RunHeadlessMeasured(&baseKb, "http_proxy= HTTP_PROXY="), 0) << out;
    WriteGame(Game(Do("http_get_file", {Url("/stream" + std::to_string(kBytes)), "\"dl/big.bin\""}), 1));
    ASSERT_EQ(RunHeadlessMeasured(&peakKb, "http_proxy= HTTP_PROXY="), 0) << out;
    EXPECT_EQ(Check({{0, "m['status'] == 0 and m['result'].endswith('dl/big.bin')"}}), "") << out;
    std::string bytes = ReadWholeFile(dir + "/save/HttpGame/dl/big.bin");
    ASSERT_EQ(static_cast<long>(bytes.size()), kBytes);
    long wrong = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        wrong += static_cast<uint8_t>(bytes[i]) != i % 251;
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(peakKb, baseKb + kBytes / 1024 / 3) << "KB; a run with a small download peaks at " << baseKb;
}

// A download replaces the file of its name only once it has arrived whole:
// while it arrives, and after it broke off, the old file is there as it was,
// and no other file is left beside it.
TEST_F(HttpProgram, DownloadsReplaceTheOldFileOnlyWhenWhole)
{
    const std::string folder = dir + "/save/HttpGame/dl";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    std::ofstream(folder + "/slow.txt") << "old slow";
    std::ofstream(folder + "/cut.txt") << "old cut";
    // at each progress event the game reads what slow.txt holds
    std::string readBack = Call("file_text_open_read", {"\"dl/slow.txt\""}) + "    pop.v.v global.f\n" +
                           Call("file_text_read_string", {"global.f"}) + Show() + Do("file_text_close", {"global.f"});
    WriteGame(Game(Do("http_get_file", {Url("/slow"), "\"dl/slow.txt\""}) +
                       Do("http_get_file", {Url("/partial"), "\"dl/cut.txt\""}),
                   2, readBack));
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY="), 0) << out;
    EXPECT_EQ(Check({{0, "m['status'] == 0"}, {1, "m['status'] == -1"}}), "") << out;
    EXPECT_NE(out.find("old slow\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("aaaa"), std::string::npos) << "the new file showed before it was whole:\n" << out;
    EXPECT_EQ(ReadWholeFile(folder + "/slow.txt"), std::string(500, 'a') + std::string(500, 'b') + std::string(500, 'c') +
                                                       std::string(500, 'd'));
    EXPECT_EQ(ReadWholeFile(folder + "/cut.txt"), "old cut");
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"cut.txt", "slow.txt"}));
}

// Ending the game while transfers run aborts and joins their workers before
// the records go: the run ends at once, cleanly, without their events.
TEST_F(HttpProgram, EndingTheGameStopsRunningTransfers)
{
    std::string create;
    for (int i = 0; i < 10; ++i)
        create += Do("http_get", {Url("/slow")});
    create += "    call.i game_end 0\n    popz.v\n";
    WriteGame(Game(create, 99));
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY="), 0) << out;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(out.find("\"url\""), std::string::npos) << out;
}

// http_get_file writes only a whole answer into the save folder; http_request
// into a buffer at position 0 fills it and reports the buffer answer's keys.
TEST_F(HttpProgram, FilesAndBuffersReceiveWholeAnswers)
{
    std::string create = ShowCall("http_get_file", {Url("/text"), "\"dl/got.txt\""}) +
                         ShowCall("http_get_file", {Url("/partial"), "\"dl/cut.txt\""}) +
                         Call("buffer_create", {"16", "1", "1"}) + "    pop.v.v global.buf\n" +
                         Call("ds_map_create") + "    pop.v.v global.hm\n" +
                         "    push.v global.buf\n    push.v global.hm\n    push.s \"GET\"\n    conv.s.v\n    push.s " +
                         Url("/big3000") + "\n    conv.s.v\n    call.i http_request 4\n" + Show();
    WriteGame(Game(create, 3));
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY="), 0) << out;
    const std::string fileKeys = "set(m) == {'id','url','result','http_status','response_headers','status'}";
    EXPECT_EQ(Check({
                  {0, fileKeys + " and m['status'] == 0 and m['result'].endswith('dl/got.txt')"},
                  {1, fileKeys + " and m['status'] == -1"},
                  {2, "set(m) == {'id','url','result','http_status','response_headers','contentLength','sizeDownloaded','status'}"
                      " and m['status'] == 0 and m['result'] == 3000 and m['contentLength'] == 3000 and m['sizeDownloaded'] == 3000"},
              }),
              "")
        << out;
    EXPECT_EQ(ReadWholeFile(dir + "/save/HttpGame/dl/got.txt"), "hello there");
    EXPECT_NE(std::system(("test -e '" + dir + "/save/HttpGame/dl/cut.txt'").c_str()), 0);
}

// A local name the game may not write still gives the request an id; its
// event comes in a later frame with status -1, and nothing is downloaded.
TEST_F(HttpProgram, AFileNameTheGameMayNotWriteFailsInItsEvent)
{
    WriteGame(Game(ShowCall("http_get_file", {Url("/text"), "\"../../escape.txt\""}), 1));
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY="), 0) << out;
    EXPECT_EQ(out.rfind("0\n", 0), 0u) << "the request got no id:\n" << out;
    EXPECT_EQ(Check({{0, "m['status'] == -1 and m['result'] == '../../escape.txt'"}}), "") << out;
    EXPECT_EQ(ReadWholeFile(dir + "/server.log").find("/text"), std::string::npos) << "downloaded anyway";
}

// A download the disk cannot take (here a file size limit stands for a full
// disk) fails, and the old file of its name stays as it was, alone.
TEST_F(HttpProgram, ADownloadTheDiskCannotTakeFailsAndKeepsTheOldFile)
{
    const std::string folder = dir + "/save/HttpGame/dl";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    std::ofstream(folder + "/big.bin") << "old";
    WriteGame(Game(Do("http_get_file", {Url("/stream" + std::to_string(16 << 20)), "\"dl/big.bin\""}), 1));
    // at most a few megabytes a file; the signal that passing it sends is ignored
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY= sh -c 'trap \"\" XFSZ; ulimit -f 4096; exec \"$0\" \"$@\"'"), 0) << out;
    EXPECT_EQ(Check({{0, "m['status'] == -1"}}), "") << out;
    EXPECT_EQ(ReadWholeFile(folder + "/big.bin"), "old");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{"big.bin"});
}

// GET requests (http_get, and http_request with the method "GET") name no
// accept types; POST and the other methods accept "*/*". Each request goes
// with the method it names, a GET with a body included.
TEST_F(HttpProgram, OnlyRequestsOtherThanGetSendAcceptTypes)
{
    // no body (-1 names no buffer)
    auto request = [&](const std::string& method, const std::string& body = "    push.i -1\n    conv.i.v\n") {
        return Call("ds_map_create") + "    pop.v.v global.hm\n" + body + "    push.v global.hm\n" +
               "    push.s \"" + method + "\"\n    conv.s.v\n    push.s " + Url("/echo") +
               "\n    conv.s.v\n    call.i http_request 4\n    popz.v\n";
    };
    std::string create = Do("http_get", {Url("/echo")}) + request("GET") +
                         Do("http_post_string", {Url("/echo"), "\"a=1\""}) + request("post") + request("PUT") +
                         request("GET", "    push.s \"q=1\"\n    conv.s.v\n");
    WriteGame(Game(create, 6));
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY="), 0) << out;
    EXPECT_EQ(Check({
                  {0, "m['status'] == 0 and h['X-Method'] == 'GET' and h['X-Accept'] == '-'"},
                  {1, "m['status'] == 0 and h['X-Method'] == 'GET' and h['X-Accept'] == '-'"},
                  {2, "m['status'] == 0 and h['X-Method'] == 'POST' and h['X-Accept'] == '*/*'"},
                  {3, "m['status'] == 0 and h['X-Method'] == 'post' and h['X-Accept'] == '*/*'"},
                  {4, "m['status'] == 0 and h['X-Method'] == 'PUT' and h['X-Accept'] == '*/*'"},
                  // a GET with a body stays a GET
                  {5, "m['status'] == 0 and h['X-Method'] == 'GET' and m['result'] == 'q=1'"},
              }),
              "")
        << out;
}

// "http://host:443" goes over TLS: what reaches port 443 starts with a TLS
// handshake record (0x16), not a plain "GET".
TEST_F(HttpProgram, PlainSchemeOnPort443GoesOverTls)
{
    net_test::PythonPeer listener(R"(
l = socket.socket()
l.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
try:
    l.bind(('127.0.0.1', 443)); l.listen(4)
except OSError:
    print('cannot'); sys.exit(0)
print('ready')
l.settimeout(20)
c, _ = l.accept()
c.settimeout(10)
print(c.recv(3).hex())
c.close()
)");
    if (listener.Ready() != "ready")
        GTEST_SKIP() << "port 443 cannot be bound here";
    WriteGame(Game(Do("http_get", {"\"http://127.0.0.1:443/x\""}), 1));
    ASSERT_EQ(RunHeadless("http_proxy= HTTP_PROXY="), 0) << out;
    std::vector<std::string> first = listener.Finish();
    ASSERT_EQ(first.size(), 1u) << out;
    EXPECT_EQ(first[0].substr(0, 2), "16") << "first bytes " << first[0];
    EXPECT_EQ(Check({{0, "m['status'] == -1"}}), "") << out;
}

}  // namespace
