#include "billing/invoice_generation.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

#include "billing/cheque.h"
#include "billing/pdf_archive.h"
#include "common/codepage.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "reports/amount.h"
#include "session/event_log.h"
#include "ui/notifier.h"

namespace billing {

namespace {

const char* const kSubscriberColumns =
    "SELECT subs.id, subs.name AS nev, subs.name2 AS nev1, cities.irsz, cities.name AS varos, "
    "subs.kerulet, streets.name AS utca, streets.kozterulet_neve, streets.kozterulet_tipusa, "
    "subs.hsz, NULLIF(subs.hazszam, 0) AS hazszam, subs.epulet, subs.lepcsohaz, subs.szint, "
    "subs.ajto, subs.hrsz, subs.adoszam, "
    "subs.groupMemberTaxNumber, subs.communityVatNumber, subs.tipus, subs.fizmod, "
    "subs.szla_kezbesites, subs.email FROM subs ";

InvoiceSubscriber subscriberOf(const data::Row& r) {
    auto t = [&](const char* n) { return r.FieldGet(n).trimmed(); };
    InvoiceSubscriber s;
    s.id = r.FieldGet("id").toInt();
    s.customer = customerOf(r, true);
    s.tipus = t("tipus");
    s.fizmod = t("fizmod");
    s.kezbesites = t("szla_kezbesites");
    s.email = t("email");
    s.groupMemberTaxNumber = t("groupMemberTaxNumber");
    s.communityVatNumber = t("communityVatNumber");
    return s;
}

std::string companyAccount() {
    const auto& c = tlv::S().CEGTOMB;
    return c.size() > 3 ? tlv::trim(c[3]) : "";
}

InvoiceHeader headerFor(const InvoiceSubscriber& s) {
    InvoiceHeader h;
    h.sub_id = s.id;
    h.customer = s.customer;
    h.groupMemberTaxNumber = s.groupMemberTaxNumber;
    h.communityVatNumber = s.communityVatNumber;
    h.sub_tipus = s.tipus;
    h.szla_kezbesites = s.kezbesites;
    h.ceg_bankszla = companyAccount();
    // Every invoice is reported to the tax authority; the reporting sends it.
    h.HaveToUploadToNAV = true;
    h.UploadedToNAV = 0;
    return h;
}

long daysBetween(const tlv::Date& from, const tlv::Date& to) {
    using namespace std::chrono;
    auto days = [](const tlv::Date& d) {
        return sys_days(year_month_day(year(d.year), month(static_cast<unsigned>(d.month)),
                                       day(static_cast<unsigned>(d.day))));
    };
    return (days(to) - days(from)).count();
}

std::string claimOwner() {
    const auto& s = tlv::S();
    return s.AUSER.usernev + "@" + s.CGEPNEV;
}

// A claim not refreshed for this long belongs to a run that is gone.
constexpr int kStaleClaimMinutes = 10;

struct BatchRow {
    tlv::RowId id = 0;
    long long cityId = 0;
    std::string town, cycle;
    int status = 0;
};

std::optional<BatchRow> readBatchRow(tlv::RowId id, std::string* error) {
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT f.id, f.city_id, f.billing_cycle, f.status, IFNULL(cities.name, '') AS town "
        "FROM cities_for_invoices f LEFT JOIN cities ON cities.id = f.city_id WHERE f.id = ?",
        id));
    if (r.NetErr()) {
        *error = "A számlázandó település beolvasása nem sikerült: " + r.Error();
        return std::nullopt;
    }
    if (r.LastRec() == 0) {
        *error = "A számlázandó település sora már nincs meg (#" + std::to_string(id) + ").";
        return std::nullopt;
    }
    BatchRow b;
    b.id = id;
    b.cityId = r.FieldGet("city_id").toInt();
    b.cycle = r.FieldGet("billing_cycle").trimmed();
    b.status = static_cast<int>(r.FieldGet("status").toInt());
    b.town = r.FieldGet("town").trimmed();
    return b;
}

