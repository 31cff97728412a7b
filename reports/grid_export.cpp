/*
 * Exports a grid model to a spreadsheet file in the Export folder of the work directory and opens
 * it with the system's program. The xlsx path uses libxlsxwriter: cells that spreadsheetNumber
 * recognises become numbers with thousand-grouping formats, and column widths are fitted. The ods
 * path builds the ODF manifest and content.xml as text, keeps every cell as a string and zips them
 * with libzip. Files are named from the screen title and a local time stamp. A failed write shows
 * an error and returns no path.
 */
#include "reports/grid_export.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "common/clock.h"
#include "common/codepage.h"
#include "common/text.h"
#include "common/workdir.h"
#include "reports/output.h"
#include "ui/notifier.h"

namespace reports {

namespace {

std::string stamp() {
    tlv::LocalTime t = tlv::toLocal(tlv::Clock::now());
    char buf[32];
    // Zero-padded year, month, day, '_', hour, minute and second, so the names sort by time.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

// A file name from a screen title: letters, digits, '-' and '_' only.
std::string fileStem(const std::string& title) {
    std::u32string out;
    for (char32_t c : tlv::utf8Decode(tlv::trim(title))) {
        // Every code point from 0xC0 up passes, so accented letters stay and "Közterület típusok"
        // becomes "Közterület_típusok". All other characters become '_'.
        bool ok = (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') ||
                  (c >= U'a' && c <= U'z') || c >= 0xC0 || c == U'-' || c == U'_';
        out.push_back(ok ? c : U'_');
        // The stem is capped at 40 code points.
        if (out.size() >= 40) break;
    }
    std::string s = tlv::utf8Encode(out);
    return s.empty() ? "Lista" : s;
}

std::filesystem::path newFile(const std::string& title, const char* ext) {
    return exportDir() / (fileStem(title) + "_" + stamp() + ext);
}

void open(const std::filesystem::path& file, const std::string& noProgram,
          const std::string& title) {
    // The file remains when opening fails, and the message shows its path.
    if (!output().openFile(file)) ui::error(noProgram + "\r\n" + file.string(), title);
}

std::string xmlText(const std::string& s) {
    std::string out;
    out.reserve(s.size() + 16);
    for (unsigned char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters other than tab are dropped, line breaks included. Bytes from
                // 0x80 up pass through, so UTF-8 stays intact.
                if (c < 0x20 && c != '\t') break;  // not allowed in XML text
                out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Blanks kept as the grid shows them: ODF collapses runs unless written as <text:s/>.
std::string odfParagraph(const std::string& s) {
    std::string esc = xmlText(s), out = "<text:p>";
    size_t i = 0;
    while (i < esc.size()) {
        if (esc[i] != ' ') {
            out.push_back(esc[i++]);
            continue;
        }
        size_t j = i;
        while (j < esc.size() && esc[j] == ' ') ++j;
        size_t n = j - i;
        // Within a run, the first blank stays literal unless the run starts the text, and the rest
        // become one <text:s>. So "a   b" gives "a <text:s text:c="2"/>b", and two leading blanks
        // give <text:s text:c="2"/>.
        if (i > 0) {
            out.push_back(' ');
            --n;
        }
        if (n > 0) out += "<text:s text:c=\"" + std::to_string(n) + "\"/>";
        i = j;
    }
    return out + "</text:p>";
}

size_t widestCell(const ui::GridModel& g, int col) {
    size_t w = 0;
    // Lengths are measured by tlv::utf8Length. An empty grid gives 0.
    for (int r = 0; r < g.rowCount(); ++r) w = std::max(w, tlv::utf8Length(g.cell(r, col)));
    return w;
}

}  // namespace

std::filesystem::path exportDir() {
    std::filesystem::path dir = tlv::workDir() / "Export";
    std::error_code ec;
    // A failure to create the folder is ignored. The path is returned anyway, and the later write
    // reports the error.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::optional<double> spreadsheetNumber(const std::string& text, bool* grouped) {
    // Plain numbers allow up to 15 integer digits without a leading zero, so codes like "007" stay
    // text. The grouped form takes blanks every three digits, so "1 234 567,5" gives 1234567.5
    // with grouped set. Either '.' or ',' may be the decimal mark.
    static const std::regex plain(R"(-?(0|[1-9][0-9]{0,14})([.,][0-9]+)?)");
    static const std::regex group(R"(-?[1-9][0-9]{0,2}( [0-9]{3})+([.,][0-9]+)?)");
    std::string t = tlv::trim(text);
    bool g = false;
    if (!std::regex_match(t, plain)) {
        if (!std::regex_match(t, group)) return std::nullopt;
        g = true;
    }
    // grouped is written only when a number is recognised.
    if (grouped) *grouped = g;
    std::string n;
    for (char c : t)
        if (c != ' ') n.push_back(c == ',' ? '.' : c);
    // Blanks are removed and ',' is turned into '.' before strtod.
    return std::strtod(n.c_str(), nullptr);
}

bool writeXlsx(const ui::GridModel& grid, const std::filesystem::path& file) {
    lxw_workbook* wb = workbook_new(file.c_str());
    if (!wb) return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* groupedFmt = workbook_add_format(wb);
    format_set_num_format(groupedFmt, "#,##0");
    lxw_format* groupedDecFmt = workbook_add_format(wb);
    format_set_num_format(groupedDecFmt, "#,##0.00");
    bool ok = ws != nullptr;
    for (int r = 0; ok && r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            const std::string& v = grid.cell(r, c);
            bool grouped = false;
            lxw_error e;
            if (auto n = spreadsheetNumber(v, &grouped)) {
                lxw_format* f = nullptr;
                // Grouped numbers without a decimal mark get "#,##0", and those with one get
                // "#,##0.00" whatever their digit count. Ungrouped numbers get no format.
                if (grouped)
                    f = v.find_first_of(".,") == std::string::npos ? groupedFmt : groupedDecFmt;
                e = worksheet_write_number(ws, r, c, *n, f);
            } else if (tlv::trim(v).empty()) {
                // Blank cells are left unwritten, and text is written trimmed.
                continue;
            } else {
                e = worksheet_write_string(ws, r, c, tlv::trim(v).c_str(), nullptr);
            }
            // An error stops the export only after the current row, since only the outer loop
            // tests ok.
            if (e != LXW_NO_ERROR) ok = false;
        }
    }
    if (ok) {
        // Widths fitted to the contents, as the clerk would by double-clicking the borders.
        for (int c = 0; c < grid.columnCount(); ++c) {
            // The width is the widest cell plus 2, kept between 4 and 80, so a widest cell of 10
            // characters gives 12.
            double w = std::clamp<double>(static_cast<double>(widestCell(grid, c)) + 2, 4, 80);
            worksheet_set_column(ws, c, c, w, nullptr);
        }
        worksheet_set_selection(ws, 0, 0, 0, 0);
        worksheet_activate(ws);
    }
    // workbook_close writes the file and frees the workbook, so it runs on failure too. A failed
    // export then removes the file.
    lxw_error closed = workbook_close(wb);
    if (!ok || closed != LXW_NO_ERROR) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return false;
    }
    return true;
}

bool writeOds(const ui::GridModel& grid, const std::filesystem::path& file) {
    const std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"" +
        mimetype +
        "\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\"/>\n"
        "</manifest:manifest>\n";

    // The second column gets its optimal width; ODF readers take the width we computed.
    double optimalCm =
        grid.columnCount() > 1 ? 0.4 + 0.21 * static_cast<double>(widestCell(grid, 1)) : 2.5;
    // A widest cell of 20 in column 1 gives 0.4 + 0.21 × 20 = 4.6 cm, written as "4.60cm". The
    // width is never under 1 cm, and a single-column grid gets 2.5 cm.
    char width[32];
    std::snprintf(width, sizeof width, "%.2fcm", std::max(optimalCm, 1.0));
    std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "office:version=\"1.2\">\n"
        "<office:automatic-styles>"
        "<style:style style:name=\"co1\" style:family=\"table-column\">"
        "<style:table-column-properties style:column-width=\"2.26cm\"/></style:style>"
        "<style:style style:name=\"co2\" style:family=\"table-column\">"
        "<style:table-column-properties style:column-width=\"" +
        std::string(width) +
        "\" style:use-optimal-column-width=\"true\"/></style:style>"
        "</office:automatic-styles>\n"
        "<office:body><office:spreadsheet><table:table table:name=\"Munkalap1\">\n";
    // The first column uses co1 (2.26 cm), the second uses co2, and any further ones repeat co1. A
    // zero-column grid still declares one column.
    int cols = std::max(grid.columnCount(), 1);
    content += "<table:table-column table:style-name=\"co1\"/>";
    if (cols > 1) content += "<table:table-column table:style-name=\"co2\"/>";
    if (cols > 2)
        content += "<table:table-column table:style-name=\"co1\" table:number-columns-repeated=\"" +
                   std::to_string(cols - 2) + "\"/>";
    content += "\n";
    for (int r = 0; r < grid.rowCount(); ++r) {
        content += "<table:table-row>";
        // Every cell is written as a string, unlike the xlsx export, which turns recognised
        // numbers into numbers.
        for (int c = 0; c < grid.columnCount(); ++c)
            content += "<table:table-cell office:value-type=\"string\">" +
                       odfParagraph(grid.cell(r, c)) + "</table:table-cell>";
        content += "</table:table-row>\n";
    }
    // An empty grid still gets one empty row, so the table element always holds a row.
    if (grid.rowCount() == 0) content += "<table:table-row><table:table-cell/></table:table-row>\n";
    content += "</table:table></office:spreadsheet></office:body></office:document-content>\n";

    int err = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) return false;
    auto add = [&](const char* name, const std::string& data, bool store) {
        // libzip does not copy or free this buffer and reads it at zip_close, so mimetype,
        // manifest and content must stay alive until then.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        if (!src) return false;
        zip_int64_t idx = zip_file_add(za, name, src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        // After a failed zip_file_add the source still belongs to the caller, so it is freed here.
        if (idx < 0) {
            zip_source_free(src);
            return false;
        }
        return !store || zip_set_file_compression(za, idx, ZIP_CM_STORE, 0) == 0;
    };
    // The mimetype entry comes first and uncompressed, as ODF readers expect.
    bool ok = add("mimetype", mimetype, true) && add("META-INF/manifest.xml", manifest, false) &&
              add("content.xml", content, false);
    if (!ok) {
        zip_discard(za);
        return false;
    }
    if (zip_close(za) != 0) {
        // A failed zip_close leaves the archive handle open, so it is discarded.
        zip_discard(za);
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> GRID_TOEXCEL(const ui::GridModel& grid,
                                                  const std::string& title) {
    auto file = newFile(title, ".xlsx");
    if (!writeXlsx(grid, file)) {
        ui::error("Hiba történt!");
        return std::nullopt;
    }
    open(file, "Nincs táblázatkezelő program az Excel fájl megnyitásához.", "Hiba");
    return file;
}

std::optional<std::filesystem::path> GRID_TOOPENOFFICE(const ui::GridModel& grid,
                                                       const std::string& title) {
    // Unlike the Excel export, this one asks for confirmation first and returns no path when it is
    // declined.
    if (!ui::ask("Indulhat az exportálás?")) return std::nullopt;
    auto file = newFile(title, ".ods");
    if (!writeOds(grid, file)) {
        ui::error("Hiba történt!");
        return std::nullopt;
    }
    open(file, "OpenOffice Calc nincs telepítve", "Hiba");
    return file;
}

}  // namespace reports
