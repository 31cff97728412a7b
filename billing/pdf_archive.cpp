/*
 * Keeps PDF invoices in a per-month spool folder and makes, re-sends and shows them.
 * makePdfInvoice loads the invoice sheet and header, hands an invoice already printed on paper to
 * makePdfCopy, and otherwise draws the PDF to a temporary file, hashes it, marks the header
 * electronic inside a ledger unit and only then hard-links the file to its final name.
 * CREATEPDFINVOICE and viewPdfInvoice find files through pdfInvoicePath, so they must pass the
 * same issue date the file was made with. The dispatch sender sits in one static slot, filled by
 * setPdfInvoiceSender and read on every re-send.
 */
#include "billing/pdf_archive.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "billing/invoice_document.h"
#include "billing/ledger.h"
#include "common/clock.h"
#include "common/session.h"
#include "common/text.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "reports/output.h"
#include "reports/pdf_writer.h"
#include "session/event_log.h"
#include "ui/notifier.h"

namespace billing {

fs::path pdfSpoolDir(const tlv::Date& issueDate) {
    char month[8];
    // Month is zero-padded so folders sort in order: March gives "03", November "11".
    std::snprintf(month, sizeof month, "%02d", issueDate.month);
    // A session with LDEV set writes under Spool-TESZT, so test files never mix with the live
    // archive.
    return tlv::workDir() / (tlv::S().LDEV ? "Spool-TESZT" : "Spool") / "PdfInvoices" /
           std::to_string(issueDate.year) / month;
}

fs::path pdfInvoicePath(const std::string& number, const tlv::Date& issueDate) {
    return pdfSpoolDir(issueDate) / ("SZAMLA_" + tlv::trim(number) + ".pdf");
}

std::string fileSha256(const fs::path& file) {
    // An unopenable file yields "" before any digest context is allocated.
    std::ifstream in(file, std::ios::binary);
    if (!in) return "";
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
    char buf[65536];
    // The last read of a file whose size is not a multiple of 64 KiB fails yet leaves gcount above
    // zero, so the loop still hashes that tail; a 100 000-byte file is hashed as 65 536 then 34
    // 464 bytes.
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
        EVP_DigestUpdate(ctx, buf, static_cast<size_t>(in.gcount()));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(ctx, md, &len);
    EVP_MD_CTX_free(ctx);
    // The context is freed first, so a read error mid-file returns "" without leaking it.
    if (in.bad()) return "";
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Each byte becomes two upper-case hex digits, high nibble first: 0x3F gives "3F", and a
    // SHA-256 digest gives 64 characters.
    for (unsigned i = 0; i < len; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 15];
    }
    return out;
}

namespace {

reports::PdfInfo invoicePdfInfo(const std::string& number) {
    reports::PdfInfo info;
    const std::string company = tlv::S().companyName();
    info.author = tlv::S().AUSER.usernev;
    info.creator = company;
    info.title = "Számla";
    info.subject = "Számlaszám: " + number;
    info.keywords = "Számla, " + company + ", TLV, Internet, Telefon";
    return info;
}

}  // namespace

ArchiveResult archivePdf(const reports::Document& doc, const fs::path& file,
                         const std::string& number, std::string* error) {
    std::error_code ec;
    // A failure to create folders is not reported here; it surfaces when the write or the link
    // fails.
    fs::create_directories(file.parent_path(), ec);
    // This early check only spares a useless write; the hard link below is what actually refuses a
    // file that appears in the meantime.
    if (fs::exists(file)) return ArchiveResult::AlreadyExists;
    // Written beside its place and linked in: the link refuses an existing name, so a file
    // made meanwhile by another workstation is never replaced.
    const fs::path tmp =
        file.parent_path() / ("." + file.filename().string() + "." + tlv::randomHex(8) + ".tmp");
    if (!reports::writePdf(doc, tmp, invoicePdfInfo(number), error)) {
        fs::remove(tmp, ec);
        return ArchiveResult::Failed;
    }
    fs::create_hard_link(tmp, file, ec);
    std::error_code ignored;
    // The temporary name is removed whether or not the link succeeded; after a successful link the
    // archive name still holds the bytes.
    fs::remove(tmp, ignored);
    // A file linked in by another workstation between the check and the link counts as already
    // there, not as a failure.
    if (ec == std::errc::file_exists) return ArchiveResult::AlreadyExists;
    if (ec) {
        if (error) *error = ec.message();
        return ArchiveResult::Failed;
    }
    return ArchiveResult::Written;
}

