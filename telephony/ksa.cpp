/*
 * Sends an insert/modify or a delete for a phone number to two register servers as SOAP and
 * records each exchange. SOAPKSAFUNC normalises the number, draws a request id from a database
 * counter for inserts, builds the body, then calls callServer for server 1 and then server 2. Each
 * callServer archives the request and the answer under the work folder, POSTs on a worker thread
 * behind a cancellable wait window, and writes a ksa_logs row. Only server 2's result text reaches
 * the caller; a server-1 failure goes to the error log and the event log. The timeouts are
 * process-wide and copied at each request.
 */
#include "telephony/ksa.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/http_client.h"
#include "common/logs.h"
#include "common/session.h"
#include "common/text.h"
#include "common/workdir.h"
#include "data/sql.h"
#include "session/event_log.h"
#include "session/system_params.h"
#include "ui/notifier.h"

namespace telephony {

namespace fs = std::filesystem;

namespace {

// Holds default KsaTimeouts until setKsaTimeouts replaces them. callServer copies them once per
// request.
KsaTimeouts& timeouts() {
    static KsaTimeouts t;
    return t;
}

// Decodes only the five predefined entities; numeric or unknown references pass through unchanged.
// Example: "a &lt;b&gt;" becomes "a <b>".
std::string xmlUnescape(std::string_view s) {
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&')
            for (const auto& [e, c] : kEntities)
                if (s.substr(i, std::strlen(e)) == e) {
                    out += c;
                    i += std::strlen(e);
                    done = true;
                    break;
                }
        if (!done) out += s[i++];
    }
    return out;
}

// Zero-padded to at least two digits: 7 becomes "07".
std::string two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// A four-digit year followed by five two-digit fields makes a 14-character stamp that sorts in
// time order.
std::string stampOf(tlv::TimePoint at) {
    tlv::LocalTime t = tlv::toLocal(at);
    return std::to_string(t.year) + two(t.month) + two(t.day) + two(t.hour) + two(t.minute) +
           two(t.second);
}

// The "YYYY-MM-DD HH:MM:SS" form stored in the created column.
std::string createdOf(tlv::TimePoint at) {
    tlv::LocalTime t = tlv::toLocal(at);
    return std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day) + " " + two(t.hour) +
           ":" + two(t.minute) + ":" + two(t.second);
}

// The archive folder, private to the user as the other exchange archives are.
fs::path archiveDir() {
    fs::path xml = tlv::workDir() / "Xml";
    fs::path dir = xml / "KSA";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Owner-only access replaces any existing mode on both folders. Errors go to `ec` and are
    // ignored, so a folder that could not be made shows up later as an open failure in saveFile.
    for (const fs::path& p : {xml, dir})
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
    return dir;
}

// A file-name part from the number: digits stay, anything else becomes '_'.
std::string safePart(std::string_view s) {
    std::string out;
    for (char c : s) out += (c >= '0' && c <= '9') ? c : '_';
    return out;
}

// Saves under `stem` + `ending`; a name already taken gets a counter before the ending, so
// no earlier exchange is ever overwritten. "" or why it could not be written.
std::string saveFile(const std::string& stem, const std::string& ending, const std::string& bytes) {
    // With ending "_ins.xml", this tries "<stem>_ins.xml", then "<stem>_ins_2.xml", and so on up
    // to _999.
    fs::path dir = archiveDir();
    const std::string ext = ".xml";
    // The ending must end in ".xml", which every caller passes; the extension is put back after
    // the counter.
    const std::string base = stem + ending.substr(0, ending.size() - ext.size());
    for (int n = 1; n < 1000; ++n) {
        fs::path file = dir / (n == 1 ? base + ext : base + "_" + std::to_string(n) + ext);
        // O_EXCL makes the existence check and the creation one step, and O_NOFOLLOW refuses a
        // symbolic link as the file. Only EEXIST moves on to the next name.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return file.string() + ": " + std::strerror(errno);
        }
        // A short write counts as a failure. The partial file remains and keeps its name.
        bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (::close(fd) != 0) ok = false;
        return ok ? "" : file.string() + ": írási hiba";
    }
    return base + ext + ": nincs szabad fájlnév";
}

