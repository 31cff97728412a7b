/*
 * Carries every request of the online-invoice client through navExchange, which checks the
 * software block, posts to the session's endpoint and logs failed steps. The token exchange builds
 * on it and stores its outcome in the NAV() session: CFUNCCODE, CERRORCODE, CMESSAGE, the token
 * and its validity. NAVTOKENWAITV3 repeats that exchange with one-second pauses until it succeeds,
 * the clerk cancels or the attempts run out. It learns of a cancel through a file-level flag that
 * navExchange sets. NAVRESTAPIV3 resets ATAXPAYER, loads the settings, makes the folders and
 * dispatches by operation name between banner lines.
 */
#include "taxauthority/nav_client.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>

#include "common/clock.h"
#include "common/dates.h"
#include "taxauthority/nav_session.h"
#include "taxauthority/nav_xml.h"
#include "taxauthority/taxpayer.h"
#include "ui/notifier.h"

namespace taxauthority {

// Each operation pairs a service path with the exact Content-Type sent for it; the V2 entries
// address the version-2 paths.
const NavOperation kTokenExchangeV3{"/invoiceService/v3/tokenExchange",
                                    "application/xml; charset=UTF-8;"};
const NavOperation kQueryTaxpayerV3{"/invoiceService/v3/queryTaxpayer",
                                    "application/xml; charset=UTF-8;"};
const NavOperation kManageInvoiceV3{"/invoiceService/v3/manageInvoice", "application/xml"};
const NavOperation kManageAnnulmentV3{"/invoiceService/v3/manageAnnulment", "application/xml"};
const NavOperation kQueryTransactionStatusV3{"/invoiceService/v3/queryTransactionStatus",
                                             "application/xml;"};
const NavOperation kQueryInvoiceDataV3{"/invoiceService/v3/queryInvoiceData", "application/xml;"};
const NavOperation kTokenExchangeV2{"/invoiceService/v2/tokenExchange",
                                    "application/xml; charset=UTF-8;"};
const NavOperation kQueryTaxpayerV2{"/invoiceService/v2/queryTaxpayer",
                                    "application/xml; charset=UTF-8;"};

namespace {

// Written by every navExchange (false when nothing was sent) and read by NAVTOKENWAITV3 right
// after TOKENEXCHANGEV3, because the token exchange's result carries no cancel flag of its own.
bool g_lastCancelled = false;  // the last exchange was abandoned with "Mégsem"

std::string hhmmss() {
    return headerTimes(tlv::Clock::now()).timeText;
}

}  // namespace

NavReply navExchange(Api api, const std::string& where, const NavOperation& op,
                     const std::string& request, const std::string& waitText) {
    NavSession& n = NAV();
    // A software block the service's schema refuses would only earn a refusal (and, for a
    // submission, a rejected invoice): the settings are told to be mended, nothing is sent.
    if (std::string problem = softwareBlockProblem(); !problem.empty()) {
        // A refusal has an empty body, so tokenExchange reads no funcCode and shows this reason as
        // CMESSAGE instead.
        NavReply r;
        r.refused = true;
        r.step = "XmlSoftware";
        r.error = problem;
        g_lastCancelled = false;
        navStepError(api, where, r.step + " #5", problem, "A kérés nem ment el a NAV felé.");
        return r;
    }
    navTraceLog(api, "    POST " + n.CNAVENDPOINTURL + op.path);
    NavReply r = n.transport().post(n.CNAVENDPOINTURL, op.path, request, op.contentType, waitText);
    g_lastCancelled = r.cancelled;
    // Not answered covers both a failed open and a cancel; the step suffix tells them apart in the
    // log (#3 for the open, #6 for anything else), and the reply goes back to the caller with its
    // empty body.
    if (!r.answered) {
        navStepError(api, where, r.step + (r.step == "oHTTP:Open()" ? " #3" : " #6"), r.error,
                     r.cancelled ? "Mégsem" : "Nincs válasz a NAV szolgáltatástól.");
        return r;
    }
    navTraceLog(api, "    HTTP status: " + std::to_string(r.status));
    // A body without any '<' is only logged as step #7; the reply is still returned for the caller
    // to judge.
    if (r.body.find('<') == std::string::npos)
        navStepError(api, where, "oHTTP:ResponseText #7", "A válasz nem XML.",
                     "HTTP " + std::to_string(r.status) + ": " + r.body.substr(0, 200));
    return r;
}

namespace {

// The token exchange of either interface version.
std::vector<std::string> tokenExchange(Api api) {
    NavSession& n = NAV();
    const bool v3 = api == Api::V3;
    const std::string fn = v3 ? "TokenExchangeV3()" : "TokenExchange()";
    // The cancellable window stays up for the whole exchange; its text names the interface
    // version.
    ui::WaitWindow wait(v3 ? "TokenExchangeV3..." : "TokenExchange...",
                        ui::WaitWindow::Cancellable);
    navTraceLog(api, "BEGIN " + fn);
    std::string request = requestOpen(api, "TokenExchangeRequest") +
                          (v3 ? XMLSIMPLEHEADERV3() : XMLSIMPLEHEADERV2()) +
                          "</TokenExchangeRequest>";
    navTraceLog(api, "    TRY " + fn + " -> cSend: " + request);
    // One stamp for both archive files, so request and response sort side by side. The request is
    // archived before sending, the response only when one arrived.
    std::string stamp = tlv::LOGTIMESTAMP();
    navArchive(api, stamp + "_TokenExchangeRequest_XML.xml", request, "TokenExchange");

    NavReply r = navExchange(api, fn, v3 ? kTokenExchangeV3 : kTokenExchangeV2, request,
                             v3 ? "TokenExchangeV3..." : "TokenExchange...");
    if (r.answered)
        navArchive(api, stamp + "_TokenExchangeRequest_RESPONSE.xml", r.body, "TokenExchange");
    // Parsed even when no answer arrived; the version decides between value and valueV2 for every
    // field read below.
    const NavAnswer answer(r.body);
    auto value = [&](const char* main, const char* sub) {
        return v3 ? answer.value(main, sub) : answer.valueV2(main, sub);
    };
    n.CFUNCCODE = value("result", "funcCode");
    n.CERRORCODE = value("result", "errorCode");
    // A refusal before sending has no answer to quote, so its reason becomes the message.
    n.CMESSAGE = r.refused ? r.error : value("result", "message");

    std::string token;
    if (n.CFUNCCODE == "OK") {
        // The token arrives encrypted with the exchange key from the settings; an empty result is
        // handled below as a failed exchange.
        token =
            NAVDECRYPTV3(value("TokenExchangeResponse", "encodedExchangeToken"), n.CKEYEXCHANGE);
        if (token.empty()) {
            // An answer we cannot use is a failed exchange, not an empty token.
            navStepError(api, fn, "NavDecryptV3()", "A token nem fejthető vissza.",
                         "Ellenőrizze a " + navPrefix() + "_KeyExchange beállítást!");
            n.CFUNCCODE = "ERROR";
            n.CERRORCODE = "TOKEN_DECRYPT";
            n.CMESSAGE = "A kapott token nem fejthető vissza a cserekulccsal.";
        }
    }
    // Tested again because the decrypt step can turn an OK into ERROR.
    if (n.CFUNCCODE == "OK") {
        n.CNAVTOKEN = token;
        n.CNAVTOKENVALIDFROM = value("TokenExchangeResponse", "tokenValidityFrom");
        n.CNAVTOKENVALIDTO = value("TokenExchangeResponse", "tokenValidityTo");
        navTraceLog(api, std::string(v3 ? "    NEW TokenV3: " : "    NEW Token: ") +
                             maskSecret(n.CNAVTOKEN) + "; valid from: " + n.CNAVTOKENVALIDFROM +
                             "; valid to: " + n.CNAVTOKENVALIDTO);
    } else {
        // These placeholders mark a failed exchange; NAVTOKENWAITV3 decides by CFUNCCODE, not by
        // these fields.
        n.CNAVTOKEN = "ERROR 1";
        n.CNAVTOKENVALIDFROM = "ERROR 2";
        n.CNAVTOKENVALIDTO = "ERROR 3";
        navTraceLog(api, std::string(v3 ? "    ERROR TokenExchangeV3" : "    ERROR TokenExchange") +
                             " - XmlRet: " + r.body);
    }
    navTraceLog(api, "END " + fn + " -> " + n.CFUNCCODE);
    // Order as promised in the header: funcCode, errorCode, message, token, valid from, valid to.
    return {n.CFUNCCODE, n.CERRORCODE,         n.CMESSAGE,
            n.CNAVTOKEN, n.CNAVTOKENVALIDFROM, n.CNAVTOKENVALIDTO};
}

// A pause of about a second in short steps, so the wait window stays alive; false when the
// clerk pressed "Mégsem" meanwhile.
bool pauseOneSecond(ui::WaitWindow& wait) {
    // Ten 100 ms sleeps with a cancel check before each and one after the last, so a press is
    // noticed within about a tenth of a second.
    for (int i = 0; i < 10; ++i) {
        if (wait.cancelled()) return false;
        tlv::Clock::sleepMs(100);
    }
    return !wait.cancelled();
}

}  // namespace

std::vector<std::string> TOKENEXCHANGEV3() {
    return tokenExchange(Api::V3);
}

std::vector<std::string> tokenExchangeV2() {
    return tokenExchange(Api::V2);
}

bool NAVTOKENWAITV3(const std::string& subject, bool annulment) {
    NavSession& n = NAV();
    n.CFUNCCODE = "START";
    // A setting of zero or less means 10 attempts. With 3, exchanges run at attempts 1, 2 and 3
    // with pauses after the first two, then the entry "Nincs token 3 kísérlet után" is logged.
    const int max = n.NNAVTOKENMAXATTEMPTS > 0 ? n.NNAVTOKENMAXATTEMPTS : 10;
    std::optional<ui::WaitWindow> wait;  // from the first pause to the end of the loop
    for (int attempt = 1;; ++attempt) {
        TOKENEXCHANGEV3();
        if (n.CFUNCCODE == "OK") return true;
        // A cancelled exchange ends the loop at once, without a pause.
        bool cancelled = g_lastCancelled;
        if (!cancelled && attempt < max) {
            // The window opens at the first pause only, so a first-try success never shows it.
            if (!wait)
                wait.emplace("VÁRAKOZÁS NAV SZERVERRE: 1", ui::WaitWindow::Cancellable);
            else
                wait->setText("VÁRAKOZÁS NAV SZERVERRE: 1");
            std::string line = annulment ? "VÁRAKOZÁS NAV SZERVERRE TOKEN-hez [" + n.CFUNCCODE +
                                               "] :: 1 sec, Idő: " + hhmmss()
                                         : "VÁRAKOZÁS NAV SZERVERRE TOKEN KÉRÉSHEZ... [" +
                                               n.CFUNCCODE + "] :: 1 sec, " + hhmmss();
            wait->setText(line);
            std::string log =
                "Tokenre várakozás mielőtt meghívódik a " + subject + "; Várakozás mSec: 100";
            navTraceLog(Api::V3, log);
            navWarningLog(Api::V3, log);
            // A cancel during the pause is reported the same way as a cancelled exchange.
            if (pauseOneSecond(*wait)) continue;
            cancelled = true;
        }
        navErrorLog(Api::V3, cancelled ? "Token kérés megszakítva (Mégsem): " + subject
                                       : "Nincs token " + std::to_string(attempt) +
                                             " kísérlet után: " + subject);
        return false;
    }
}

std::vector<std::string> NAVRESTAPIV3(const std::string& operation, const std::string& id,
                                      const std::string& p3, const std::string& p4) {
    NavSession& n = NAV();
    // Cleared first so the returned list holds only what this call's operation put there.
    n.ATAXPAYER.clear();
    LOADNAVSETTINGS();
    ensureNavFolders(Api::V3);
    const std::string rule(100, '=');
    const std::string call = "NavRestApiV3(" + operation + ", " + id + ", " + p3 + ", " + p4 + ")";
    NAVLOGV3(rule);
    NAVLOGV3("• BEGIN " + call);
    NAVLOGV3(rule);

    using Args = const std::string&;
    // Built once; each handler gets (id, p3, p4), and only the taxpayer query uses id, passing it
    // as the tax number.
    static const std::map<std::string, std::function<void(Args, Args, Args)>> operations = {
        {"TokenExchange", [](Args, Args, Args) { TOKENEXCHANGEV3(); }},
        {"TestTokenExchange", [](Args, Args, Args) { TOKENEXCHANGEV3(); }},
        {"QueryTaxpayerRequest", [](Args tax, Args, Args) { QUERYTAXPAYERREQUESTV3(tax); }},
    };
    // The operations of the submission and status tracking are not built into this client
    // yet: a call for one (or for a name nobody knows) is an error entry, never a silent
    // nothing the caller would take for done.
    static const char* const notYetBuilt[] = {
        "ManageInvoiceRequest",         "QueryTransactionStatusRequest", "QueryInvoiceDataRequest",
        "CheckFromNavAllInvoiceStatus", "CheckFromNavInvoiceStatus",     "ManageAnnulmentRequest"};
    // Three outcomes: run the handler, log an operation not yet available, or log an unknown name.
    // The last two go through navStepError and so raise LGLOBALNAVERROR.
    if (auto it = operations.find(operation); it != operations.end()) {
        it->second(id, p3, p4);
    } else if (std::find(std::begin(notYetBuilt), std::end(notYetBuilt), operation) !=
               std::end(notYetBuilt)) {
        navStepError(
            Api::V3, call, "NavRestApiV3()",
            "A(z) \"" + operation + "\" művelet ebben a programváltozatban még nem érhető el.",
            "A kérés nem ment el a NAV felé.");
    } else {
        navStepError(Api::V3, call, "NavRestApiV3()",
                     "Ismeretlen NAV művelet: \"" + operation + "\".",
                     "A kérés nem ment el a NAV felé.");
    }

    // The closing banner and a blank line are written in every outcome, so each call stands as its
    // own block in the trace.
    NAVLOGV3(rule);
    NAVLOGV3("• END " + call);
    NAVLOGV3(rule);
    NAVLOGV3("");
    return n.ATAXPAYER;
}

}  // namespace taxauthority