fs::path pdfCopyPath(const std::string& number, const tlv::Date& issueDate) {
    return pdfSpoolDir(issueDate) / ("SZAMLA_" + tlv::trim(number) + "_MASOLAT.pdf");
}

namespace {

// A file of the spool folder's own, beside its final place: a rename within one folder.
fs::path temporaryBeside(const fs::path& file) {
    return file.parent_path() / ("." + file.filename().string() + "." + tlv::randomHex(8) + ".tmp");
}

// An invoice already printed on paper: its PDF can only be a copy. The header and its
// counters stay as they are; the copy is marked as one on the page and in its file name.
PdfInvoiceResult makePdfCopy(const std::string& n, InvoiceSheet& sheet) {
    PdfInvoiceResult res;
    res.copy = true;
    // The copy is filed by the date of the sheet's first line, so the sheet must have at least one
    // line.
    res.file = pdfCopyPath(n, sheet.lines.front().date);
    // Only the in-memory sheet changes, so the copy is drawn with a print count of at least 2: a
    // count of 0 or 1 becomes 2, a count of 3 becomes 4. Nothing is written back to the database
    // here.
    for (auto& line : sheet.lines) line.printed = std::max(line.printed, 1) + 1;
    reports::Document doc;
    drawInvoice(doc, sheet);
    std::error_code ec;
    fs::create_directories(res.file.parent_path(), ec);
    const fs::path tmp = temporaryBeside(res.file);
    std::string error;
    if (!reports::writePdf(doc, tmp, invoicePdfInfo(n), &error)) {
        fs::remove(tmp, ec);
        res.message = "Nem sikerült létrehozni a SZAMLA_" + n + " számla PDF másolatát! " + error;
        return res;
    }
    // A copy may be made again: the newer one replaces the older.
    fs::rename(tmp, res.file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        res.message =
            "Nem sikerült létrehozni a SZAMLA_" + n + " számla PDF másolatát! " + ec.message();
        return res;
    }
    // The digest is taken of the renamed file and reported to the caller; it is not stored with
    // the header.
    res.hash = fileSha256(res.file);
    res.ok = true;
    return res;
}

}  // namespace

