#pragma once
// Small text helpers shared by every module.
#include <string>
#include <string_view>
#include <vector>

namespace tlv {

std::string trim(std::string_view s);
std::string rtrim(std::string_view s);
std::string ltrim(std::string_view s);
std::vector<std::string> split(std::string_view s, char sep);
bool startsWith(std::string_view s, std::string_view prefix);
// Blank-fills (or cuts) a UTF-8 text to n characters.
std::string padRight(std::string_view s, size_t n);
std::string padLeft(std::string_view s, size_t n);
std::string replaceAll(std::string s, std::string_view from, std::string_view to);
// Text made safe for an XML element or attribute: & < > " ' as their predefined entities.
std::string xmlEscape(std::string_view s);

}  // namespace tlv
