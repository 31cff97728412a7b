#pragma once
// The PDF invoice archive: every PDF invoice is kept under
// Spool/PdfInvoices/<year>/<month>/SZAMLA_<number>.pdf of the work folder (a test session:
// Spool-TESZT/...), by the invoice's issue date, and its SHA-256 digest is stored with the
// invoice header. A file once written is never written over: the issued document and its
// digest must stay as they were sent.
#include <filesystem>
#include <functional>
#include <string>

#include "common/dates.h"
#include "reports/print_surface.h"

namespace billing {

namespace fs = std::filesystem;

// The spool folder of an issue date's year and month (not created here).
fs::path pdfSpoolDir(const tlv::Date& issueDate);
// The archived PDF of an invoice.
fs::path pdfInvoicePath(const std::string& number, const tlv::Date& issueDate);
// SHA-256 of a file's bytes in upper-case hexadecimal; "" when it cannot be read.
std::string fileSha256(const fs::path& file);

enum class ArchiveResult { Written, AlreadyExists, Failed };
// Writes the document as a new archive file, creating missing folders; an existing file is
// left untouched (AlreadyExists). On Failed the reason is in `error`.
ArchiveResult archivePdf(const reports::Document& doc, const fs::path& file,
                         const std::string& number, std::string* error = nullptr);

// The PDF copy of an invoice printed on paper (SZAMLA_<number>_MASOLAT.pdf beside the
// archive's files).
fs::path pdfCopyPath(const std::string& number, const tlv::Date& issueDate);

// What makePdfInvoice reports.
struct PdfInvoiceResult {
    bool ok = false;
    bool copy = false;  // a copy of a paper invoice, not the electronic original
    fs::path file;
    std::string hash;     // upper-case hex SHA-256 when ok
    std::string message;  // the clerk's text when not ok
};
// Makes the PDF of an issued invoice: the document drawn in PDF mode with counting on,
// the header marked electronic with the file's digest and print counter 1, and only then
// the file archived under its name (written under a temporary one before), so a failed
// update leaves no file and can be retried. An existing file stays as it is and is reported
// as an error event. An invoice already printed on paper stays a paper invoice: its PDF is a
// copy (marked "eredetivel egyező másolat", `copy`), its header and counters untouched.
// Shows nothing: the caller tells the clerk (`message`).
PdfInvoiceResult makePdfInvoice(const std::string& number);

// A PDF invoice registered with the e-mail dispatch server.
struct PdfDispatch {
    std::string number, customerCode, name, email, fileName, date, hash, kind;
};
// The registration with the dispatch server, installed by the module that talks to it;
// true when registered. Until one is installed nothing is sent.
using PdfSender = std::function<bool(const PdfDispatch&)>;
void setPdfInvoiceSender(PdfSender sender);
const PdfSender& pdfInvoiceSender();

// CREATEPDFINVOICE: re-sends the archived PDF of an invoice (asks first) to the subscriber's
// e-mail address; the digest stored with the header is sent, or the file's digest is
// computed and stored when there is none.
void CREATEPDFINVOICE(const std::string& number);

// The desk's view of a PDF invoice: the warning about PDF originals and, on yes, the file
// opened in its viewer; the missing-file message when it is not in the archive. True when
// the invoice was handled here (its file was looked for).
void viewPdfInvoice(const std::string& number, const tlv::Date& issueDate);

}  // namespace billing
