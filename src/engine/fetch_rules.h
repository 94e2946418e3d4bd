// What both WebFetch backends (libcurl, the browser's fetch) agree on: which addresses are
// fetched, how much and for how long, and how finished requests are called back.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng::fetch {

// The connectivity check reads a tiny text; anything this big is not what we asked for.
inline constexpr size_t kMaxBody = 4u << 20;
inline constexpr double kDefaultTimeoutSeconds = 30;
// A transfer in flight is looked at this often when no frame runs meanwhile (a still
// screen): soon enough for a check's answer, rare enough to cost nothing.
inline constexpr double kPollSeconds = 0.05;
inline constexpr const char* kRefusedAddress = "refused address: only http and https are fetched";

inline bool IsHttpUrl(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// Runs the callbacks of the finished requests and forgets them. A callback may Get or
// Cancel: the ids are collected first and each is looked up again before it fires.
template <class Request>
void CallBackFinished(std::map<int, std::unique_ptr<Request>>& requests) {
    std::vector<int> finished;
    for (const auto& [id, r] : requests)
        if (r->finished) finished.push_back(id);
    for (int id : finished) {
        auto it = requests.find(id);
        if (it == requests.end()) continue;
        std::unique_ptr<Request> r = std::move(it->second);
        requests.erase(it);
        if (r->done) r->done(r->result);
    }
}

// Seconds until Poll is worth calling again (see WebFetch::NextPollIn).
template <class Request>
std::optional<double> NextPollIn(const std::map<int, std::unique_ptr<Request>>& requests) {
    if (requests.empty()) return std::nullopt;
    for (const auto& [id, r] : requests)
        if (r->finished) return 0.0;
    return kPollSeconds;
}

}  // namespace eng::fetch
