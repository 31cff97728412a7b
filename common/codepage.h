#pragma once
// The program's one Windows-1250 codec. Inside the program text is UTF-8; the conversion
// happens only where a file or a peer uses the Hungarian Windows code page.
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tlv {

// A single-byte code page as glibc knows it ("CP1250", "ISO-8859-2"): each byte's code
// point, and the byte of each code point the page has. Built once per name.
struct ByteTable {
    std::array<char32_t, 256> toUni{};  // U+FFFD for bytes the page leaves undefined
    std::unordered_map<char32_t, unsigned char> fromUni;
};
const ByteTable& byteTable(const std::string& iconvName);

// UTF-8 → Windows-1250 bytes. A character the code page lacks becomes '?'.
std::string toWin1250(std::string_view utf8);
// Windows-1250 bytes → UTF-8. Undefined bytes become U+FFFD.
std::string fromWin1250(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool isUtf8(std::string_view s);
// Text of unknown origin → UTF-8: well-formed UTF-8 sequences stay as they are, and each
// byte that is not part of one is read as Windows-1250. One stray byte never re-decodes
// the accented letters around it.
std::string fromMixedUtf8(std::string_view s);

// Number of characters (code points) of a UTF-8 text.
size_t utf8Length(std::string_view utf8);
// The first n characters of a UTF-8 text.
std::string utf8Left(std::string_view utf8, size_t n);
// Characters [from, from+n) of a UTF-8 text (0-based).
std::string utf8Mid(std::string_view utf8, size_t from, size_t n = std::string::npos);

// Upper/lower case over the Windows-1250 alphabet (á→Á, ő→Ő, ű→Ű ...).
std::string utf8Upper(std::string_view utf8);
std::string utf8Lower(std::string_view utf8);
// Decoded code points, and back.
std::u32string utf8Decode(std::string_view utf8);
std::string utf8Encode(std::u32string_view cps);

}  // namespace tlv