// One POST on a worker thread while the wait window paints.
tlv::HttpResponse postWaiting(tlv::HttpClient& http, const std::string& url,
                              const std::string& body, const std::string& waitText) {
    // The atomic flag is shared by the wait window's Cancel and the HTTP client, which checks it
    // during the request.
    tlv::HttpResponse r;
    std::atomic<bool> cancel{false};
    http.setCancelFlag(&cancel);
    ui::WaitWindow wait(waitText, ui::WaitWindow::Cancellable);
    wait.runOnWorker([&] { r = http.post(url, body, kKsaContentType); }, cancel);
    // Cleared so the client keeps no pointer to this local flag after the function returns.
    http.setCancelFlag(nullptr);
    return r;
}

// Codes as used in callServer: 41 for no answer or a cancelled send, 42 for a non-200 status, 43
// for local problems such as archiving, addresses or logging.
std::string failureText(int server, int code, const std::string& error,
                        const std::string& description) {
    return "Hiba a szerver elérésében. Szerver: " + std::to_string(server) + "  #" +
           std::to_string(code) + ": Ole2TxtError(): " + error +
           "\n  oErr:description: " + description + "\n";
}

// Any kind not listed gets the general broken-connection text.
std::string describe(tlv::HttpResponse::Failure f) {
    using F = tlv::HttpResponse::Failure;
    switch (f) {
        case F::Connect:
            return "A szerver nem fogadta a kapcsolatot.";
        case F::Timeout:
            return "A szerver nem válaszolt időben.";
        case F::Tls:
            return "A titkosított kapcsolat nem jött létre.";
        case F::Cancelled:
            return "A kérést a felhasználó megszakította (Mégsem).";
        case F::TooLarge:
            return "A válasz túl nagy.";
        default:
            return "A kapcsolat megszakadt.";
    }
}

// One request's data, shared by both server calls. stamp and created come from the same instant.
struct Call {
    std::string action, number, reqId, name, body, stamp, created;
    tlv::RowId location = 0;
    KsaAddress address;
};

void errorLog(const std::string& text) {
    tlv::SQLLOG(text, "KSA_ERROR_" + tlv::S().AUSER.usernev + ".log");
}

