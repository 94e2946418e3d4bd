// The addresses the services open: share links whose query values survive any text, store
// pages, and the publisher's privacy page.
#include "game/services/service_links.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace rf::test {
namespace {

// The query of `url` as name -> decoded value; fails the test on a bad escape.
std::map<std::string, std::string> Query(const std::string& url) {
    // Splits at the first '?', then at each '&', then at the first '=' of each pair. An address
    // without '?' gives an empty map. A name that occurs twice keeps its last value, so text that
    // slipped out of its own parameter shows up as a wrong value.
    std::map<std::string, std::string> out;
    const size_t q = url.find('?');
    if (q == std::string::npos) return out;
    auto decode = [](const std::string& s) {
        std::string r;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%') {
                // An escape needs two characters after the '%'. In "%41" the check is 2 >= 3, so
                // it goes on and decodes 'A'; in "%4" it is 2 >= 2, and the value is reported as
                // cut.
                if (i + 2 >= s.size()) {
                    ADD_FAILURE() << "cut escape in " << s;
                    break;
                }
                // One escape gives one byte, so a letter that takes several bytes in UTF-8 is put
                // together again from several escapes.
                r.push_back(char(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                // These characters must arrive escaped: a bare '#' would start the fragment, and
                // '+' is read as a space by many form decoders. Here '+' is never turned into a
                // space, so a space has to be written as an escape too.
                EXPECT_TRUE(s[i] != '+' && s[i] != ' ' && s[i] != '#' && s[i] != '?') << s;
                r.push_back(s[i]);
            }
        }
        return r;
    };
    std::string rest = url.substr(q + 1);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        // For the last pair amp is npos, and substr then takes all that is left.
        const std::string pair = rest.substr(0, amp);
        const size_t eq = pair.find('=');
        EXPECT_NE(eq, std::string::npos) << pair;
        out[pair.substr(0, eq)] = decode(pair.substr(eq + 1));
        rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
    }
    return out;
}

// The store endpoint ends in a slash and the share endpoints do not, yet the expected addresses
// have exactly one slash after the host in both cases.
eng::Settings Shipped() {
    eng::Settings s;
    s.Set("store.android_package_id", "com.rankfall.solitaire");
    s.Set("store.web_endpoint", "https://store.example.com/");
    s.Set("share.first_endpoint", "https://post.example.com");
    s.Set("share.second_endpoint", "https://share.example.com");
    return s;
}

TEST(ShareLinks, AwkwardTextsComeBackWhole) {
    const eng::Settings s = Shipped();
    const std::string page = "https://store.example.com/store/apps/details?id=com.rankfall.solitaire";
    EXPECT_EQ(StorePageUrl(s), page);

    const std::string first = FirstNetworkShareUrl(s);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(first.rfind("https://post.example.com/sharer.php?u=", 0), 0u) << first;
    // The page has a '?' and a '=' of its own; it comes back as the single value "u" only if it
    // was escaped as a whole.
    EXPECT_EQ(Query(first), (std::map<std::string, std::string>{{"u", page}}));

    struct Case {
        std::string title, description;
    } cases[] = {
        {"Rankfall", "A calm solitaire journey"},
        {"Cards & more #1?", "50% off = free; a/b \"quoted\" + plus"},
        {"Reine de cœur", "ÉTÉ — tabs\tand\nnew lines"},
        {"id with spaces", "&title=forged&description=forged"},
    };
    for (const Case& c : cases) {
        const std::string url = SecondNetworkShareUrl(s, c.title, c.description);
        EXPECT_EQ(url.rfind("https://share.example.com/share.php?url=", 0), 0u) << url;
        const auto q = Query(url);
        // Comparing whole maps also catches extra parameters. In the last case an unescaped
        // description would end at its first '&', and the forged title would replace the real one.
        EXPECT_EQ(q, (std::map<std::string, std::string>{{"url", page}, {"title", c.title}, {"description", c.description}}))
            << url;
    }
}

TEST(ShareLinks, EmptyTextsAreLeftOutAndMissingHostsGiveNoAddress) {
    eng::Settings s = Shipped();
    // Only "url" is left when both texts are empty.
    EXPECT_EQ(Query(SecondNetworkShareUrl(s, "", "")).size(), 1u);
    const auto onlyDescription = Query(SecondNetworkShareUrl(s, "", "words"));
    EXPECT_EQ(onlyDescription.count("title"), 0u);
    EXPECT_EQ(onlyDescription.at("description"), "words");

    // A link that cannot be made whole is no link at all.
    for (const char* key : {"store.web_endpoint", "store.android_package_id"}) {
        // Starts from the full settings each time, so exactly one of them is empty per pass.
        eng::Settings missing = Shipped();
        missing.Set(key, "");
        EXPECT_EQ(StorePageUrl(missing), "") << key;
        EXPECT_EQ(FirstNetworkShareUrl(missing), "") << key;
        EXPECT_EQ(SecondNetworkShareUrl(missing, "t", "d"), "") << key;
    }
    s.Set("share.second_endpoint", "");
    EXPECT_EQ(SecondNetworkShareUrl(s, "t", "d"), "");
    // The two networks depend on separate endpoints, so emptying the second leaves the first one's
    // link intact.
    EXPECT_NE(FirstNetworkShareUrl(s), "");
}

TEST(StoreLinks, TheRatingPageIsTheSettingOrMadeFromTheId) {
    eng::Settings s = Shipped();
    // No store.rate_url is set yet, so the address is built from the package id; once set, the
    // setting wins.
    EXPECT_EQ(StoreRateUrl(s), "market://details?id=com.rankfall.solitaire");
    s.Set("store.rate_url", "https://store.example.com/rate");
    EXPECT_EQ(StoreRateUrl(s), "https://store.example.com/rate");
    eng::Settings none;
    EXPECT_EQ(StoreRateUrl(none), "");
}

TEST(PrivacyLinks, ThePublisherComesFromTheFirstTenCharacters) {
    eng::Settings s;
    // The key ends in the first ten characters of the package id: "com.rankfall.solitaire" is
    // looked up as "com.rankfa".
    s.Set("privacy.publisher.com.rankfa", "https://rankfall.example.com/privacy");
    s.Set("privacy.publisher.com.studio", "https://studio.example.com/privacy");
    struct Case {
        const char* id;
        const char* url;
    } cases[] = {
        {"com.rankfall.solitaire", "https://rankfall.example.com/privacy"},
        {"com.studio.cards", "https://studio.example.com/privacy"},
        {"com.rankfa", "https://rankfall.example.com/privacy"},  // exactly ten
        {"com.other.game", ""},
        {"com.rank", ""},  // too short to have a prefix
        {"", ""},
    };
    for (const Case& c : cases) {
        bool unknown = false;
        EXPECT_EQ(PublisherPrivacyUrl(s, c.id, &unknown), c.url) << c.id;
        // The flag must be raised exactly when no address is found; it starts false, so a true can
        // only come from the call.
        EXPECT_EQ(unknown, std::string(c.url).empty()) << c.id;
    }
}

}  // namespace
}  // namespace rf::test
