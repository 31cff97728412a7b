#pragma once
// Whole text files as lists of lines, separated records and list searches.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/decimal.h"

namespace tlv {

// The lines of a text file (CR LF or LF; a final line break ends the last line, it does
// not add an empty one), as UTF-8 (old Windows-1250 files are converted). nullopt when the
// file cannot be read. A relative path is taken in the work folder.
std::optional<std::vector<std::string>> readLines(const std::filesystem::path& file);

// The file's lines; a missing file shows "Rendszerhiba! Hiányzó állomány: <file>" and
// gives an empty list.
std::vector<std::string> TOMBTOLT(const std::string& file);
// The lines of the site's invoice texts SZAMLA.TXT / SZAMLA2.TXT in the work folder (the
// name in any letter case); empty when the file is missing.
std::vector<std::string> SZLADUMA();
std::vector<std::string> SZLADUMA2();

// The trimmed line split at every separator character: n separators give n + 1 fields.
std::vector<std::string> EXTRACTCSVRECORD(std::string_view line, char separator = ';');

// 1-based position of the first element that begins with the trimmed text, −1 when none.
int ZS_ASCAN(const std::vector<std::string>& list, std::string_view text);
// 1-based position of the last element equal to the value (texts compared trimmed), 0 when
// none.
int TOMBKER(const std::vector<std::string>& list, std::string_view value);
int TOMBKER(const std::vector<Decimal>& list, const Decimal& value);

// A file of `dir` whose name equals `name` regardless of letter case (site files were
// named on a case-insensitive file system); nullopt when none. `name` may name a file in
// subfolders ("Kepek/alert.bmp"): every part is matched that way.
std::optional<std::filesystem::path> findNoCase(const std::filesystem::path& dir,
                                                std::string_view name);

}  // namespace tlv
