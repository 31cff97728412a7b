#pragma once
// The document ledger: invoice lines, payments and year-end entries of the current year in
// `invoices`, of earlier years in `invoices_archive` (same columns), invoice headers in
// `invoiceheaders`, telephone charges waiting for an invoice in `nf_invoices`.
//
// Every money write is one unit of work run through runLedgerUnit: the number is drawn, the
// rows that use it are written, and either all of it is committed or nothing is left behind.
// Units return the clerk's Hungarian message ("" on success); callers show it only after the
// unit is over (never while its transaction is open).
//
//   billing::InvoiceWrite w = billing::writeInvoice(header, items);   // whole invoice
//   billing::PaymentWrite p = billing::writePayment(payment);         // one payment + BIZSZAM
//   if (!w.ok()) ui::error(w.error);
//
// Inside a larger unit of the caller's own (a batch of payments, a bank import) use
// insertInvoice / insertPayment within one runLedgerUnit instead.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "billing/numbering.h"
#include "common/dates.h"
#include "common/decimal.h"
#include "common/row_id.h"
#include "data/sql.h"

namespace billing {

// ---------------------------------------------------------------------------------------
// Rows

// The two ledger tables. Statements name them only through ledgerTable().
enum class LedgerTable { Current, Archive };
// "invoices" / "invoices_archive".
const char* ledgerTable(LedgerTable t);

// Record kinds (column jel) and invoice kinds (column tipus of "S" rows).
inline constexpr const char* kJelInvoice = "S";
inline constexpr const char* kJelPayment = "B";
inline constexpr const char* kJelClosing = "Z";
inline constexpr const char* kTipusInvoice = "SZAMLA";
inline constexpr const char* kTipusCreditNote = "JOVAIR";

// A row is cancelled when storno is "F"; " " and "" (how CHAR(1) gives a blank back) are
// valid. Every sum counts valid rows only: use kValidRowSql in statements.
inline constexpr const char* kCancelled = "F";
inline constexpr const char* kValidRowSql = "storno <> 'F'";
bool isValidRow(std::string_view storno);
// Lists sort documents by number, not by text ("9" before "10"): ORDER BY kNumberOrderSql.
inline constexpr const char* kNumberOrderSql = "CONVERT(biz, UNSIGNED)";

// The customer as at invoicing, copied into the header and every line.
struct Customer {
    std::string nev, nev1, irsz, varos, kerulet, utca, hsz;
    std::string kozterulet_neve, kozterulet_tipusa, hazszam, epulet, lepcsohaz, szint, ajto, hrsz;
    std::string adoszam;
    bool operator==(const Customer&) const = default;
};

// The customer columns of a row named as in the ledger (nev, nev1, irsz, varos, ...); the
// header has no kerulet/utca/hsz, so `lineColumns` says whether to read them.
Customer customerOf(const data::Row& r, bool lineColumns);

// One row of invoices / invoices_archive (any kind).
struct LedgerLine {
    tlv::RowId id = 0;
    tlv::RowId sub_id = 0;
    tlv::RowId provlocation_id = 0;
    tlv::RowId product_id = 0;  // 11: telephone traffic
    std::string cikk;
    std::string biz;  // document number, decimal text
    tlv::Date datum;
    tlv::Decimal db;  // quantity; negative on a credit note; 1 for a payment
    tlv::Decimal ft;  // gross unit price ("S"), amount ("B")
    int afa = 0;      // VAT rate, percent
    std::string megj;
    tlv::Date sztelj, szhido;
    std::string fizmod;
    std::string jel;
    std::string tipus;
    std::string storno = " ";
    std::string itj, me, forras;
    Customer customer;
    std::string create_user;
    std::string comment;  // NULL in the table when empty
    std::string ceg_bankszla;
    std::string NavLineNatureIndicator;
    int NavLineNumber = 0;
    int NavLineNumberReference = 0;
    int PrintVersion = 3;
    int nyomtatva = 0;
    long long kerekites = 0;
    std::string db_time;  // "yyyy-mm-dd hh:mm:ss", set by the database

