/*
 * Puts link addresses together from settings values, as plain string work that keeps no state.
 * Values bound for a query pass through PercentEncode, and endpoint and path meet in JoinEndpoint.
 * The share links are built on the store page, so without an app id they come out empty as well.
 */
#include "game/services/service_links.h"

namespace rf {
namespace {

std::string Get(const eng::Settings& s, std::string_view key) { return s.Get(std::string(key)); }

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Read as unsigned so that a byte above 127 shifts to an index from 0 to 15; a signed one
    // could give a negative index.
    for (unsigned char c : value) {
        if (Unreserved(c)) {
            out.push_back(char(c));
        } else {
            // For example '&' is 0x26: the high half gives '2' and the low half '6', so it becomes
            // "%26".
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string JoinEndpoint(std::string_view endpoint, std::string_view path) {
    while (!endpoint.empty() && endpoint.back() == '/') endpoint.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "host//" and "/a" give "host/a"; an end made only of slashes is empty by now and counts as
    // missing.
    if (endpoint.empty() || path.empty()) return {};
    return std::string(endpoint) + "/" + std::string(path);
}

std::string StorePageUrl(const eng::Settings& s) {
    const std::string id = Get(s, setting::kAppId);
    if (id.empty()) return {};
    return JoinEndpoint(Get(s, setting::kStoreWeb), "store/apps/details?id=" + PercentEncode(id));
}

std::string StoreRateUrl(const eng::Settings& s) {
    if (std::string url = Get(s, setting::kRateUrl); !url.empty()) return url;
    const std::string id = Get(s, setting::kAppId);
    return id.empty() ? std::string() : "market://details?id=" + PercentEncode(id);
}

std::string FirstNetworkShareUrl(const eng::Settings& s) {
    const std::string page = StorePageUrl(s);
    if (page.empty()) return {};
    // The whole page address is encoded, so its own "?" and "=" stay inside the `u` value. An id
    // that was already encoded is encoded a second time here, as one level is undone with each
    // query read.
    return JoinEndpoint(Get(s, setting::kShareFirst), "sharer.php?u=" + PercentEncode(page));
}

std::string SecondNetworkShareUrl(const eng::Settings& s, std::string_view title, std::string_view description) {
    const std::string page = StorePageUrl(s);
    if (page.empty()) return {};
    std::string query = "share.php?url=" + PercentEncode(page);
    if (!title.empty()) query += "&title=" + PercentEncode(title);
    if (!description.empty()) query += "&description=" + PercentEncode(description);
    return JoinEndpoint(Get(s, setting::kShareSecond), query);
}

std::string PublisherPrivacyUrl(const eng::Settings& s, std::string_view appId, bool* unknown) {
    std::string url;
    // A shorter id skips the lookup instead of asking for a partial key.
    if (appId.size() >= 10) url = s.Get(std::string(setting::kPublisherPrefix) + std::string(appId.substr(0, 10)));
    if (unknown) *unknown = url.empty();
    return url;
}

}  // namespace rf