// Claims the row for this workstation; "" or why not.
std::string claimBatchRow(const BatchRow& b) {
    const std::string me = claimOwner();
    data::QueryResult u = data::SQL(data::sqlf(
        "UPDATE cities_for_invoices SET claimed_by = ?, claimed_at = NOW() WHERE id = ? AND "
        "status = 0 AND (claimed_by = '' OR claimed_by = ? OR claimed_at IS NULL OR "
        "claimed_at < NOW() - INTERVAL ? MINUTE)",
        me, b.id, me, kStaleClaimMinutes));
    if (u.NetErr()) return "A település lefoglalása nem sikerült: " + u.Error();
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT claimed_by, claimed_at, status FROM cities_for_invoices WHERE id = ?", b.id));
    if (r.NetErr() || r.LastRec() == 0) return "A település lefoglalása nem sikerült: " + r.Error();
    if (r.FieldGet("status").toInt() != 0)
        return "A(z) " + b.town + " település számlái már elkészültek.";
    const std::string owner = r.FieldGet("claimed_by").trimmed();
    if (owner != me)
        return "A(z) " + b.town + " település számlázását most " + owner + " futtatja (" +
               r.FieldGet("claimed_at").trimmed() +
               "). Két munkahely egyszerre nem számlázhatja ugyanazt a települést.";
    return "";
}

void releaseBatchRow(tlv::RowId id) {
    data::SQL(data::sqlf("UPDATE cities_for_invoices SET claimed_by = '' WHERE id = ? AND "
                         "claimed_by = ?",
                         id, claimOwner()));
}

// The claim is this run's lease on the row: refreshed before and after every long wait
// (a taxpayer query, a PDF) and with every unit. Once a run waited past the stale time
// another workstation may have taken the row over; then this run must stop, not go on
// invoicing beside it. True while the row is still ours (and open).
bool refreshClaim(tlv::RowId id) {
    const std::string me = claimOwner();
    data::QueryResult u = data::SQL(data::sqlf(
        "UPDATE cities_for_invoices SET claimed_at = NOW() WHERE id = ? AND claimed_by = ? "
        "AND status = 0",
        id, me));
    if (u.NetErr()) return false;
    if (u.affectedRows() == 1) return true;
    // Refreshed twice within a second: nothing changed, so look.
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT COUNT(*) FROM cities_for_invoices WHERE id = ? AND claimed_by = ? AND status = 0",
        id, me));
    return !r.NetErr() && r.FieldGet(1).toInt() == 1;
}

std::string claimLostText(tlv::RowId id, const std::string& town) {
    data::QueryResult r =
        data::SQL(data::sqlf("SELECT claimed_by FROM cities_for_invoices WHERE id = ?", id));
    const std::string owner = r.NetErr() ? "" : r.FieldGet(1).trimmed();
    return "A(z) " + town + " település számlázása megállt: a futás túl sokáig várt, és " +
           (owner.empty() ? std::string("közben egy másik munkahely") : owner) +
           " átvette a település számlázását. Ez a munkahely ezért nem készít több számlát "
           "ehhez a településhez; az eddig elkészültek megmaradtak. Ellenőrizze a település "
           "állapotát, mielőtt újra elindítja!";
}

