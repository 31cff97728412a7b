// The list framework's PDF path against its bare anchor. The same list (5,000 pages by
// default: 48 lines of 6 cells, the page header with its rule, ISO 8859-2 text, compressed)
// is written once through reports::buildList + writePdf and once with direct libharu calls.
// Each path runs in its own child process after the input rows are built, so each peak
// memory is its own; the framework's preview document is built and measured as well.
//
//   bench_report_pdf [pages] [folder]
//
// Build and run it from a Release build (see README).
#include <hpdf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/dates.h"
#include "common/decimal.h"
#include "common/session.h"
#include "reports/amount.h"
#include "reports/font_metrics.h"
#include "reports/list_report.h"
#include "reports/pdf_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Outcome {
    double seconds = 0;
    int pages = 0;
    long peakKb = 0;  // of the child that ran the path
    long fileBytes = 0;
};

// ru_maxrss is the process's peak so far and never falls, so main reads the memory of the input
// rows as the difference of two calls.
long peakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Columns give a title, a position in millimetres and an alignment; RawList sums and formats every
// column whose total flag is set, and prints the sum under totalsLabel.
reports::ListSpec benchSpec() {
    reports::ListSpec list;
    list.options.listName = "Befizetések listája";
    list.options.periodFrom = "2024.01.01";
    list.options.periodTo = "2024.12.31";
    using reports::Align;
    list.options.columns = {
        {"Ügyfél Id", 37, Align::Right},
        {"Név", 42},
        {"Cím", 85},
        {"Dátum", 150},
        {"Mód", 170},
        {"Összeg", 200, Align::Right, 7, reports::CellFormat::Amount, true}};
    list.totalsLabel = "Összesen:";
    return list;
}

// Forty-eight rows per page, the count RawList fits on a page; months 1 to 9 get a leading zero,
// so i = 8 gives "2024.09.15" and i = 9 gives "2024.10.15".
reports::Rows benchRows(int pages) {
    static const char* kModes[] = {"Csekk", "Átutalás", "Készpénz", "Csop.beszedés"};
    reports::Rows rows;
    const long lines = static_cast<long>(pages) * 48;
    rows.values.reserve(lines);
    for (long i = 0; i < lines; ++i)
        rows.values.push_back(
            {std::to_string(100000 + i), "Árvíztűrő Tükörfúrógép " + std::to_string(i % 977),
             "Hódmezővásárhely, Kossuth L. u. " + std::to_string(i % 150 + 1),
             "2024." + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + ".15",
             kModes[i % 4], std::to_string((i * 37) % 100000) + ".50"});
    return rows;
}

// The framework: the list skeleton streamed into the PDF writer.
int viaFramework(const reports::Rows& rows, const fs::path& out) {
    reports::ListSpec list = benchSpec();
    list.options.pdfMode = true;
    std::string err;
    // A negative page count means failure, with the reason in err.
    int pages = reports::writeListPdf(list, rows, out, reports::reportPdfInfo("Befizetések", "Benchmark"),
                                      &err);
    if (pages < 0) std::fprintf(stderr, "framework PDF failed: %s\n", err.c_str());
    return pages;
}

// The anchor: the same pages with libharu calls and nothing between. Plain libharu keeps
// every page's content uncompressed until the save; the packed variant compresses each
// finished page as the framework does, so the second ratio shows the framework's own cost.
class RawList {
  public:
    // Loads three Arial faces with embedding; a face whose file fails to load falls back to
    // libharu's built-in Helvetica.
    RawList(HPDF_Doc pdf, bool pack) : pdf_(pdf), pack_(pack) {
        auto load = [&](bool bold, bool italic) {
            std::string file = reports::fontFile(reports::Face::Arial, bold, italic);
            const char* name = HPDF_LoadTTFontFromFile(pdf_, file.c_str(), HPDF_TRUE);
            return name ? HPDF_GetFont(pdf_, name, "ISO8859-2")
                        : HPDF_GetFont(pdf_, "Helvetica", "ISO8859-2");
        };
        regular_ = load(false, false);
        italic_ = load(false, true);
        boldItalic_ = load(true, true);
        // Widths are looked up per byte from libharu once, as any direct caller would cache
        // them; asking libharu per text costs several times the whole page.
        for (HPDF_Font f : {regular_, italic_, boldItalic_}) {
            auto& w = widths_[f];
            // Byte 0 is skipped and keeps the zero that the map's value-initialised array gives
            // it; widths are in thousandths of the font size, as text() expects.
            for (int c = 1; c < 256; ++c) {
                HPDF_BYTE b = static_cast<HPDF_BYTE>(c);
                w[c] = HPDF_Font_TextWidth(f, &b, 1).width;
            }
        }
    }

