// The invoice document's data: the print records, the telephone detail, the balance and last
// payment, and the printing of one invoice on a printer, in the preview or into a PDF.
#include "billing/invoice_document.h"

#include <algorithm>
#include <memory>

#include "billing/balance.h"
#include "billing/ledger.h"
#include "common/codepage.h"
#include "common/lists.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "reports/output.h"
#include "session/system_params.h"
#include "ui/notifier.h"

namespace billing {

using tlv::Decimal;

namespace {

// Reads a column as trimmed text, so blank database values become empty strings.
std::string text(const data::Row& r, const char* col) {
    return r.FieldGet(col).trimmed();
}

// The statement of an invoice's print records on one ledger table.
data::Statement linesStatement(LedgerTable t, const std::string& number) {
    // Builds one ledger table's query for an invoice's 'S' lines, ordered by line number and then
    // id. The query joins the location's town, street and house number and the header's
    // group-member and community VAT numbers. The number is bound twice: as an integer for the
    // header's bizszam and as text for the lines' biz. A non-numeric number becomes 0 through
    // atoll.
    data::Stmt s(
        "SELECT l.provlocation_id, c.name AS loc_town, st.name AS loc_street, p.hsz AS loc_hsz, "
        "p.oszlop, l.biz, l.datum, l.cikk, l.db, l.ft, l.afa, l.megj, l.storno, l.sztelj, "
        "l.szhido, l.nyomtatva, l.nev, l.nev1, l.irsz, l.varos, l.utca, l.hsz, l.fizmod, l.me, "
        "l.itj, l.sub_id, l.adoszam, l.comment, l.NavLineNatureIndicator, l.NavLineNumber, "
        "l.PrintVersion, h.groupMemberTaxNumber, h.communityVatNumber FROM ");
    // The table name is inserted as an identifier, so the same statement serves the current and
    // the archive table.
    s.name(ledgerTable(t));
    s.add(
        " l LEFT JOIN provlocations p ON p.id = l.provlocation_id"
        " LEFT JOIN cities c ON c.id = p.city_id"
        " LEFT JOIN streets st ON st.id = p.street_id"
        " LEFT JOIN invoiceheaders h ON h.bizszam = ?"
        " WHERE l.biz = ? AND l.jel = 'S' ORDER BY l.NavLineNumber, l.id",
        std::atoll(number.c_str()), number);
    return s.statement();
}

std::vector<InvoicePrintRecord> printRecords(const data::QueryResult& r) {
    std::vector<InvoicePrintRecord> out;
    for (const data::Row& row : r.rows()) {
        InvoicePrintRecord p;
        p.locationId = row.FieldGet("provlocation_id").toInt();
        p.locTown = text(row, "loc_town");
        p.locStreet = text(row, "loc_street");
        p.locHouse = text(row, "loc_hsz");
        // Trimming removes only the outer spaces left by missing parts. A missing town with street
        // "X" and house "3" gives "X 3".
        p.locAddress = tlv::trim(p.locTown + " " + p.locStreet + " " + p.locHouse);
        p.number = text(row, "biz");
        p.date = row.FieldGet("datum").toDate();
        p.item = text(row, "cikk");
        p.quantity = row.FieldGet("db").toDecimal();
        p.unitPrice = row.FieldGet("ft").toDecimal();
        p.rate = row.FieldGet("afa").toDecimal();
        p.comment = text(row, "megj");
        p.storno = row.FieldGet("storno").str();
        p.delivery = row.FieldGet("sztelj").toDate();
        p.due = row.FieldGet("szhido").toDate();
        p.printed = static_cast<int>(row.FieldGet("nyomtatva").toInt());
        p.name = text(row, "nev");
        p.name2 = text(row, "nev1");
        p.postcode = text(row, "irsz");
        p.town = text(row, "varos");
        p.street = text(row, "utca");
        p.house = text(row, "hsz");
        p.payMethod = text(row, "fizmod");
        p.unit = text(row, "me");
        // An empty unit prints as "Perc", and an empty classification code below prints as
        // "64.20".
        if (p.unit.empty()) p.unit = "Perc";
        p.classCode = text(row, "itj");
        if (p.classCode.empty()) p.classCode = "64.20";
        p.subId = row.FieldGet("sub_id").toInt();
        p.taxNumber = text(row, "adoszam");
        p.oszlop = text(row, "oszlop");
        p.lineComment = text(row, "comment");
        p.nature = text(row, "NavLineNatureIndicator");
        p.lineNumber = static_cast<int>(row.FieldGet("NavLineNumber").toInt());
        p.printVersion = static_cast<int>(row.FieldGet("PrintVersion").toInt());
        p.groupMemberTaxNumber = text(row, "groupMemberTaxNumber");
        p.communityVatNumber = text(row, "communityVatNumber");
        out.push_back(std::move(p));
    }
    return out;
}

// Finds the latest valid 'B' row on or before upTo in both ledger tables; the amount is db × ft. A
// table with a read error or no such row is skipped, so the result is nullopt only when neither
// table has one.
std::optional<LastPayment> lastPayment(long long subId, const tlv::Date& upTo) {
    std::optional<LastPayment> best;
    for (LedgerTable t : {LedgerTable::Current, LedgerTable::Archive}) {
        data::Stmt s("SELECT datum, db * ft AS osszeg FROM ");
        s.name(ledgerTable(t));
        s.add(" WHERE sub_id = ? AND jel = 'B' AND datum <= ? AND ", subId, upTo);
        s.add(kValidRowSql);
        s.add(" ORDER BY datum DESC, id DESC LIMIT 1");
        data::QueryResult r = data::SQL(s.statement());
        if (r.NetErr() || r.LastRec() == 0) continue;
        LastPayment p{r.FieldGet("datum").toDate(), r.FieldGet("osszeg").toDecimal()};
        // ISO date strings sort like dates. Because of the strict >, a payment on the same date in
        // the archive does not replace the current table's one.
        if (!best || p.date.iso() > best->date.iso()) best = p;
    }
    return best;
}

}  // namespace

// A blank number returns an empty print. Otherwise lookupByNumber tries the ledger tables with
// linesStatement, and the print records which table held the invoice.
InvoicePrint SZLAFORG2020(const std::string& number) {
    InvoicePrint p;
    const std::string n = tlv::trim(number);
    if (n.empty()) return p;
    LedgerLookup found = lookupByNumber([&n](LedgerTable t) { return linesStatement(t, n); });
    if (!found.found()) return p;
    p.lines = printRecords(found.rows);
    p.fromArchive = found.table == LedgerTable::Archive;
    return p;
}

// Collects the telephone charges billed by this invoice number, ordered by location, szj_num and
// id, and leaves their grouping into printed entries to phoneEntries.
std::vector<PhoneEntry> TELFELGYUJTNYOMTATNI2020(const std::string& number) {
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT provlocation_id, a_number, description, quantity, unit_price, netto, vat_key, "
        "szj_num, invoice_group_1, tariff_package FROM nf_invoices WHERE invoice_biz = ? "
        "ORDER BY provlocation_id, szj_num, id",
        std::atoll(tlv::trim(number).c_str())));
    std::vector<PhoneCharge> rows;
    for (const data::Row& row : r.rows())
        rows.push_back({row.FieldGet("provlocation_id").toInt(), text(row, "a_number"),
                        text(row, "description"), text(row, "invoice_group_1"),
                        text(row, "tariff_package"), text(row, "vat_key"), text(row, "szj_num"),
                        row.FieldGet("quantity").toDecimal(),
                        row.FieldGet("unit_price").toDecimal(), row.FieldGet("netto").toDecimal()});
    return phoneEntries(rows);
}

