/*
 * Measures text for the report back-ends. A metrics-only libharu document loads the Liberation
 * TrueType file for a face and style, and the widths of bytes 32 to 255 and the ascent are cached
 * per combination. Text is converted between UTF-8 and ISO 8859-2 bytes. Widths are summed over
 * those bytes and scaled from 1/1000 em to millimetres.
 */
#include "reports/font_metrics.h"

#include <hpdf.h>

#include <array>
#include <map>
#include <unordered_map>

#include "common/codepage.h"
#include "common/workdir.h"

namespace reports {

namespace {

const tlv::ByteTable& latin2() {
    return tlv::byteTable("ISO-8859-2");
}

// Plain stand-ins for the typographic marks Hungarian texts often carry.
char typographicStandIn(char32_t cp) {
    switch (cp) {
        case U'\u201E':
        case U'\u201D':
        case U'\u201C':
        case U'\u00AB':
        case U'\u00BB':
            return '"';
        case U'\u2018':
        case U'\u2019':
        case U'\u201A':
            return '\'';
        case U'\u2013':
        case U'\u2014':
        case U'\u2212':
            return '-';
        default:
            return '?';
    }
}

// Ignores every libharu error, so a failed load shows up only as a null result, which get checks.
void silentError(HPDF_STATUS, HPDF_STATUS, void*) {}

// A private document only for metrics: libharu reads the TrueType tables for us.
struct Metrics {
    // Bytes below 32 keep width 0 when a font loads; only the fallback fills all 256.
    std::array<uint16_t, 256> widths{};  // 1/1000 em
    int ascent = 905;
};

class MetricsCache {
  public:
    MetricsCache() : doc_(HPDF_New(silentError, nullptr)) {}
    ~MetricsCache() {
        if (doc_) HPDF_Free(doc_);
    }
    const Metrics& get(Face face, bool bold, bool italic) {
        // Distinct for every face, bold and italic combination: a face with value 1, bold and
        // upright, gives 6.
        int key = static_cast<int>(face) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        Metrics m;
        HPDF_Font font = nullptr;
        if (doc_) {
            const char* name =
                HPDF_LoadTTFontFromFile(doc_, fontFile(face, bold, italic).c_str(), HPDF_FALSE);
            if (name) font = HPDF_GetFont(doc_, name, "ISO8859-2");
            // Clears the document's error state so that a failed load does not carry over to the
            // next face.
            HPDF_ResetError(doc_);
        }
        if (font) {
            m.ascent = HPDF_Font_GetAscent(font);
            for (int b = 32; b < 256; ++b) {
                HPDF_BYTE c = static_cast<HPDF_BYTE>(b);
                m.widths[b] = static_cast<uint16_t>(HPDF_Font_TextWidth(font, &c, 1).width);
            }
        } else {
            // No font file: an average Arial width keeps layouts usable.
            m.widths.fill(556);
        }
        // std::map keeps references valid across later inserts, so references returned earlier
        // stay usable.
        return cache_.emplace(key, m).first->second;
    }

  private:
    HPDF_Doc doc_;
    std::map<int, Metrics> cache_;
};

MetricsCache& metrics() {
    // Built on first use and shared by every metric function in this file.
    static MetricsCache c;
    return c;
}

}  // namespace

std::string fontDir() {
    return tlv::InstallSettings::get("FONTDIR", "/usr/share/fonts/truetype/liberation2");
}

std::string fontFile(Face face, bool bold, bool italic) {
    const char* family = face == Face::Times     ? "LiberationSerif"
                         : face == Face::Courier ? "LiberationMono"
                                                 : "LiberationSans";
    const char* style = bold && italic ? "BoldItalic"
                        : bold         ? "Bold"
                        : italic       ? "Italic"
                                       : "Regular";
    return fontDir() + "/" + family + "-" + style + ".ttf";
}

std::string toLatin2(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    bool ascii = true;
    for (unsigned char c : utf8)
        if (c >= 0x80) ascii = false;
    // Pure ASCII is returned unchanged without decoding.
    if (ascii) return std::string(utf8);
    const auto& t = latin2();
    for (char32_t cp : tlv::utf8Decode(utf8)) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        auto it = t.fromUni.find(cp);
        out.push_back(it == t.fromUni.end() ? typographicStandIn(cp)
                                            : static_cast<char>(it->second));
    }
    return out;
}

std::string fromLatin2(std::string_view bytes) {
    std::u32string cps;
    cps.reserve(bytes.size());
    const auto& t = latin2();
    for (unsigned char c : bytes)
        cps.push_back(c < 0x80 ? char32_t(c) : (t.toUni[c] == 0xFFFD ? U'?' : t.toUni[c]));
    return tlv::utf8Encode(cps);
}

double textWidthMm(std::string_view latin2Bytes, Face face, bool bold, bool italic, double size) {
    const Metrics& m = metrics().get(face, bold, italic);
    long units = 0;
    for (unsigned char c : latin2Bytes) units += m.widths[c];
    // For example, ten bytes of 500 units at 10 pt give 5000 / 1000 × 10 = 50 pt, about 17.6 mm.
    return units / 1000.0 * size * kMmPerPoint;
}

int charWidthUnits(unsigned char c, Face face, bool bold, bool italic) {
    return metrics().get(face, bold, italic).widths[c];
}

double ascentMm(Face face, bool bold, bool italic, double size) {
    return metrics().get(face, bold, italic).ascent / 1000.0 * size * kMmPerPoint;
}

}  // namespace reports
