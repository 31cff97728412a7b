/*
 * Computes hex digests with OpenSSL's one-shot EVP_Digest and HMAC calls, and builds the password
 * hash from them. Every result is lower-case hex, two characters per byte. SHA512SALT nests three
 * HMAC-SHA-512 calls keyed with the salt: the two inner results are concatenated as hex text and
 * hashed again.
 */
#include "common/hashing.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "common/codepage.h"
#include "common/session.h"
#include "common/text.h"

namespace tlv {

std::string hexLower(const unsigned char* data, size_t len) {
    static const char* d = "0123456789abcdef";
    // Each byte gives two characters, high nibble first: 0xA5 becomes "a5".
    std::string s(len * 2, '0');
    for (size_t i = 0; i < len; ++i) {
        s[2 * i] = d[data[i] >> 4];
        s[2 * i + 1] = d[data[i] & 15];
    }
    return s;
}

static std::string digestHex(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, md, nullptr);
    return hexLower(out, len);
}

std::string sha256Hex(std::string_view d) { return digestHex(EVP_sha256(), d); }
std::string sha512Hex(std::string_view d) { return digestHex(EVP_sha512(), d); }
std::string sha3_256Hex(std::string_view d) { return digestHex(EVP_sha3_256(), d); }
std::string sha3_512Hex(std::string_view d) { return digestHex(EVP_sha3_512(), d); }

std::string hmacSha512Hex(std::string_view key, std::string_view message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha512(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &len);
    return hexLower(out, len);
}

std::string SHA512SALT(std::string_view password, std::string_view salt) {
    // Blanks around the password are trimmed before conversion, so they never change the hash.
    std::string pw = toWin1250(trim(password));
    return hmacSha512Hex(salt, hmacSha512Hex(salt, pw) + hmacSha512Hex(salt, salt));
}

// Uses the session's salt.
std::string SHA512SALT(std::string_view password) { return SHA512SALT(password, S().CSALT); }

}  // namespace tlv
