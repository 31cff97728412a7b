// The invoice page drawn from its typed sheet: no database here, so the layout is tested on
// the recording back-end alone.
#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "billing/invoice_document.h"
#include "common/codepage.h"
#include "common/money.h"
#include "common/subscriber_codes.h"
#include "common/text.h"
#include "reports/amount.h"

namespace billing {

using reports::Document;
using reports::TextStyle;
using tlv::Decimal;

namespace {

// Row where the first invoice line starts, just below the column heads and the rule that
// SZLAFEJLEC draws at row 67 or 68; pageBreak starts every continuation page here too.
constexpr double kFirstRow = 70;
constexpr double kLinesBreakRow = 245;   // a line below this starts a new page
constexpr double kChequeBreakRow = 200;  // the cheque needs the page from here on

// Builds the text style of a given point size; bold and italic are off unless asked for.
TextStyle st(double size, bool bold = false, bool italic = false) {
    return TextStyle::pt(size).withBold(bold).withItalic(italic);
}

// Whole numbers in blank-grouped thousands; callers round to whole forints with toWhole() first,
// where they need to.
std::string whole(const Decimal& v) {
    return reports::picture(v, "999 999 999");
}
// Same grouping with two decimals, used for the unit prices and line amounts.
std::string cents(const Decimal& v) {
    return reports::picture(v, "999 999 999.99");
}
// Quantities and rates as typed: "3", "1.5".
std::string plain(const Decimal& v) {
    return v.toString();
}

// The running state of one document while its lines are laid out.
class Layout {
  public:
    // Keeps references to the document and the sheet, so both must outlive the layout; first()
    // reads lines.front(), so the sheet must have at least one line.
    Layout(Document& doc, const InvoiceSheet& s) : doc_(doc), s_(s) {}

    // Draws the header on the page the document is already on; no page is started here.
    void firstPage() {
        SZLAFEJLEC(doc_, s_);
        y = kFirstRow;
    }
    // The page-end line, a new page with its header and the continuation line.
    void pageBreak() {
        // Writes the page-end note 10 below the current row on the old page, starts the new page,
        // draws its header and only then counts the page. Example: leaving page 1 prints "1. oldal
        // vége…", and page becomes 2.
        doc_.text(y + 10, 200, std::to_string(page) + ". oldal vége, folytatás a következo lapon",
                  st(7).right());
        doc_.startPage();
        SZLAFEJLEC(doc_, s_);
        ++page;
        y = kFirstRow;
        doc_.text(y, 8, first().number + " sz. számla folytatása", st(7));
        // The continuation line takes 3 rows when the yellow cheque is chosen and 4 otherwise.
        y += s_.kind == ChequeKind::SargaCsekk ? 3 : 4;
    }
    const InvoicePrintRecord& first() const { return s_.lines.front(); }

    double y = kFirstRow;
    int page = 1;