// One server's exchange: archive, POST, answer, log row. Returns its result text.
std::string callServer(const Call& c, int server, const std::string& endpoint,
                       const std::string& waitText, bool cancelled) {
    // Both servers share the stamp and number and differ only by the "_server-N" suffix.
    const std::string stem =
        c.stamp + "_" + safePart(c.number) + "_server-" + std::to_string(server);
    const std::string ending = c.action == "Delete" ? "_del.xml" : "_ins.xml";
    std::string result;
    std::string answer;
    int code = 0;

    // The request is archived before anything else. If that fails nothing is sent, even when the
    // call is not cancelled.
    if (std::string err = saveFile(stem, ending, c.body); !err.empty()) {
        result = failureText(server, 43, "A kérés nem menthető", err);
        code = 43;
    } else if (cancelled) {
        // The clerk stopped the call on the other server's wait: nothing more is sent.
        result = failureText(server, 41, "Nem küldtem el",
                             describe(tlv::HttpResponse::Failure::Cancelled));
        code = 41;
    } else if (endpoint.empty()) {
        result = failureText(server, 43, "Hiányzó szervercím",
                             server == 1 ? "KsaEndpointURL" : "KsaEndpointURL2");
        code = 43;
    } else if (std::string problem = tlv::HttpClient::addressProblem(endpoint); !problem.empty()) {
        result = failureText(server, 43, "A szerver címe nem használható", problem);
        code = 43;
    } else {
        tlv::HttpClient http;
        // Copied once, so a concurrent setKsaTimeouts does not affect a request already running.
        const KsaTimeouts t = timeouts();
        http.setConnectTimeoutMs(t.connectMs);
        http.setTimeoutMs(t.totalMs);
        http.setCaFile(tlv::InstallSettings::get("CAFILE"));
        http.setMaxAnswerBytes(tlv::HttpClient::configuredMaxAnswer());
        http.clearHeaders();
        tlv::HttpResponse r = postWaiting(http, endpoint, c.body, waitText);
        if (!r.ok) {
            code = 41;
            result = failureText(server, 41, r.error, describe(r.failure));
        } else if (r.status != 200) {
            code = 42;
            answer = r.body;
            result = failureText(server, 42, r.reply(), "");
        } else {
            answer = r.body;
            // The result is the text between the first "<out>" and the next "</out>", unescaped:
            // "<out>a &lt; b</out>" gives "a < b". A 200 answer without these tags leaves the
            // result "".
            size_t from = answer.find("<out>");
            size_t to = from == std::string::npos ? from : answer.find("</out>", from);
            if (to != std::string::npos)
                result = xmlUnescape(answer.substr(from + 5, to - from - 5));
        }
    }

    // A success is saved as "_Response.xml", an HTTP 500 as "_Response_ERROR_42.xml". An error
    // file holds the body if one arrived, otherwise the result text.
    std::string ansEnding =
        code == 0 ? "_Response.xml" : "_Response_ERROR_" + std::to_string(code) + ".xml";
    // The error files hold what arrived, or the result text when nothing did.
    std::string saveErr = saveFile(stem, ansEnding, code == 0 || !answer.empty() ? answer : result);

    // One row per server and call. floorDoor is already cleared by SOAPKSAFUNC, and send and
    // response hold the request body and the result text.
    data::QueryResult q = data::SQL(data::sqlf(
        "INSERT INTO ksa_logs (provlocation_id, server, action, req_id, telszam, status, varos, "
        "kozterulet_neve, kozterulet_tipusa, hsz, emelet_ajto, postcode, comment, send, "
        "response, created) VALUES (?, ?, ?, ?, ?, '0', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        c.location, server, c.action, c.reqId, c.number, c.address.town, c.address.street,
        c.address.streetType, c.address.houseNumber, c.address.floorDoor, c.address.postcode,
        c.name, c.body, result, c.created));
    if (q.NetErr()) {
        std::string logFailure = failureText(server, 43, "A napló sora nem írható", q.Error());
        errorLog(logFailure);
        // Only an otherwise successful result is replaced by the log failure, so the caller sees
        // it. An earlier error keeps its own text.
        if (code == 0 && result == kKsaOk) result = logFailure;
    }
    if (!saveErr.empty()) errorLog("KSA válaszfájl nem írható: " + saveErr);
    // Local problems (43) reach the user's error log here. Transport and HTTP errors are only
    // returned.
    if (code == 43) errorLog(result);
    return result;
}

}  // namespace

// Trimmed numbers of 8 or 9 characters get the "36" prefix, so "201234567" becomes "36201234567".
// Any other length, including an already prefixed 11-digit number, stays as it is. The length
// counts bytes and the characters are not checked.
std::string ksaNumber(const std::string& number) {
    std::string n = tlv::trim(number);
    if (n.size() == 8 || n.size() == 9) return "36" + n;
    return n;
}

std::string ksaTime(tlv::TimePoint at) {
    tlv::LocalTime t = tlv::toLocal(at);
    // The fraction and the offset are fixed: the register accepts this form (in winter the
    // offset is an hour off, as the register has always been sent).
    return std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day) + "T" + two(t.hour) +
           ":" + two(t.minute) + ":" + two(t.second) + ".265+02:00";
}

namespace {
const char* kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:ns2=\"";
}  // namespace

