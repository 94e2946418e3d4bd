// Small HTTP(S) GETs that never block the frame: requests run inside libcurl's multi
// interface (loaded on the first request), Poll() moves them on and fires finished
// callbacks, as often as NextPollIn() asks while any is pending.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace eng {

struct FetchResult {
    bool ok = false;      // transfer done and HTTP status 2xx
    int httpStatus = 0;   // 0 when no response arrived
    std::string body;
    std::string error;    // empty when ok
};

class WebFetch {
public:
    using Callback = std::function<void(const FetchResult&)>;

    // The shared library the desktop loads on the first request (the browser has none).
    static constexpr const char* kDefaultLibrary = "libcurl.so.4";

    WebFetch();
    // Loads `library` in place of the default one; when it cannot be loaded every request
    // fails with the reason, through its callback.
    explicit WebFetch(std::string library);
    ~WebFetch();  // drops unfinished requests without calling them back
    WebFetch(const WebFetch&) = delete;
    WebFetch& operator=(const WebFetch&) = delete;

    // Starts a GET of an http or https address; `done` runs later from Poll on the caller's
    // thread, never from inside Get (refused addresses too). Returns the request id (> 0).
    int Get(const std::string& url, double timeoutSeconds, Callback done);
    // Moves transfers on without waiting and calls back the finished ones.
    void Poll();
    // Forgets a request: its callback never runs. Unknown ids are ignored.
    void Cancel(int id);
    int Pending() const;  // requests whose callback has not run yet
    // Seconds until Poll is next worth calling: a short interval while a transfer runs, 0
    // when a finished one waits for its callback, nullopt when nothing is pending (a loop
    // need not wake for the fetch at all).
    std::optional<double> NextPollIn() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