PdfInvoiceResult makePdfInvoice(const std::string& number) {
    PdfInvoiceResult res;
    const std::string n = tlv::trim(number);
    PrintRequest req;
    req.mode = OutputMode::Pdf;
    req.pdf = true;
    req.number = n;
    req.counting = true;
    std::optional<InvoiceSheet> sheet = loadSheet(req);
    std::string headerError;
    std::optional<InvoiceHeader> header = readInvoiceHeader(n, &headerError);
    // A missing sheet or header ends here; the header reader's own error text, when it gave one,
    // takes the place of the not-found message.
    if (!sheet || !header) {
        res.message = headerError.empty()
                          ? "A kért számlaszámot nem találom az adatbázisban!"
                          : "A számla fejlécét nem sikerült beolvasni: " + headerError;
        return res;
    }
    // A header already printed but not electronic marks a paper invoice, which only ever gets a
    // copy; an electronic header falls through to the original path below.
    if (header->nyomtatva > 0 && header->NavInvoiceAppearance != "ELECTRONIC")
        return makePdfCopy(n, *sheet);

    res.file = pdfInvoicePath(n, sheet->lines.front().date);
    const std::string subId = std::to_string(sheet->lines.front().subId);
    const std::string exists = "A(z) " + n +
                               " számlaszámú PDF file már létezett! A meglévő file-t nem "
                               "írtam felül, az új PDF nem készült el.";
    // An existing archive file is never touched; it is logged as an error event against the
    // subscriber and reported to the caller.
    if (fs::exists(res.file)) {
        session::ESEMENYNAPLO("PdfSzamla()", exists, subId, "error");
        res.message = exists;
        return res;
    }
    // Each line's print counter is raised before drawing, so the document shows the count it will
    // have once the header update below succeeds.
    for (auto& line : sheet->lines) ++line.printed;
    reports::Document doc;
    drawInvoice(doc, *sheet);

    // Written under a temporary name and given its own only once the header says it is the
    // electronic original: a failed update leaves no archive file behind, so a retry works.
    std::error_code ec;
    fs::create_directories(res.file.parent_path(), ec);
    const fs::path tmp = temporaryBeside(res.file);
    std::string error;
    if (!reports::writePdf(doc, tmp, invoicePdfInfo(n), &error)) {
        fs::remove(tmp, ec);
        res.message = "Nem sikerült létrehozni a SZAMLA_" + n + ".pdf filet! " + error;
        session::ESEMENYNAPLO("PdfSzamla()", res.message, subId, "error");
        return res;
    }
    // The digest is taken of the temporary file; the later hard link shares its bytes, so the
    // stored digest matches the archived file.
    res.hash = fileSha256(tmp);
    bool madeElsewhere = false;
    std::string failed = runLedgerUnit([&]() -> std::string {
        // Reset at the start of every run of the lambda, so the flag reflects only the run that
        // produced the final result.
        madeElsewhere = false;
        // Only a header not yet electronic: another workstation's PDF is never overruled.
        data::QueryResult r = data::SQL(
            data::sqlf("UPDATE invoiceheaders SET nyomtatva=1, NavInvoiceAppearance='ELECTRONIC', "
                       "NavElectronicInvoiceHash=? WHERE bizszam=? AND "
                       "NavInvoiceAppearance <> 'ELECTRONIC'",
                       res.hash, std::atoll(n.c_str())));
        if (r.NetErr()) return "A számla fejlécét nem sikerült frissíteni: " + r.Error();
        // No affected row means the header is already electronic or no header has this number;
        // either way no file is archived and the already-existing message is returned.
        if (r.affectedRows() != 1) {
            madeElsewhere = true;
            return exists;
        }
        // Any failure text returned from the lambda, including this print counter's error, is what
        // the caller receives in failed.
        PrintCount counted = NYOMTATVA(n);
        return counted.ok() ? "" : counted.error;
    });
    if (failed.empty()) {
        // The link refuses an existing name, so a file put there meanwhile is never replaced.
        fs::create_hard_link(tmp, res.file, ec);
        // Even after the header has been committed, a name taken in the meantime leaves the file
        // unplaced and is reported as a failure.
        if (ec) failed = "A SZAMLA_" + n + ".pdf file nem került a helyére: " + ec.message();
    }
    std::error_code ignored;
    fs::remove(tmp, ignored);
    if (!failed.empty()) {
        res.message = failed;
        session::ESEMENYNAPLO("PdfSzamla()",
                              madeElsewhere ? failed : "SZAMLA_" + n + ".pdf: " + failed, subId,
                              "error");
        // A failed run returns no digest, so a caller cannot mistake a discarded temporary file's
        // hash for the archived one.
        res.hash.clear();
        return res;
    }
    res.ok = true;
    return res;
}

namespace {
PdfSender& senderSlot() {
    // Empty until setPdfInvoiceSender fills it; CREATEPDFINVOICE tests it before calling.
    static PdfSender s;
    return s;
}
}  // namespace

void setPdfInvoiceSender(PdfSender sender) {
    senderSlot() = std::move(sender);
}
const PdfSender& pdfInvoiceSender() {
    return senderSlot();
}

namespace {

// The header's stored digest, the issue date and the dispatch data of an invoice.
struct HeaderFacts {
    bool found = false;
    tlv::Date kelt;
    std::string hash, name, name2, email;
    long long subId = 0;
};

HeaderFacts headerFacts(const std::string& number) {
    HeaderFacts h;
    // The address is the subscriber's as it is now, not what the header copied (a single
    // invoice copies none; an address may have changed since).
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT h.sub_id, h.kelt, h.nev, h.nev1, IFNULL(subs.email, '') AS email, "
        "h.NavElectronicInvoiceHash FROM invoiceheaders h LEFT JOIN subs ON subs.id = h.sub_id "
        "WHERE h.bizszam=? ORDER BY h.id DESC LIMIT 1",
        std::atoll(number.c_str())));
    // A server error and an unknown number look the same to callers: found stays false.
    if (r.NetErr() || r.LastRec() == 0) return h;
    h.found = true;
    h.subId = r.FieldGet("sub_id").toInt();
    h.kelt = r.FieldGet("kelt").toDate();
    h.hash = r.FieldGet("NavElectronicInvoiceHash").trimmed();
    h.name = r.FieldGet("nev").trimmed();
    h.name2 = r.FieldGet("nev1").trimmed();
    h.email = r.FieldGet("email").trimmed();
    return h;
}

}  // namespace

