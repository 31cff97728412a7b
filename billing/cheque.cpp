/*
 * Builds a payment cheque from the subscriber's data (chequeParty) and the session's company data,
 * then draws it at fixed page positions: either the TAKSZÖV cheque, whose layout has a PDF variant
 * and a paper variant, or the yellow postal cheque printed onto pre-printed forms. CSEKKNYOMT and
 * POSTAICSEKKNYOMT run both the data lookup and the drawing inside guarded, so a std::exception is
 * logged and the calling document carries on. ECSEKK and ESARGACSEKK ask the desk for an amount
 * and a printer, then put a letterhead, the cheque and finish() on a fresh document before the
 * preview.
 */
#include "billing/cheque.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "billing/statement.h"
#include "common/codepage.h"
#include "common/lists.h"
#include "common/logs.h"
#include "common/money.h"
#include "common/session.h"
#include "common/subscriber_codes.h"
#include "common/text.h"
#include "common/workdir.h"
#include "reports/amount.h"
#include "reports/output.h"
#include "session/event_log.h"
#include "subscribers/subscriber.h"
#include "ui/notifier.h"

namespace billing {

using reports::Document;
using reports::TextStyle;
using tlv::Decimal;

std::string customerCode(long long subId) {
    char buf[32];
    // %06lld pads to at least six digits and never cuts, so 4711 gives "ID004711" and 1234567
    // gives "ID1234567"; 32 bytes hold any long long.
    std::snprintf(buf, sizeof buf, "ID%06lld", subId);
    return buf;
}

CompanyData sessionCompany() {
    const auto& c = tlv::S().CEGTOMB;
    // CEGTOMB positions 0 to 5 fill the CompanyData fields in their declared order; a shorter
    // array leaves the missing fields empty instead of reading past its end.
    auto at = [&c](size_t i) { return i < c.size() ? c[i] : std::string(); };
    return {at(0), at(1), at(2), at(3), at(4), at(5)};
}

ChequeParty chequeParty(long long subId) {
    // Expects at least six UGYFELADAT fields: 0 and 1 are the address, 3 and 4 the names, 5 the
    // postcode, and 2 is not read. Only the address parts are trimmed here; yellowNameLines trims
    // the names itself.
    std::vector<std::string> u = subscribers::UGYFELADAT(std::to_string(subId));
    ChequeParty p;
    p.subId = subId;
    p.postcodeTown = tlv::trim(u[0]);
    p.streetHouse = tlv::trim(u[1]);
    p.name = u[3];
    p.name2 = u[4];
    p.postcode = u[5];
    return p;
}

std::string sitePicture(const std::string& name) {
    auto found = tlv::findNoCase(tlv::workDir(), name);
    return found ? found->string() : std::string();
}

tlv::Date addDays(const tlv::Date& d, int days) {
    namespace c = std::chrono;
    // Goes through std::chrono calendar days, so month, year and leap-day boundaries fall out:
    // 2024-02-25 plus 8 days is 2024-03-04.
    const c::sys_days start =
        c::year_month_day{c::year{d.year}, c::month{unsigned(d.month)}, c::day{unsigned(d.day)}};
    const c::year_month_day out{start + c::days{days}};
    return {int(out.year()), int(unsigned(out.month())), int(unsigned(out.day()))};
}

tlv::Date chequeDueDate(const tlv::Date& due) {
    return due.empty() ? addDays(tlv::Date::today(), 8) : due;
}

namespace {

std::string wholeFt(const Decimal& amount) {
    return reports::picture(amount, "999 999 999");
}

TextStyle st(double size, bool bold = false, bool italic = false) {
    return TextStyle::pt(size).withBold(bold).withItalic(italic);
}

}  // namespace

std::array<std::string, 2> takszovWords(const Decimal& amount) {
    std::string words = tlv::FTKI(amount);
    if (words.empty()) words = "nulla";
    size_t dash = words.find('-');
    // Length is counted in UTF-8 characters. The dash stays at the end of the first line and also
    // starts the second one, which drawTakszovCheque strips for the one-line copy. Without a dash
    // the words stay on one line whatever their length.
    if (tlv::utf8Length(words) > 36 && dash != std::string::npos)
        return {words.substr(0, dash + 1), words.substr(dash)};
    return {words, ""};
}

namespace {

// The head of a text up to 30 characters, cut at the last blank that keeps whole words
// (a word longer than 30 characters is cut hard), and the rest after that blank.
std::pair<std::string, std::string> cutAt30(const std::string& text) {
    // Decoded to code points so the limit of 30 counts characters, not bytes.
    std::u32string t = tlv::utf8Decode(text);
    if (t.size() <= 30) return {text, ""};
    // The search covers 31 characters, so a blank right after a 30-character word still counts. A
    // blank at 0 would leave an empty head, so it is treated like no blank. Example: 35 characters
    // with the last usable blank at index 25 give a 25-character head and a 9-character rest.
    size_t blank = t.substr(0, 31).find_last_of(U' ');
    if (blank == std::u32string::npos || blank == 0)
        return {tlv::utf8Encode(t.substr(0, 30)), tlv::trim(tlv::utf8Encode(t.substr(30)))};
    return {tlv::utf8Encode(t.substr(0, blank)), tlv::utf8Encode(t.substr(blank + 1))};
}

}  // namespace

std::array<std::string, 3> yellowNameLines(const ChequeParty& p) {
    const std::string nameLine =
        tlv::utf8Upper(tlv::trim(tlv::trim(p.name) + " " + tlv::trim(p.name2)));
    // The town line is the postcode-and-town text from its fifth character on.
    const std::string town = tlv::utf8Mid(p.postcodeTown, 5);
    const std::string street = tlv::utf8Upper(p.streetHouse);
    // A long name takes the first two lines, cut at 30 twice, and anything after that is dropped.
    // Town and street then share the third line.
    if (tlv::utf8Length(nameLine) <= 30) return {nameLine, tlv::utf8Upper(town), street};
    auto [first, rest] = cutAt30(nameLine);
    return {first, cutAt30(rest).first, tlv::utf8Upper(town + ", " + p.streetHouse)};
}

void drawTakszovCheque(Document& doc, const Cheque& c, bool pdfForm) {
    // abs() drops the sign, so a negative amount prints the same as a positive one.
    const Decimal amount = Decimal(c.amount.abs().toWhole());
    const std::string ft = "***" + wholeFt(amount) + " Ft***";
    const auto words = takszovWords(amount);
    const std::string fullWords = words[0] + (words[1].empty() ? "" : words[1].substr(1));
    const std::string due = chequeDueDate(c.due).text();
    const std::string code = "IDS" + tlv::SUBID2LUHN(std::to_string(c.party.subId));
    const std::string pic = sitePicture("csekk.png");
    // The site picture is only drawn when the file is found; otherwise its area stays empty.
    if (!pic.empty()) doc.picture(pic, 205, 6, 87, 200);

    // The paper form sits 2-4 mm higher than the PDF form on the pre-cut sheet.
    struct Rows {
        // Each value is the vertical position of one printed item; the second text() argument is
        // the column. left and right hold the customer's four lines, and companyMid and
        // companyBottom hold the company name and address.
        double amount, words1, words2, wordsRight, due, idLabel, idValue, codeRow, commentLabel,
            comment;
        std::array<double, 4> left;
        std::array<double, 2> companyMid;
        std::array<double, 4> right;
        std::array<double, 2> companyBottom;
    };
    // The aggregate initialisers follow the member order of Rows, so reordering the members shifts
    // every item.
    static const Rows kPdf{215,
                           223,
                           227,
                           223,
                           240,
                           235,
                           241,
                           235,
                           220,
                           224,
                           {252, 255, 260, 263},
                           {254, 259},
                           {258, 262, 268, 272},
                           {275, 279}};
    static const Rows kPaper{212,
                             221,
                             225,
                             220,
                             235,
                             232,
                             236,
                             232,
                             217,
                             222,
                             {249, 254, 258, 261},
                             {251, 256},
                             {256, 260, 265, 269},
                             {272, 276}};
    const Rows& r = pdfForm ? kPdf : kPaper;

    // The amount is printed right-aligned twice, at columns 37 and 96.
    doc.text(r.amount, 37, ft, st(9, true).right());
    doc.text(r.amount, 96, ft, st(9, true).right());
    // " forint" goes after the last line actually used.
    if (words[1].empty()) {
        doc.text(r.words1, 9, words[0] + " forint", st(7, false, true));
    } else {
        doc.text(r.words1, 9, words[0], st(7, false, true));
        doc.text(r.words2, 9, words[1] + " forint", st(7, false, true));
    }
    // The right-hand column always gets the words as one line, with the second part's repeated
    // dash removed.
    doc.text(r.wordsRight, 71, fullWords + " forint", st(7, false, true));
    doc.text(r.due, 10, due, st(10));
    doc.text(r.idLabel, 71, "Befizetőazonosító:", st(8, true));
    doc.text(r.idValue, 71, code, st(12, true));
    doc.text(r.codeRow, 105, "Ügyfélszám: " + customerCode(c.party.subId), st(9, true, true));
    doc.text(r.commentLabel, 150, "Megjegyzés:", st(8));
    doc.text(r.comment, 150, c.comment, st(7));
    const std::array<std::string, 4> customer{c.party.name, c.party.name2, c.party.postcodeTown,
                                              c.party.streetHouse};
    for (size_t i = 0; i < 4; ++i) doc.text(r.left[i], 8, customer[i], st(7, true));
    doc.text(r.companyMid[0], 70, c.company.name, st(8, true));
    doc.text(r.companyMid[1], 70, c.company.address, st(8, true));
    for (size_t i = 0; i < 4; ++i) doc.text(r.right[i], 135, customer[i], st(i < 2 ? 9 : 8, true));
    doc.text(r.companyBottom[0], 8, c.company.name, st(8));
    doc.text(r.companyBottom[1], 8, c.company.address, st(8));
}

void drawYellowCheque(Document& doc, const Cheque& c, OutputMode mode) {
    const Decimal amount = Decimal(c.amount.abs().toWhole());
    // A printer prints onto the pre-printed form, so the form's image only goes into preview and
    // PDF output.
    if (mode != OutputMode::Printer) {
        const std::string pic = sitePicture("sargacsekk_minta.jpg");
        if (!pic.empty()) doc.picture(pic, 191, 0, 108, 210);
    }
    const std::string stars = "***" + wholeFt(amount) + "***";
    doc.text(200.4, 4, stars, st(12));
    doc.text(200.4, 69, stars, st(12));
    auto words = tlv::FTKICSEKK(amount);
    // When FTKICSEKK gives nothing, "NULLA" fills the first line. The stars frame the two lines:
    // one before the first, one after the second.
    if (words[0].empty() && words[1].empty()) words[0] = "NULLA";
    for (double col : {6.0, 71.0}) {
        doc.text(212, col, "*" + words[0], st(7, true));
        doc.text(218, col, words[1] + "*", st(7, true));
    }
    const std::string due = chequeDueDate(c.due).text();
    doc.text(231, 36, due, st(9, true));
    doc.text(235, 37, customerCode(c.party.subId), st(8, true));
    doc.text(234, 69, tlv::SUBID2LUHN(std::to_string(c.party.subId)), st(12));
    const auto lines = yellowNameLines(c.party);
    for (size_t i = 0; i < 3; ++i)
        for (double col : {8.0, 143.0}) doc.text(248 + 4.0 * i, col, lines[i], st(8, true));
    doc.text(261, 10.5, c.party.postcode, st(9, true));
    doc.text(264, 143, c.party.postcode, st(9, true));
    // The stub column at 157 repeats the customer code, the due date and the invoice number.
    doc.text(206.3, 157, "Azon: " + customerCode(c.party.subId), st(8));
    doc.text(210.3, 157, "Fiz.hat: " + due, st(8));
    doc.text(214.3, 157, "Számlaszám: " + c.invoiceNumber, st(8));
}

namespace {

void chequeFailed(long long subId, const std::string& what) {
    // One event-log entry, then two lines in CsekkNyomt.log: the subscriber, then the subscriber
    // with the exception text.
    session::ESEMENYNAPLO("CsekkNyomt()",
                          "TRY: Nem sikerült csekket nyomtatni a számlára. CsekkNyomt.log -ban "
                          "olvasható a hiba oka.",
                          std::to_string(subId), "error");
    tlv::SQLLOG("Csekk nyomtatási hiba, ügyfél: " + std::to_string(subId), "CsekkNyomt.log");
    tlv::SQLLOG("Ügyfél: " + std::to_string(subId) + " hiba: " + what, "CsekkNyomt.log");
}

template <typename Draw>
void guarded(long long subId, Draw draw) {
    // Only std::exception is caught; anything else propagates. Text drawn before the throw stays
    // on the page.
    try {
        draw();
    } catch (const std::exception& e) {
        chequeFailed(subId, e.what());
    }
}

}  // namespace

void CSEKKNYOMT(Document& doc, long long subId, const Decimal& amount, const std::string& comment,
                const tlv::Date& due, bool pdf) {
    guarded(subId, [&] {
        // The TAKSZÖV cheque carries no invoice number, so that field is empty.
        Cheque c{chequeParty(subId), amount, comment, due, "", sessionCompany()};
        drawTakszovCheque(doc, c, pdf);
    });
}

void POSTAICSEKKNYOMT(Document& doc, long long subId, const Decimal& amount,
                      const std::string& comment, const tlv::Date& due,
                      const std::string& invoiceNumber, OutputMode mode) {
    guarded(subId, [&] {
        Cheque c{chequeParty(subId), amount, comment, due, invoiceNumber, sessionCompany()};
        drawYellowCheque(doc, c, mode);
    });
}

namespace {

void blankCheque(bool yellow) {
    const std::string sub = tlv::trim(subscribers::currentSubscriber());
    // Each step needs the one before: a chosen subscriber, a typed amount, then a printer.
    // Cancelling the input or the printer choice returns without a message.
    if (sub.empty()) return ui::info("Válaszd ki az ügyfelet!", "!");
    std::optional<std::string> typed =
        ui::notifier().input("Add meg az összeget", "Összeg megadása", "0", false);
    if (!typed) return;
    std::optional<Decimal> amount = Decimal::parse(*typed);
    // Zero passes, so a cheque for "nulla" can be made; a negative or unparsable amount is
    // rejected with the typed text shown.
    if (!amount || amount->isNegative()) return ui::error("Az összeg nem szám: " + *typed);
    std::optional<std::string> printer = reports::output().choosePrinter("");
    if (!printer) return;
    // std::atoll reads the leading digits of the trimmed subscriber text; text without them gives
    // 0.
    const long long subId = std::atoll(sub.c_str());
    auto doc = std::make_shared<Document>();
    CEGFEJLEC(*doc, subId, "Csekk");
    if (yellow)
        POSTAICSEKKNYOMT(*doc, subId, *amount, "", {}, "", OutputMode::Preview);
    else
        CSEKKNYOMT(*doc, subId, *amount, "", {}, false);
    // finish() closes the document before the preview gets it with the chosen printer's name.
    doc->finish();
    reports::output().preview(doc, {"Csekk", *printer});
}

}  // namespace

void ECSEKK() {
    blankCheque(false);
}

void ESARGACSEKK() {
    blankCheque(true);
}

}  // namespace billing