    // Rows start at 40 mm and advance 5 mm; the break test comes after a row is drawn, so rows 40
    // to 275 are drawn and the one at 275 opens a new page, 48 rows per page. With exactly 48·n
    // rows the last row opens page n+1, which then holds only the header and the totals.
    int run(const reports::Rows& rows) {
        const reports::ListSpec list = benchSpec();
        const auto& cols = list.options.columns;
        const std::string date = tlv::DATETIME();
        const std::string title = list.options.listName + " Időszak: " +
                                  list.options.periodFrom + "-" + list.options.periodTo;
        tlv::Decimal total;
        double row = 0;
        int page = 0;
        auto header = [&] {
            // With packing, the finished page is compressed before the next is added; the last
            // page is not packed here and is left to the save.
            if (page_ && pack_) reports::packPdfPage(page_);
            page_ = HPDF_AddPage(pdf_);
            HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
            // A fresh page carries no font, so text() must set one again even when the font and
            // size are unchanged.
            font_ = nullptr;  // a new page has no font yet
            ++page;
            HPDF_Page_BeginText(page_);
            text(20, 20, tlv::S().PROGNEV, regular_, 7, reports::Align::Left);
            text(20, 200, "Lap: " + std::to_string(page), italic_, 7, reports::Align::Right);
            text(25, 20, date, italic_, 7, reports::Align::Left);
            text(25, 105, title, boldItalic_, 8, reports::Align::Center);
            for (const auto& c : cols) text(35, c.col, c.title, regular_, 7, c.align);
            // Rules cannot be drawn inside a text object, so the header's text object is closed
            // around the rule and a new one is opened for the data rows.
            HPDF_Page_EndText(page_);
            rule(36, 18, 200);
            HPDF_Page_BeginText(page_);
            row = 40;
        };
        header();
        for (const auto& r : rows.values) {
            for (size_t i = 0; i < cols.size(); ++i) {
                const std::string& v = r[i];
                if (cols[i].total) {
                    // The total is summed from the raw cell string, while the cell shows the
                    // FTPIC-formatted value.
                    total += tlv::Decimal::parseOr0(v);
                    text(row, cols[i].col, reports::FTPIC(v), regular_, 7, cols[i].align);
                } else {
                    text(row, cols[i].col, v, regular_, 7, cols[i].align);
                }
            }
            if (row > 270) {
                HPDF_Page_EndText(page_);
                header();
            } else {
                row += 5;
            }
        }
        HPDF_Page_EndText(page_);
        // After the loop, row is where the next data row would go, so the totals rule and line sit
        // right below the last row.
        rule(row, 20, 200);
        HPDF_Page_BeginText(page_);
        text(row + 2, 20, list.totalsLabel, regular_, 7, reports::Align::Left);
        text(row + 2, 200, reports::FTPIC(total), regular_, 7, reports::Align::Right);
        HPDF_Page_EndText(page_);
        return page;
    }

