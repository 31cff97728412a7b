#pragma once
// Font files and text metrics shared by every back-end. The printed width of a text is taken
// from the TrueType file the PDF embeds, so the preview, the printer and the PDF agree.
#include <string>
#include <string_view>

#include "reports/print_surface.h"

namespace reports {

// The TrueType file of a face and style. The folder is the installation setting FONTDIR,
// by default the Liberation fonts of the system.
std::string fontFile(Face face, bool bold, bool italic);
std::string fontDir();

// UTF-8 → ISO 8859-2 bytes (typographic quotes and dashes folded to their plain forms,
// anything else outside the code page becomes '?'), and back.
std::string toLatin2(std::string_view utf8);
std::string fromLatin2(std::string_view bytes);

// Width in mm of ISO 8859-2 bytes printed in the given face, style and size.
double textWidthMm(std::string_view latin2, Face face, bool bold, bool italic, double size);
// Advance of one ISO 8859-2 byte in 1/1000 em (what textWidthMm sums).
int charWidthUnits(unsigned char c, Face face, bool bold, bool italic);
// Ascent (baseline below the top of the line) in mm.
double ascentMm(Face face, bool bold, bool italic, double size);

constexpr double kMmPerPoint = 25.4 / 72.0;

}  // namespace reports
