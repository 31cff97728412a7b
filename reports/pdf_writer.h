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

}  // namespace reports