  private:
    static constexpr double kPt = 72.0 / 25.4;
    void text(double row, double col, const std::string& utf8, HPDF_Font f, double size,
              reports::Align align) {
        std::string latin2 = reports::toLatin2(utf8);
        // The font is set only when face or size changes; size_ starts at -1 so the first call
        // always sets it.
        if (f != font_ || size != size_) {
            HPDF_Page_SetFontAndSize(page_, f, static_cast<HPDF_REAL>(size));
            font_ = f;
            size_ = size;
        }
        double x = col;
        if (align != reports::Align::Left) {
            const auto& table = widths_[f];
            long units = 0;
            for (unsigned char c : latin2) units += table[c];
            // Width in millimetres: 2000 units at size 7 give 14 pt, about 4.94 mm, which a
            // right-aligned cell subtracts from its column position and a centred one halves.
            double w = units * size / 1000.0 / kPt;
            x -= align == reports::Align::Right ? w : w / 2;
        }
        // row is the top of the text line, so the baseline is moved down by the font's ascent at
        // this size.
        double baseline = row + HPDF_Font_GetAscent(f) / 1000.0 * size / kPt;
        HPDF_Page_TextOut(page_, static_cast<HPDF_REAL>(x * kPt),
                          static_cast<HPDF_REAL>((297 - baseline) * kPt), latin2.c_str());
    }
    void rule(double row, double from, double to) {
        HPDF_Page_SetLineWidth(page_, static_cast<HPDF_REAL>(0.1 * kPt));
        HPDF_Page_MoveTo(page_, static_cast<HPDF_REAL>(from * kPt),
                         static_cast<HPDF_REAL>((297 - row) * kPt));
        HPDF_Page_LineTo(page_, static_cast<HPDF_REAL>(to * kPt),
                         static_cast<HPDF_REAL>((297 - row) * kPt));
        HPDF_Page_Stroke(page_);
    }
    HPDF_Doc pdf_;
    bool pack_;
    HPDF_Page page_ = nullptr;
    HPDF_Font regular_, italic_, boldItalic_;
    HPDF_Font font_ = nullptr;
    double size_ = -1;
    std::map<HPDF_Font, std::array<HPDF_UINT, 256>> widths_;
};

// The error handler only prints; the page count is returned only when the save succeeds, otherwise
// -1.
int viaLibharu(const reports::Rows& rows, const fs::path& out, bool pack) {
    HPDF_Doc pdf = HPDF_New(
        [](HPDF_STATUS code, HPDF_STATUS detail, void*) {
            std::fprintf(stderr, "libharu error 0x%04X/%u\n", unsigned(code), unsigned(detail));
        },
        nullptr);
    if (!pdf) return -1;
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    HPDF_SetPageMode(pdf, HPDF_PAGE_MODE_USE_OUTLINE);
    HPDF_SetCurrentEncoder(pdf, "ISO8859-2");
    int pages = RawList(pdf, pack).run(rows);
    HPDF_STATUS rc = HPDF_SaveToFile(pdf, out.c_str());
    HPDF_Free(pdf);
    return rc == HPDF_OK ? pages : -1;
}

int plainLibharu(const reports::Rows& rows, const fs::path& out) {
    return viaLibharu(rows, out, false);
}
// The same with each finished page compressed at once, as the framework does.
int packedLibharu(const reports::Rows& rows, const fs::path& out) {
    return viaLibharu(rows, out, true);
}

// The preview's document: the pages are kept (the preview draws them when shown).
int previewDocument(const reports::Rows& rows, const fs::path&) {
    // buildList keeps every page in memory and the output path is unused, so this run measures
    // building the document only and writes no file.
    return reports::buildList(benchSpec(), rows)->pageCount();
}