  private:
    Document& doc_;
    const InvoiceSheet& s_;
};

// Unit prices are gross, so the net unit is unitPrice × 100 / (100 + rate). Example: 3 × 1270 at
// 27 % gives a net unit of 127000 / 127 = 1000, net 3000, gross 3810 and VAT 810, none of them
// rounded here.
void drawLine(Document& doc, Layout& l, const InvoicePrintRecord& r) {
    const Decimal gross = r.quantity * r.unitPrice;
    const Decimal netUnit = Decimal::divide(r.unitPrice * Decimal(100), Decimal(100) + r.rate);
    const Decimal net = r.quantity * netUnit;
    const Decimal vat = gross - net;

    doc.text(l.y, 8, tlv::replaceAll(r.classCode, "SZJ ", ""), st(6));
    // Under 60 characters together, the line comment goes in parentheses on the item's row;
    // otherwise the item stands alone and the comment gets the row below.
    const bool shortName = tlv::utf8Length(r.item) + tlv::utf8Length(r.lineComment) < 60;
    if (shortName)
        doc.text(l.y, 20, r.lineComment.empty() ? r.item : r.item + " (" + r.lineComment + ")",
                 st(6));
    doc.text(l.y, 90, plain(r.rate), st(7).right());
    doc.text(l.y, 105, plain(r.quantity), st(7).right());
    doc.text(l.y, 115, r.unit, st(7));
    doc.text(l.y, 140, cents(netUnit), st(7).right());
    doc.text(l.y, 160, cents(net), st(7).right());
    doc.text(l.y, 178, cents(vat), st(7).right());
    doc.text(l.y, 200, cents(gross), st(7).right());
    if (!shortName) {
        doc.text(l.y, 20, r.item, st(6));
        if (!r.lineComment.empty()) {
            // The comment takes a row of its own, so the next line starts below it.
            doc.text(l.y + 3, 20, "(" + r.lineComment + ")", st(6));
            l.y += 3;
        }
    }
    // A line takes 3 rows, or 6 when its comment was moved to a row of its own.
    l.y += 3;
}

void drawTotals(Document& doc, Layout& l, const InvoiceSheet& s) {
    // The large figure is rounded to whole forints, but the words are made from the unrounded
    // total.
    const Decimal total = invoiceTotal(s.lines);
    // Rows are the tops of the texts in every output, so the rules sit at the paper rows in
    // a PDF too (2 mm higher they would strike through the last line).
    doc.hline(l.y, 8, 200, 0.2);
    doc.text(l.y + 2, 135, "Számla összege:", st(10, true, true));
    doc.text(l.y + 2, 200, whole(Decimal(total.toWhole())) + " Ft", st(11, true, true).right());
    doc.text(l.y + 8, 200, "Azaz, " + amountWords(total) + " Ft", st(7, false, true).right());

    // The VAT summary, left of the total.
    doc.text(l.y + 2, 8, "Számlaösszesítő", st(7));
    doc.text(l.y + 2, 40, "Nettó Ár", st(7).right());
    doc.text(l.y + 2, 55, "ÁFA Érték", st(7).right());
    doc.text(l.y + 2, 70, "Bruttó Ár", st(7).right());
    // Moves below the summary heads, draws their rule, and starts the rate rows 2 lower.
    l.y += 5;
    doc.hline(l.y, 8, 70, 0.1);
    l.y += 2;
    Decimal sumNet, sumVat, sumGross;
    for (const VatGroup& g : vatSummary(s.lines)) {
        // Each rate's net and gross are rounded before anything is derived, so VAT plus net always
        // equals gross on a row. The bold sums add the rounded figures and can differ by a forint
        // from the rounded invoice total.
        const Decimal net(g.net.toWhole()), gross(g.gross.toWhole());
        // Size 6: the zero-filled label then ends before the net column.
        doc.text(l.y, 8, vatLabel(g.rate), st(6));
        doc.text(l.y, 40, whole(net), st(6).right());
        doc.text(l.y, 55, whole(gross - net), st(6).right());
        doc.text(l.y, 70, whole(gross), st(6).right());
        sumNet += net;
        sumVat += gross - net;
        sumGross += gross;
        l.y += 4;
    }
    doc.hline(l.y, 8, 70, 0.1);
    l.y += 2;
    doc.text(l.y, 40, whole(sumNet), st(7, true).right());
    doc.text(l.y, 55, whole(sumVat), st(7, true).right());
    doc.text(l.y, 70, whole(sumGross), st(7, true).right());
}

// Nothing is printed when the notice is switched off or no balance is known. Without a last
// payment, its date and amount are left blank.
void drawBalanceNotice(Document& doc, Layout& l, const InvoiceSheet& s) {
    if (!s.balanceNotice || !s.balance) return;
    l.y += 4;
    std::string date, amount;
    if (s.lastPayment) {
        date = s.lastPayment->date.text();
        amount = whole(s.lastPayment->amount);
    }
    doc.text(l.y, 8,
             "Utolsó befizetés dátuma:  " + date + "  Összege: " + amount + " Ft  Köszönjük! ",
             st(8, true));
    // The current balance appears only when the invoice is printed on its own issue date. A
    // positive balance reads as an overpayment; zero or a negative one reads as the sum to pay,
    // printed as the whole absolute value.
    if (s.today == l.first().date)
        doc.text(l.y, 200,
                 std::string("Aktuális egyenleg, ") +
                     (*s.balance > Decimal(0) ? "túlfizetés: " : "befizetendo: ") +
                     whole(Decimal(s.balance->abs().toWhole())) + " Ft",
                 st(8, true).right());
    l.y += 3;
}

// The SZAMLA.TXT lines are printed at size 7. The SZAMLA2.TXT lines follow at size 12, only when
// there are any, with 1 row before them and 3 after.
void drawFooter(Document& doc, Layout& l, const InvoiceSheet& s) {
    l.y += 4;
    for (const std::string& line : s.footer) {
        doc.text(l.y, 8, line, st(7));
        l.y += 3;
    }
    if (s.footer2.empty()) return;
    l.y += 1;
    for (const std::string& line : s.footer2) {
        doc.text(l.y, 8, line, st(12));
        l.y += 3;
    }
    l.y += 3;
}

// The telephone detail: three columns of ten entries side by side; a full set of columns
// that would pass the page's end continues on the next page instead of running into the
// cheque.
void drawPhoneDetail(Document& doc, Layout& l, const InvoiceSheet& s) {
    if (s.phone.empty()) return;
    doc.text(l.y, 8, "Telefon részletező:", st(8, true));
    l.y += 3;
    // Left edges of the three columns; each entry's name, quantity, unit and amount sit at fixed
    // offsets from its column's edge.
    static const double kCols[] = {8, 67, 130};
    double start = l.y, deepest = l.y, y = l.y;
    int col = 0, inCol = 0;
    std::string lastPhone;
    // Ends the current column and clears the last number, so the next column repeats its number
    // header. After the third column, the page breaks at the deepest column's end, and the next
    // set of columns starts at the new page's row.
    auto nextColumn = [&] {
        deepest = std::max(deepest, y);
        inCol = 0;
        lastPhone.clear();
        if (++col == 3) {
            l.y = deepest;
            l.pageBreak();
            start = deepest = l.y;
            col = 0;
        }
        y = start;
    };
    for (const PhoneEntry& e : s.phone) {
        const bool header = e.phone != lastPhone;
        // An entry that starts a new number needs 6 rows (header plus entry), and 3 rows
        // otherwise. inCol counts entries, not headers. Example: 12 entries of one number give a
        // header and 10 entries in column 0, then a header and 2 entries in column 1.
        if (inCol == 10 || y + (header ? 6 : 3) > kLinesBreakRow) nextColumn();
        const double x = kCols[col];
        // Compared again rather than using header, because nextColumn may just have cleared
        // lastPhone.
        if (e.phone != lastPhone) {
            doc.text(y, x, e.phone, st(6, true).withUnderline());
            y += 3;
            lastPhone = e.phone;
        }
        doc.text(y, x, e.name, st(5));
        doc.text(y, x + 38, plain(e.quantity), st(5).right());
        doc.text(y, x + 40, e.unit, st(5));
        doc.text(y, x + 55, cents(e.amount), st(5).right());
        y += 3;
        ++inCol;
    }
    deepest = std::max(deepest, y);
    // The detail takes at least 30 rows below its first column's top, the depth of ten entries,
    // even when its columns are shorter.
    l.y = std::max(deepest, start + 30);
}

void drawCheque(Document& doc, const InvoiceSheet& s) {
    if (s.chequeOff) return;
    const Decimal total = invoiceTotal(s.lines);
    // A credit note or a negative invoice asks for no payment.
    if (total <= Decimal(0)) return;
    Decimal amount(total.toWhole());
    // When the balance is shown and known, an overpayment gives a cheque of 0; otherwise the
    // cheque carries the whole absolute balance instead of the invoice total.
    if (s.chequeShowsBalance && s.balance)
        amount = *s.balance > Decimal(0) ? Decimal(0) : Decimal(s.balance->abs().toWhole());
    const InvoicePrintRecord& f = s.lines.front();
    Cheque c;
    if (s.chequeParty) {
        c.party = *s.chequeParty;
    } else {
        // Without a given cheque party, the first line's customer is used, with postcode and town
        // joined and trimmed, and street and house joined likewise.
        c.party = {f.subId,    f.name,
                   f.name2,    tlv::trim(f.postcode + " " + f.town),
                   f.postcode, tlv::trim(f.street + " " + f.house)};
    }
    c.amount = amount;
    c.comment = f.comment;
    c.due = f.due;
    c.invoiceNumber = f.number;
    c.company = s.company;
    // A PDF always gets the TAKSZÖV layout in its PDF form, whatever kind was chosen. On paper, a
    // kind other than the two drawn here gets no cheque.
    if (s.pdf) {
        drawTakszovCheque(doc, c, true);
    } else if (s.kind == ChequeKind::SargaCsekk) {
        drawYellowCheque(doc, c, s.mode);
    } else if (s.kind == ChequeKind::TakszovCsekk) {
        drawTakszovCheque(doc, c, false);
    }
}

// The VAT rate of an nf_invoices key: the number after its first character.
Decimal vatRateOfKey(const std::string& key) {
    // An empty or one-character key gives a rate of 0.
    return key.size() > 1 ? Decimal::parseOr0(tlv::utf8Mid(key, 1)) : Decimal(0);
}

Decimal grossOf(const Decimal& unitPrice, const Decimal& qty, const Decimal& rate) {
    // The unit price here is net, so the gross is found by adding the rate and rounding to 2
    // decimals. Example: unit price 10, quantity 3 at 27 % gives 3810 / 100 = 38.10.
    return Decimal::divide(unitPrice * qty * (Decimal(100) + rate), Decimal(100), 2);
}

}  // namespace

std::vector<PhoneEntry> phoneEntries(const std::vector<PhoneCharge>& rows) {
    std::vector<PhoneEntry> out;
    // Connection fees merge per number, tariff package and unit price.
    std::map<std::tuple<std::string, std::string, Decimal>, size_t> fees;
    for (const PhoneCharge& c : rows) {
        const Decimal rate = vatRateOfKey(c.vatKey);
        if (c.group == "KD") {
            auto key = std::make_tuple(c.phone, c.tariffPackage, c.unitPrice);
            auto it = fees.find(key);
            if (it == fees.end()) {
                // The first fee of a key becomes an entry whose position is kept in the map. Later
                // fees only add their quantity, and the amount is recomputed from the summed
                // quantity each time.
                fees[key] = out.size();
                out.push_back({c.phone, "Kapcsolási díj", c.quantity, "db", {}});
            } else {
                out[it->second].quantity += c.quantity;
            }
            PhoneEntry& e = out[fees[key]];
            e.amount = grossOf(c.unitPrice, e.quantity, rate);
            continue;
        }
        Decimal qty;
        // With no unit price, the quantity shown is the raw quantity divided by 60 and cut (150
        // gives 2). Otherwise it is net divided by unit price.
        if (c.unitPrice.isZero())
            qty = c.quantity.isZero() ? Decimal(0)
                                      : Decimal(Decimal::divide(c.quantity, 60).truncated());
        else
            qty = Decimal::divide(c.net, c.unitPrice);
        out.push_back({c.phone, c.description, qty, "Perc", grossOf(c.unitPrice, qty, rate)});
    }
    // Sorts on the joined number and name. Being stable, equal keys such as the merged fees keep
    // the order in which they were first added.
    std::stable_sort(out.begin(), out.end(), [](const PhoneEntry& a, const PhoneEntry& b) {
        return a.phone + a.name < b.phone + b.name;
    });
    return out;
}

Decimal invoiceTotal(const std::vector<InvoicePrintRecord>& lines) {
    Decimal total;
    for (const auto& r : lines) total += r.quantity * r.unitPrice;
    return total;
}

// Groups are found by a linear search on the rate, so they keep the order of each rate's first
// line.
std::vector<VatGroup> vatSummary(const std::vector<InvoicePrintRecord>& lines) {
    std::vector<VatGroup> out;
    for (const auto& r : lines) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&r](const VatGroup& g) { return g.rate == r.rate; });
        if (it == out.end()) it = out.insert(out.end(), VatGroup{r.rate, {}, {}});
        const Decimal netUnit = Decimal::divide(r.unitPrice * Decimal(100), Decimal(100) + r.rate);
        it->net += r.quantity * netUnit;
        it->gross += r.quantity * r.unitPrice;
    }
    return out;
}

