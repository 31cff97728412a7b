/*
 * Checks and stores payments typed at the cash desk, and computes the change and the 5-forint cash
 * rounding. A new payment goes from BEFIZMENT straight to billing::writePayment, which returns its
 * number and id. A correction is first loaded by paymentForCorrection. At save, inside a ledger
 * unit, readPayment locks the row and correctionRefusal is applied a second time before the
 * UPDATE. Type labels are matched to stored types through storedType, against either the cash-desk
 * list or the bank labels.
 */
#include "payments/cash_desk.h"

#include "billing/ledger.h"
#include "common/text.h"
#include "data/sql.h"
#include "reports/amount.h"
#include "session/rights.h"
#include "session/system_params.h"
#include "ui/notifier.h"

namespace payments {

namespace {

const char* const kNoPayment = "Válassz befizetést!";
const char* const kCancelled = "Rontott tételt nem módosíthat!";
const char* const kImportOnly = "Nem javítható tétel!";
const char* const kNegativeRefused =
    "Új befizetés összege nem lehet negatív! Visszafizetést VISSZAUTALÁS típussal rögzítsen.";
const char* const kBankTypeRefused =
    "Bank típusú befizetést csak a pénztári bankválasztás jogával rögzíthet!";

bool mayUseBankList() {
    return session::JOGOSULT(1) == 1;
}

}  // namespace

// ---- amounts ------------------------------------------------------------------------

tlv::Decimal KEREKIT5FORINTRA(const tlv::Decimal& amount) {
    return tlv::Decimal::divide(amount, 5, 0) * 5;
}

long long cashRounding(const tlv::Decimal& amount) {
    // Example: 1 237 is rounded to 1 235, which gives −2; a cash amount that is already a multiple
    // of 5 gives 0.
    return (KEREKIT5FORINTRA(amount) - amount).truncated();
}

Change ONCHANGE_VISSZAJAROKISZAMOL(const tlv::Decimal& given, const tlv::Decimal& toPay) {
    Change c;
    c.amount = (given - toPay).toWhole();
    // Zero counts as enough money given, so it shows on green; 2 000 given against 1 235 to pay
    // gives 765.
    c.background = c.amount < 0 ? tlv::S().SZIN_PIROS : tlv::Rgb{0, 128, 0};
    return c;
}

// ---- types --------------------------------------------------------------------------

std::string storedType(const std::string& type) {
    // Trailing blanks are dropped so that the result compares equal to the trimmed tipus read back
    // from the database; "PTAR" stays "PTAR".
    return tlv::rtrim(tlv::padRight(type, 6));
}

std::vector<std::string> cashDeskTypes() {
    return tlv::S().BEFIZTIPUSOK;
}

std::vector<std::string> bankLabels() {
    // The CSOPFIZ list takes precedence. Only when it is empty is the system text "T_Bank" read,
    // and a missing text gives an empty list.
    if (!tlv::S().CSOPFIZ.empty()) return tlv::S().CSOPFIZ;
    return session::GETSYSTEMTEXTTOARRAY(1, "T_Bank").value_or(std::vector<std::string>{});
}

std::string typeFor(const std::vector<std::string>& list, const std::string& stored) {
    // The first entry whose stored form equals the trimmed value wins, so two labels that share a
    // stored form always resolve to the earlier one.
    const std::string s = tlv::trim(stored);
    for (const std::string& t : list)
        if (storedType(t) == s) return t;
    return "";
}

bool isCashDeskType(const std::string& stored) {
    return !typeFor(cashDeskTypes(), stored).empty();
}

bool isImportOnly(const std::string& stored) {
    const std::string s = tlv::trim(stored);
    return s == "UGROTP" || s == "SCSEKK";
}

// ---- reading and refusing -----------------------------------------------------------

std::optional<StoredPayment> readPayment(tlv::RowId id, bool* readFailed, bool forUpdate) {
    if (readFailed) *readFailed = false;
    // A zero or negative id means nothing was picked. It gives nullopt with readFailed left false,
    // the same as a missing row, so callers show the pick-one refusal.
    if (id <= 0) return std::nullopt;
    // With forUpdate, the row stays locked until the enclosing transaction ends, so it cannot
    // change between the recheck and the UPDATE. The amount comes back as db * ft.
    data::QueryResult r = data::SQL(data::sqlf(
        std::string("SELECT id, sub_id, biz, datum, db * ft AS osszeg, megj, tipus, storno, "
                    "kerekites, db_time FROM invoices WHERE id = ? AND jel = 'B'") +
            (forUpdate ? " FOR UPDATE" : ""),
        id));
    if (r.NetErr()) {
        if (readFailed) *readFailed = true;
        return std::nullopt;
    }
    if (r.LastRec() == 0) return std::nullopt;
    StoredPayment p;
    p.id = r.FieldGet("id").toInt();
    p.subId = r.FieldGet("sub_id").toInt();
    p.biz = r.FieldGet("biz").trimmed();
    p.datum = r.FieldGet("datum").toDate();
    p.amount = r.FieldGet("osszeg").toDecimal();
    p.megj = r.FieldGet("megj").trimmed();
    p.tipus = r.FieldGet("tipus").trimmed();
    p.storno = r.FieldGet("storno").trimmed();
    p.kerekites = r.FieldGet("kerekites").toInt();
    p.dbTime = r.FieldGet("db_time").trimmed();
    return p;
}

std::string correctionRefusal(const std::optional<StoredPayment>& p) {
    // The checks run in a fixed order and the first that applies gives the message: missing,
    // cancelled (storno "F"), archive guard, then import-only.
    if (!p) return kNoPayment;
    if (p->storno == "F") return kCancelled;
    if (std::string guard = billing::archiveGuard(p->datum); !guard.empty()) return guard;
    if (isImportOnly(p->tipus)) return kImportOnly;
    return "";
}

std::vector<PaymentChoice> paymentChoices(tlv::RowId subId) {
    data::QueryResult r = data::SQL(
        data::sqlf("SELECT id, biz, datum, db * ft AS osszeg, tipus, storno FROM invoices "
                   "WHERE sub_id = ? AND jel = 'B' ORDER BY datum DESC, id DESC",
                   subId));
    std::vector<PaymentChoice> out;
    for (const data::Row& row : r.rows()) {
        PaymentChoice c;
        c.id = row.FieldGet("id").toInt();
        c.biz = row.FieldGet("biz").trimmed();
        c.text = c.biz + "  " + row.FieldGet("datum").toDate().text() + "  " +
                 reports::FTPIC(row.FieldGet("osszeg").toDecimal()) + " Ft  " +
                 row.FieldGet("tipus").trimmed();
        if (row.FieldGet("storno").trimmed() == "F") c.text += "  RONTOTT";
        out.push_back(std::move(c));
    }
    return out;
}

// ---- the form -----------------------------------------------------------------------

PaymentForm newPayment(tlv::RowId subId) {
    PaymentForm f;
    f.subId = subId;
    f.datum = tlv::Date::today();
    return f;
}

std::optional<PaymentForm> paymentForCorrection(tlv::RowId subId, tlv::RowId paymentId) {
    bool failed = false;
    std::optional<StoredPayment> p = readPayment(paymentId, &failed);
    if (failed) return std::nullopt;  // the data layer has told the clerk
    if (std::string refusal = correctionRefusal(p); !refusal.empty()) {
        ui::info(refusal, "Hiba");
        return std::nullopt;
    }
    PaymentForm f;
    f.subId = subId;
    f.paymentId = p->id;
    f.biz = p->biz;
    f.datum = p->datum;
    f.amount = p->amount;
    f.megj = p->megj;
    f.storedType = p->tipus;
    // A stored type that is not in the cash-desk list is taken as a bank label, so the form opens
    // on the bank list and the window keeps it there.
    f.bankList = !isCashDeskType(p->tipus);
    f.type = typeFor(f.bankList ? bankLabels() : cashDeskTypes(), p->tipus);
    // A label no longer configured still shows what the row holds.
    if (f.type.empty()) f.type = p->tipus;
    return f;
}

// ---- saving -------------------------------------------------------------------------

namespace {

long long roundingFor(const std::string& type, const tlv::Decimal& amount) {
    return type == kCashType ? cashRounding(amount) : 0;
}

// The correction, as one unit: the row read again (locked) and refused again, then written.
// storno is left as it is.
std::string correctionUnit(const PaymentForm& f, const std::string& type) {
    bool failed = false;
    // The row is read again under lock at save time, so a cancellation, archiving or type change
    // made after the form was opened is refused here instead of being overwritten.
    std::optional<StoredPayment> p = readPayment(f.paymentId, &failed, true);
    if (failed) return "A befizetés nem olvasható, a javítás nem történt meg.";
    if (std::string refusal = correctionRefusal(p); !refusal.empty()) return refusal;
    // db is set to 1 and ft to the amount, so db * ft equals the form's amount. The rounding is
    // recomputed for the new type, and a change away from cash sets it to 0.
    data::QueryResult r = data::SQL(data::sqlf(
        "UPDATE invoices SET sub_id = ?, datum = ?, db = 1, ft = ?, megj = ?, tipus = ?, "
        "kerekites = ? WHERE id = ? AND jel = 'B'",
        f.subId, f.datum, f.amount, f.megj, type, roundingFor(type, f.amount), f.paymentId));
    if (r.NetErr()) return "A befizetés javítása nem sikerült: " + r.Error();
    return "";
}

}  // namespace

bool BEFIZMENT(PaymentForm& form) {
    // Zero is refused for new payments and corrections alike.
    if (form.amount.isZero()) {
        ui::error("Nem adott meg összeget...", "Hiba");
        return false;
    }
    // The type is checked on its own, whatever the date: no payment is stored without one.
    const std::string type = storedType(tlv::trim(form.type));
    if (type.empty()) {
        ui::info("Kérem válasszon befizetés típust!", "Figyelmeztetés");
        return false;
    }
    // A new payment below zero would raise the debt it is meant to pay; only money paid
    // back to the subscriber is entered so. A correction keeps its own checks.
    if (form.isNew() && form.amount.isNegative() && type != kRefundType) {
        // Reached, for example, by a new −500 as PTAR. A new −500 as VISSZA passes, and a
        // correction to −500 of any type is not stopped here.
        ui::error(kNegativeRefused, "Hiba");
        return false;
    }
    // A bank label needs right 1 whatever the screen showed; a correction may keep the
    // label its row already had.
    const bool keepsStoredLabel = !form.isNew() && type == tlv::trim(form.storedType);
    if (!isCashDeskType(type) && !keepsStoredLabel && !mayUseBankList()) {
        ui::info(kBankTypeRefused, "Hiba");
        return false;
    }
    // This is only a notice: a date in another year is still saved.
    if (form.datum.year != tlv::Date::today().year)
        ui::info("Nem ezévi dátumot adta meg, ha nem ezt szeretné, javítsa a bizonylatot!",
                 "Talán hiba");

    std::string error;
    if (form.isNew()) {
        billing::Payment p;
        p.sub_id = form.subId;
        p.datum = form.datum;
        p.ft = form.amount;
        p.megj = form.megj;
        p.tipus = type;
        p.kerekites = roundingFor(type, form.amount);
        const billing::PaymentWrite w = billing::writePayment(p);
        error = w.error;
        // The number and id are written back only on success. After a failed write, paymentId
        // stays 0 and the form is still new.
        if (w.ok()) {
            form.biz = w.number;
            form.paymentId = w.id;
        }
    } else {
        // The lambda captures form and type by reference. Its returned message, empty on success,
        // becomes error.
        error = billing::runLedgerUnit([&] { return correctionUnit(form, type); });
    }
    if (!error.empty()) {
        ui::info(error, "Hiba");
        return false;
    }
    return true;
}

}  // namespace payments
