// The enciphered advertising ids of the house ads, as the maker's server (and the stand-in,
// through the openssl command) reads them.
#include <gtest/gtest.h>

#include "engine/crypto.hpp"

using namespace eng;

namespace {

// Each expected text was made with
//   printf %s TEXT | openssl enc -aes-256-cbc -md sha256 -nosalt -pass pass:KEY -A -a
TEST(Crypto, CipherTextsAreWhatTheOpensslCommandGives) {
    const std::string zero = "00000000-0000-0000-0000-000000000000";
    const std::string adid = "6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f";
    struct Case {
        std::string key, plain, cipher;
    };
    const Case cases[] = {
        {zero, "", "7hWB0KsnsKE0sup1syuQoQ=="},  // a whole block of padding
        {zero, "a", "uMHGkDXlRXQxqwioXhOtiw=="},
        {zero, "exactly16bytes!!", "4quOED1x6eshybetR7Wgb+WRb4D7v0tVDftr9DMF49Y="},
        {zero, zero, "gfOHv1VB/j0qDCeCZRiEQj1fEuPZt29lYaK9PnFts6g56eDUex0BvwW9IdjwaJwR"},  // AAID, no id
        {adid, adid, "ApN/ljAdPGcx84gN37Cn7QwrJAdIv8f0OhocmLg9bdOKeUa2mTdSsYVfek8u20tQ"},  // AAID
        {adid, adid + "com.kavuro.mivoria",                                                // ASKU
         "ApN/ljAdPGcx84gN37Cn7QwrJAdIv8f0OhocmLg9bdNT2ISnwixHYZZ6DuirAE41C9ua/XHx5djb/I51Wv9kMg=="},
        {"key", "caf\xC3\xA9 & +/=", "NCqSIyxJqZUimQJ2XZDIZg=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aes_encrypt_base64(c.plain, c.key), c.cipher) << c.plain;
        EXPECT_EQ(aes_decrypt_base64(c.cipher, c.key), std::optional<std::string>(c.plain)) << c.plain;
    }
    EXPECT_EQ(aes_encrypt_base64(adid, adid).find('\n'), std::string::npos);  // one line
    EXPECT_FALSE(aes_decrypt_base64("ApN/ljAdPGcx84gN37Cn7QwrJAdIv8f0OhocmLg9bdOKeUa2mTdSsYVfek8u20tQ", zero));
    EXPECT_FALSE(aes_decrypt_base64("not base64!", adid));
}

TEST(Crypto, Base64IsTheStandardAlphabetWithPadding) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {{"", ""}, {"M", "TQ=="}, {"Ma", "TWE="}, {"Man", "TWFu"}, {"\xFB\xFF", "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes), c.text);
        EXPECT_EQ(base64_decode(c.text), std::optional<std::string>(c.bytes));
    }
    EXPECT_EQ(base64_decode("TW\nFu"), std::optional<std::string>("Man"));  // line breaks are skipped
    for (const char* bad : {"TWF", "TW=u", "TQ=A", "T*==", "-_8="}) EXPECT_FALSE(base64_decode(bad)) << bad;
}

}  // namespace
