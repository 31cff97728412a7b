/*
 * Builds and prints a payment receipt. receiptFor reads the payment row from the chosen ledger
 * table and refuses it when the database fails or another subscriber's payment carries the same
 * number; otherwise it adds the subscriber's current balance. receiptDocument lays out the page
 * from that Receipt using the text helpers here. BEFIZNYOM joins the lookup, the printer choice
 * and the printing, and reports each failure.
 */
#include "payments/receipt.h"

#include "billing/balance.h"
#include "billing/ledger.h"
#include "billing/statement.h"
#include "common/lists.h"
#include "common/money.h"
#include "common/session.h"
#include "common/text.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "payments/cash_desk.h"
#include "reports/amount.h"
#include "reports/output.h"
#include "ui/notifier.h"

namespace payments {

namespace {

using reports::TextStyle;

std::string nowText() {
    const tlv::LocalTime t = tlv::toLocal(tlv::Clock::now());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d.%02d.%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

}  // namespace

std::string balanceSentence(const tlv::Decimal& balance, const tlv::Date& day) {
    // The sign of the whole-forint balance picks the ending: above zero the overpayment wording,
    // below zero the debt wording. The number itself is printed without its sign, so a whole
    // balance of −7 700 reads "7 700 Ft TARTOZÁS!".
    const long long whole = billing::wholeBalance(balance).toWhole();
    std::string s = "Az ön egyenlege " + day.text() + "-n: ";
    if (whole == 0) return s + "0 Ft";
    s += reports::FTPIC(tlv::Decimal(whole < 0 ? -whole : whole)) + " Ft";
    return s + (whole > 0 ? " túlfizetés!" : " TARTOZÁS!");
}

std::string roundingText(const tlv::Decimal& amount, const std::string& tipus) {
    if (tlv::trim(tipus) != kCashType) return "";
    const long long diff = cashRounding(amount);
    // diff is computed before this test but used only when the amount is not a multiple of 5; 1
    // 232 gives a rounded 1 230 and a diff of −2.
    if (KEREKIT5FORINTRA(amount) == amount) return "";
    return "Befizetve: " + reports::FTPIC(KEREKIT5FORINTRA(amount)) +
           " Ft, kerekítés: " + std::to_string(diff) + " Ft";
}

std::string creationTimeText(const std::string& dbTime) {
    const std::string t = tlv::trim(dbTime);
    // A text shorter than 19 characters is taken as a date alone. Otherwise characters 0–9 are the
    // date and 11–18 the clock time, with the separator at 10 skipped.
    if (t.size() < 19) return tlv::Date::parse(t).text();
    return tlv::Date::parse(t.substr(0, 10)).text() + ". " + t.substr(11, 8);
}

namespace {

const char* const kPickOne = "Válassz nyomtatandó befizetést!";

std::string readFailure(const data::QueryResult& r) {
    return "A befizetés nem olvasható az adatbázisból, a nyugta nem készült el: " + r.Error();
}

}  // namespace

ReceiptLookup receiptFor(tlv::RowId id, billing::LedgerTable table) {
    ReceiptLookup out;
    // No id gives an empty lookup with no refusal, which BEFIZNYOM reports with the pick-one
    // message.
    if (id <= 0) return out;
    data::Stmt read(
        "SELECT id, sub_id, biz, datum, db, ft, megj, tipus, storno, kerekites, "
        "db_time FROM ");
    read.name(billing::ledgerTable(table))
        .add(" WHERE id = ? AND jel = ?", id, billing::kJelPayment);
    data::QueryResult r = data::SQL(read.statement());
    if (r.NetErr()) {
        out.refusal = readFailure(r);
        return out;
    }
    if (r.LastRec() == 0) return out;
    Receipt rc;
    billing::LedgerLine& p = rc.payment;
    p.id = r.FieldGet("id").toInt();
    p.sub_id = r.FieldGet("sub_id").toInt();
    p.biz = r.FieldGet("biz").trimmed();
    p.datum = r.FieldGet("datum").toDate();
    // db and ft are kept apart here; the amount on the page comes from gross() on this line.
    p.db = r.FieldGet("db").toDecimal();
    p.ft = r.FieldGet("ft").toDecimal();
    p.megj = r.FieldGet("megj").trimmed();
    p.tipus = r.FieldGet("tipus").trimmed();
    // storno is kept untrimmed, unlike the other text fields.
    p.storno = r.FieldGet("storno").str();
    p.kerekites = r.FieldGet("kerekites").toInt();
    p.db_time = r.FieldGet("db_time").trimmed();
    p.jel = billing::kJelPayment;

    // A number that another subscriber's payment carries too (a counter put back) would
    // make the receipt name two payments.
    data::Stmt shared("SELECT COUNT(*) AS n FROM ");
    shared.name(billing::ledgerTable(table))
        .add(" WHERE biz = ? AND jel = ? AND sub_id <> ?", p.biz, billing::kJelPayment, p.sub_id);
    data::QueryResult s = data::SQL(shared.statement());
    if (s.NetErr()) {
        out.refusal = readFailure(s);
        return out;
    }
    // Any count above zero refuses the receipt, whatever the other payments' amounts or dates.
    if (s.FieldGet("n").toInt() > 0) {
        out.refusal = "A(z) " + p.biz +
                      " bizonylatszámot más előfizető befizetése is viseli, ezért a nyugta nem "
                      "nyomtatható. Javíttassa a bizonylatszámokat!";
        return out;
    }
    // F_Egyenleg takes no date, and the sentence labels the balance with today's date, not the
    // payment's date.
    std::optional<tlv::Decimal> balance = billing::F_Egyenleg(p.sub_id);
    if (!balance) {
        out.refusal = "Az egyenleg nem olvasható az adatbázisból, a nyugta nem készült el.";
        return out;
    }
    rc.balance = *balance;
    out.receipt = std::move(rc);
    return out;
}

std::shared_ptr<reports::Document> receiptDocument(const Receipt& rc) {
    const billing::LedgerLine& r = rc.payment;
    const tlv::Decimal amount = r.gross();
    auto doc = std::make_shared<reports::Document>();
    doc->startPage();
    billing::CEGFEJLEC(*doc, r.sub_id, "Befizetés", "Bizonylat száma: " + r.biz);
    const std::string created = creationTimeText(r.db_time);
    // The creation time opens this line and is repeated in the footer beside the print time.
    doc->text(75, 200, created + "    " + r.megj + "     " + reports::FTPIC(amount) + "  Ft",
              TextStyle::pt(9).right());
    doc->hline(80, 5, 200, 0.2);
    doc->text(82, 200, "Azaz, " + tlv::FTKI(amount) + " Ft", TextStyle::pt(7).withItalic().right());
    doc->text(85, 10, balanceSentence(rc.balance, tlv::Date::today()), TextStyle::pt(8).withBold());
    doc->text(90, 200, roundingText(amount, r.tipus), TextStyle::pt(8).right());
    doc->text(95, 200, "KÖSZÖNJÜK A BEFIZETÉST !", TextStyle::pt(9).right());
    doc->hline(120, 150, 200, 0.1);
    doc->text(122, 175, "Aláírás", TextStyle::pt(8));
    // The picture is drawn only when a file of that name, matched without regard to case, is found
    // in the working directory.
    if (auto pic = tlv::findNoCase(tlv::workDir(), "befizetes.jpg"))
        doc->picture(pic->string(), 130, 15, 120, 180);
    doc->hline(278, 10, 200, 0.1);
    doc->text(280, 10, "Befizetve: " + created + ", Nyomtatva: " + nowText(),
              TextStyle::pt(9).withItalic());
    doc->text(280, 170, tlv::S().PROGNEV, TextStyle::pt(9).withItalic());
    doc->finish();
    return doc;
}

bool BEFIZNYOM(tlv::RowId id, billing::LedgerTable table) {
    if (id <= 0) {
        ui::error(kPickOne, "Hiba");
        return false;
    }
    ReceiptLookup found = receiptFor(id, table);
    if (!found.receipt) {
        // A lookup that found no row and carries no message of its own falls back to the pick-one
        // message.
        ui::error(found.refusal.empty() ? kPickOne : found.refusal, "Hiba");
        return false;
    }
    const Receipt& r = *found.receipt;
    std::optional<std::string> printer = reports::output().choosePrinter("");
    // A cancelled printer choice returns false with no message.
    if (!printer) return false;
    if (!reports::output().print(receiptDocument(r), {"Befizetés " + r.payment.biz, *printer})) {
        ui::error("A nyomtatás nem sikerült.");
        return false;
    }
    return true;
}

}  // namespace payments
