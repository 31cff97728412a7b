#pragma once
// The PDF back-end of the print surface (libharu): full compression, outline page mode,
// document information, ISO 8859-2 text in embedded Liberation fonts.
#include <filesystem>
#include <string>

#include "common/clock.h"
#include "reports/print_surface.h"

namespace reports {

struct PdfInfo {
    std::string author;   // the login name
    std::string creator;  // the operator's company name
    std::string title;
    std::string subject;
    std::string keywords;
    tlv::TimePoint created{};  // "now" from tlv::Clock when left empty
};

// Document information as reports fill it: author = login name, creator = company name
// (from the company data, with the program name before login), keywords naming both.
PdfInfo reportPdfInfo(const std::string& title, const std::string& subject);

// Writes the document into `path`; false when the file cannot be written (the error text
// is then in `error`).
bool writePdf(const Document& doc, const std::filesystem::path& path, const PdfInfo& info,
              std::string* error = nullptr);

// libharu keeps every page's content stream uncompressed until the file is saved (about
// 18 kB a list page, 90 MB for 5,000 pages). This compresses a finished page at once with
// libharu's own deflate, as the save would, and names the filter in its dictionary; the
// page cannot be drawn on afterwards. (The argument is an HPDF_Page.)
void packPdfPage(struct _HPDF_Dict_Rec* page);

// A PDF file filled page by page: a long list hands each page over as soon as it is drawn
// (Document::setPageSink) and keeps none of them.
class PdfFile {
  public:
    explicit PdfFile(const PdfInfo& info);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    void addPage(const Document& doc, int index);
    int pages() const { return pages_; }
    // Writes the file; false (the file removed, the reason in `error`) when it fails.
    bool save(const std::filesystem::path& path, std::string* error = nullptr);

  private:
    struct Impl;
    Impl* d_;
    int pages_ = 0;
};

}  // namespace reports
