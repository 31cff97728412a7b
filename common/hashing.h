#pragma once
// Digests and the password hash.
#include <string>
#include <string_view>

namespace tlv {

std::string hexLower(const unsigned char* data, size_t len);
std::string sha256Hex(std::string_view data);
std::string sha512Hex(std::string_view data);
std::string sha3_256Hex(std::string_view data);
std::string sha3_512Hex(std::string_view data);
std::string hmacSha512Hex(std::string_view key, std::string_view message);

// The password hash: H(s, H(s, trimmed password) + H(s, s)) with H = HMAC-SHA-512 as
// lower-case hex and s the installation's salt (CSALT) used as text. The password is
// hashed over its Windows-1250 bytes, as the stored hashes were made.
std::string SHA512SALT(std::string_view password);
std::string SHA512SALT(std::string_view password, std::string_view salt);

}  // namespace tlv
