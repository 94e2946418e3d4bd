// The addresses the outside services open or fetch: the store pages, the share links of the
// two social networks and the privacy pages. Every host comes from the settings (shipped in
// assets/settings.json, overridden by the data folder's copy), never from the code. An
// address that cannot be made whole is empty, and an empty address is never opened.
#pragma once

#include <string>
#include <string_view>

#include "engine/platform.h"

namespace rf {

// Setting names, in one place.
namespace setting {
inline constexpr std::string_view kAppId = "store.android_package_id";
inline constexpr std::string_view kRateUrl = "store.rate_url";          // the store's rating page
inline constexpr std::string_view kStoreWeb = "store.web_endpoint";     // https://host of the store's web pages
inline constexpr std::string_view kShareFirst = "share.first_endpoint";   // https://host of the first network
inline constexpr std::string_view kShareSecond = "share.second_endpoint"; // https://host of the second network
inline constexpr std::string_view kShareTitle = "share.title";
inline constexpr std::string_view kShareDescription = "share.description";
inline constexpr std::string_view kPrivacyUrl = "privacy.url";  // the consent popup's privacy page
// The publisher table: "privacy.publisher." + the first ten characters of an application
// identifier -> that publisher's privacy page.
inline constexpr std::string_view kPublisherPrefix = "privacy.publisher.";
inline constexpr std::string_view kConnectivityUrl = "services.connectivity_url";
inline constexpr std::string_view kConnectivityTimeout = "services.connectivity_timeout";  // seconds
}  // namespace setting

// Percent-encodes everything but the unreserved characters (letters, digits, "-._~"), so a
// value can stand in a query whatever it holds ("&", "#", "?", spaces, UTF-8).
std::string PercentEncode(std::string_view value);

// `endpoint` + `path` with exactly one "/" between them; empty when either end is missing.
std::string JoinEndpoint(std::string_view endpoint, std::string_view path);

// The game's page on the store's web site: endpoint + "/store/apps/details?id=" + id.
std::string StorePageUrl(const eng::Settings& s);
// The store's rating page: the "store.rate_url" setting, else "market://details?id=" + id.
std::string StoreRateUrl(const eng::Settings& s);
// The first network: endpoint + "/sharer.php?u=" + the store page.
std::string FirstNetworkShareUrl(const eng::Settings& s);
// The second network: endpoint + "/share.php?url=" + the store page, then "&title=" and
// "&description=" when those are not empty.
std::string SecondNetworkShareUrl(const eng::Settings& s, std::string_view title, std::string_view description);

// The privacy page of the publisher the application identifier belongs to (its first ten
// characters). Unknown or too short: empty, and `unknown` is set.
std::string PublisherPrivacyUrl(const eng::Settings& s, std::string_view appId, bool* unknown = nullptr);

}  // namespace rf
