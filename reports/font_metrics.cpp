#include "reports/font_metrics.h"

#include <hpdf.h>
#include <iconv.h>

#include <array>
#include <map>
#include <unordered_map>

#include "common/codepage.h"
#include "common/workdir.h"

namespace reports {

namespace {

// ISO 8859-2 both ways, built once from glibc's table.
struct Latin2Table {
    std::array<char32_t, 256> toUni{};
    std::unordered_map<char32_t, char> fromUni;

    Latin2Table() {
        iconv_t cd = iconv_open("UTF-32LE", "ISO-8859-2");
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char32_t out = 0;
            char* ip = &in;
            size_t il = 1;
            char* op = reinterpret_cast<char*>(&out);
            size_t ol = sizeof(out);
            if (cd != reinterpret_cast<iconv_t>(-1) &&
                iconv(cd, &ip, &il, &op, &ol) != size_t(-1)) {
                toUni[b] = out;
                fromUni.emplace(out, static_cast<char>(b));
            } else {
                toUni[b] = U'?';
            }
        }
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
        // Plain stand-ins for the typographic marks Hungarian texts often carry.
        for (char32_t q : {U'\u201E', U'\u201D', U'\u201C', U'\u00AB', U'\u00BB'}) fromUni[q] = '"';
        for (char32_t q : {U'\u2018', U'\u2019', U'\u201A'}) fromUni[q] = '\'';
        for (char32_t q : {U'\u2013', U'\u2014', U'\u2212'}) fromUni[q] = '-';
    }
};

const Latin2Table& latin2() {
    static const Latin2Table t;
    return t;
}

void silentError(HPDF_STATUS, HPDF_STATUS, void*) {}

// A private document only for metrics: libharu reads the TrueType tables for us.
struct Metrics {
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
        int key = static_cast<int>(face) * 4 + (bold ? 2 : 0) + (italic ? 1 : 0);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        Metrics m;
        HPDF_Font font = nullptr;
        if (doc_) {
            const char* name =
                HPDF_LoadTTFontFromFile(doc_, fontFile(face, bold, italic).c_str(), HPDF_FALSE);
            if (name) font = HPDF_GetFont(doc_, name, "ISO8859-2");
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
        return cache_.emplace(key, m).first->second;
    }

  private:
    HPDF_Doc doc_;
    std::map<int, Metrics> cache_;
};

MetricsCache& metrics() {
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
    if (ascii) return std::string(utf8);
    const auto& t = latin2();
    for (char32_t cp : tlv::utf8Decode(utf8)) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        auto it = t.fromUni.find(cp);
        out.push_back(it == t.fromUni.end() ? '?' : it->second);
    }
    return out;
}

std::string fromLatin2(std::string_view bytes) {
    std::u32string cps;
    cps.reserve(bytes.size());
    const auto& t = latin2();
    for (unsigned char c : bytes) cps.push_back(c < 0x80 ? char32_t(c) : t.toUni[c]);
    return tlv::utf8Encode(cps);
}

double textWidthMm(std::string_view latin2Bytes, Face face, bool bold, bool italic, double size) {
    const Metrics& m = metrics().get(face, bold, italic);
    long units = 0;
    for (unsigned char c : latin2Bytes) units += m.widths[c];
    return units / 1000.0 * size * kMmPerPoint;
}

int charWidthUnits(unsigned char c, Face face, bool bold, bool italic) {
    return metrics().get(face, bold, italic).widths[c];
}

double ascentMm(Face face, bool bold, bool italic, double size) {
    return metrics().get(face, bold, italic).ascent / 1000.0 * size * kMmPerPoint;
}

}  // namespace reports
