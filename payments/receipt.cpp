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
    const long long whole = balance.truncated();
    std::string s = "Az ön egyenlege " + day.text() + "-n: ";
    if (whole == 0) return s + "0 Ft";
    s += reports::FTPIC(tlv::Decimal(whole < 0 ? -whole : whole)) + " Ft";
    return s + (whole > 0 ? " túlfizetés!" : " TARTOZÁS!");
}

std::string roundingText(const tlv::Decimal& amount, const std::string& tipus) {
    if (tlv::trim(tipus) != kCashType) return "";
    const long long diff = cashRounding(amount);
    if (KEREKIT5FORINTRA(amount) == amount) return "";
    return "Befizetve: " + reports::FTPIC(KEREKIT5FORINTRA(amount)) +
           " Ft, kerekítés: " + std::to_string(diff) + " Ft";
}

std::string creationTimeText(const std::string& dbTime) {
    const std::string t = tlv::trim(dbTime);
    if (t.size() < 19) return tlv::Date::parse(t).text();
    return tlv::Date::parse(t.substr(0, 10)).text() + ". " + t.substr(11, 8);
}

std::optional<Receipt> receiptFor(const std::string& biz) {
    billing::LedgerLookup found = billing::lookupByNumber([&](billing::LedgerTable t) {
        data::Stmt s("SELECT sub_id, biz, datum, db * ft AS osszeg, megj, tipus, db_time FROM ");
        s.name(billing::ledgerTable(t))
            .add(" WHERE jel = 'B' AND biz = ? ORDER BY id LIMIT 1", tlv::trim(biz));
        return s.statement();
    });
    if (!found.found()) return std::nullopt;
    const data::QueryResult& r = found.rows;
    Receipt rc;
    rc.subId = r.FieldGet("sub_id").toInt();
    rc.biz = r.FieldGet("biz").trimmed();
    rc.datum = r.FieldGet("datum").toDate();
    rc.amount = r.FieldGet("osszeg").toDecimal();
    rc.megj = r.FieldGet("megj").trimmed();
    rc.tipus = r.FieldGet("tipus").trimmed();
    rc.dbTime = r.FieldGet("db_time").trimmed();
    std::optional<tlv::Decimal> balance = billing::F_Egyenleg(rc.subId);
    if (!balance) return std::nullopt;
    rc.balance = *balance;
    return rc;
}

std::shared_ptr<reports::Document> receiptDocument(const Receipt& r) {
    auto doc = std::make_shared<reports::Document>();
    doc->startPage();
    billing::CEGFEJLEC(*doc, r.subId, "Befizetés", "Bizonylat száma: " + r.biz);
    const std::string created = creationTimeText(r.dbTime);
    doc->text(75, 200, created + "    " + r.megj + "     " + reports::FTPIC(r.amount) + "  Ft",
              TextStyle::pt(9).right());
    doc->hline(80, 5, 200, 0.2);
    doc->text(82, 200, "Azaz, " + tlv::FTKI(r.amount) + " Ft",
              TextStyle::pt(7).withItalic().right());
    doc->text(85, 10, balanceSentence(r.balance, tlv::Date::today()), TextStyle::pt(8).withBold());
    doc->text(90, 200, roundingText(r.amount, r.tipus), TextStyle::pt(8).right());
    doc->text(95, 200, "KÖSZÖNJÜK A BEFIZETÉST !", TextStyle::pt(9).right());
    doc->hline(120, 150, 200, 0.1);
    doc->text(122, 175, "Aláírás", TextStyle::pt(8));
    if (auto pic = tlv::findNoCase(tlv::workDir(), "befizetes.jpg"))
        doc->picture(pic->string(), 130, 15, 120, 180);
    doc->hline(278, 10, 200, 0.1);
    doc->text(280, 10, "Befizetve: " + created + ", Nyomtatva: " + nowText(),
              TextStyle::pt(9).withItalic());
    doc->text(280, 170, tlv::S().PROGNEV, TextStyle::pt(9).withItalic());
    doc->finish();
    return doc;
}

bool BEFIZNYOM(const std::string& biz) {
    if (tlv::trim(biz).empty()) {
        ui::error("Válassz nyomtatandó befizetést!", "Hiba");
        return false;
    }
    std::optional<Receipt> r = receiptFor(biz);
    if (!r) {
        ui::error("Válassz nyomtatandó befizetést!", "Hiba");
        return false;
    }
    std::optional<std::string> printer = reports::output().choosePrinter("");
    if (!printer) return false;
    if (!reports::output().print(receiptDocument(*r), {"Befizetés " + r->biz, *printer})) {
        ui::error("A nyomtatás nem sikerült.");
        return false;
    }
    return true;
}

}  // namespace payments