// The batch row's counters of the invoices of a unit, written first inside the unit: the
// row must still be claimed by this run (one row changed), which also refreshes the claim
// and holds the row until the unit ends, so a run taking over waits for it and then sees
// its invoices. kClaimLost when the row is no longer ours.
constexpr const char* kClaimLost = "\x01claim";
std::string countOnBatchRow(tlv::RowId rowId, const std::vector<InvoiceDraft>& drafts) {
    std::map<std::string, int> byMode;
    for (const InvoiceDraft& d : drafts)
        if (const char* col = batchModeCounter(d.header.szla_kezbesites)) ++byMode[col];
    data::Stmt s;
    s.add("UPDATE cities_for_invoices SET count_invoices = count_invoices + ?, "
          "claimed_at = NOW()",
          static_cast<int>(drafts.size()));
    for (const auto& [col, n] : byMode)
        s.add(", ").name(col).add(" = ").name(col).add(" + ?", n);
    s.add(" WHERE id = ? AND claimed_by = ? AND status = 0", rowId, claimOwner());
    data::QueryResult r = data::SQL(s.statement());
    if (r.NetErr()) return "A település számlaszámlálóinak növelése nem sikerült: " + r.Error();
    return r.affectedRows() == 1 ? "" : kClaimLost;
}

// Makes and archives the PDF of an e-mailed batch invoice; true when it was archived.
bool makeBatchPdf(const std::string& number, tlv::RowId subId) {
    PdfInvoiceResult pdf = makePdfInvoice(number);
    if (!pdf.ok && pdf.file.empty())
        // The archive writes its own event for a file it could not write or found there.
        session::ESEMENYNAPLO("PdfSzamla()",
                              "Nem sikerült létrehozni a SZAMLA_" + number + ".pdf filet! " +
                                  pdf.message,
                              subId, "error");
    return pdf.ok;
}

// A batch unit holds at most this many invoices, or what was prepared in this long (a
// taxpayer query may be slow): the counter row stays locked only for a short write.
constexpr size_t kUnitInvoices = 250;
constexpr std::chrono::milliseconds kUnitPreparing{500};

// The invoices of a batch row waiting for their unit, and how the row's run went so far.
class BatchWriter {
  public:
    BatchWriter(tlv::RowId rowId, std::string town, BatchRowOutcome& out)
        : rowId_(rowId), town_(std::move(town)), out_(out) {}

    void add(InvoiceDraft d) {
        if (pending_.empty()) started_ = std::chrono::steady_clock::now();
        pending_.push_back(std::move(d));
        flushIfDue();
    }

    // A full unit, or one waiting for too long (slow checks of the subscribers after it).
    void flushIfDue() {
        if (pending_.size() >= kUnitInvoices ||
            (!pending_.empty() && std::chrono::steady_clock::now() - started_ >= kUnitPreparing))
            flush();
    }

    // Writes the waiting invoices as one unit; when the server refuses it, one unit each, so
    // only a faulty invoice is left out (and logged). A unit whose outcome is unknown or
    // whose row is no longer ours stops the run instead: writing it again could invoice its
    // subscribers twice. Then the PDFs of the e-mailed ones.
    void flush() {
        if (pending_.empty() || stopped()) return;
        std::vector<InvoiceDraft> written;
        switch (write(pending_)) {
            case Written:
                written = std::move(pending_);
                break;
            case Stop:
                break;
            case Failed:
                for (InvoiceDraft& d : pending_) {
                    std::vector<InvoiceDraft> one{std::move(d)};
                    const Result r = write(one);
                    if (r == Written) written.push_back(std::move(one.front()));
                    if (r == Stop) break;
                }
                break;
        }
        pending_.clear();
        out_.issued += static_cast<int>(written.size());
        for (const InvoiceDraft& d : written) {
            const InvoiceHeader& h = d.header;
            if (h.szla_kezbesites == "Email" && !h.email.empty())
                pdf(std::to_string(h.bizszam), h.sub_id);
        }
    }

    // The PDF of an e-mailed invoice of this row. The claim is checked before (a run that
    // lost the row leaves the PDFs to the one that took it over) and refreshed by it.
    void pdf(const std::string& number, tlv::RowId subId) {
        if (stopped()) return;
        if (!refreshClaim(rowId_)) {
            stop(claimLostText(rowId_, town_));
            return;
        }
        if (!makeBatchPdf(number, subId)) return;
        ++out_.pdfs;
        data::SQL(data::sqlf(
            "UPDATE cities_for_invoices SET count_prn_email = count_prn_email + 1 WHERE id = ?",
            rowId_));
    }