std::string amountWords(const Decimal& amount) {
    std::string words = tlv::FTKI(amount);
    if (words.empty()) return "nulla";
    // The minus sign is added only for a negative amount whose worded value is nonzero.
    return amount.isNegative() && tlv::wordedAmount(amount) != 0 ? "mínusz " + words : words;
}

std::string vatLabel(const Decimal& rate) {
    std::string r = rate.toString();
    // Pads with zeros to 10 characters; "27" gives "0000000027", and longer texts stay as they
    // are.
    if (r.size() < 10) r.insert(0, 10 - r.size(), '0');
    return r + "%-os ÁFA:";
}

void SZLAFEJLEC(Document& doc, const InvoiceSheet& s) {
    const InvoicePrintRecord& f = s.lines.front();
    const bool pdf = s.pdf;
    // The PDF uses the PNG logo and paper the JPG; an empty path skips the logo.
    const std::string logo = sitePicture(pdf ? "ceges.png" : "ceges.jpg");
    if (!logo.empty()) doc.picture(logo, 5, pdf ? 8 : 6, 30, 27);

    doc.text(8, 200, s.mode == OutputMode::Preview ? "Próba" : "S z á m l a",
             st(15, true, true).right());
    // Only a print counter of exactly 1 marks the original; 0 and any higher count print as a
    // copy.
    doc.text(15, 200, f.printed == 1 ? "eredeti példány" : "eredetivel egyező másolat",
             st(9, false, true).right());
    doc.text(20, 200, "Számlaszám: " + f.number, st(12, true, true).right());

    const double companyCol = pdf ? 37 : 32;
    static const double kPdfRows[] = {8, 12, 16, 20, 24};
    static const double kPaperRows[] = {5, 10, 15, 19, 23};
    const double* rows = pdf ? kPdfRows : kPaperRows;
    doc.text(rows[0], companyCol, s.company.name, st(8, true, true));
    doc.text(rows[1], companyCol, s.company.address, st(8, true, true));
    doc.text(rows[2], companyCol, "Adószám: " + s.company.taxNumber, st(8));
    doc.text(rows[3], companyCol, "Bankszámla: " + s.company.bankAccount, st(8));
    doc.text(rows[4], companyCol, "E-mail: " + s.company.email, st(8));
    doc.text(35, 8, "Ügyfélszolgálat: " + s.company.phone, st(8));

    // The customer block.
    const std::string townLine = f.postcode + ", " + f.town;
    const std::string streetLine = f.street + " " + f.house;
    double taxRow;
    doc.text(42, 115, f.name, st(9, true));
    // A blank second name keeps the address rows higher, and the tax number goes on row 58 instead
    // of 59.
    if (tlv::trim(f.name2).empty()) {
        doc.text(47, 115, townLine, st(9, true));
        doc.text(51, 115, streetLine, st(9, true));
        taxRow = 58;
    } else {
        doc.text(46, 115, f.name2, st(7, true));
        doc.text(50, 115, townLine, st(9, true));
        doc.text(54, 115, streetLine, st(9, true));
        taxRow = 59;
    }
    if (!tlv::trim(f.taxNumber).empty())
        doc.text(taxRow, 115, "Adószám: " + f.taxNumber, st(8, true));
    if (!tlv::trim(f.groupMemberTaxNumber).empty())
        doc.text(taxRow, 148,
                 std::string(pdf ? "" : "; ") + "Csoport tag adószáma: " + f.groupMemberTaxNumber,
                 st(8, true));

    doc.text(39, 8, "Ügyfélszám:", st(8));
    doc.text(39, 34, customerCode(f.subId), st(8, true));
    doc.text(pdf ? 47 : 42, 60, "Befizetőazonosító:", st(8, true));
    doc.text(pdf ? 52 : 46, 60, "IDS" + tlv::SUBID2LUHN(std::to_string(f.subId)), st(12, true));

    doc.text(43, 8, "Fizetés módja:", st(8));
    doc.text(43, 34, f.payMethod, st(8));
    doc.text(47, 8, "Teljesítés ideje:", st(8));
    doc.text(47, 34, f.delivery.text(), st(8));
    doc.text(51, 8, "Számla kelte:", st(8));
    doc.text(51, 34, f.date.text(), st(8));
    doc.text(55, 8, "Fizetés határideje:", st(8));
    doc.text(55, 34, f.due.text(), st(8));
    doc.text(59, 8, "Megjegyzés: ", st(8));
    doc.text(59, 25, f.comment, st(8, true));

    static const size_t kPdfWidths[] = {22, 75, 16, 36, 16, 19, 21};
    static const size_t kPaperWidths[] = {16, 75, 16, 38, 18, 19, 21};
    static const char* const kHeads[] = {"SzJ.",     "Megnevezés",  "Áfa %",     "Mennyiség",
                                         "Egységár", "Nettó érték", "Áfa összeg"};
    std::string heads;
    // Column heads are padded to fixed widths, which differ between PDF and paper, and joined into
    // one text.
    for (int i = 0; i < 7; ++i)
        heads += tlv::padRight(kHeads[i], (pdf ? kPdfWidths : kPaperWidths)[i]);
    doc.text(64, 8, heads + "Bruttó érték", st(7, true));
    doc.hline(pdf ? 67 : 68, 8, 200, 0.2);
}

