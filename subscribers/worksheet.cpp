/*
 * Opens a ticket on the ticketing site in two HTTP exchanges: a login form post, then the ticket
 * form built by worksheetBody, posted by a second client that carries the login's session cookie
 * by hand. CREATE_WORKSHEET checks, in order, TLS support, the configured address, the login reply
 * and the ticket reply. Each step leaves a hidden entry in the event log. Every failure after the
 * TLS check ends in failed(), which writes an error entry and shows the reason to the clerk.
 */
#include "subscribers/worksheet.h"

#include "common/http_client.h"
#include "common/session.h"
#include "common/text.h"
#include "common/values.h"
#include "session/event_log.h"
#include "ui/notifier.h"

namespace subscribers {

namespace {

// The module name under which every event-log entry of this file is written.
const char* kModule = "CreateWorkSheet(fg)";
const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:66.0) Gecko/20100101 Firefox/66.0";
// Applies to each of the two clients separately, so the whole send can wait up to twice this long
// to connect.
const long kConnectTimeoutMs = 20000;

// The host of an address ("https://host:port/x" → "host").
std::string hostOf(const std::string& url) {
    size_t b = url.find("://");
    b = b == std::string::npos ? 0 : b + 3;
    size_t e = url.find_first_of(":/", b);
    return url.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// Entries of level "hidden" go to the event log only; the clerk sees nothing.
void hidden(const std::string& subId, const std::string& msg) {
    session::ESEMENYNAPLO(kModule, msg, subId, "hidden");
}

// A work sheet that did not reach the site must not go unnoticed: an alert in the event
// log and a message to the clerk.
bool failed(const std::string& subId, const std::string& reason) {
    ui::notifier().wait("");
    session::ESEMENYNAPLO(kModule, "SIKERTELEN munkalap küldés: " + reason, subId, "error");
    ui::error("A munkalap nincs elküldve!\n" + reason);
    // Always false, so a caller can write `return failed(...)` as its own failure result.
    return false;
}

void prepare(tlv::HttpClient& c) {
    c.setConnectTimeoutMs(kConnectTimeoutMs);
    c.setUserAgent(kUserAgent);
    // The site answers its forms with a redirect to the page it made, as to a browser.
    c.setFollowRedirects(true);
}

// Where the site sends a visitor it does not know: its login form.
bool backAtLogin(const tlv::HttpResponse& r) {
    // Looks at the final address after redirects, so a refused login or a lost session is caught
    // even when the status code is a success.
    return r.url.find("/ticketing/admin/login") != std::string::npos;
}

}  // namespace

std::string worksheetBody(const std::string& subId, const std::string& locationId,
                          const std::string& queueId, const std::vector<int>& services,
                          const std::string& text) {
    // The fixed fields come first. The three ids are trimmed and then URL-encoded.
    std::string body =
        "Content-Type=application/x-www-form-urlencoded&new=new&eventsource_id=9&ticket_state_id="
        "1&dt=&template_id=&owner_id=22&customer_id=" +
        tlv::HttpClient::urlEncode(tlv::trim(subId)) +
        "&provlocation_id=" + tlv::HttpClient::urlEncode(tlv::trim(locationId)) +
        "&queue_id=" + tlv::HttpClient::urlEncode(tlv::trim(queueId));
    bool anyService = false;
    // The flags count only when there are exactly four of them; any other size lists no service.
    if (services.size() == 4)
        for (int f : services) anyService = anyService || f != 0;
    if (anyService) {
        // An empty services field comes first, then one entry for each nonzero flag, numbered from
        // 1. For example, {0,1,0,1} sends ids 2 and 4.
        body += "&services%5B_ids%5D=";
        for (size_t k = 0; k < 4; ++k)
            if (services[k] != 0) body += "&services%5B_ids%5D%5B%5D=" + std::to_string(k + 1);
    }
    // The text is trimmed, converted to UTF-8 and wrapped in a paragraph before it is encoded.
    body += "&story=" + tlv::HttpClient::urlEncode("<p>" + tlv::asUtf8(tlv::trim(text)) + "</p>");
    return body;
}

bool CREATE_WORKSHEET(const std::string& subId, const std::string& locationId,
                      const std::string& queueId, const std::vector<int>& services,
                      const std::string& text) {
    const auto& s = tlv::S();
    // A test session (LDEV) uses the test server. Trailing slashes are removed so that each path
    // joins the base with exactly one slash.
    std::string base = s.LDEV ? s.CTICKETINGWEBTESTSERVER : s.CTICKETINGWEBSERVER;
    base = tlv::trim(base);
    while (!base.empty() && base.back() == '/') base.pop_back();

    // This refusal comes before any event-log entry, so a missing TLS layer raises no alert.
    if (!tlv::HttpClient::tlsSupported()) {
        ui::error("Required SSL - SSL szükséges! A munkalap nincs elküldve!");
        return false;
    }
    if (base.empty()) return failed(subId, "A munkalapkezelő címe nincs beállítva.");

    ui::WaitWindow wait("Munkalap küldése munkalapkezelőnek...");

    tlv::HttpClient login;
    prepare(login);
    tlv::HttpResponse r =
        login.postForm(base + "/ticketing/admin/login",
                       {{"email", s.CTICKETINGPOSTUSER}, {"password", s.CTICKETINGPOSTPASSWORD}});
    // Neither ok nor connected means the site was never reached. The host and the low-level error
    // go to the hidden log, and the full address goes to the clerk.
    if (!r.ok && !r.connected) {
        hidden(subId, "Open NEM OK! -> Can't connect with - oUrl:cServer: " + hostOf(base));
        hidden(subId, "Error in connection - hb_inetErrorDesc(oCon:SocketCon): " + r.error);
        return failed(subId, "A munkalapkezelő nem érhető el (" + base + "): " + r.error);
    }
    // The site answered, but either with an error status or by sending the visitor back to its
    // login form, which means the credentials were refused.
    if (!r.success() || backAtLogin(r)) {
        hidden(subId, "SIKERTELEN munkalap - Get failure (server reply: " + r.reply() + ")");
        return failed(subId, "Sikertelen bejelentkezés a munkalapkezelőbe: " + r.reply());
    }

    // The session cookie of the login goes with the ticket by hand, whatever path the
    // site gave it.
    std::string cookies = login.cookieHeader();
    std::string body = worksheetBody(subId, locationId, queueId, services, text);
    hidden(subId, "Munkalapkezelő szerver: " + base);

    // A fresh client whose only link to the login is the copied Cookie header; nothing is sent
    // when the login set no cookie.
    tlv::HttpClient add;
    prepare(add);
    if (!cookies.empty()) add.setHeader("Cookie", cookies);
    tlv::HttpResponse a =
        add.post(base + "/ticketing/admin/tickets/add", body, "application/x-www-form-urlencoded");
    if (!a.ok && !a.connected) {
        hidden(subId, "IF oConAdd:Open()... - OPEN ELSE");
        return failed(subId, "A munkalapkezelő nem érhető el (" + base + "): " + a.error);
    }
    // A success status that still lands on the login form is reported as a redirect to the login
    // page rather than as the server's reply.
    if (!a.success() || backAtLogin(a)) {
        hidden(subId, "SIKERTELEN munkalap létrehozása: oConAdd:lastErrorMessage(): " + a.reply());
        return failed(subId, "A munkalapkezelő nem fogadta el a munkalapot: " +
                                 (a.success() ? "a bejelentkező oldalra irányított." : a.reply()));
    }
    // The logged body holds ids, service numbers and the story, but not the login credentials.
    hidden(subId, "Munkalap létrehozva: " + body);
    return true;
}

}  // namespace subscribers
