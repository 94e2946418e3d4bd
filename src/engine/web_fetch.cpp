// WebFetch over libcurl's multi interface. Nothing here waits: Poll() only does the work
// sockets allow right now, and callbacks run from Poll so game code stays single-threaded.
// libcurl (and the TLS, LDAP, SSH... it pulls in) is loaded on the first request, not at
// start: most runs never fetch, and every library bound at start delays the first frame.
#include "engine/web_fetch.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "engine/fetch_rules.h"

namespace eng {

namespace {

using fetch::kDefaultTimeoutSeconds;
using fetch::kMaxBody;

// The few libcurl functions used, from the library loaded at run time.
struct Curl {
    CURLcode (*globalInit)(long);
    CURL* (*easyInit)();
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    void (*easyCleanup)(CURL*);
    const char* (*easyStrerror)(CURLcode);
    CURLM* (*multiInit)();
    CURLMcode (*multiAddHandle)(CURLM*, CURL*);
    CURLMcode (*multiRemoveHandle)(CURLM*, CURL*);
    CURLMcode (*multiPerform)(CURLM*, int*);
    CURLMsg* (*multiInfoRead)(CURLM*, int*);
    CURLMcode (*multiCleanup)(CURLM*);
};

// Loads `library` once per process (per name) and initialises it; nullptr and *error when it
// or one of its functions is missing. The library stays loaded: TLS libraries do not
// survive being unloaded.
const Curl* LoadCurl(const std::string& library, std::string* error) {
    struct Loaded {
        Curl api{};
        bool ok = false;
        std::string error;
    };
    static std::mutex mutex;
    static std::map<std::string, Loaded> loaded;
    std::lock_guard lock(mutex);
    auto [it, fresh] = loaded.try_emplace(library);
    Loaded& l = it->second;
    if (fresh) {
        void* h = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            const char* why = dlerror();
            l.error = "cannot load " + library + (why ? std::string(": ") + why : std::string());
        } else {
            bool all = true;
            auto get = [&](auto& fn, const char* name) {
                fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
                if (!fn && all) {
                    all = false;
                    l.error = library + " lacks " + name;
                }
            };
            Curl& c = l.api;
            get(c.globalInit, "curl_global_init");
            get(c.easyInit, "curl_easy_init");
            get(c.easySetopt, "curl_easy_setopt");
            get(c.easyGetinfo, "curl_easy_getinfo");
            get(c.easyCleanup, "curl_easy_cleanup");
            get(c.easyStrerror, "curl_easy_strerror");
            get(c.multiInit, "curl_multi_init");
            get(c.multiAddHandle, "curl_multi_add_handle");
            get(c.multiRemoveHandle, "curl_multi_remove_handle");
            get(c.multiPerform, "curl_multi_perform");
            get(c.multiInfoRead, "curl_multi_info_read");
            get(c.multiCleanup, "curl_multi_cleanup");
            if (all && c.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
                all = false;
                l.error = "cannot initialise " + library;
            }
            l.ok = all;
        }
    }
    if (!l.ok && error) *error = l.error;
    return l.ok ? &l.api : nullptr;
}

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
    std::string library;
    const Curl* curl = nullptr;  // loaded on the first request
    CURLM* multi = nullptr;
    std::map<int, std::unique_ptr<Request>> requests;
    int nextId = 1;

    // The library and a multi handle, loaded and made on first use.
    bool Ready(std::string* error) {
        if (multi) return true;
        if (!curl) curl = LoadCurl(library, error);
        if (!curl) return false;
        multi = curl->multiInit();
        if (!multi && error) *error = "cannot create a transfer";
        return multi != nullptr;
    }

    void Release(Request& r) {
        if (!r.easy) return;
        curl->multiRemoveHandle(multi, r.easy);
        curl->easyCleanup(r.easy);
        r.easy = nullptr;
    }

    void Finish(Request& r, CURLcode rc) {
        long status = 0;
        curl->easyGetinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
        FetchResult& res = r.result;
        res.httpStatus = int(status);
        res.ok = rc == CURLE_OK && status >= 200 && status < 300;
        if (rc != CURLE_OK)
            res.error = r.tooBig ? "response larger than " + std::to_string(kMaxBody) + " bytes"
                        : r.errorBuffer[0] ? std::string(r.errorBuffer)
                                           : std::string(curl->easyStrerror(rc));
        else if (!res.ok)
            res.error = "HTTP status " + std::to_string(status);
        res.body = std::move(r.body);
        r.finished = true;
        Release(r);
    }
};

WebFetch::WebFetch() : WebFetch(kDefaultLibrary) {}

WebFetch::WebFetch(std::string library) : impl_(std::make_unique<Impl>()) { impl_->library = std::move(library); }

WebFetch::~WebFetch() {
    if (!impl_->multi) return;
    for (auto& [id, r] : impl_->requests) impl_->Release(*r);
    impl_->curl->multiCleanup(impl_->multi);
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
    if (std::string why; !m.Ready(&why)) return refuse(std::move(why));
    const Curl& c = *m.curl;
    r.easy = c.easyInit();
    if (!r.easy) return refuse("cannot create a transfer");

    if (timeoutSeconds <= 0) timeoutSeconds = kDefaultTimeoutSeconds;
    c.easySetopt(r.easy, CURLOPT_URL, url.c_str());
    // Redirects may not wander off to file: or anything else curl could speak.
    c.easySetopt(r.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    c.easySetopt(r.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c.easySetopt(r.easy, CURLOPT_FOLLOWLOCATION, 1L);
    c.easySetopt(r.easy, CURLOPT_MAXREDIRS, 5L);
    c.easySetopt(r.easy, CURLOPT_TIMEOUT_MS, long(timeoutSeconds * 1000));
    c.easySetopt(r.easy, CURLOPT_NOSIGNAL, 1L);  // timeouts must not use SIGALRM
    c.easySetopt(r.easy, CURLOPT_USERAGENT, "rankfall");
    c.easySetopt(r.easy, CURLOPT_WRITEFUNCTION, &OnData);
    c.easySetopt(r.easy, CURLOPT_WRITEDATA, &r);
    c.easySetopt(r.easy, CURLOPT_ERRORBUFFER, r.errorBuffer);
    c.easySetopt(r.easy, CURLOPT_PRIVATE, &r);
    if (c.multiAddHandle(m.multi, r.easy) != CURLM_OK) {
        c.easyCleanup(r.easy);
        r.easy = nullptr;
        return refuse("cannot start the transfer");
    }
    return id;
}

void WebFetch::Poll() {
    Impl& m = *impl_;
    if (m.multi && !m.requests.empty()) {
        const Curl& c = *m.curl;
        int running = 0;
        c.multiPerform(m.multi, &running);
        int left = 0;
        while (CURLMsg* msg = c.multiInfoRead(m.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Request* r = nullptr;
            c.easyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
            const CURLcode rc = msg->data.result;
            if (r) m.Finish(*r, rc);
        }
    }
    fetch::CallBackFinished(m.requests);
}

void WebFetch::Cancel(int id) {
    auto it = impl_->requests.find(id);
    if (it == impl_->requests.end()) return;
    if (impl_->multi) impl_->Release(*it->second);
    impl_->requests.erase(it);
}

int WebFetch::Pending() const { return int(impl_->requests.size()); }

std::optional<double> WebFetch::NextPollIn() const { return fetch::NextPollIn(impl_->requests); }

}  // namespace eng