    // db × ft, VAT included.
    tlv::Decimal gross() const;
    // gross × 100 / (100 + afa), six decimals.
    tlv::Decimal net() const;
};

// The invoice item every collector gives (fee items, telephone, discounts, lines typed at
// the single-invoice screen); the invoice writer turns it into one "S" line.
struct InvoiceItem {
    tlv::RowId provlocation_id = 0;
    tlv::RowId product_id = 0;
    std::string cikk;     // item name
    tlv::Decimal db = 1;  // quantity (already multiplied by the run's month count)
    tlv::Decimal ft;      // gross unit price
    int afa = 0;          // VAT rate, percent
    std::string itj, me;
    std::string forras = "N";  // "N" fee item or discount, "T" telephone
    tlv::Date kezdete, lej;    // the fee item's start and expiry (fee items only)
    std::string comment;
    std::string NavLineNatureIndicator = "SERVICE";
    // A credit note's line: the credited invoice's line count + the credited line's number.
    int NavLineNumberReference = 0;
    tlv::Date datum;  // the line's date; empty: the header's issue date (kelt)
    // The nf_invoices rows this line bills (a telephone line): the writer marks exactly
    // these, so a charge that arrived after the items were collected stays unbilled.
    std::vector<tlv::RowId> nfInvoiceIds;
};

// Header totals: from the stored lines, valid lines only.
struct HeaderTotals {
    tlv::Decimal db;      // Σ quantities
    tlv::Decimal netto;   // Σ per VAT rate of gross × 100 / (100 + rate)
    tlv::Decimal afa;     // brutto − netto
    tlv::Decimal brutto;  // Σ db × ft
    int itemCount = 0;
    bool operator==(const HeaderTotals&) const = default;
};
HeaderTotals headerTotals(const std::vector<LedgerLine>& lines);

// One row of invoiceheaders. The writer fills number, totals, finished and created.
struct InvoiceHeader {
    tlv::RowId id = 0;
    tlv::RowId sub_id = 0;
    long long bizszam = 0;
    std::string megjegyzes;
    tlv::Date telj, kelt, fizhat;
    Customer customer;  // kerulet, utca, hsz go to the lines only
    std::string groupMemberTaxNumber, communityVatNumber;
    std::string sub_tipus;
    std::string fizmod;
    std::string szla_kezbesites;
    std::string email;
    std::string storno = " ";
    std::string jel = kJelInvoice;
    std::string tipus = kTipusInvoice;
    int nyomtatva = 0;
    HeaderTotals totals;
    bool finished = false;
    std::string create_user;
    std::string created;  // "yyyy-mm-dd hh:mm:ss"
    std::string madetype = "normal";
    std::string keszites_mod;  // "csoportos" / "egyedi"
    tlv::RowId cities_for_invoices_id = 0;
    std::string ceg_bankszla;
    bool HaveToUploadToNAV = true;
    int UploadedToNAV = 0;
    std::string NavTransactionId, NavInvoiceStatus, NavValidationResultCode;
    int NavError = 0;
    int NavAnnul = 0, NavAnnulIndex = 0;
    std::string NavTransactionIdAnnul, NavInvoiceStatusAnnul, NavValidationResultCodeAnnul;
    int NavErrorAnnul = 0;
    long long NavOriginalInvoiceNumber = 0;
    std::string NavModifyWithoutMaster = "0";
    std::string NavInvoiceAppearance = "PAPER";
    std::string NavElectronicInvoiceHash;
    tlv::RowId PdfInvoiceId = 0;  // NULL in the table when 0
};

// A payment: an invoices row with jel "B", db 1 and ft the amount.
struct Payment {
    tlv::RowId id = 0;
    tlv::RowId sub_id = 0;
    std::string biz;  // drawn by the writer
    tlv::Date datum;
    tlv::Decimal ft;  // amount
    std::string megj;
    std::string tipus;  // payment type or bank label; stored as its first six characters
    std::string storno = " ";
    long long kerekites = 0;  // cash rounding ("PTAR" only)
    std::string create_user;
    std::string db_time;
};

// ---------------------------------------------------------------------------------------
// Units of work

// Runs `unit` in one transaction on the main connection: commits when it returns "",
// rolls back when it returns a message or throws. Returns "" or the clerk's message.
// A unit the server refuses (deadlock, cluster certification failure, lock-wait time-out)
// runs again as a whole (data::runUnit): it must set its outputs (the number drawn) on
// every run. Not nestable: called while a transaction is open it runs nothing and says so.
std::string runLedgerUnit(const std::function<std::string()>& unit);

struct InvoiceWrite {
    std::string error;   // "" on success
    std::string number;  // the invoice number
    tlv::RowId headerId = 0;
    HeaderTotals totals;
    bool ok() const { return error.empty(); }
};

// Within an open unit: draws the number (SZLASZAM), inserts the header (finished 0), one
// line per item in order (NavLineNumber 1, 2, ...; datum = kelt unless the item has one, sztelj =
// telj, szhido = fizhat, megj = the header comment, the header's customer, fizmod, create_user and
// bank account), marks the telephone charges the items carry (and `alsoBilled`: charges
// whose line the clerk removed from a single invoice) billed by this number, then stores
// the totals read back from the lines with finished 1. A charge another invoice billed
// meanwhile fails the unit. `header` gets the number, id and totals. Returns "" or the
// clerk's message.
std::string insertInvoice(InvoiceHeader& header, const std::vector<InvoiceItem>& items,
                          const std::vector<tlv::RowId>& alsoBilled = {});
// One invoice of several written in one unit (insertInvoices).
struct InvoiceDraft {
    InvoiceHeader header;  // gets the number, id and totals
    std::vector<InvoiceItem> items;
    std::vector<tlv::RowId> alsoBilled;
};
// Within an open unit: insertInvoice for several invoices at once, in a few statements for
// all of them: one block of consecutive numbers in the drafts' order, the headers, the
// lines, the telephone marks and the totals. Any failure fails them all (the caller may
// then write them one unit each, to leave out only the faulty one).
std::string insertInvoices(std::vector<InvoiceDraft>& drafts);
// insertInvoice as one unit.
InvoiceWrite writeInvoice(InvoiceHeader header, const std::vector<InvoiceItem>& items,
                          const std::vector<tlv::RowId>& alsoBilled = {});

struct PaymentWrite {
    std::string error;   // "" on success
    std::string number;  // the payment number (BIZSZAM)
    tlv::RowId id = 0;   // the row's id
    bool ok() const { return error.empty(); }
};

// Within an open unit: draws the payment number (BIZSZAM) and inserts the "B" row
// (db 1, ft = amount, tipus cut to six characters). `p` gets the number and id.
std::string insertPayment(Payment& p);
// insertPayment as one unit: the number and the row are written together or not at all.
PaymentWrite writePayment(Payment p);

// ---------------------------------------------------------------------------------------
// Reading by number, with the archive fallback

// A statement for one ledger table. Build it with data::Stmt and name the table with
// Stmt::name(ledgerTable(t)); never by replacing text.
using LedgerStatement = std::function<data::Statement(LedgerTable)>;

struct LedgerLookup {
    data::QueryResult rows;
    LedgerTable table = LedgerTable::Current;  // where the rows came from
    bool found() const { return !rows.NetErr() && rows.LastRec() > 0; }
};
// Runs the statement on invoices; when it gives no row (and did not fail), once more on
// invoices_archive.
LedgerLookup lookupByNumber(const LedgerStatement& statement);

struct LedgerRead {
    std::string error;  // the server's message when the read failed
    LedgerTable table = LedgerTable::Current;
    std::vector<LedgerLine> lines;
    bool ok() const { return error.empty(); }
};
// The "S" lines of an invoice in NavLineNumber order; none in either table: empty lines.
LedgerRead readInvoiceLines(const std::string& number);
// The "B" rows of a payment number.
LedgerRead readPaymentRows(const std::string& number);
// An invoice header by number; nullopt when there is none (or the read failed: *error).
std::optional<InvoiceHeader> readInvoiceHeader(const std::string& number,
                                               std::string* error = nullptr);

// ---------------------------------------------------------------------------------------
// Print counter and the editing guard

struct PrintCount {
    std::string error;
    LedgerTable table = LedgerTable::Current;
    long long lines = 0;  // lines counted
    bool ok() const { return error.empty(); }
};
// A counted print: nyomtatva + 1 on every "S" line of the invoice in invoices, or, when it
// has none there, in invoices_archive. (The header's counter is the printing's own step.)
PrintCount NYOMTATVA(const std::string& number);

inline constexpr const char* kArchiveGuardText = "Az ARCHIVBAN nem javíthat!";
// A ledger row may be cancelled, corrected or credited only in the year it is dated:
// kArchiveGuardText for a row of another year (by the program's clock), else "".
std::string archiveGuard(const tlv::Date& rowDate);

}  // namespace billing