    // Before and after a long wait: false (and the run stops) once the row is no longer ours.
    bool holdClaim() {
        if (stopped()) return false;
        if (refreshClaim(rowId_)) return true;
        stop(claimLostText(rowId_, town_));
        return false;
    }

    bool stopped() const { return !out_.error.empty(); }

  private:
    enum Result { Written, Failed, Stop };

    void stop(const std::string& why) {
        if (out_.error.empty()) out_.error = why;
        session::ESEMENYNAPLO("Do_CreateInvoices", why, "", "error");
    }

    // One unit: the drafts get their numbers on success; the failure is logged for a single
    // invoice (a unit of several is written again one by one).
    Result write(std::vector<InvoiceDraft>& drafts) {
        std::vector<InvoiceDraft> attempt;
        bool claimLost = false;
        const std::string error = runLedgerUnit([&]() -> std::string {
            attempt = drafts;  // a unit run again starts from the same drafts
            claimLost = false;
            if (std::string e = countOnBatchRow(rowId_, attempt); !e.empty()) {
                claimLost = e == kClaimLost;
                return e;
            }
            return insertInvoices(attempt);
        });
        if (error.empty()) {
            drafts = std::move(attempt);
            return Written;
        }
        if (claimLost) {
            stop(claimLostText(rowId_, town_));
            return Stop;
        }
        if (error == data::kUnitUnknownOutcomeText) {
            // The cut link still counts as an open transaction for the data layer; ending it
            // lets the statements after this one reconnect (nothing is sent).
            data::SQL("ROLLBACK");
            std::string subs;
            for (const InvoiceDraft& d : drafts)
                subs += (subs.empty() ? "" : ", ") + customerCode(d.header.sub_id);
            stop("A(z) " + town_ +
                 " település számlázása megállt: megszakadt a kapcsolat az "
                 "adatbázis-szerverrel, miközben " +
                 std::to_string(drafts.size()) +
                 " db számla mentése úton volt, és nem tudható, hogy elkészültek-e (ügyfelek: " +
                 subs +
                 "). Ellenőrizze ezeknek az ügyfeleknek a számláit! A település "
                 "újraindításkor ott folytatódik, ahol abbamaradt: a már elkészült számlákat "
                 "kihagyja.");
            return Stop;
        }
        if (drafts.size() == 1) {
            session::ESEMENYNAPLO("Do_CreateInvoices", "Számla nem készült: " + error,
                                  drafts.front().header.sub_id, "error");
            ++out_.refused;
            ++out_.writeFailures;
            // Counted at once, so the batch screens show it even before the row is closed.
            data::SQL(
                data::sqlf("UPDATE cities_for_invoices SET count_invoice_errors = "
                           "count_invoice_errors + 1 WHERE id = ?",
                           rowId_));
        }
        return Failed;
    }