std::string ksaInsertModifyBody(long long reqId, const std::string& number, const KsaAddress& a,
                                tlv::TimePoint at) {
    // Both bodies share this envelope start. Every caller-supplied value is passed through
    // xmlEscape.
    std::string x = std::string(kHead) + kKsaNamespace + "\">\n<soapenv:Body>\n";
    x += "<ns2:SendEtsiMessageInsMod ver=\"3.2.0\">\n";
    x += "<req_id>" + std::to_string(reqId) + "</req_id>\n";
    x += "<time>" + ksaTime(at) + "</time>\n";
    x += "<sk_d>830</sk_d>\n<sk_s>830</sk_s>\n<bnr>112</bnr>\n";
    x += "<eme_pos><msid type=\"MSISDN\">" + tlv::xmlEscape(number) + "</msid></eme_pos>\n";
    x += "<caller_location>\n";
    x += "<Address_line1>" + tlv::xmlEscape(a.town) + "</Address_line1>\n";
    x += "<Address_line2>" + tlv::xmlEscape(a.street) + "</Address_line2>\n";
    x += "<Address_line3>" + tlv::xmlEscape(a.streetType) + "</Address_line3>\n";
    x += "<Address_line4>" + tlv::xmlEscape(a.houseNumber) + "</Address_line4>\n";
    x += "<Address_line5></Address_line5>\n";
    x += "<postcode>" + tlv::xmlEscape(a.postcode) + "</postcode>\n";
    x += "<comment></comment>\n";
    x += "</caller_location>\n</ns2:SendEtsiMessageInsMod>\n</soapenv:Body>\n</soapenv:Envelope>\n";
    return x;
}

std::string ksaDeleteBody(const std::string& number) {
    std::string x = std::string(kHead) + kKsaNamespace + "\">\n<soapenv:Body>\n";
    x += "<ns2:DeleteRecord>\n<skCode>830</skCode>\n<msId>" + tlv::xmlEscape(number) + "</msId>\n";
    x += "</ns2:DeleteRecord>\n</soapenv:Body>\n</soapenv:Envelope>\n";
    return x;
}

// The query and the write are passed in, so the counter logic runs the same against any store.
// `sent` stays 0 on every error return.
std::string drawKsaReqIdWith(const KsaQuery& query, const KsaExec& exec, long long& sent) {
    sent = 0;
    bool failed = false;
    // The row stays locked until the unit ends: no other workstation reads the same value.
    std::optional<std::string> row =
        query(data::sqlf("SELECT CONCAT(Id, ':', TRIM(Ertek)) FROM rendszer WHERE Azonositonev = ? "
                         "ORDER BY Id LIMIT 1 FOR UPDATE",
                         kKsaCounter),
              failed);
    if (failed) return "A KSA számláló nem olvasható.";
    if (!row) {
        // A new database has no counter yet: it starts at 1. Two first draws at once collide
        // on the insert and the unit runs again.
        if (!exec(data::sqlf("INSERT INTO rendszer (Csoport, Azonositonev, Ertek, Leiras) "
                             "VALUES (1, ?, '2', 'A segélyhívó-nyilvántartás kérésszámlálója')",
                             kKsaCounter)))
            return "A KSA számláló nem hozható létre.";
        // 1 is handed out now, so the inserted row already holds 2 as the next value.
        sent = 1;
        return "";
    }
    std::string found = tlv::trim(*row);
    size_t colon = found.find(':');
    // The row "17:42" gives id 17 and text "42". Then 42 is sent and 43 is written back.
    long long id = std::atoll(found.substr(0, colon).c_str());
    std::string text = colon == std::string::npos ? "" : found.substr(colon + 1);
    long long value = 0;
    // At most 9 digits, so atoll cannot overflow. "00042" is read as 42. Empty or non-digit text,
    // such as "abc", leaves value 0, which is then clamped to 1.
    bool digits = !text.empty() && text.size() <= 9;
    for (char c : text)
        if (c < '0' || c > '9') digits = false;
    if (digits) value = std::atoll(text.c_str());
    // The register takes 1..99999 only; anything else stored starts the sequence again.
    if (value < 1 || value > 99999) value = 1;
    // A stored 99999 is sent once and the counter wraps to 1.
    long long next = value >= 99999 ? 1 : value + 1;
    if (!exec(data::sqlf("UPDATE rendszer SET Ertek = ? WHERE Id = ?", std::to_string(next), id)))
        return "A KSA számláló nem írható.";
    sent = value;
    return "";
}

