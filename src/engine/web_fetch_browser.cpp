// WebFetch in the browser (the web build links this file instead of the libcurl one): the
// page's fetch() runs the transfer, Poll() collects what has finished, so callbacks still
// run on the game's thread between frames. Other hosts must allow the page by CORS.
#include "engine/web_fetch.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/fetch_rules.h"

// Starts a GET; its outcome waits in Module.rfFetches[handle] until taken.
EM_JS(int, rf_fetch_start, (const char* urlPtr, double timeoutMs, double maxBody), {
    var fetches = Module.rfFetches || (Module.rfFetches = {next: 1});
    var handle = fetches.next++;
    var abort = new AbortController();
    var entry = {abort: abort, done: null};
    fetches[handle] = entry;
    var timer = setTimeout(function() { abort.abort(); }, timeoutMs);
    var finish = function(result) {
        clearTimeout(timer);
        entry.done = result;
    };
    fetch(UTF8ToString(urlPtr), {signal: abort.signal, credentials: "omit", redirect: "follow"})
        .then(function(response) {
            return response.text().then(function(body) {
                if (body.length > maxBody) {
                    finish({status: response.status, body: "", error: "response larger than " + maxBody + " bytes"});
                } else {
                    finish({status: response.status, body: body, error: response.ok ? "" : "HTTP status " + response.status});
                }
            });
        })
        .catch(function(e) {
            finish({status: 0, body: "", error: abort.signal.aborted ? "timed out" : String(e)});
        });
    return handle;
});

// The outcome as JSON (caller frees), or 0 while the transfer runs. Taking it forgets it.
EM_JS(char*, rf_fetch_take, (int handle), {
    var fetches = Module.rfFetches;
    var entry = fetches && fetches[handle];
    if (!entry || !entry.done) return 0;
    delete fetches[handle];
    var text = JSON.stringify(entry.done);
    var n = lengthBytesUTF8(text) + 1;
    var p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});

EM_JS(void, rf_fetch_abort, (int handle), {
    var fetches = Module.rfFetches;
    var entry = fetches && fetches[handle];
    if (!entry) return;
    delete fetches[handle];
    entry.abort.abort();
});

namespace eng {

namespace {

using fetch::kDefaultTimeoutSeconds;
using fetch::kMaxBody;

struct Request {
    int handle = 0;  // the page's transfer; 0 for a request refused before it started
    WebFetch::Callback done;
    bool finished = false;
    FetchResult result;
};

}  // namespace

struct WebFetch::Impl {
    std::map<int, std::unique_ptr<Request>> requests;
    int nextId = 1;
};

WebFetch::WebFetch() : impl_(std::make_unique<Impl>()) {}

WebFetch::WebFetch(std::string) : WebFetch() {}  // the page fetches through the browser

WebFetch::~WebFetch() {
    for (auto& [id, r] : impl_->requests)
        if (r->handle) rf_fetch_abort(r->handle);
}

int WebFetch::Get(const std::string& url, double timeoutSeconds, Callback done) {
    Impl& m = *impl_;
    const int id = m.nextId++;
    auto req = std::make_unique<Request>();
    req->done = std::move(done);
    if (!fetch::IsHttpUrl(url)) {
        req->finished = true;
        req->result.error = fetch::kRefusedAddress;
    } else {
        if (timeoutSeconds <= 0) timeoutSeconds = kDefaultTimeoutSeconds;
        req->handle = rf_fetch_start(url.c_str(), timeoutSeconds * 1000, double(kMaxBody));
    }
    m.requests.emplace(id, std::move(req));
    return id;
}

void WebFetch::Poll() {
    Impl& m = *impl_;
    for (auto& [id, r] : m.requests) {
        if (r->finished || !r->handle) continue;
        char* text = rf_fetch_take(r->handle);
        if (!text) continue;
        const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        std::free(text);
        r->handle = 0;
        r->finished = true;
        FetchResult& res = r->result;
        res.httpStatus = j.is_object() ? j.value("status", 0) : 0;
        res.body = j.is_object() ? j.value("body", std::string()) : std::string();
        res.error = j.is_object() ? j.value("error", std::string()) : std::string("unreadable reply from the page");
        res.ok = res.error.empty() && res.httpStatus >= 200 && res.httpStatus < 300;
    }
    fetch::CallBackFinished(m.requests);
}

void WebFetch::Cancel(int id) {
    auto it = impl_->requests.find(id);
    if (it == impl_->requests.end()) return;
    if (it->second->handle) rf_fetch_abort(it->second->handle);
    impl_->requests.erase(it);
}

int WebFetch::Pending() const { return int(impl_->requests.size()); }

std::optional<double> WebFetch::NextPollIn() const { return fetch::NextPollIn(impl_->requests); }

}  // namespace eng
