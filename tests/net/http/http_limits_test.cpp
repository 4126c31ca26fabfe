// The HTTP client's own limits against a loopback server, with the real
// transfer back end and shortened limits: trickled answers end at the total
// time limit and free their workers for the requests waiting behind them;
// addresses with the plain scheme on port 443 are made over TLS.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/http/http_client.h"
#include "net/http/http_transport.h"
#include "net/http/loopback_server.h"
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

    LoopbackServer server;
    HttpLimits saved;
};

// Eight answers trickling two bytes a second hold every worker; a ninth
// request waits behind them only until the total limit ends them.
TEST_F(HttpLimitsTest, TrickledAnswersEndAtTheTotalLimitAndFreeTheirWorkers)
{
    HTTP_Limits().totalSeconds = 3;
    std::vector<HTTP_REQ_CONTEXT_CURL*> requests;
    for (int i = 0; i < 8; ++i)
        requests.push_back(HTTP_Get(Url("/trickle").c_str(), NoEvent, nullptr, nullptr));
    HTTP_REQ_CONTEXT_CURL* last = HTTP_Get(Url("/text").c_str(), NoEvent, nullptr, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->status, HTTP_STATE_PARKED_GET);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (last->status != ASYNC_DONE && std::chrono::steady_clock::now() < end) {
        HTTP_Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(last->status, ASYNC_DONE) << "the ninth request is still waiting";
    EXPECT_TRUE(last->transferOk);
    EXPECT_EQ(std::string(last->data.begin(), last->data.end()), "hello there");
    // The ninth took the first worker freed; the others end at their own
    // limit, a moment apart.
    auto allDone = [&] {
        for (HTTP_REQ_CONTEXT_CURL* r : requests)
            if (r->status != ASYNC_DONE)
                return false;
        return true;
    };
    while (!allDone() && std::chrono::steady_clock::now() < end) {
        HTTP_Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (HTTP_REQ_CONTEXT_CURL* r : requests) {
        ASSERT_EQ(r->status, ASYNC_DONE);
        EXPECT_FALSE(r->transferOk);
        EXPECT_LT(r->data.size(), 100000u);
    }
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
