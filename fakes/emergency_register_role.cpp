// The emergency-call register's telephony service on its two servers (/ksa1/... and
// /ksa2/... of one process, so a failure can be switched on for one of them). It checks a
// request as the register would, keeps the numbers registered with their addresses, and
// answers "<out>00 - OK</out>" or a text naming what it refused.
#include <libxml/parser.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "common/text.h"
#include "fakes/roles.h"

namespace fakes {

namespace {

const char* kPath = "/esr-middleware-peer-tsz/ESR112TelephonyService";
const char* kSoapNs = "http://schemas.xmlsoap.org/soap/envelope/";
const char* kEtsiNs = "http://esr112.telvario.test/Etsi/";

// Holds the state of one of the two servers. A reset replaces it with a default-constructed
// Server.
struct Server {
    std::set<long> seen;                         // req_id values already taken
    std::map<std::string, std::string> numbers;  // number → address lines
    std::string answer;                          // set by the control: the next answers
};

// A single mutex guards both servers, because the request routes and control routes all share this
// object.
struct State {
    std::mutex mu;
    Server servers[2];
};

std::string name(xmlNode* n) {
    return n && n->name ? reinterpret_cast<const char*>(n->name) : "";
}
std::string ns(xmlNode* n) {
    return n && n->ns && n->ns->href ? reinterpret_cast<const char*>(n->ns->href) : "";
}
std::string text(xmlNode* n) {
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}
std::string attr(xmlNode* n, const char* a) {
    xmlChar* t = xmlGetProp(n, reinterpret_cast<const xmlChar*>(a));
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}
// Only element children are returned, so whitespace text and comments between tags do not affect
// counts or positions.
std::vector<xmlNode*> elements(xmlNode* parent) {
    std::vector<xmlNode*> out;
    for (xmlNode* c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) out.push_back(c);
    return out;
}
bool digitsOnly(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
// Children named exactly `want`, in that order; "" or what is wrong.
std::string order(xmlNode* parent, const std::vector<std::string>& want) {
    // The count is checked before the names, so an extra child is reported as a wrong count rather
    // than as a wrong name.
    auto got = elements(parent);
    if (got.size() != want.size()) return name(parent) + ": elemek száma hibás";
    for (size_t i = 0; i < want.size(); ++i)
        if (name(got[i]) != want[i])
            return name(parent) + ": " + want[i] + " helyett " + name(got[i]);
    return "";
}
// A valid number has 10 or 11 digits and starts with "36": "36201234567" passes, while
// "+36201234567" and "06201234567" fail.
bool validMsisdn(const std::string& n) {
    return digitsOnly(n) && (n.size() == 10 || n.size() == 11) && n.rfind("36", 0) == 0;
}

// Checks one request; "" or the fault, and fills the number / address / req_id.
std::string check(const std::string& body, std::string& op, std::string& number,
                  std::string& address, long& reqId) {
    // The document is freed on every return path. Network access and parser messages are switched
    // off.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(body.data(), static_cast<int>(body.size()), "ksa.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    if (!doc) return "ERR - hibás XML";
    xmlNode* env = xmlDocGetRootElement(doc.get());
    if (name(env) != "Envelope" || ns(env) != kSoapNs) return "ERR - hibás SOAP boríték";
    auto envKids = elements(env);
    xmlNode* bodyEl = nullptr;
    // If there are several SOAP Body elements, the last one wins. With none, elements(nullptr) is
    // empty and the request counts as an unknown operation.
    for (xmlNode* k : envKids)
        if (name(k) == "Body" && ns(k) == kSoapNs) bodyEl = k;
    auto ops = elements(bodyEl);
    if (ops.size() != 1 || ns(ops[0]) != kEtsiNs) return "ERR - ismeretlen művelet";
    xmlNode* o = ops[0];
    op = name(o);
    if (op == "DeleteRecord") {
        if (auto e = order(o, {"skCode", "msId"}); !e.empty()) return "ERR - " + e;
        auto k = elements(o);
        if (text(k[0]) != "830") return "ERR - skCode";
        number = text(k[1]);
        if (!validMsisdn(number)) return "ERR - msId";
        return "";
    }
    if (op != "SendEtsiMessageInsMod") return "ERR - ismeretlen művelet";
    if (attr(o, "ver") != "3.2.0") return "ERR - ver";
    if (auto e = order(o, {"req_id", "time", "sk_d", "sk_s", "bnr", "eme_pos", "caller_location"});
        !e.empty())
        return "ERR - " + e;
    auto k = elements(o);
    std::string id = text(k[0]);
    // req_id must be 1 to 5 digits and at least 1, which limits it to 1..99999 and keeps stol
    // within range.
    if (!digitsOnly(id) || id.size() > 5 || std::stol(id) < 1) return "ERR - req_id";
    reqId = std::stol(id);
    std::string t = text(k[1]);
    // The time must be 29 characters long, with 'T' at position 10 and exactly ".265+02:00" from
    // position 19. The other characters are not checked.
    if (t.size() != 29 || t[10] != 'T' || t.substr(19) != ".265+02:00") return "ERR - time";
    if (text(k[2]) != "830" || text(k[3]) != "830") return "ERR - sk_d/sk_s";
    if (text(k[4]) != "112") return "ERR - bnr";
    if (auto e = order(k[5], {"msid"}); !e.empty()) return "ERR - " + e;
    // order has already proved that eme_pos holds exactly one msid, so index 0 exists.
    xmlNode* msid = elements(k[5])[0];
    number = text(msid);
    if (attr(msid, "type") != "MSISDN" || !validMsisdn(number)) return "ERR - msid";
    if (auto e = order(k[6], {"Address_line1", "Address_line2", "Address_line3", "Address_line4",
                              "Address_line5", "postcode", "comment"});
        !e.empty())
        return "ERR - " + e;
    auto a = elements(k[6]);
    if (!text(a[6]).empty()) return "ERR - comment";
    if (text(a[0]).empty()) return "ERR - Address_line1";
    // The six fields before comment are appended with "|" between them, so lines "A", "B", four
    // empties and postcode "1111" give "A|B||||1111". The caller passes address empty.
    for (int i = 0; i < 6; ++i) address += (i ? "|" : "") + text(a[i]);
    return "";
}

// The reply text is XML-escaped and placed in <out> inside a fixed SOAP envelope.
std::string soapAnswer(const std::string& out) {
    const std::string esc = tlv::xmlEscape(out);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soapenv:Envelope xmlns:soapenv=\"" +
           std::string(kSoapNs) + "\"><soapenv:Body><ns2:Response xmlns:ns2=\"" + kEtsiNs +
           "\"><out>" + esc + "</out></ns2:Response></soapenv:Body></soapenv:Envelope>";
}

}  // namespace

void installEmergencyRegister(FakeServer& s) {
    auto st = std::make_shared<State>();
    // A reset clears both servers' seen ids, registered numbers and answer overrides.
    s.onReset([st] {
        std::lock_guard<std::mutex> lock(st->mu);
        for (auto& sv : st->servers) sv = Server{};
    });
    for (int n = 1; n <= 2; ++n) {
        s.route(
            "POST", "/ksa" + std::to_string(n) + kPath,
            [st, n](const httplib::Request& req, httplib::Response& res) {
                // Every reply is HTTP 200. Refusals travel only in the <out> text.
                res.status = 200;
                std::string ct = req.get_header_value("Content-Type");
                std::string op, number, address, out;
                long reqId = 0;
                // The header must match this text exactly, including the trailing semicolon, or
                // the body is not checked at all.
                if (ct != "application/soap+xml; charset=UTF-8;") {
                    out = "ERR - Content-Type: " + ct;
                } else {
                    out = check(req.body, op, number, address, reqId);
                }
                // Parsing happens before the lock is taken, and only the shared state is touched
                // while it is held.
                std::lock_guard<std::mutex> lock(st->mu);
                Server& sv = st->servers[n - 1];
                // The duplicate check applies only to accepted insert/modify requests, and ids are
                // tracked per server. The insert both tests for and records the id.
                if (out.empty() && op == "SendEtsiMessageInsMod" && !sv.seen.insert(reqId).second)
                    out = "ERR - req_id már szerepelt: " + std::to_string(reqId);
                // Success updates the number list even when an override answer is set. The
                // override replaces only "00 - OK", never a refusal.
                if (out.empty()) {
                    if (op == "DeleteRecord")
                        sv.numbers.erase(number);
                    else
                        sv.numbers[number] = address;
                    out = sv.answer.empty() ? "00 - OK" : sv.answer;
                }
                res.set_content(soapAnswer(out), "application/soap+xml; charset=utf-8");
            });
    }
    // GET /_control/ksa/answer?server=1&text=...: the server's answer from now on ("" resets).
    s.route("GET", "/_control/ksa/answer",
            [st](const httplib::Request& req, httplib::Response& res) {
                std::string server = req.get_param_value("server");
                if (server != "1" && server != "2") {
                    res.status = 400;
                    res.set_content("server=1|2\n", "text/plain");
                    return;
                }
                std::lock_guard<std::mutex> lock(st->mu);
                // A missing text parameter stores "", which restores the "00 - OK" reply.
                st->servers[server == "1" ? 0 : 1].answer = req.get_param_value("text");
                res.set_content("ok\n", "text/plain");
            });
    // GET /_control/ksa/numbers: "<server>\t<number>\t<town|street|type|hsz|floor|postcode>".
    s.route("GET", "/_control/ksa/numbers", [st](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(st->mu);
        std::string out;
        // Server 1 is listed before server 2, and each server's entries come in number order
        // because std::map keeps its keys sorted.
        for (int i = 0; i < 2; ++i)
            for (const auto& [num, addr] : st->servers[i].numbers)
                out += std::to_string(i + 1) + "\t" + num + "\t" + addr + "\n";
        res.set_content(out, "text/plain; charset=utf-8");
    });
}

}  // namespace fakes