// Runs `fn` in a child; its time, pages and peak memory come back through a pipe.
template <class Fn>
Outcome inChild(Fn fn, const reports::Rows& rows, const fs::path& out) {
    int fds[2];
    // A failed pipe ends the whole benchmark with status 2.
    if (pipe(fds) != 0) std::exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Outcome o;
        auto t0 = Clock::now();
        // fn runs only in the child, so its allocations count toward the child's peak and never
        // toward the parent's or the next path's.
        o.pages = fn(rows, out);
        o.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        o.peakKb = peakRssKb();
        std::error_code ec;
        o.fileBytes = fs::exists(out, ec) ? static_cast<long>(fs::file_size(out, ec)) : 0;
        // _exit leaves the forked copy without running destructors or exit handlers of the
        // parent's state.
        if (write(fds[1], &o, sizeof o) != sizeof o) _exit(3);
        _exit(0);
    }
    close(fds[1]);
    Outcome o;
    // A short read, for example from a child that died, marks the run as failed with -1 pages,
    // which main rejects.
    if (read(fds[0], &o, sizeof o) != sizeof o) o.pages = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    int pages = argc > 1 ? std::atoi(argv[1]) : 5000;
    fs::path dir = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    // Set before any child is forked so every path inherits the same session; PROGNEV is the first
    // text in RawList's page header.
    tlv::S().PROGNEV = "Telvario 4.0.1";
    tlv::S().CEGTOMB = {"Dorvik Kábel Kft."};

    long base = peakRssKb();
    reports::Rows rows = benchRows(pages);
    // withRows minus base approximates the rows' own size, and each path's extra memory is
    // reported against withRows.
    long withRows = peakRssKb();

    Outcome raw = inChild(plainLibharu, rows, dir / "bench_list_raw.pdf");
    Outcome packed = inChild(packedLibharu, rows, dir / "bench_list_packed.pdf");
    Outcome fw = inChild(viaFramework, rows, dir / "bench_list_framework.pdf");
    Outcome pv = inChild(previewDocument, rows, dir / "none");
    if (raw.pages <= 0 || packed.pages <= 0 || fw.pages <= 0 || pv.pages <= 0) {
        std::fprintf(stderr, "a run failed (raw %d, framework %d, preview %d pages)\n", raw.pages,
                     fw.pages, pv.pages);
        return 1;
    }
    auto mb = [](long kb) { return kb / 1024.0; };
    // Rates are pages per second of each child's own timing, which excludes fork and pipe
    // overhead.
    double rawRate = raw.pages / raw.seconds, fwRate = fw.pages / fw.seconds;
    double packedRate = packed.pages / packed.seconds;
    std::printf("list               %d pages, 48 lines of 6 cells, ISO 8859-2, compressed\n",
                fw.pages);
    std::printf("input rows         %.1f MB\n", mb(withRows - base));
    std::printf("libharu direct     %8.0f pages/s  %6.2f s  peak %6.1f MB (+%.1f MB)  %.1f MB file\n",
                rawRate, raw.seconds, mb(raw.peakKb), mb(raw.peakKb - withRows),
                raw.fileBytes / 1048576.0);
 std::printf("libharu, packed    %8.0f pages/s  %6.2f s  peak %6.1f MB (+%.1f MB)  %.1f MB file\n",
                packedRate, packed.seconds, mb(packed.peakKb), mb(packed.peakKb - withRows),
                packed.fileBytes / 1048576.0);
    std::printf("framework to PDF   %8.0f pages/s  %6.2f s  peak %6.1f MB (+%.1f MB)  %.1f MB file\n",
                fwRate, fw.seconds, mb(fw.peakKb), mb(fw.peakKb - withRows),
                fw.fileBytes / 1048576.0);
    std::printf("preview document   %8.0f pages/s  %6.2f s  peak %6.1f MB (+%.1f MB)\n",
                pv.pages / pv.seconds, pv.seconds, mb(pv.peakKb), mb(pv.peakKb - withRows));
    // The target is only printed; the exit status depends on whether the runs succeeded, not on
    // the ratios.
    std::printf("ratio              %.2f framework / libharu direct, %.2f framework / libharu "
                "packed (target >= 0.80)\n",
                fwRate / rawRate, fwRate / packedRate);
    // A page-count mismatch only warns and does not change the exit status.
    if (raw.pages != fw.pages) std::printf("WARNING: page counts differ (%d vs %d)\n", raw.pages, fw.pages);
    return 0;
}