void CREATEPDFINVOICE(const std::string& number) {
    const std::string n = tlv::trim(number);
    HeaderFacts h = headerFacts(n);
    // Without a header there is no issue date to locate the file, so the path stays empty and the
    // archive message is shown.
    const fs::path file = h.found ? pdfInvoicePath(n, h.kelt) : fs::path();
    if (!h.found || !fs::exists(file)) {
        ui::info(
            "A PDF file archívumba lett mozgatva. Ha szeretné ismét elküldeni, akkor az "
            "archívumból előkeresheti.");
        return;
    }
    if (!ui::ask("Szeretné újraküldeni a PDF számlát?")) return;
    const std::string fileName = "SZAMLA_" + n + ".pdf";
    // With no stored digest the current file's digest is computed and saved for every header
    // carrying this number, before the e-mail and sender checks, so it is kept even if sending
    // stops there.
    if (h.hash.empty()) {
        h.hash = fileSha256(file);
        data::QueryResult r = data::SQL(
            data::sqlf("UPDATE invoiceheaders SET NavElectronicInvoiceHash=? WHERE bizszam=?",
                       h.hash, std::atoll(n.c_str())));
        if (r.NetErr()) {
            ui::error("A számla HASH-ét nem sikerült eltárolni: " + r.Error());
            return;
        }
    }
    if (h.email.empty()) {
        ui::info("Az ügyfélnek nincs e-mail címe, ezért a " + fileName +
                 " file nem küldhető el. Vegye fel az e-mail címét az adatlapján, majd küldje "
                 "újra!");
        return;
    }
    const PdfSender& send = pdfInvoiceSender();
    if (!send) {
        ui::info("A " + fileName + " file megvan az archívumban (HASH: " + h.hash +
                 "), de a küldő szerver ezen a munkahelyen nincs beállítva, ezért nem lett "
                 "bejegyezve.");
        return;
    }
    // The customer's second name line is appended after "; " only when it is non-empty: "Kiss
    // Anna" and "Kft." give "Kiss Anna; Kft.".
    PdfDispatch d{n,
                  customerCode(h.subId),
                  h.name2.empty() ? h.name : h.name + "; " + h.name2,
                  h.email,
                  fileName,
                  h.kelt.iso(),
                  h.hash,
                  "2"};
    if (send(d)) {
        ui::info("A " + fileName +
                 " file sikeresen bejegyzésre került a küldő szerverre.\r\n(A szerver minden fél "
                 "órában küldi el a küldendőket.)\r\n* * *\r\nJelenleg a TESZT üzemben még kézzel "
                 "indítandó a küldés!\r\n* * *");
        return;
    }
    const std::string fail = "A " + fileName +
                             " filet nem sikerült a küldő szerver felé bejegyezni! Kérem "
                             "ellenőrizze a számla file meglétét, a hash-t és a szükséges "
                             "adatok, file-ok meglétét! Nézze át a LOG-okat!";
    // Only a refusal by the sender is logged as an event; the earlier stops just inform the clerk.
    session::ESEMENYNAPLO("CreatePdfInvoice()", fail, std::to_string(h.subId), "error");
    ui::error(fail);
}

void viewPdfInvoice(const std::string& number, const tlv::Date& issueDate) {
    const fs::path file = pdfInvoicePath(number, issueDate);
    // A missing file shows its full expected path, so the clerk can see which year and month
    // folder was searched.
    if (!fs::exists(file)) {
        ui::info("A PDF file nem található a megadott útvonalon.\r\n" + file.string() +
                 "\r\nHa szeretné ismét elküldeni, akkor az archívumból kell elővenni.");
        return;
    }
    const std::string warning =
        "Felhívnám a figyelmét arra, hogy a PDF-ben kiállított számla kizárólag az eredeti PDF "
        "file és a hozzá kapcsolt HASH-hel együtt érvényes.\r\n"
        "A nyomtatott PDF számla a NAV álláspontja szerint nem tekintendő eredetinek csak a PDF "
        "file és a HASH, amit mindkét félnek 8 évig meg kell őriznie!\r\n"
        "Ha szeretné újra elküldeni az előfizetőnek a számlát HASH-hel együtt, akkor használja "
        "a \"PDF újraküld\" gombot!\r\n"
        "Ekkor az előfizető HASH-el együtt kapja eg az eredeti számla PDF file-t.\r\n\r\n"
        "Szeretné megtekinteni a PDF számlát?";
    // The file opens only when the clerk answers yes to the warning about PDF originals.
    if (ui::ask(warning)) reports::output().openFile(file);
}

}  // namespace billing
