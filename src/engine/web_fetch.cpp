// WebFetch over libcurl's multi interface. Nothing here waits: Poll() only does the work
// sockets allow right now, and callbacks run from Poll so game code stays single-threaded.
#include "engine/web_fetch.h"

#include <curl/curl.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "engine/fetch_rules.h"

namespace eng {

namespace {

using fetch::kDefaultTimeoutSeconds;
using fetch::kMaxBody;

struct Request {
    CURL* easy = nullptr;  // null for a request refused before it started
    WebFetch::Callback done;
    std::string body;
    bool tooBig = false;
    bool finished = false;
    FetchResult result;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    const size_t n = size * count;
    if (r->body.size() + n > kMaxBody) {
        r->tooBig = true;
        return 0;  // makes curl abort the transfer
    }
    r->body.append(data, n);
    return n;
}

}  // namespace

struct WebFetch::Impl {
    CURLM* multi = nullptr;
    std::map<int, std::unique_ptr<Request>> requests;
    int nextId = 1;

    void Release(Request& r) {
        if (!r.easy) return;
        curl_multi_remove_handle(multi, r.easy);
        curl_easy_cleanup(r.easy);
        r.easy = nullptr;
    }

    void Finish(Request& r, CURLcode rc) {
        long status = 0;
        curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
        FetchResult& res = r.result;
        res.httpStatus = int(status);
        res.ok = rc == CURLE_OK && status >= 200 && status < 300;
        if (rc != CURLE_OK)
            res.error = r.tooBig ? "response larger than " + std::to_string(kMaxBody) + " bytes"
                        : r.errorBuffer[0] ? std::string(r.errorBuffer)
                                           : std::string(curl_easy_strerror(rc));
        else if (!res.ok)
            res.error = "HTTP status " + std::to_string(status);
        res.body = std::move(r.body);
        r.finished = true;
        Release(r);
    }
};

WebFetch::WebFetch() : impl_(std::make_unique<Impl>()) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->multi = curl_multi_init();
}

WebFetch::~WebFetch() {
    for (auto& [id, r] : impl_->requests) impl_->Release(*r);
    curl_multi_cleanup(impl_->multi);
}

int WebFetch::Get(const std::string& url, double timeoutSeconds, Callback done) {
    Impl& m = *impl_;
    const int id = m.nextId++;
    auto req = std::make_unique<Request>();
    req->done = std::move(done);
    Request& r = *req;
    m.requests.emplace(id, std::move(req));

    auto refuse = [&](std::string why) {
        r.finished = true;
        r.result.error = std::move(why);
        return id;
    };
    if (!fetch::IsHttpUrl(url)) return refuse(fetch::kRefusedAddress);
    r.easy = curl_easy_init();
    if (!r.easy) return refuse("cannot create a transfer");

    if (timeoutSeconds <= 0) timeoutSeconds = kDefaultTimeoutSeconds;
    curl_easy_setopt(r.easy, CURLOPT_URL, url.c_str());
    // Redirects may not wander off to file: or anything else curl could speak.
    curl_easy_setopt(r.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(r.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(r.easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(r.easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(r.easy, CURLOPT_TIMEOUT_MS, long(timeoutSeconds * 1000));
    curl_easy_setopt(r.easy, CURLOPT_NOSIGNAL, 1L);  // timeouts must not use SIGALRM
    curl_easy_setopt(r.easy, CURLOPT_USERAGENT, "rankfall");
    curl_easy_setopt(r.easy, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(r.easy, CURLOPT_WRITEDATA, &r);
    curl_easy_setopt(r.easy, CURLOPT_ERRORBUFFER, r.errorBuffer);
    curl_easy_setopt(r.easy, CURLOPT_PRIVATE, &r);
    if (curl_multi_add_handle(m.multi, r.easy) != CURLM_OK) {
        curl_easy_cleanup(r.easy);
        r.easy = nullptr;
        return refuse("cannot start the transfer");
    }
    return id;
}

void WebFetch::Poll() {
    Impl& m = *impl_;
    if (!m.requests.empty()) {
        int running = 0;
        curl_multi_perform(m.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Request* r = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
            const CURLcode rc = msg->data.result;
            if (r) m.Finish(*r, rc);
        }
    }
    fetch::CallBackFinished(m.requests);
}

void WebFetch::Cancel(int id) {
    auto it = impl_->requests.find(id);
    if (it == impl_->requests.end()) return;
    impl_->Release(*it->second);
    impl_->requests.erase(it);
}

int WebFetch::Pending() const { return int(impl_->requests.size()); }

}  // namespace eng
