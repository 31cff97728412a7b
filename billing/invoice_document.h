#pragma once
// The invoice document: the print records of an invoice (SZLAFORG2020), the page drawn
// from them (SZLANYOM2020 with its header SZLAFEJLEC, the VAT summary, the balance notice,
// the site's footer texts, the telephone detail and the cheque), and the desk's printing
// of one invoice (EGYSZLANYOM).
#include <optional>
#include <string>
#include <vector>

#include "billing/cheque.h"
#include "common/dates.h"
#include "common/decimal.h"
#include "reports/print_surface.h"

namespace billing {

// One invoice line as the document prints it, with the invoice-wide values repeated.
struct InvoicePrintRecord {
    long long locationId = 0;
    std::string locTown, locStreet, locHouse;
    std::string locAddress;  // town, street and house number joined by blanks
    std::string number;
    tlv::Date date;  // issue date
    std::string item;
    tlv::Decimal quantity, unitPrice, rate;  // gross unit price, VAT %
    std::string comment;                     // the invoice comment (megj)
    std::string storno;
    tlv::Date delivery, due;
    int printed = 0;  // print counter (nyomtatva)
    std::string name, name2, postcode, town, street, house;
    std::string payMethod;
    std::string unit;       // "Perc" when empty
    std::string classCode;  // "64.20" when empty
    long long subId = 0;
    std::string taxNumber;
    std::string oszlop;  // the location's detail text
    std::string lineComment;
    std::string nature;
    int lineNumber = 0;
    std::string groupMemberTaxNumber, communityVatNumber;
    int printVersion = 3;
};

// SZLAFORG2020: the lines of an invoice in line order, from the current year's ledger or,
// when the number is not there, from the archive.
struct InvoicePrint {
    std::vector<InvoicePrintRecord> lines;
    bool fromArchive = false;
};
InvoicePrint SZLAFORG2020(const std::string& number);

// One entry of the telephone detail.
struct PhoneEntry {
    std::string phone, name;
    tlv::Decimal quantity;
    std::string unit;
    tlv::Decimal amount;
};
// TELFELGYUJTNYOMTATNI2020: the telephone charges billed by the invoice, sorted by phone
// number and name; connection fees ("KD") merged per number, package and unit price.
std::vector<PhoneEntry> TELFELGYUJTNYOMTATNI2020(const std::string& number);

// Raw nf_invoices rows as the detail reads them (the conversion is tested on its own).
struct PhoneCharge {
    long long locationId = 0;
    std::string phone, description, group, tariffPackage, vatKey, code;
    tlv::Decimal quantity, unitPrice, net;
};
std::vector<PhoneEntry> phoneEntries(const std::vector<PhoneCharge>& rows);

// The latest valid payment on or before the invoice date.
struct LastPayment {
    tlv::Date date;
    tlv::Decimal amount;
};

// Everything one invoice document is drawn from.
struct InvoiceSheet {
    std::vector<InvoicePrintRecord> lines;
    OutputMode mode = OutputMode::Preview;
    bool pdf = false;     // drawn into a PDF document (its own positions)
    CompanyData company;  // with the bank account of the invoice's number
    bool balanceNotice = true;
    std::optional<tlv::Decimal> balance;  // none: no balance known (archive-only invoice)
    std::optional<LastPayment> lastPayment;
    bool chequeShowsBalance = true;
    bool chequeOff = false;  // the cheque switch
    ChequeKind kind = ChequeKind::TakszovCsekk;
    std::optional<ChequeParty> chequeParty;    // the cheque's customer (none: from the lines)
    std::vector<std::string> footer, footer2;  // SZAMLA.TXT, SZAMLA2.TXT
    std::vector<PhoneEntry> phone;
    tlv::Date today;
};

// The VAT summary of the lines: per rate in order of first appearance, net and gross summed
// unrounded.
struct VatGroup {
    tlv::Decimal rate, net, gross;
};
std::vector<VatGroup> vatSummary(const std::vector<InvoicePrintRecord>& lines);
// The invoice total (Σ quantity × gross unit price), unrounded.
tlv::Decimal invoiceTotal(const std::vector<InvoicePrintRecord>& lines);
// "háromezer", "mínusz háromezer" for a negative amount, "nulla" for 0.
std::string amountWords(const tlv::Decimal& amount);
// "0000000027%-os ÁFA:"
std::string vatLabel(const tlv::Decimal& rate);

// Draws the whole document (pages, header on each, cheque) from the sheet.
void drawInvoice(reports::Document& doc, const InvoiceSheet& sheet);
// SZLAFEJLEC: the page header.
void SZLAFEJLEC(reports::Document& doc, const InvoiceSheet& sheet);

// The bank account printed on an invoice: the company's account, or the earlier account for
// invoice numbers below the switch number (both from the system parameters).
std::string invoiceBankAccount(const std::string& number);

// What SZLANYOM2020 is told.
struct PrintRequest {
    OutputMode mode = OutputMode::Preview;
    std::string number;
    bool balanceNotice = true;
    bool chequeShowsBalance = true;
    bool chequeOff = false;
    ChequeKind kind = ChequeKind::TakszovCsekk;
    bool pdf = false;
    bool counting = true;      // false: "NoIncrement"
    bool countHeader = false;  // the desk's print also counts on the invoice header
    std::string printer;       // mode 1
};

// The sheet of a request from the database (counting not applied); nullopt after the
// clerk was told that the invoice is missing or has no lines.
std::optional<InvoiceSheet> loadSheet(const PrintRequest& req, InvoicePrint* print = nullptr);

// SZLANYOM2020: the invoice drawn into `doc`. In modes 1 and 3 with counting on, the print
// counters of the lines rise first. False after the clerk was told why nothing was drawn.
bool SZLANYOM2020(reports::Document& doc, const PrintRequest& req);

// EGYSZLANYOM: prints (mode 1, on req.printer) or previews (mode 2) one invoice; in mode 1
// with counting on the header's print counter rises too. False when nothing was printed.
bool EGYSZLANYOM(const PrintRequest& req);

// The cheque kind the invoice's mark preselects: "Csekk" → TAKSZÖV, "Sárga csekk" →
// the yellow one, else none.
ChequeKind chequeKindForMark(const std::string& mark);

}  // namespace billing
