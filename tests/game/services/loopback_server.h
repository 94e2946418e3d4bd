// A tiny HTTP server on 127.0.0.1 for the connectivity tests, on a port the kernel picks:
// it answers each request with one canned response, or (silent) takes the connection and
// never answers. It counts the requests it saw. Nothing leaves the machine.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace rf::test {

class LoopbackServer {
public:
    // `response` empty: silent.
    explicit LoopbackServer(std::string response) : response_(std::move(response)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(fd_, 8) == 0) {
            socklen_t len = sizeof addr;
            getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
            port_ = ntohs(addr.sin_port);
            thread_ = std::thread([this] { Serve(); });
        }
    }
    ~LoopbackServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int c : held_) close(c);
        if (fd_ >= 0) close(fd_);
    }

    static std::string Response(int status, const std::string& reason, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body;
    }
    // A port with nobody listening: bound once to learn a free number, then let go.
    static int RefusingPort() {
        LoopbackServer probe("x");
        const int port = probe.port_;
        return port;  // closed when `probe` goes
    }

    bool Listening() const { return port_ > 0; }
    std::string Url(const std::string& path = "/connect.txt") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int Requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) != 1) continue;
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (poll(&q, 1, 2000) != 1) break;
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, size_t(n));
            }
            ++requests_;
            if (response_.empty()) {
                held_.push_back(c);  // silent: the client waits until its own time-out
                continue;
            }
            send(c, response_.data(), response_.size(), MSG_NOSIGNAL);
            close(c);
        }
    }

    std::string response_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace rf::test
