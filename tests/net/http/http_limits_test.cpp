// The HTTP client's own bounds against a loopback server, with the real
// transfer back end: only connecting has a time limit, so a slow answer runs
// to its end while a server that never accepts fails at the connect limit;
// an answer kept in memory past the memory bound hands over nothing, while
// the same answer downloaded into a file is not bound by it; addresses with
// the plain scheme on port 443 are made over TLS.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "net/http/http_client.h"
#include "net/http/http_transport.h"
#include "net/http/loopback_server.h"
#include "net/net_test_support.h"
#include "platform/curl/http_curl.h"

namespace {

int32_t NoEvent(HTTP_REQ_CONTEXT*, void*, int32_t*) { return 0; }

class HttpLimitsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(server.Start("http_server.py", {dir + "/port", dir + "/server.log"}, dir + "/port"));
        Http_SetTransport(HttpCurl_Transport());
        saved = HTTP_Limits();
    }
    void TearDown() override
    {
        HTTP_StopAll();
        HTTP_Limits() = saved;
        server.Stop();
        ProgramTest::TearDown();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + server.port + path; }

    // Polls until every request is done or 30 s pass.
    static bool AllDone(const std::vector<HTTP_REQ_CONTEXT_CURL*>& requests)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            HTTP_Poll();
            bool done = true;
            for (HTTP_REQ_CONTEXT_CURL* r : requests)
                done = done && r->status == ASYNC_DONE;
            if (done || std::chrono::steady_clock::now() > end)
                return done;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    LoopbackServer server;
    HttpLimits saved;
};

// With a one-second connect limit, an answer dripping for three seconds
// arrives whole, while a server whose queue of connections to accept is
// full (its kernel drops every further connect) fails the request.
TEST_F(HttpLimitsTest, OnlyConnectingIsBounded)
{
    net_test::PythonPeer full(R"(
l = socket.socket()
l.bind(('127.0.0.1', 0)); l.listen(0)
held = []
for _ in range(4):
    c = socket.socket(); c.setblocking(False)
    try: c.connect(l.getsockname())
    except BlockingIOError: pass
    held.append(c)
time.sleep(0.5)
print(l.getsockname()[1])
time.sleep(3)
)");
    const std::string fullPort = full.Ready();
    ASSERT_FALSE(fullPort.empty());
    HTTP_Limits().connectSeconds = 1;
    auto start = std::chrono::steady_clock::now();
    HTTP_REQ_CONTEXT_CURL* slow = HTTP_Get(Url("/drip3").c_str(), NoEvent, nullptr, nullptr);
    HTTP_REQ_CONTEXT_CURL* unanswered =
        HTTP_Get(("http://127.0.0.1:" + fullPort + "/x").c_str(), NoEvent, nullptr, nullptr);
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(unanswered, nullptr);
    ASSERT_TRUE(AllDone({slow, unanswered}));
    EXPECT_TRUE(slow->transferOk) << slow->errorText;
    EXPECT_EQ(std::string(slow->data.begin(), slow->data.end()), "dddddd");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
    EXPECT_FALSE(unanswered->transferOk);
    EXPECT_EQ(unanswered->responseCode, 0);
}

TEST_F(HttpLimitsTest, TheMemoryBoundHoldsOnlyForAnswersKeptInMemory)
{
    HTTP_Limits().memoryBodyBytes = 100000;
    const std::string path = dir + "/got.bin";
    std::ofstream(path) << "old";
    HTTP_REQ_CONTEXT_CURL* kept = HTTP_Get(Url("/big200000").c_str(), NoEvent, nullptr, nullptr);
    HTTP_REQ_CONTEXT_CURL* small = HTTP_Get(Url("/big100000").c_str(), NoEvent, nullptr, nullptr);
    HTTP_REQ_CONTEXT_CURL* file = HTTP_GetFile(Url("/big200000").c_str(), path, NoEvent, nullptr, nullptr);
    ASSERT_TRUE(AllDone({kept, small, file}));
    EXPECT_FALSE(kept->transferOk);
    EXPECT_TRUE(kept->data.empty());
    EXPECT_TRUE(small->transferOk);
    EXPECT_EQ(small->data.size(), 100000u);
    ASSERT_TRUE(file->transferOk) << file->errorText;
    EXPECT_TRUE(file->data.empty());
    EXPECT_EQ(ReadWholeFile(path), "old");  // until the completion puts the answer in place
    EXPECT_TRUE(HTTP_PutFileInPlace(file));
    EXPECT_EQ(ReadWholeFile(path), std::string(200000, 'x'));
}

TEST(HttpTransferUrl, PlainSchemeOnPort443BecomesTls)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://host:443/", "https://host:443/"},
        {"http://host:443", "https://host:443"},
        {"http://user:pw@host:443/a?b#c", "https://user:pw@host:443/a?b#c"},
        {"http://[::1]:443/x", "https://[::1]:443/x"},
        {"http://host:0443/x", "https://host:0443/x"},
        {"http://host/x:443", "http://host/x:443"},
        {"http://host:4430/", "http://host:4430/"},
        {"http://host:80/", "http://host:80/"},
        {"http://host/", "http://host/"},
        {"http://[::443]/", "http://[::443]/"},
        {"http://host:443@other/", "http://host:443@other/"},
        {"https://host:443/", "https://host:443/"},
        {"https://host:8080/", "https://host:8080/"},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(HTTP_TransferUrl(url), expected) << url;
}

}  // namespace