std::string drawKsaReqId(long long& sent) {
    // The draw runs as one unit, so its read lock and its write belong together.
    std::string err = data::runUnit([&] {
        return drawKsaReqIdWith(
            [](const std::string& sql, bool& failed) -> std::optional<std::string> {
                data::QueryResult r = data::SQL(sql);
                failed = r.NetErr();
                // No row gives nullopt with `failed` false, which the draw treats as a missing
                // counter. Rows and fields are counted from 1.
                if (failed || r.LastRec() < 1) return std::nullopt;
                return r.GetRow(1).FieldGet(1).str();
            },
            [](const std::string& sql) { return !data::SQL(sql).NetErr(); }, sent);
    });
    // Callers never see a drawn value whose write failed.
    if (!err.empty()) sent = 0;
    return err;
}

std::pair<std::string, std::string> ksaEndpoints() {
    // In development mode the test addresses come from system texts; otherwise they come from the
    // session settings.
    if (tlv::S().LDEV)
        return {session::GETSYSTEMTEXT(1, "KsaTesztEndpointURL"),
                session::GETSYSTEMTEXT(1, "KsaTesztEndpointURL2")};
    return {tlv::S().CKSAENDPOINTURL, tlv::S().CKSAENDPOINTURL2};
}

void setKsaTimeouts(const KsaTimeouts& t) {
    timeouts() = t;
}

KsaTimeouts ksaTimeouts() {
    return timeouts();
}

std::string SOAPKSAFUNC(const std::string& action, const std::string& number, tlv::RowId locationId,
                        const KsaAddress& address, const std::string& subscriberName) {
    // Any other action gets an error message and "", and nothing is archived, sent or logged.
    if (action != "InsertModify" && action != "Delete") {
        ui::error("A függvény műveleti paraméter hiányában nem futott le!");
        return "";
    }
    const std::string waitText =
        tlv::trim(number) + " feltöltése/törlése KSA-ba: " + subscriberName;
    // This outer window covers the whole operation. Its cancelled() state after server 1 is passed
    // on to the server-2 call.
    ui::WaitWindow wait(waitText);

    Call c;
    c.action = action;
    c.number = ksaNumber(number);
    c.location = locationId;
    c.address = address;
    c.address.floorDoor = "";  // the register is sent no floor and door
    c.name = subscriberName;
    // One instant feeds the file stamp, the log's created column and the request's time element.
    const tlv::TimePoint now = tlv::Clock::now();
    c.stamp = stampOf(now);
    c.created = createdOf(now);
    if (action == "InsertModify") {
        long long reqId = 0;
        // A failed draw is reported as a server-1 code-43 text. Nothing is archived or sent to
        // either server and no ksa_logs row is written.
        if (std::string err = drawKsaReqId(reqId); !err.empty()) {
            std::string result = failureText(1, 43, "A kérésszámláló nem kérhető", err);
            errorLog(result);
            return result;
        }
        c.reqId = std::to_string(reqId);
        c.body = ksaInsertModifyBody(reqId, c.number, c.address, now);
    } else {
        c.body = ksaDeleteBody(c.number);
    }

    const auto [url1, url2] = ksaEndpoints();
    // Server 1 is always attempted, with cancellation not set.
    std::string first = callServer(c, 1, url1, waitText, false);
    if (first != kKsaOk) {
        // Server 2's result is what the caller sees; a number registered on one server only
        // must still come to someone's attention.
        errorLog("KSA szerver 1 (" + c.action + ", " + c.number + "): " + first);
        session::ESEMENYNAPLO("KSA",
                              "A segélyhívó-nyilvántartás 1. szervere nem fogadta el: " + c.action +
                                  " " + c.number + ": " + first,
                              "", "error");
    }
    // Server 2 is called even after a server-1 failure. When the call is cancelled its request is
    // still archived and its log row still written, but nothing is sent.
    return callServer(c, 2, url2, waitText, wait.cancelled());
}

}  // namespace telephony
