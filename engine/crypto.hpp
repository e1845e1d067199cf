// AES-256-CBC and standard Base64 (OpenSSL's libcrypto), one rule for every enciphered value:
//  - the key text is key material, not the key: the 256-bit key and the 128-bit IV are derived
//    from it as EVP_BytesToKey does with SHA-256, no salt and one round (so `openssl enc
//    -aes-256-cbc -md sha256 -nosalt -pass pass:KEY` reads and writes the same bytes);
//  - PKCS#7 padding;
//  - Base64 with the standard alphabet ("+", "/", "=" padding) on one line.
// So `printf %s TEXT | openssl enc -aes-256-cbc -md sha256 -nosalt -pass pass:KEY -A -a` gives
// what aes_encrypt_base64(TEXT, KEY) gives, and the stand-in deciphers with the same command.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace eng {

std::string base64_encode(std::string_view bytes);
// None for text that is not standard Base64 (blanks and line breaks are skipped).
std::optional<std::string> base64_decode(std::string_view text);

// Base64 of the cipher text of plain under key_text; "" only when the cipher fails.
std::string aes_encrypt_base64(std::string_view plain, std::string_view key_text);
// The plain text, or none for bad Base64, a wrong key or damaged padding.
std::optional<std::string> aes_decrypt_base64(std::string_view base64, std::string_view key_text);

}  // namespace eng
