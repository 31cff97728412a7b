// Renders a long list report (5,000 pages by default) into a PDF file and reports the pages
// per second and the peak memory of the process.
//
//   bench_report_pdf [pages] [output.pdf]
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/session.h"
#include "reports/list_report.h"
#include "reports/pdf_writer.h"

using Clock = std::chrono::steady_clock;

static double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

static long peakRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

int main(int argc, char** argv) {
    int pages = argc > 1 ? std::atoi(argv[1]) : 5000;
    std::filesystem::path out =
        argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "bench_report.pdf";
    tlv::S().PROGNEV = "Telvario 4.0.1";
    tlv::S().CEGTOMB = {"Dorvik Kábel Kft."};

    // 48 lines per page with the standard limit and step.
    reports::Rows rows;
    const long lines = static_cast<long>(pages) * 48;
    rows.values.reserve(lines);
    for (long i = 0; i < lines; ++i)
        rows.values.push_back(
            {std::to_string(100000 + i), "Árvíztűrő Tükörfúrógép " + std::to_string(i % 977),
             "Hódmezővásárhely, Kossuth Lajos utca " + std::to_string(i % 150 + 1),
             std::to_string((i * 37) % 100000) + ".50"});
    long rssRows = peakRssKb();

    reports::ListSpec listSpec;
    listSpec.options.listName = "Befizetések listája";
    listSpec.options.periodFrom = "2024.01.01";
    listSpec.options.periodTo = "2024.12.31";
    listSpec.options.columns = {
        {"Ügyfél Id", 37, reports::Align::Right},
        {"Név", 42},
        {"Cím", 100},
        {"Összeg", 200, reports::Align::Right, 7, reports::CellFormat::Amount, true}};
    listSpec.totalsLabel = "Összesen:";

    auto t0 = Clock::now();
    auto doc = reports::buildList(listSpec, rows);
    auto t1 = Clock::now();
    std::string err;
    if (!reports::writePdf(*doc, out, reports::reportPdfInfo("Befizetések", "Benchmark"), &err)) {
        std::fprintf(stderr, "PDF failed: %s\n", err.c_str());
        return 1;
    }
    auto t2 = Clock::now();

    double total = seconds(t0, t2);
    std::printf("pages             %d\n", doc->pageCount());
    std::printf("lines             %ld\n", lines);
    std::printf("layout            %.2f s\n", seconds(t0, t1));
    std::printf("pdf write         %.2f s\n", seconds(t1, t2));
    std::printf("pages/second      %.0f (layout + PDF)\n", doc->pageCount() / total);
    std::printf("file size         %.1f MB\n", std::filesystem::file_size(out) / 1048576.0);
    std::printf("peak RSS          %.1f MB (input rows alone: %.1f MB)\n", peakRssKb() / 1024.0,
                rssRows / 1024.0);
    std::printf("output            %s\n", out.c_str());
    return 0;
}
