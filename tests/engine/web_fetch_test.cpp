#include "engine/web_fetch.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

using eng::FetchResult;
using eng::WebFetch;

// A listening socket on 127.0.0.1 with a port picked by the kernel.
int Listen(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) return -1;
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Answers exactly one request with a canned response, then closes.
class OneShotServer {
public:
    explicit OneShotServer(std::string response) : response_(std::move(response)) {
        fd_ = Listen(port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~OneShotServer() {
        if (thread_.joinable()) thread_.join();
        close(fd_);
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::string RequestHead() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    void Serve() {
        pollfd p{fd_, POLLIN, 0};
        if (fd_ < 0 || poll(&p, 1, 20000) != 1) return;  // nobody came: let the test fail, not hang
        const int c = accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        char buf[1024];
        while (request_.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request_.append(buf, size_t(n));
        }
        request_ = request_.substr(0, request_.find("\r\n"));
        send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
        close(c);
    }

    std::string response_;
    std::string request_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Polls as a frame loop would until the callback ran; the deadline only stops a hang.
std::optional<FetchResult> PollUntilDone(WebFetch& fetch, const std::string& url, double timeout) {
    std::optional<FetchResult> got;
    int calls = 0;
    fetch.Get(url, timeout, [&](const FetchResult& r) {
        got = r;
        ++calls;
    });
    EXPECT_FALSE(got) << "called back from inside Get";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!got && std::chrono::steady_clock::now() < deadline) {
        fetch.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fetch.Poll();
    EXPECT_LE(calls, 1);
    EXPECT_EQ(fetch.Pending(), 0);
    return got;
}

std::string Response(int status, const std::string& reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body;
}

TEST(WebFetch, DeliversStatusAndBodyFromTheServer) {
    struct Case {
        int status;
        const char* reason;
        const char* body;
        bool ok;
    };
    for (const Case& c : {Case{200, "OK", "connected\n", true}, Case{204, "No Content", "", true},
                          Case{404, "Not Found", "nope", false}, Case{503, "Busy", "later", false}}) {
        OneShotServer server(Response(c.status, c.reason, c.body));
        WebFetch fetch;
        auto r = PollUntilDone(fetch, server.Url("/ping.txt?v=1"), 10);
        ASSERT_TRUE(r) << c.status;
        EXPECT_EQ(r->ok, c.ok) << c.status;
        EXPECT_EQ(r->httpStatus, c.status);
        EXPECT_EQ(r->body, c.body);
        EXPECT_EQ(r->error.empty(), c.ok) << r->error;
        EXPECT_EQ(server.RequestHead(), "GET /ping.txt?v=1 HTTP/1.1");
    }
}

TEST(WebFetch, FailuresComeBackAsResults) {
    // A port nobody listens on: bound once to learn a free number, then released.
    int port = 0;
    const int fd = Listen(port);
    ASSERT_GE(fd, 0);
    close(fd);
    // A server that accepts in its backlog and never answers.
    int silentPort = 0;
    const int silent = Listen(silentPort);
    ASSERT_GE(silent, 0);

    struct Case {
        std::string url;
        double timeout;
        const char* errorMentions;
    };
    for (const Case& c : {Case{"http://127.0.0.1:" + std::to_string(port) + "/", 10, ""},
                          Case{"http://127.0.0.1:" + std::to_string(silentPort) + "/", 0.3, "timed out"},
                          Case{"file:///etc/hostname", 10, "http"}, Case{"ftp://127.0.0.1/x", 10, "http"},
                          Case{"not a url", 10, "http"}}) {
        WebFetch fetch;
        auto r = PollUntilDone(fetch, c.url, c.timeout);
        ASSERT_TRUE(r) << c.url;
        EXPECT_FALSE(r->ok) << c.url;
        EXPECT_EQ(r->httpStatus, 0) << c.url;
        EXPECT_TRUE(r->body.empty()) << c.url;
        EXPECT_FALSE(r->error.empty()) << c.url;
        EXPECT_NE(r->error.find(c.errorMentions), std::string::npos) << c.url << ": " << r->error;
    }
    close(silent);
}

// libcurl is loaded on the first request; a library that does not load, or is not libcurl,
// fails each request through its callback with the reason, and the next one alike.
TEST(WebFetch, AMissingLibraryFailsEachRequestWithTheReason) {
    struct Case {
        const char* library;
        const char* errorMentions;
    };
    for (const Case& c : {Case{"libno-such-fetcher.so.9", "cannot load libno-such-fetcher.so.9"},
                          Case{"libm.so.6", "lacks curl_global_init"}}) {
        WebFetch fetch(c.library);
        for (int i = 0; i < 2; ++i) {
            auto r = PollUntilDone(fetch, "http://127.0.0.1:9/", 1);
            ASSERT_TRUE(r) << c.library;
            EXPECT_FALSE(r->ok);
            EXPECT_EQ(r->httpStatus, 0);
            EXPECT_NE(r->error.find(c.errorMentions), std::string::npos) << r->error;
        }
    }
}

TEST(WebFetch, CancelledRequestNeverCallsBack) {
    int port = 0;
    const int silent = Listen(port);
    ASSERT_GE(silent, 0);
    WebFetch fetch;
    int calls = 0;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    const int a = fetch.Get(url, 0.2, [&](const FetchResult&) { ++calls; });
    const int refused = fetch.Get("file:///x", 10, [&](const FetchResult&) { ++calls; });
    EXPECT_NE(a, refused);
    fetch.Cancel(refused);  // its result would come with the next Poll
    fetch.Poll();
    fetch.Cancel(a);        // already under way
    fetch.Cancel(12345);    // unknown: ignored
    EXPECT_EQ(fetch.Pending(), 0);
    // Past the 0.2 s timeout the transfer would have called back had it been kept.
    for (int i = 0; i < 50; ++i) {
        fetch.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(calls, 0);
    close(silent);
}

}  // namespace