// Picks the bank account by invoice number. With switch number 5000, invoice 4999 prints the
// earlier account and 5000 the current one. When the earlier account is empty, or the switch
// number is missing or not positive (atoll gives 0), every invoice prints the current account.
std::string invoiceBankAccount(const std::string& number) {
    const std::string current = sessionCompany().bankAccount;
    const std::string earlier = session::GETSYSTEMTEXT(1, "CegBankSzlaRegi");
    const long long switchAt =
        std::atoll(session::GETSYSTEMTEXT(1, "CegBankSzlaValtasSzamlaszam").c_str());
    if (earlier.empty() || switchAt <= 0) return current;
    return std::atoll(tlv::trim(number).c_str()) >= switchAt ? current : earlier;
}

// Only these two exact marks pick a cheque form; any other mark, an empty one included, prints the
// invoice alone.
ChequeKind chequeKindForMark(const std::string& mark) {
    if (mark == "Csekk") return ChequeKind::TakszovCsekk;
    if (mark == "Sárga csekk") return ChequeKind::SargaCsekk;
    return ChequeKind::CsakSzamla;
}

std::optional<InvoiceSheet> loadSheet(const PrintRequest& req, InvoicePrint* printOut) {
    InvoicePrint print = SZLAFORG2020(req.number);
    // With no lines it tells the clerk whether only the header exists or the number is unknown,
    // then returns nullopt so nothing is printed or counted.
    if (print.lines.empty()) {
        // A header without lines is an invoice whose writing stopped half way.
        const bool header = data::SQLKERES(
            "invoiceheaders", data::sqlf("bizszam = ?", std::atoll(tlv::trim(req.number).c_str())));
        ui::info(header ? "Üres a szlaforg tömb! nem tudok nyomtatni!"
                        : "A kért számlaszámot nem találom az adatbázisban!",
                 "Figyelem!");
        return std::nullopt;
    }
    InvoiceSheet s;
    s.lines = print.lines;
    s.mode = req.mode;
    s.pdf = req.pdf;
    s.company = sessionCompany();
    s.company.bankAccount = invoiceBankAccount(req.number);
    s.balanceNotice = req.balanceNotice;
    s.chequeShowsBalance = req.chequeShowsBalance;
    s.chequeOff = req.chequeOff;
    s.kind = req.kind;
    s.today = tlv::Date::today();
    // The first line supplies the subscriber and the invoice date used for the balance, the last
    // payment and the cheque party.
    const InvoicePrintRecord& f = s.lines.front();
    // An invoice of an earlier year is only in the archive: the current balance says
    // nothing about it, so it prints without the notice and its cheque asks its own total.
    if (!print.fromArchive) {
        // The balance is taken as of the invoice's date and is left unset when EGYENLEG returns
        // nothing.
        if (std::optional<Balance> b = EGYENLEG(f.subId, f.date)) s.balance = b->egyenleg;
        s.lastPayment = lastPayment(f.subId, f.date);
    }
    s.chequeParty = chequeParty(f.subId);
    // A cheque party with neither a name nor a postcode and town is dropped.
    if (s.chequeParty->name.empty() && s.chequeParty->postcodeTown.empty()) s.chequeParty.reset();
    s.footer = tlv::SZLADUMA();
    s.footer2 = tlv::SZLADUMA2();
    s.phone = TELFELGYUJTNYOMTATNI2020(req.number);
    // Moved only after its lines were copied into the sheet, so the caller receives the full
    // print.
    if (printOut) *printOut = std::move(print);
    return s;
}

