/*
 * Decides whether a subscriber may be invoiced, in two ways. batchChecks serves the batch run: it
 * logs every refusal and lets the run go on. singleInvoiceChecks runs before the single-invoice
 * screen opens: it logs refusals, tells the clerk and reports the last failure's number. Both ask
 * the taxpayer query through TaxpayerCache, which calls the query at most once per 8-character
 * taxpayer id and pads each kept answer to at least 4 positions. Presence and format checks run
 * first, and the query is reached only when they passed and a tax number exists, so a malformed
 * number never costs a query.
 */
#include "billing/invoice_checks.h"

#include <exception>

#include "billing/collectors.h"
#include "common/codepage.h"
#include "common/http_client.h"
#include "common/session.h"
#include "common/text.h"
#include "data/sql.h"
#include "session/event_log.h"
#include "subscribers/subscriber.h"
#include "taxauthority/nav_client.h"
#include "taxauthority/nav_files.h"
#include "taxauthority/nav_session.h"
#include "taxauthority/taxpayer.h"
#include "ui/notifier.h"

namespace billing {

namespace {

// Event-log module names. The batch run's tax-number and query refusals log under kBatchModule,
// while its empty-items and negative-net refusals log under "Do_CreateInvoices".
const char* const kBatchModule = "CsopSzlaKesz";
const char* const kSingleModule = "UjSzamla()";

// The taxpayer id is the first 8 characters of the trimmed tax number, so "12345678-2-41" gives
// "12345678". It is the cache key, so numbers differing only after the eighth character share one
// answer.
std::string taxpayerIdOf(const std::string& taxNumber) {
    return tlv::utf8Left(tlv::trim(taxNumber), 8);
}

// "<result code>; <error code>; <message>" of an answer.
std::string answerCodes(const std::vector<std::string>& a) {
    // A position past the answer's end reads as an empty string, so a short answer still builds
    // the three-part text.
    auto at = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
    return at(taxauthority::kFuncCode) + "; " + at(taxauthority::kErrorCode) + "; " +
           at(taxauthority::kMessage);
}

}  // namespace

// Wraps the tax authority's version-3 query so TaxpayerCache can hold it as a TaxpayerQuery.
TaxpayerQuery defaultTaxpayerQuery() {
    return [](const std::string& taxNumber) {
        return taxauthority::QUERYTAXPAYERREQUESTV3(taxNumber);
    };
}

// Succeeds only when the exchange returns a non-empty list whose first element is "OK"; an empty
// list counts as no token.
TokenExchange defaultTokenExchange() {
    return [] {
        std::vector<std::string> r = taxauthority::TOKENEXCHANGEV3();
        return !r.empty() && r[0] == "OK";
    };
}

// An empty std::function falls back to the tax-authority query, so a default-constructed cache
// still asks the real service.
TaxpayerCache::TaxpayerCache(TaxpayerQuery query)
    : query_(query ? std::move(query) : defaultTaxpayerQuery()) {}

// Answers a tax number from the cache when its taxpayer id was already asked in this cache's life,
// otherwise asks the query once and keeps the answer.
const std::vector<std::string>& TaxpayerCache::answer(const std::string& taxNumber) {
    const std::string id = taxpayerIdOf(taxNumber);
    auto it = answers_.find(id);
    if (it != answers_.end()) return it->second;
    // Counted before the call, so a query that throws still counts in queries() even though its
    // answer is not kept.
    ++queries_;
    // If the query throws, the exception leaves before emplace, so nothing is stored and the next
    // call for the same id asks again.
    std::vector<std::string> a = query_(taxNumber);  // a throw is not kept
    if (a.size() < 4) a.resize(4);
    // Returns a reference into the std::map; such references stay valid when later answers are
    // inserted.
    return answers_.emplace(id, std::move(a)).first->second;
}

// The type is trimmed, then compared exactly, so " CÉG " matches but a lower-case "cég" does not.
bool needsTaxNumber(const std::string& tipus) {
    const std::string t = tlv::trim(tipus);
    return t == "CÉG" || t == "INTÉZMÉNY";
}

// The first four checks are not short-circuited. Each failing one writes its own event-log entry,
// so one subscriber can collect several refusals in one run.
bool batchChecks(const CheckSubject& s, const std::vector<InvoiceItem>& items,
                 TaxpayerCache& taxpayers) {
    const std::string id = std::to_string(s.id);
    bool ok = true;
    // Logs one refusal under the given module and type and marks the subscriber as not
    // invoiceable; the remaining checks still run.
    auto refuse = [&](const char* module, const std::string& text, const char* type) {
        session::ESEMENYNAPLO(module, text, s.id, type);
        ok = false;
    };
    if (items.empty())
        refuse("Do_CreateInvoices",
               "Számla nem készült, nincs érvényes szolgáltatási díjtétele a(z) [" + id +
                   "] elofizetonek! Ellenőrizni kell a díjtételeket és a számát egyedileg "
                   "elkészíteni!",
               "warning");
    const tlv::Decimal net = itemsNet(items);
    if (net.isNegative())
        refuse("Do_CreateInvoices",
               "Számla nem készült! Eredeti (CREATE) számla nettó öszege (" + net.toString(2) +
                   ") nem lehet negatív! Ügyfélszám: [" + id +
                   "] elofizetonek! Ellenőrizni kell a díjtételeket és a számát egyedileg "
                   "elkészíteni! Negatív NETTÓ végösszegű eredeti számla (CREATE) nem küldhető "
                   "fel a NAV szerverére!",
               "warning");
    if (needsTaxNumber(s.tipus) && s.adoszam.empty())
        refuse(kBatchModule,
               "Error #0 - CÉG vagy INTÉZMÉNY esetén kötelező érvényes adószámmal "
               "rendelkeznie! Számla nem készült!",
               "error");
    if (!s.adoszam.empty() && !subscribers::ISVALIDTAXNUMBERFORMAT(s.adoszam))
        refuse(kBatchModule,
               "Error #1 - elofizeto(-ben)::isValidTaxNumberFormat(" + s.adoszam + ") -> FALSE",
               "error");
    // Stops before the taxpayer query when an earlier check failed or there is no tax number. For
    // example, a private subscriber with no tax number and a non-negative total returns true here.
    if (!ok || s.adoszam.empty()) return ok;

    try {
        // #2 and #3 are separate ifs, so an answer that is both not "OK" and nameless logs both
        // refusals.
        const std::vector<std::string>& a = taxpayers.answer(s.adoszam);
        if (a[taxauthority::kFuncCode] != "OK")
            refuse(kBatchModule,
                   "Error #2 - Csoportos számla készítésnél a(z) #" + id +
                       " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől való "
                       "lekérdezéskor nem adott vissza OK választ. A hiba előfordulhat a NAV "
                       "rendszerében is! Hiba: " + answerCodes(a),
                   "error");
        if (tlv::trim(a[taxauthority::kTaxpayerName]).empty())
            refuse(kBatchModule,
                   "Error #3 - Csoportos számla készítésnél a(z) #" + id +
                       " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől való "
                       "lekérdezéskor a név mező üres. A hiba előfordulhat a NAV rendszerében "
                       "is! Hiba: " + answerCodes(a),
                   "error");
    } catch (const std::exception& e) {
        // The query threw, so there is no cached answer to quote. The refusal text takes its codes
        // from the tax-authority session's last taxpayer answer (NAV().ATAXPAYER) instead.
        taxauthority::navErrorLog(taxauthority::Api::V3,
                                  "QueryTaxpayerRequest(" + taxpayerIdOf(s.adoszam) +
                                      ") -> CACHE: " + e.what());
        refuse(kBatchModule,
               "Error #4 - Csoportos számla készítésnél (QueryTaxpayerRequest -> CACHE) a(z) #" +
                   id +
                   " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől való "
                   "lekérdezéskor (CACHE ág) hibás volt. A hiba előfordulhat a NAV rendszerében "
                   "is! Hiba: " + answerCodes(taxauthority::NAV().ATAXPAYER),
               "error");
    }
    return ok;
}

// Runs the single-invoice checks in order. Later checks are skipped once one has failed, except
// the record-count checks #7 and #8, which sit side by side. open is true only when no failure
// number was set.
SingleOpenCheck singleInvoiceChecks(tlv::RowId subId, const std::string& taxNumberShown,
                                    TaxpayerCache& taxpayers, const TokenExchange& token) {
    SingleOpenCheck out;
    // Without TLS support it returns at once with open false and failure -1. Nothing is logged,
    // and the later error dialog is not shown.
    if (!tlv::HttpClient::tlsSupported()) {
        ui::error("SSL szükséges! Addig nem lehet számlázni!");
        return out;
    }
    const std::string id = std::to_string(subId);
    const std::string taxNumber = tlv::trim(taxNumberShown);
    // Each failure overwrites out.failure, so the reported number is the last one set.
    auto fail = [&](int n, const std::string& text) {
        session::ESEMENYNAPLO(kSingleModule, text, subId, "warning");
        out.failure = n;
    };
    data::QueryResult r =
        data::SQL(data::sqlf("SELECT tipus FROM subs WHERE id = ?", subId));
    // A read error returns without logging and leaves failure at -1, so the clerk sees only this
    // message.
    if (r.NetErr()) {
        ui::error("Az ügyfél adatait nem sikerült beolvasni: " + r.Error());
        return out;
    }
    if (r.LastRec() == 0) fail(7, "Warning #7 - Nem találom a kiválasztott ügyfelet az adatbázisban!");
    if (r.LastRec() > 1) fail(8, "Warning #8 - Több ügyfélnek ugyanaz az ügyfélszáma!");
    if (r.LastRec() == 1) {
        // A company or institution with no tax number both logs warning #0 and tells the clerk.
        // The format and query checks below are then skipped, because the tax number is empty.
        if (needsTaxNumber(r.FieldGet("tipus").trimmed()) && taxNumber.empty()) {
            const std::string text =
                "CÉG vagy INTÉZMÉNY részére csak meglévő adószám esetén van lehetőség számlát "
                "kiállítani! Kérem pótolja a hiányzó adószámot!";
            fail(0, "Warning #0 - " + text);
            ui::info(text);
        }
        const auto& company = tlv::S().CEGTOMB;
        // The company's own taxpayer id is taken from the session's CEGTOMB[2]. When that entry is
        // missing the self-invoice check is skipped, because own stays empty.
        const std::string own = company.size() > 2 ? taxpayerIdOf(company[2]) : "";
        // A self-invoice returns before the token exchange. failure stays -1, so nothing is logged
        // and no error dialog appears, yet open stays false.
        if (!taxNumber.empty() && !own.empty() && taxpayerIdOf(taxNumber) == own) {
            ui::info("Saját magunknak nem állithatunk ki számlát!\r\n(Adószám egyezőség van a "
                     "saját cég és a partner cég között!)");
            return out;
        }
        // A failed token exchange only informs the clerk. It sets no failure and does not stop the
        // screen from opening.
        if (!token()) ui::info(kNoTokenText);
    }
    // Reached only with no failure so far, so after #0, #7 or #8 the format check is skipped.
    if (out.failure < 0 && !taxNumber.empty()) {
        if (!subscribers::ISVALIDTAXNUMBERFORMAT(taxNumber))
            fail(2, "Warning #2 - elofizeto(-ben)::isValidTaxNumberFormat(" + taxNumber +
                        ") -> FALSE");
    }
    // The query runs only when the format check also passed. The else-if below sets at most one of
    // #3 and #4 per answer.
    if (out.failure < 0 && !taxNumber.empty()) {
        try {
            const std::vector<std::string>& a = taxpayers.answer(taxNumber);
            if (a[taxauthority::kFuncCode] != "OK")
                fail(3, "Warning #3 - Számla készítésnél a(z) #" + id +
                            " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől "
                            "való lekérdezéskor nem adott vissza OK választ. A hiba előfordulhat "
                            "a NAV rendszerében is! Hiba: " + answerCodes(a));
            else if (tlv::trim(a[taxauthority::kTaxpayerName]).empty())
                fail(4, "Warning #4 - Számla készítésnél a(z) #" + id +
                            " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől "
                            "való lekérdezéskor visszaadott válasza üres. A hiba előfordulhat a "
                            "NAV rendszerében is! Hiba: " + answerCodes(a));
        } catch (const std::exception& e) {
            taxauthority::navErrorLog(taxauthority::Api::V3,
                                      "QueryTaxpayerRequest(" + taxpayerIdOf(taxNumber) +
                                          ") -> CACHE: " + e.what());
            fail(5, "Warning #5 - Számla készítésnél (QueryTaxpayerRequest -> CACHE) a(z) #" +
                        id +
                        " ügyfélnek nem készült számla, mert az adószáma a NAV rendszerétől való "
                        "lekérdezéskor (CACHE ág) hibás volt. A hiba előfordulhat a NAV "
                        "rendszerében is! Hiba: " + answerCodes(taxauthority::NAV().ATAXPAYER));
        }
    }
    // Any failure shows a single error dialog naming the last failure number, for example
    // "[ErrorPoint: #2]" for a malformed tax number.
    if (out.failure >= 0) {
        ui::error("A hiba kijavításáig nem készíthető számla ennek az ügyfélnek!\r\nHibaüzenet a "
                  "bal felső sarokban az Esemény gombbal hamarosan megtekinthető!\r\n\r\nKérem "
                  "nézze át a napló fájlokat is, ha szükséges!",
                  "Hibaüzenet: [ErrorPoint: #" + std::to_string(out.failure) + "]");
        return out;
    }
    out.open = true;
    return out;
}

}  // namespace billing
