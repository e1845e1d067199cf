// The addresses of requests to the maker's servers: values that cannot change the request.
#include <gtest/gtest.h>

#include "engine/url.hpp"

using namespace eng;

namespace {

TEST(Url, EveryQueryValueIsPercentEncoded) {
    struct Case {
        const char* value;
        const char* sent;
    };
    const Case cases[] = {
        {"mivoria", "mivoria"},  // ordinary values are unchanged
        {"1.34", "1.34"},
        {"-hd", "-hd"},
        {"portrait", "portrait"},
        {"com.kavuro.mivoria", "com.kavuro.mivoria"},
        {"a_b~c", "a_b~c"},
        {"", ""},
        {"q1w+e/r==", "q1w%2Be%2Fr%3D%3D"},      // Base64 of a cipher text
        {"Pixel 7&as=1", "Pixel%207%26as%3D1"},  // a device string that would add a pair
        {"x#frag", "x%23frag"},
        {"50%", "50%25"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"line\nbreak", "line%0Abreak"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(build_url("https://", "kavuro.com", "/c/kavuro_rc.php", {{"v", c.value}}),
                  std::string("https://kavuro.com/c/kavuro_rc.php?v=") + c.sent)
            << c.value;
    EXPECT_EQ(percent_encode("a b"), "a%20b");
}

TEST(Url, TheFormIsSchemeHostPathAndPairsInOrder) {
    EXPECT_EQ(build_url("http://", "127.0.0.1:8000", "/get_gdpr_config.php",
                        {{"store", "play"}, {"app", "mivoria"}, {"bid", "com.kavuro.mivoria"}, {"fv", "0"}}),
              "http://127.0.0.1:8000/get_gdpr_config.php?store=play&app=mivoria&bid=com.kavuro.mivoria&fv=0");
    EXPECT_EQ(build_url("", "kavuro.com", "/privacy-policy.shtml"), "https://kavuro.com/privacy-policy.shtml");
}

TEST(Url, RawQueryTextIsAppendedAsItStands) {
    const QueryPairs q = {{"o", "portrait"}, {"a", "mivoria"}};
    struct Case {
        const char* raw;
        const char* tail;
    };
    const Case cases[] = {
        {"&tpl=fullscreen", "&tpl=fullscreen"},  // a house hook's url_params
        {"&x=1&y=a+b%2F", "&x=1&y=a+b%2F"},      // its "&", "=", "+" and escapes keep their meaning
        {"cn=loaded", "&cn=loaded"},             // the leading "&" is put in front when missing
        {"&a b#c", "&a%20b%23c"},                // but it cannot cut the address or add a fragment
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(build_url("https://", "xp.kavuro.com", "/kavuro_xp.php", q, c.raw),
                  std::string("https://xp.kavuro.com/kavuro_xp.php?o=portrait&a=mivoria") + c.tail)
            << c.raw;
    EXPECT_EQ(build_url("https://", "xp.kavuro.com", "/kavuro_xp.php", {}, "&ref=ref"),
              "https://xp.kavuro.com/kavuro_xp.php?ref=ref");
}

TEST(Url, LoopbackHostsAreKnownByTheirAddress) {
    EXPECT_EQ(url_host("http://127.0.0.1:8000/a?b"), "127.0.0.1");
    EXPECT_EQ(url_host("https://User@Kavuro.COM/x"), "kavuro.com");
    EXPECT_EQ(url_host("http://[::1]:99/"), "::1");
    EXPECT_EQ(url_host("no scheme"), "");
    for (const char* h : {"127.0.0.1", "127.1.2.3", "localhost", "::1", "LOCALHOST"})
        EXPECT_TRUE(is_loopback_host(h)) << h;
    for (const char* h : {"kavuro.com", "127.0.0.1.example.com", "128.0.0.1", "", "10.0.0.1", "127.0.0"})
        EXPECT_FALSE(is_loopback_host(h)) << h;
}

}  // namespace