bool SZLANYOM2020(reports::Document& doc, const PrintRequest& req) {
    InvoicePrint print;
    std::optional<InvoiceSheet> sheet = loadSheet(req, &print);
    if (!sheet) return false;
    // Preview never counts. The line counter and, when countHeader is set, the header counter are
    // raised inside one runLedgerUnit call, whose lambda returns the error text, or an empty
    // string on success.
    if (req.counting && req.mode != OutputMode::Preview) {
        std::string failed = runLedgerUnit([&]() -> std::string {
            PrintCount counted = NYOMTATVA(req.number);
            // The header is updated only after the line count succeeded; a line-count error
            // returns its own text.
            if (!counted.ok() || !req.countHeader) return counted.error;
            data::QueryResult q = data::SQL(
                data::sqlf("UPDATE invoiceheaders SET nyomtatva = nyomtatva + 1 WHERE bizszam = ?",
                           std::atoll(tlv::trim(req.number).c_str())));
            return q.NetErr() ? "A számla nyomtatásszámlálóját nem sikerült növelni: " + q.Error()
                              : "";
        });
        // A counting error shows the message and returns false before anything is drawn.
        if (!failed.empty()) {
            ui::error(failed);
            return false;
        }
        // The sheet's copies of the counters are raised by hand, so the drawn invoice shows the
        // new print count without reading the ledger again.
        for (auto& line : sheet->lines) ++line.printed;
    }
    drawInvoice(doc, *sheet);
    return true;
}

// Prints, or previews, one invoice from a fresh document. PDF output is forced off, and the header
// counter is raised only when counting on printer output, so other non-preview modes count the
// lines but not the header.
bool EGYSZLANYOM(const PrintRequest& req) {
    auto doc = std::make_shared<reports::Document>();
    PrintRequest r = req;
    r.pdf = false;
    r.countHeader = r.counting && r.mode == OutputMode::Printer;
    if (!SZLANYOM2020(*doc, r)) return false;
    doc->finish();
    reports::PrintJob job{"Számla " + tlv::trim(r.number), r.printer};
    // A preview returns true without any check of the output call; only printer output reports a
    // failure.
    if (r.mode == OutputMode::Preview) {
        reports::output().preview(doc, job);
        return true;
    }
    if (!reports::output().print(doc, job)) {
        ui::error("A nyomtatás nem sikerült.");
        return false;
    }
    return true;
}

}  // namespace billing
