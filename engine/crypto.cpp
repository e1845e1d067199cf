/*
 * Derives a key and IV from a text, runs AES-256-CBC over whole strings in memory, and converts
 * the bytes to and from Base64. Both directions share one cipher routine and one derivation, which
 * is what lets decryption read what encryption wrote. Failures come back as an empty optional or,
 * from the encrypting call, an empty string.
 */
#include "engine/crypto.hpp"

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace eng {

namespace {

struct Ctx {
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    ~Ctx() { EVP_CIPHER_CTX_free(c); }
};

bool derive(std::string_view key_text, unsigned char key[32], unsigned char iv[16]) {
    // The call returns the key length in bytes, so anything but 32 means the derivation failed.
    return EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha256(), nullptr,
                          reinterpret_cast<const unsigned char*>(key_text.data()), int(key_text.size()), 1, key,
                          iv) == 32;
}

std::optional<std::string> run(bool encrypt, std::string_view in, std::string_view key_text) {
    unsigned char key[32], iv[16];
    if (!derive(key_text, key, iv)) return std::nullopt;
    Ctx ctx;
    if (!ctx.c || EVP_CipherInit_ex(ctx.c, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so the output can outgrow the input: 16 bytes of plain text
    // become 32.
    std::vector<unsigned char> out(in.size() + 32);
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.c, out.data(), &n1, reinterpret_cast<const unsigned char*>(in.data()), int(in.size())) !=
        1)
        return std::nullopt;
    // The last block goes right behind the n1 bytes already written. When decrypting, this step
    // checks the padding and fails if it is malformed.
    if (EVP_CipherFinal_ex(ctx.c, out.data() + n1, &n2) != 1) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out.data()), size_t(n1 + n2));
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    // The extra byte takes the terminating zero that EVP_EncodeBlock writes: 5 bytes need 8
    // characters and a buffer of 9. The resize below drops it.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    out.resize(size_t(n < 0 ? 0 : n));
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    std::string clean;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') clean += c;
    if (clean.size() % 4 != 0) return std::nullopt;
    for (size_t i = 0; i < clean.size(); ++i) {
        char c = clean[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
                  (c == '=' && i + 2 >= clean.size());
        if (!ok) return std::nullopt;
    }
    // The loop lets "=" stand in either of the last two places, so an ending like "=A" has to be
    // refused here.
    if (clean.size() >= 2 && clean[clean.size() - 2] == '=' && clean.back() != '=') return std::nullopt;
    std::string out(clean.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes: take them off again.
    size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') ++pad;
    if (clean.size() >= 2 && clean[clean.size() - 2] == '=') ++pad;
    // "TQ==" decodes to 3 bytes with pad 2, which leaves the single byte "M".
    out.resize(size_t(n) - pad);
    return out;
}

std::string aes_encrypt_base64(std::string_view plain, std::string_view key_text) {
    auto c = run(true, plain, key_text);
    return c ? base64_encode(*c) : std::string();
}

std::optional<std::string> aes_decrypt_base64(std::string_view base64, std::string_view key_text) {
    auto bytes = base64_decode(base64);
    if (!bytes) return std::nullopt;
    return run(false, *bytes, key_text);
}

}  // namespace eng