    tlv::RowId rowId_;
    std::string town_;
    BatchRowOutcome& out_;
    std::vector<InvoiceDraft> pending_;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace

std::optional<InvoiceSubscriber> loadInvoiceSubscriber(tlv::RowId id) {
    data::Stmt s(kSubscriberColumns);
    s.add("LEFT JOIN cities ON cities.id = subs.city_id "
          "LEFT JOIN streets ON streets.id = subs.street_id WHERE subs.id = ?",
          id);
    data::QueryResult r = data::SQL(s.statement());
    if (r.NetErr() || r.LastRec() == 0) return std::nullopt;
    return subscriberOf(r.GetRow(1));
}

const char* batchModeCounter(const std::string& deliveryMode) {
    static const std::pair<const char*, const char*> kModes[] = {
        {"Dijbeszedo", "count_inv_dijbeszedo"}, {"Kihordo", "count_inv_kihordo"},
        {"Posta", "count_inv_posta"},           {"Email", "count_inv_email"},
        {"Egyeb", "count_inv_egyeb"},           {"Reszletes", "count_inv_reszletes"},
        {"Plusz1", "count_inv_plusz1"},         {"Plusz2", "count_inv_plusz2"},
        {"SargaCsekk", "count_inv_sargacsekk"}};
    const std::string m = tlv::trim(deliveryMode);
    for (const auto& [mode, column] : kModes)
        if (m == mode) return column;
    return nullptr;
}

BatchRowOutcome invoiceBatchRow(tlv::RowId rowId, const BatchSettings& settings,
                                TaxpayerCache& taxpayers) {
    BatchRowOutcome out;
    std::optional<BatchRow> row = readBatchRow(rowId, &out.error);
    if (!row) return out;
    out.town = row->town;
    if (row->status != 0) {
        out.error = "A(z) " + row->town + " település számlái már elkészültek.";
        return out;
    }
    if (out.error = claimBatchRow(*row); !out.error.empty()) return out;

    // The town's active subscribers of the cycle whose street exists.
    data::Stmt s(kSubscriberColumns);
    s.add("JOIN cities ON cities.id = subs.city_id JOIN streets ON streets.id = subs.street_id "
          "WHERE subs.aktiv = 'A' AND subs.city_id = ? AND subs.billing_cycle = ? "
          "ORDER BY cities.name, subs.id",
          row->cityId, row->cycle);
    data::QueryResult subs = data::SQL(s.statement());
    data::QueryResult done = data::SQL(data::sqlf(
        "SELECT DISTINCT sub_id FROM invoiceheaders WHERE cities_for_invoices_id = ?", rowId));
    if (subs.NetErr() || done.NetErr()) {
        out.error = "Az előfizetők beolvasása nem sikerült: " +
                    (subs.NetErr() ? subs.Error() : done.Error());
        releaseBatchRow(rowId);
        return out;
    }
    std::set<tlv::RowId> invoiced;
    for (const data::Row& r : done.rows()) invoiced.insert(r.FieldGet("sub_id").toInt());
    const tlv::Date today = tlv::Date::today();
    // Every subscriber's items in a few statements for the whole town.
    std::string collectError;
    std::optional<std::map<tlv::RowId, std::vector<InvoiceItem>>> townItems =
        collectTownItems(row->cityId, row->cycle, today, &collectError);
    if (!townItems) {
        out.error = "A számlatételek összegyűjtése nem sikerült: " + collectError;
        releaseBatchRow(rowId);
        return out;
    }

    out.subscribers = subs.LastRec();
    const long total = out.subscribers;
    const std::string waitText =
        "Település: " + row->town + " (" + std::to_string(total) + ")";
    std::optional<ui::WaitWindow> wait;
    wait.emplace(waitText, ui::WaitWindow::Cancellable);
    BatchWriter writer(rowId, row->town, out);
    // An e-mailed invoice whose run ended between its unit and its PDF gets the PDF now.
    if (!invoiced.empty()) {
        data::QueryResult missing = data::SQL(data::sqlf(
            "SELECT bizszam, sub_id FROM invoiceheaders WHERE cities_for_invoices_id = ? AND "
            "finished = 1 AND storno <> 'F' AND szla_kezbesites = 'Email' AND email <> '' AND "
            "nyomtatva = 0 AND NavInvoiceAppearance <> 'ELECTRONIC' ORDER BY bizszam",
            rowId));
        for (const data::Row& m : missing.rows())
            writer.pdf(m.FieldGet("bizszam").trimmed(), m.FieldGet("sub_id").toInt());
    }
    long position = 0;
    for (const data::Row& r : subs.rows()) {
        if (writer.stopped()) break;
        ++position;
        if (wait->cancelled()) {
            out.stopped = true;
            break;
        }
        // The count in the wait window (its "Mégsem" stops the run; what was prepared before
        // is still issued), the bar on the batch screen.
        wait->setText(waitText + "\n" + std::to_string(position) + " / " + std::to_string(total));
        if (settings.progress) settings.progress(total, position);
        writer.flushIfDue();
        const InvoiceSubscriber sub = subscriberOf(r);
        if (invoiced.count(sub.id)) {
            ++out.resumed;
            continue;
        }
        std::vector<InvoiceItem> items;
        if (auto it = townItems->find(sub.id); it != townItems->end()) items = std::move(it->second);
        for (InvoiceItem& it : items) it.db = it.db * settings.months;
        // A tax number may mean a taxpayer query, which can wait long: the claim is held
        // across it.
        const bool mayWait = !sub.customer.adoszam.empty();
        if (mayWait && !writer.holdClaim()) break;
        const bool ok = batchChecks({sub.id, sub.tipus, sub.customer.adoszam}, items, taxpayers);
        if (mayWait && !writer.holdClaim()) break;
        if (!ok) {
            ++out.refused;
            continue;
        }
        InvoiceHeader h = headerFor(sub);
        h.megjegyzes = settings.period;
        h.telj = settings.telj;
        h.kelt = settings.kelt;
        h.fizhat = settings.fizhat;
        h.fizmod = sub.fizmod;
        h.email = sub.email;
        h.keszites_mod = "csoportos";
        h.cities_for_invoices_id = rowId;
        writer.add({std::move(h), std::move(items), {}});
    }
    writer.flush();
    wait.reset();

    if (writer.stopped()) {
        // The row stays open; whatever stopped it was logged and goes to the clerk.
        out.stopped = true;
        releaseBatchRow(rowId);
        return out;
    }
    if (!out.stopped) {
        // Errors: headers left unfinished, and the subscribers this run could not write (the
        // closing run tried every subscriber not yet invoiced, so its count is the whole).
        data::QueryResult c = data::SQL(data::sqlf(
            "SELECT SUM(finished = 1) AS ok, SUM(finished = 0) AS bad FROM invoiceheaders "
            "WHERE cities_for_invoices_id = ?",
            rowId));
        data::QueryResult u = data::SQL(data::sqlf(
            "UPDATE cities_for_invoices SET status = 1, invoiceheader_count = ?, "
            "count_invoice_errors = ? WHERE id = ? AND claimed_by = ? AND status = 0",
            c.NetErr() ? 0 : c.FieldGet("ok").toInt(),
            (c.NetErr() ? 0 : c.FieldGet("bad").toInt()) + out.writeFailures, rowId, claimOwner()));
        if (c.NetErr() || u.NetErr())
            out.error = "A település lezárása nem sikerült: " + (c.NetErr() ? c.Error() : u.Error());
        else if (u.affectedRows() != 1)
            out.error = claimLostText(rowId, row->town);
    }
    releaseBatchRow(rowId);
    return out;
}

BatchOutcome DO_CREATEINVOICES(const std::vector<tlv::RowId>& rows, const BatchSettings& settings) {
    BatchOutcome out;
    const TokenExchange token =
        settings.tokenExchange ? settings.tokenExchange : defaultTokenExchange();
    if (!token()) {
        ui::info(kNoTokenText);
        return out;
    }
    if (!settings.confirmed) {
        ui::info("Ha ellenőrizte a NAV szerverek állapotát, akkor jelölje be a pipát és mehet a "
                 "számlázás. Addig nem!");
        return out;
    }
    if (!ui::ask("Indulhat a számlák készítése?", "Kérdés:")) return out;
    out.started = true;
    TaxpayerCache taxpayers(settings.taxpayerQuery);
    std::vector<std::string> problems;
    for (tlv::RowId id : rows) {
        BatchRowOutcome r = invoiceBatchRow(id, settings, taxpayers);
        out.issued += r.issued;
        if (!r.error.empty()) problems.push_back(r.error);
        out.rows.push_back(r);
        if (r.stopped) {
            out.stopped = true;
            break;
        }
    }
    std::string text;
    if (out.stopped)
        text = "A számlázás megszakítva, eddig " + std::to_string(out.issued) +
               " db számla készült!\r\nA megszakított település újraindításkor ott folytatódik, "
               "ahol abbamaradt.";
    else
        text = "Kész, " + std::to_string(out.issued) +
               " db számla készült!\r\nA számlák a NAV adatszolgáltatásra várnak, a beküldésük "
               "külön történik.\r\nKérem nézze át!";
    for (const std::string& p : problems) text += "\r\n" + p;
    ui::info(text, "Üzenet!");
    return out;
}

ItemTotals itemTotals(const std::vector<InvoiceItem>& items) {
    ItemTotals t;
    for (const InvoiceItem& it : items) {
        const tlv::Decimal gross = it.db * it.ft;
        t.gross += gross;
        t.vat += gross - tlv::Decimal::divide(gross * 100, tlv::Decimal(100 + it.afa));
    }
    return t;
}

std::optional<SingleInvoice> UJSZAMLA(tlv::RowId subId, TaxpayerCache& taxpayers,
                                      const TokenExchange& token) {
    SingleInvoice inv;
    const tlv::Date today = tlv::Date::today();
    std::string collectError;
    inv.items = collectInvoiceItems(subId, today, &collectError);
    if (!collectError.empty()) {
        // A short list could be saved as the invoice: the screen does not open at all.
        const std::string text =
            "A számla tételeit nem sikerült beolvasni az adatbázisból, ezért most nem "
            "készíthető számla ennek az ügyfélnek!\r\nA szerver üzenete: " +
            collectError;
        session::ESEMENYNAPLO("UjSzamla()", text, subId, "warning");
        ui::error(text, "Hiba");
        return std::nullopt;
    }
    for (const InvoiceItem& it : inv.items)
        inv.collectedCharges.insert(inv.collectedCharges.end(), it.nfInvoiceIds.begin(),
                                    it.nfInvoiceIds.end());
    std::optional<InvoiceSubscriber> sub = loadInvoiceSubscriber(subId);
    const std::string taxNumber = sub ? sub->customer.adoszam : "";
    SingleOpenCheck c = singleInvoiceChecks(subId, taxNumber, taxpayers,
                                            token ? token : defaultTokenExchange());
    if (!c.open || !sub) return std::nullopt;
    inv.subscriber = *sub;
    const auto& modes = tlv::S().FIZMODTOMB;
    inv.fizmod = modes.empty() ? sub->fizmod : modes.front();
    inv.telj = inv.kelt = inv.fizhat = today;
    return inv;
}

std::string SZLAMENT(const SingleInvoice& inv, const TokenExchange& token) {
    if (!inv.confirmed) {
        ui::info("Ha ellenőrizte a NAV szerverek állapotát, akkor jelölje be a pipát és "
                 "mentheti a számlát. Addig nem!");
        return "";
    }
    if (daysBetween(inv.kelt, inv.telj) < -15 &&
        !ui::ask("A teljesítés és a számla kelte dátumok közötti különbség\r\nmeghaladja a "
                 "megengedett maximális 15 napot\r\n\r\nBiztos, hogy folytatja a számla "
                 "kiállítását?",
                 "Hiba"))
        return "";
    if (!(inv.kelt == tlv::Date::today())) {
        ui::error("Visszadátumozva nem készíthet számlát, csak a mai napra!", "Hiba");
        return "";
    }
    if (inv.items.empty()) {
        ui::error("A számlának nincs tétele, nem menthető! Adjon hozzá legalább egy sort "
                  "(Új sor).",
                  "Hiba");
        return "";
    }
    if (!ui::ask("Mehet a számla mentése ?", "!")) return "";
    // The token is asked before the number is drawn, so a refusal uses up no number.
    if (!(token ? token : defaultTokenExchange())()) {
        ui::info(kNoTokenText);
        return "";
    }
    InvoiceHeader h = headerFor(inv.subscriber);
    h.megjegyzes = tlv::utf8Left(inv.comment, 40);
    h.telj = inv.telj;
    h.kelt = inv.kelt;
    h.fizhat = inv.fizhat;
    h.fizmod = inv.fizmod;
    h.keszites_mod = "egyedi";
    h.cities_for_invoices_id = 0;
    InvoiceWrite w = writeInvoice(h, inv.items, inv.collectedCharges);
    if (!w.ok()) {
        ui::error(w.error, "Hiba");
        return "";
    }
    session::ESEMENYNAPLO("SzlaMent()", "Számla kiállítva: " + w.number, inv.subscriber.id);
    return w.number;
}

std::vector<ui::GridColumn> itemGridColumns() {
    using ui::GridAlign;
    return {{"Hely", 60, GridAlign::Right},     {"Id", 60, GridAlign::Right},
            {"Termék neve", 260},               {"Menny.", 100, GridAlign::Right},
            {"B Egységár", 80, GridAlign::Right}, {"ÁFA", 50, GridAlign::Right},
            {"Itj", 60},                        {"Me", 50},
            {"T", 20},                          {"Kezd", 80},
            {"Lejár", 80},                      {"Megjegyzés", 150},
            {"NavTipus", 100}};
}

std::vector<std::string> itemCells(const InvoiceItem& it) {
    return {std::to_string(it.provlocation_id),
            std::to_string(it.product_id),
            it.cikk,
            it.db.toString(),
            it.ft.toString(),
            std::to_string(it.afa),
            it.itj,
            it.me,
            it.forras,
            it.kezdete.empty() ? "" : it.kezdete.text(),
            it.lej.empty() ? "" : it.lej.text(),
            it.comment,
            it.NavLineNatureIndicator};
}

bool isEditableItemColumn(int column) {
    return column == 3 || column == 4 || column == 6 || column == 7;
}

std::string editItemCell(InvoiceItem& it, int column, const std::string& text) {
    const std::string t = tlv::trim(text);
    if (column == 3 || column == 4) {
        std::optional<tlv::Decimal> v = tlv::Decimal::parse(t);
        if (!v) return "Csak számot írhat ide: \"" + t + "\"";
        if (column == 3 && v->isZero()) return "A mennyiség nem lehet 0!";
        (column == 3 ? it.db : it.ft) = *v;
        return "";
    }
    if (column == 6) it.itj = t;
    if (column == 7) it.me = t;
    return "";
}

std::string grossTotalText(const ItemTotals& t) {
    return reports::picture(t.gross, "999 999 999") + " Forint";
}

std::string vatContentText(const ItemTotals& t) {
    // Cut, not rounded, to whole forints.
    return "ÁFA tartalom: " + reports::picture(tlv::Decimal(t.vat.truncated()), "999 999 999") +
           " Ft";
}

std::optional<InvoiceItem> productLine(tlv::RowId locationId, tlv::RowId productId) {
    data::QueryResult r = data::SQL(data::sqlf(
        "SELECT id, nev, ft, afa, itj, me, comment, NavLineNatureIndicator AS nature "
        "FROM products WHERE id = ?",
        productId));
    if (r.NetErr() || r.LastRec() == 0) return std::nullopt;
    InvoiceItem it;
    it.provlocation_id = locationId;
    it.product_id = productId;
    it.cikk = r.FieldGet("nev").trimmed();
    it.db = 1;
    it.ft = r.FieldGet("ft").toDecimal();
    it.afa = static_cast<int>(r.FieldGet("afa").toInt());
    it.itj = r.FieldGet("itj").trimmed();
    it.me = r.FieldGet("me").trimmed();
    it.forras = "N";
    it.comment = r.FieldGet("comment").trimmed();
    it.NavLineNatureIndicator = r.FieldGet("nature").trimmed();
    return it;
}

}  // namespace billing