void drawInvoice(Document& doc, const InvoiceSheet& s) {
    // An invoice without lines draws nothing at all, not even a header.
    if (s.lines.empty()) return;
    Layout l(doc, s);
    l.firstPage();
    long long lastLocation = -1;
    for (const InvoicePrintRecord& r : s.lines) {
        // A location header is printed whenever the location differs from the previous line's, so
        // a location that returns later gets a second header. The -1 start makes the first line
        // always get one.
        if (r.locationId != lastLocation) {
            doc.text(l.y, 8, "Szolgáltatás helye: " + r.locAddress + " " + r.oszlop,
                     st(7, false, true));
            l.y += 4;
            lastLocation = r.locationId;
        }
        drawLine(doc, l, r);
        // The break is checked after the line is drawn, so a page's last line may end below
        // kLinesBreakRow.
        if (l.y > kLinesBreakRow) l.pageBreak();
    }
    drawTotals(doc, l, s);
    drawBalanceNotice(doc, l, s);
    drawFooter(doc, l, s);
    drawPhoneDetail(doc, l, s);
    // The totals, notice, footer and detail are not checked against the page end; only the cheque
    // asks for a fresh page when the row has reached kChequeBreakRow.
    if (l.y >= kChequeBreakRow) l.pageBreak();
    drawCheque(doc, s);
}

}  // namespace billing
