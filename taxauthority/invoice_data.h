#pragma once
// The invoice data document: the XML text, in the tax authority's data schema, that
// describes one invoice or credit note, its lines and its totals. Submission encodes it in
// Base64 and signs that text. A document leaves only when the compiled-in invoiceData.xsd
// accepts it; anything else is a failure carrying the validator's messages.
//
// The invoice is read through a hook (the ledger sits above this module): the program
// installs it at start, tests the same way:
//
//   taxauthority::setNavInvoiceReader([](const std::string& n) {
//       std::string headerError;
//       auto header = billing::readInvoiceHeader(n, &headerError);
//       return taxauthority::navInvoiceOf(billing::readInvoiceLines(n), header, headerError);
//   });
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dates.h"
#include "common/decimal.h"

namespace taxauthority {

// The customer as copied into the invoice's lines.
struct NavCustomer {
    std::string nev, nev1, irsz, varos, utca, hsz, kozterulet_neve, kozterulet_tipusa, hazszam,
        adoszam;
};

// One "S" line of the invoice (the invoice's own columns are the same on every line; the
// builder takes them from the first).
struct NavInvoiceLine {
    int NavLineNumber = 0;
    int NavLineNumberReference = 0;
    long long product_id = 0;
    std::string cikk, itj, me, NavLineNatureIndicator;
    tlv::Decimal db, ft;  // quantity; gross unit price
    int afa = 0;          // VAT rate, percent
    std::string tipus, fizmod;
    tlv::Date datum, sztelj, szhido;
    NavCustomer customer;
};

// What the document needs of the invoice header.
struct NavInvoiceHeader {
    long long NavOriginalInvoiceNumber = 0;
    std::string NavModifyWithoutMaster = "0";
    std::string groupMemberTaxNumber;
};

struct NavInvoice {
    std::string error;                  // the read failed: the server's message
    std::vector<NavInvoiceLine> lines;  // in NavLineNumber order; none: no such invoice
    std::optional<NavInvoiceHeader> header;
};

using NavInvoiceReader = std::function<NavInvoice(const std::string& number)>;
// Installed once at start (an empty function removes it).
void setNavInvoiceReader(NavInvoiceReader reader);

// The ledger's reads (lines with the archive fallback, the header) as the builder takes
// them; any types with the ledger's member names fit.
template <class LedgerRead, class Header>
NavInvoice navInvoiceOf(const LedgerRead& read, const std::optional<Header>& header,
                        const std::string& headerError) {
    NavInvoice out;
    out.error = !read.error.empty() ? read.error : headerError;
    for (const auto& l : read.lines) {
        NavInvoiceLine n;
        n.NavLineNumber = l.NavLineNumber;
        n.NavLineNumberReference = l.NavLineNumberReference;
        n.product_id = static_cast<long long>(l.product_id);
        n.cikk = l.cikk;
        n.itj = l.itj;
        n.me = l.me;
        n.NavLineNatureIndicator = l.NavLineNatureIndicator;
        n.db = l.db;
        n.ft = l.ft;
        n.afa = l.afa;
        n.tipus = l.tipus;
        n.fizmod = l.fizmod;
        n.datum = l.datum;
        n.sztelj = l.sztelj;
        n.szhido = l.szhido;
        const auto& c = l.customer;
        n.customer = {c.nev,
                      c.nev1,
                      c.irsz,
                      c.varos,
                      c.utca,
                      c.hsz,
                      c.kozterulet_neve,
                      c.kozterulet_tipusa,
                      c.hazszam,
                      c.adoszam};
        out.lines.push_back(std::move(n));
    }
    if (header)
        out.header = NavInvoiceHeader{header->NavOriginalInvoiceNumber,
                                      header->NavModifyWithoutMaster, header->groupMemberTaxNumber};
    return out;
}

// The prefix the invoice numbers were first reported with; the service knows an invoice
// (and a credit note's reference to it) only by prefix + stored number.
inline constexpr const char* kNavInvoicePrefix = "AAA012";

// The built document and what the schema said of it.
struct InvoiceDataDocument {
    std::string xml;                  // the text to send: "" unless the schema accepted it
    std::string built;                // what was built (also when refused): trace and archive
    std::vector<std::string> errors;  // why there is no document ("Üres XML!", the validator's
                                      // messages naming element and value ...)
    bool ok() const { return !xml.empty(); }
};

// Builds and checks the document of an invoice or credit note. The operation ("CREATE",
// "STORNO") only appears in the trace. Writes the trace, and archives what was built as
// <time stamp>_ManageInvoiceRequest_<invoice>_InvoiceData.xml in ManageInvoice.
InvoiceDataDocument XMLINVOICEWITHDISCOUNTV3(const std::string& invoice,
                                             const std::string& operation);
// The `line` elements of the lines, in their order.
std::string XMLINVOICELINESV3(const std::vector<NavInvoiceLine>& lines);

// Payment method: exact upper-case match of the stored text ("CSEKK", "BANK", "ÁTUTALÁS"
// TRANSFER, "KÉSZPÉNZ" CASH), anything else OTHER.
std::string NAVFIZMODV3(std::string_view fizmod);
// Unit of measure: the upper-cased text mapped ("HÓ" MONTH, "DB" PIECE ...), else PIECE.
std::string NAVMEV3(std::string_view me);
// "YYYY-MM-DD"; "" for the empty date.
std::string NAVDATEFORMATV3(const tlv::Date& d);

// A tax number read by its digits: 11 give all three parts, 8 the taxpayer id alone.
struct NavTaxNumber {
    std::string taxpayerId, vatCode, countyCode;
};
std::optional<NavTaxNumber> navTaxNumber(std::string_view text);

// A line's amounts, each rounded once to 2 decimals half away from zero: net = gross /
// (1 + rate), VAT = gross - net (so the three add up), unit price = ft / (1 + rate).
struct NavLineAmounts {
    tlv::Decimal net, vat, gross, unitPrice;
};
NavLineAmounts navLineAmounts(const tlv::Decimal& db, const tlv::Decimal& ft, int afa);

}  // namespace taxauthority
