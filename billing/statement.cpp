/*
 * Reads a subscriber's ledger and company data and draws the letterhead, the invoice and payment
 * lists and the balance notice onto a reports::Document. entries runs one grouped query per ledger
 * table and list kind; drawLists and roomFor break pages by the StatementArea rows, writing a
 * continuation note at the top of each new page. The drawing functions draw on the current page,
 * so balanceNoticeDocument starts a page before the letterhead and only finishes the document when
 * every read succeeded.
 */
#include "billing/statement.h"

#include <cstdio>

#include "billing/balance.h"
#include "billing/ledger.h"
#include "common/lists.h"
#include "common/session.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "reports/amount.h"
#include "reports/output.h"
#include "subscribers/subscriber.h"

namespace billing {

namespace {

using reports::TextStyle;

std::string customerCode(tlv::RowId id) {
    char buf[32];
    // For example id 42 gives "ID000042"; ids longer than six digits print in full.
    std::snprintf(buf, sizeof buf, "ID%06lld", id);
    return buf;
}

// A missing index gives "", so short UGYFELADAT or company vectors print blank text.
std::string element(const std::vector<std::string>& v, size_t i) {
    return i < v.size() ? v[i] : std::string();
}

std::string forints(const tlv::Decimal& amount) {
    return reports::FTPIC(amount) + " Ft";
}

// The lists of one ledger table. Invoice lines count db × ft, payments ft, as the balance does.
std::optional<std::vector<StatementEntry>> entries(LedgerTable table, bool invoices,
                                                   tlv::RowId subId) {
    // Grouping by mark and number lists each document once, dated by its earliest row with its
    // rows summed: an invoice with rows 2 × 500 and 1 × 300 shows as 1300. Order is by date, then
    // by number as an integer.
    data::Stmt s("SELECT biz, MIN(datum) AS datum, ");
    s.add(invoices ? "SUM(db * ft)" : "SUM(ft)").add(" AS osszeg FROM ").name(ledgerTable(table));
    s.add(" WHERE sub_id = ? AND ", subId)
        .add(invoices ? "jel = 'S'" : "jel IN ('B', 'Z')")
        .add(" AND ")
        .add(kValidRowSql)
        .add(" GROUP BY jel, biz ORDER BY datum, CONVERT(biz, UNSIGNED)");
    data::QueryResult r = data::SQL(s.statement());
    // A network error gives nullopt rather than an empty list, so callers can tell "no rows" from
    // "not read".
    if (r.NetErr()) return std::nullopt;
    std::vector<StatementEntry> out;
    for (const data::Row& row : r.rows())
        out.push_back({row.FieldGet("datum").toDate(), row.FieldGet("biz").trimmed(),
                       row.FieldGet("osszeg").toDecimal()});
    return out;
}

tlv::Decimal total(const std::vector<StatementEntry>& list) {
    tlv::Decimal t;
    for (const StatementEntry& e : list) t += e.amount;
    return t;
}

// Two lists side by side, one line per index of the longer, 4 mm apart, a new page when
// a line reaches the page end. Returns the row under the last line.
double drawLists(reports::Document& doc, const std::vector<StatementEntry>& left,
                 const std::vector<StatementEntry>& right, double row, const StatementArea& area) {
    const TextStyle small = TextStyle::pt(6);
    const size_t n = std::max(left.size(), right.size());
    for (size_t i = 0; i < n; ++i) {
        // The break check comes before each line: with the defaults, a line due at row 270 moves
        // to a new page, under the note at 30, at row 34.
        if (row >= area.pageEndRow) {
            doc.startPage();
            doc.text(area.continueRow, 10, " folytatás...", small);
            row = area.continueRow + 4;
        }
        // Left list at x 10, 25 and amount right-aligned to 50; right list at 70, 90 and 115. The
        // shorter list leaves blank lines.
        if (i < left.size()) {
            doc.text(row, 10, left[i].datum.text(), small);
            doc.text(row, 25, left[i].biz, small);
            doc.text(row, 50, forints(left[i].amount), TextStyle::pt(6).right());
        }
        if (i < right.size()) {
            doc.text(row, 70, right[i].datum.text(), small);
            doc.text(row, 90, right[i].biz, small);
            doc.text(row, 115, forints(right[i].amount), TextStyle::pt(6).right());
        }
        row += 4;
    }
    return row;
}

// A heading that would land past the page end starts a new page.
double roomFor(reports::Document& doc, double row, const StatementArea& area) {
    // The same break rule for a single heading or total line, e.g. row 272 becomes row 34 on a new
    // page.
    if (row < area.pageEndRow) return row;
    doc.startPage();
    doc.text(area.continueRow, 10, " folytatás...", TextStyle::pt(6));
    return area.continueRow + 4;
}

}  // namespace

// ---- letterhead ---------------------------------------------------------------------

Letterhead letterheadFor(tlv::RowId subId, const std::string& title, const std::string& subtitle) {
    Letterhead h;
    h.title = title;
    h.subtitle = subtitle;
    h.company = tlv::S().CEGTOMB;
    h.subId = subId;
    // UGYFELADAT: postcode + town, street + house number, id, name, name2, ..., phone (12),
    // ..., tax number (14).
    const std::vector<std::string> u = subscribers::UGYFELADAT(std::to_string(subId));
    // UGYFELADAT's positions are 1-based in the note above, so phone (12) is index 11 and tax
    // number (14) index 13; index 2 is not used.
    h.postcodeTown = tlv::trim(element(u, 0));
    h.streetHouse = tlv::trim(element(u, 1));
    h.name = element(u, 3);
    h.name2 = element(u, 4);
    h.phone = element(u, 11);
    h.taxNumber = element(u, 13);
    // The logo is found case-insensitively; when absent, logo stays "" and no picture is drawn.
    if (auto logo = tlv::findNoCase(tlv::workDir(), "ceges.jpg")) h.logo = logo->string();
    return h;
}

double drawLetterhead(reports::Document& doc, const Letterhead& h, double firstCustomerRow,
                      bool withPhone) {
    if (!h.logo.empty()) doc.picture(h.logo, 5, 10, 30, 27);
    doc.text(8, 200, h.title, TextStyle::pt(12).withBold().withItalic().right());
    if (!h.subtitle.empty()) doc.text(15, 200, h.subtitle, TextStyle::pt(9).withItalic().right());

    const TextStyle company = TextStyle::pt(8);
    TextStyle companyName = TextStyle::pt(8);
    companyName.withBold().withItalic();
    doc.text(5, 45, element(h.company, 0), companyName);
    doc.text(10, 45, element(h.company, 1), companyName);
    doc.text(15, 45, "Adószám: " + element(h.company, 2), company);
    doc.text(19, 45, "Bankszámla: " + element(h.company, 3), company);
    doc.text(23, 45, "E-mail: " + element(h.company, 4), company);
    doc.text(35, 10, "Ügyfélszolgálat: " + element(h.company, 5), company);

    // The customer code stays at row 45 whatever firstCustomerRow is.
    doc.text(45, 125, customerCode(h.subId), TextStyle::pt(9).withBold());

    double row = firstCustomerRow;
    std::string customer = "Ügyfél: ";
    // With a tax number, it follows the "Ügyfél:" label on the same line after 27 spaces.
    if (!h.taxNumber.empty())
        customer += std::string(27, ' ') + "( Adószáma: " + h.taxNumber + " )";
    doc.text(row, 110, customer, TextStyle::pt(9).withBold().withItalic());
    // Each line first moves 4 down: from 45, the name goes at 49, the address at 53 and 57, and
    // the rule at 61 when there is neither second name nor phone.
    auto line = [&](const std::string& text, TextStyle style) {
        row += 4;
        doc.text(row, 110, text, style);
    };
    line(h.name, TextStyle::pt(9).withBold().withItalic());
    if (!h.name2.empty()) line(h.name2, TextStyle::pt(9).withBold().withItalic());
    line(h.postcodeTown, TextStyle::pt(8).withItalic());
    line(h.streetHouse, TextStyle::pt(8).withItalic());
    if (withPhone) line(h.phone, TextStyle::pt(7).withItalic());
    row += 4;
    doc.hline(row, 10, 200, 0.1);
    return row;
}

double CEGFEJLEC(reports::Document& doc, tlv::RowId subId, const std::string& title,
                 const std::string& subtitle, double firstCustomerRow, bool withPhone) {
    return drawLetterhead(doc, letterheadFor(subId, title, subtitle), firstCustomerRow, withPhone);
}

// ---- statement body -----------------------------------------------------------------

std::optional<StatementData> statementData(tlv::RowId subId, bool withArchive) {
    StatementData d;
    d.withArchive = withArchive;
    // All three current reads must succeed or nothing is returned; the archive is read only on
    // request, and its failure also gives nullopt.
    auto inv = entries(LedgerTable::Current, true, subId);
    auto pay = entries(LedgerTable::Current, false, subId);
    std::optional<Balance> bal = EGYENLEG(subId);
    if (!inv || !pay || !bal) return std::nullopt;
    d.invoices = std::move(*inv);
    d.payments = std::move(*pay);
    d.nyito = bal->nyito;
    d.egyenleg = bal->egyenleg;
    if (withArchive) {
        auto ainv = entries(LedgerTable::Archive, true, subId);
        auto apay = entries(LedgerTable::Archive, false, subId);
        if (!ainv || !apay) return std::nullopt;
        d.archivedInvoices = std::move(*ainv);
        d.archivedPayments = std::move(*apay);
    }
    return d;
}

double drawStatement(reports::Document& doc, const StatementData& d, const StatementArea& area) {
    const double r = area.firstRow;
    TextStyle heading = TextStyle::pt(9);
    heading.withUnderline();
    doc.text(r, 10, "Számlák:", heading);
    doc.text(r, 70, "Befizetések:", heading);
    // This footnote goes at row 288 of the page current when drawing starts, not of later pages.
    doc.text(288, 200,
             "Befizetések bizonylatszámainál a \"Z\" jelű tételek az év végi záráskori "
             "egyenleget mutatják.",
             TextStyle::pt(7).withItalic().right());
    doc.text(r, 135, "Év eleji nyitó: " + forints(d.nyito), heading);
    const tlv::Decimal balance = wholeBalance(d.egyenleg);
    // A positive balance prints as overpayment, zero or negative as arrears, both as an absolute
    // amount.
    doc.text(r + 10, 135,
             (balance > tlv::Decimal(0) ? "Túlfizetés: " : "Hátralék: ") + forints(balance.abs()),
             heading);

    // The lists start 5 below the headings, the totals 1 below the last list line, and the archive
    // section a further 5 below the totals.
    double row = drawLists(doc, d.invoices, d.payments, r + 5, area);
    row = roomFor(doc, row + 1, area);
    doc.text(row, 10, "Számlák összesen: " + forints(total(d.invoices)), TextStyle::pt(9));
    doc.text(row, 70, "Befizetések összesen: " + forints(total(d.payments)), TextStyle::pt(9));
    row += 5;
    if (d.withArchive) {
        row = roomFor(doc, row + 5, area);
        TextStyle sub = TextStyle::pt(8);
        sub.withUnderline();
        doc.text(row, 10, "Elozo évek számlái:", sub);
        doc.text(row, 70, "Elozo évek befizetései:", sub);
        row = drawLists(doc, d.archivedInvoices, d.archivedPayments, row + 5, area);
    }
    return row;
}

bool FOLYOSZAMLA(reports::Document& doc, tlv::RowId subId, double firstRow, bool withArchive) {
    std::optional<StatementData> d = statementData(subId, withArchive);
    if (!d) return false;
    // Only firstRow comes from the caller; the page end and continuation rows keep the defaults
    // 270 and 30.
    StatementArea area;
    area.firstRow = firstRow;
    drawStatement(doc, *d, area);
    return true;
}

// ---- balance notice -----------------------------------------------------------------

std::shared_ptr<reports::Document> balanceNoticeDocument(tlv::RowId subId, bool withArchive) {
    auto doc = std::make_shared<reports::Document>();
    doc->startPage();
    CEGFEJLEC(*doc, subId, kBalanceNoticeTitle);
    // A failed read returns nullptr and drops the half-drawn document; finish is called only on
    // success.
    if (!FOLYOSZAMLA(*doc, subId, 75, withArchive)) return nullptr;
    doc->finish();
    return doc;
}

bool EKOZLO(tlv::RowId subId, bool withArchive) {
    // The printer is chosen before anything is read, so cancelling reads nothing.
    std::optional<std::string> printer = reports::output().choosePrinter("");
    if (!printer) return false;
    auto doc = balanceNoticeDocument(subId, withArchive);
    if (!doc) return false;
    reports::output().preview(doc, {kBalanceNoticeTitle, *printer});
    return true;
}

}  // namespace billing
