// Fuzz target of HTTP responses: a loopback server in the harness answers
// one GET with the input's bytes and closes, and the real client (libcurl
// through the platform's transfer back end) reads them: status lines,
// header lines with their Content-Length, bodies. The request must end
// once the server has hung up, and each header kept comes from one line (a bare
// CR inside a line stays in the value, as the server sent it). Inputs naming a Location are skipped, so the client is never sent
// away from the loopback server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "net/http/http_client.h"
#include "net/http/http_transport.h"
#include "platform/curl/http_curl.h"

namespace {

int32_t NoEvent(HTTP_REQ_CONTEXT*, void*, int32_t*) { return 0; }

int Listen(int* port)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 4) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        __builtin_trap();
    *port = ntohs(a.sin_port);
    return s;
}

// Accepts one connection, reads the request head and answers with `reply`.
void Serve(int listener, const std::string& reply)
{
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0)
        return;
    int c = accept(listener, nullptr, nullptr);
    if (c < 0)
        return;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 2000) <= 0)
            break;
        ssize_t got = recv(c, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request.append(buffer, static_cast<size_t>(got));
    }
    for (size_t at = 0; at < reply.size();) {
        ssize_t sent = send(c, reply.data() + at, reply.size() - at, MSG_NOSIGNAL);
        if (sent <= 0)
            break;
        at += static_cast<size_t>(sent);
    }
    shutdown(c, SHUT_WR);
    close(c);
}

bool NamesLocation(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.find("location") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int port = 0;
    static int listener = [] {
        Http_SetTransport(HttpCurl_Transport());
        HTTP_Limits().connectSeconds = 2;
        return Listen(&port);
    }();
    std::string reply(reinterpret_cast<const char*>(data), size);
    if (NamesLocation(reply))
        return 0;
    std::thread server(Serve, listener, reply);
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/fuzz";
    HTTP_REQ_CONTEXT_CURL* r = HTTP_Get(url.c_str(), NoEvent, nullptr, nullptr);
    if (r == nullptr)
        __builtin_trap();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (r->status != ASYNC_DONE && std::chrono::steady_clock::now() < end) {
        HTTP_Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.join();
    // A request still running seconds after the server hung up is a hang.
    if (r->status != ASYNC_DONE)
        __builtin_trap();
    for (const auto& [name, value] : r->responseHeaders)
        if (name.find('\n') != std::string::npos || value.find('\n') != std::string::npos)
            __builtin_trap();
    HTTP_StopAll();
    return 0;
}
