// The tax authority's online-invoice service as the program uses it: interface 3.0
// (/invoiceService/v3/: tokenExchange, queryTaxpayer, manageInvoice, manageAnnulment,
// queryTransactionStatus, queryInvoiceData) and the version-2 token exchange and taxpayer
// query. Like the real service it validates every version-3 request against the published
// schemas, checks the technical user's password hash and recomputes the request signature
// (document hashes included), hands out single-use exchange tokens encrypted with the
// exchange key, and answers in its namespaces and prefixes.
//
// Settings (--set): nav.login, nav.password, nav.signKey, nav.exchangeKey, nav.taxNumber.
// The schemas are the program's compiled-in copies, checked by the client's own validator.
// Test controls:
//   POST /_nav/taxpayer  taxNumber, name, vatCode, countyCode, addressType, postalCode, city,
//                        streetName, publicPlaceCategory, number, incorporation, valid (0/1)
//                        (remove=1 deletes); an empty name leaves taxpayerName out, an empty
//                        number the house number; site.addressType, site.postalCode,
//                        site.city ... site.number: a second address, answered after the
//                        first (the default taxpayer 12345676 has one)
//   POST /_nav/error     path, errorCode, message, times: the next requests to the path fail
//   POST /_nav/options   missingTransactionId (0/1), invoiceStatus, annulmentStatus,
//                        pendingQueries (status queries answered PROCESSING first), warning
//   POST /_nav/validate  ?schema=api|data|annul: "" (200) or the schema errors (422)
//   GET  /_nav/documents the submitted documents, Base64-decoded, as JSON
// Delays, dropped connections and non-XML bodies come from POST /_control/fail.
#include <chrono>
#include <map>
#include <mutex>

#include "common/http_client.h"
#include "fakes/roles.h"
#include "fakes/tax_authority_xml.h"

namespace fakes {

namespace {

using namespace nav;
using Clock = std::chrono::steady_clock;

// Default namespace of every version-3 answer.
const char* kCommonNs = "http://schemas.nav.gov.hu/NTCA/1.0/common";
// Version-3 API namespace: required on request roots and bound to the ns2 prefix in answers.
const char* kApiNs3 = "http://schemas.nav.gov.hu/OSA/3.0/api";
// Version-2 API namespace: required on version-2 request roots and the default namespace of their
// answers.
const char* kApiNs2 = "http://schemas.nav.gov.hu/OSA/2.0/api";

// One address as the taxpayer query returns it; an empty number leaves the house number out of the
// answer.
struct Address {
    std::string type, postalCode, city, streetName, publicPlaceCategory, number;
};

// Stored in NavState under its tax number; valid false makes the query answer only that the
// taxpayer is not valid.
struct Taxpayer {
    std::string name, vatCode, countyCode, incorporation = "ORGANIZATION";
    bool valid = true;
    Address address;
    std::vector<Address> more;  // further addresses (sites, branches), answered after it
};

// One submitted document as tests see it. decoded is "" when the Base64 could not be read, error
// holds schema errors or the decode message, and status is fixed at submission.
struct Document {
    std::string transactionId, kind, operation, invoiceNumber, base64, decoded, status, error;
    int index = 0;
};

// A failure planned through /_nav/error, answered with status 500 and these texts for the next
// times requests to one path.
struct Planned {
    std::string errorCode, message;
    int times = 0;
};

// All state of the role, shared by every handler through a shared_ptr and guarded by mu, since
// httplib runs handlers on several threads.
struct NavState {
    std::mutex mu;
    std::string login, password, signKey, exchangeKey, taxNumber;
    std::map<std::string, Taxpayer> taxpayers;
    std::map<std::string, Clock::time_point> tokens;  // unused tokens and their expiry
    std::vector<Document> documents;
    std::map<std::string, int> statusQueries;  // per transaction
    std::map<std::string, Planned> planned;    // per path
    bool missingTransactionId = false;
    std::string invoiceStatus = "DONE", annulmentStatus = "VERIFICATION_DONE", warning;
    int pendingQueries = 0;

    // Restores the sample data and options. The credentials and keys from the settings are not
    // touched, so a reset keeps them. The caller must hold mu once routes are serving.
    void defaults() {
        taxpayers.clear();
        // Four sample taxpayers; only the first has a second address, a SITE answered after its
        // HQ.
        taxpayers["12345676"] = {"Dorvik Kábel-TV Kft.",
                                 "2",
                                 "17",
                                 "ORGANIZATION",
                                 true,
                                 {"HQ", "7100", "Szekszárd", "Kossuth Lajos", "utca", "12."},
                                 {{"SITE", "7130", "Tolna", "Bajcsy-Zsilinszky", "utca", "5."}}};
        taxpayers["24681353"] = {"Tolnai Fuvarozó és Szállítmányozó Kft.",
                                 "2",
                                 "17",
                                 "ORGANIZATION",
                                 true,
                                 {"HQ", "7130", "Tolna", "Deák Ferenc", "utca", "3."},
                                 {}};
        taxpayers["13572468"] = {"Mészáros & Fia Bt.",
                                 "2",
                                 "17",
                                 "ORGANIZATION",
                                 true,
                                 {"SITE", "7150", "Bonyhád", "Perczel Mór", "utca", "40."},
                                 {}};
        taxpayers["11223344"] = {"Varga Péter egyéni vállalkozó",
                                 "1",
                                 "37",
                                 "SELF_EMPLOYED",
                                 true,
                                 {"HQ", "7100", "Szekszárd", "Béla király", "tér", "1."},
                                 {}};
        tokens.clear();
        documents.clear();
        statusQueries.clear();
        planned.clear();
        missingTransactionId = false;
        invoiceStatus = "DONE";
        annulmentStatus = "VERIFICATION_DONE";
        warning.clear();
        pendingQueries = 0;
    }
};

// The parts of a request every operation needs.
struct Request {
    // Owns the parsed request; root points into it and is valid only while doc lives. doc stays
    // empty when the body does not parse.
    Doc doc{nullptr, xmlFreeDoc};
    xmlNode* root = nullptr;
    std::string requestId, software;
};

// An error answer of this role, apart from the server-wide Failure: HTTP status, error code,
// message and, for schema errors, the validator's text.
struct Failure {
    int status;
    std::string errorCode, message, validation;
};

// --- answers ------------------------------------------------------------------------------

std::string header(const std::string& requestId, const char* version) {
    // The request's id is echoed; when it is missing, "RID" plus 12 characters from randomUpper is
    // used.
    return "<header><requestId>" + escape(requestId.empty() ? "RID" + randomUpper(12) : requestId) +
           "</requestId><timestamp>" + utcStamp() + "</timestamp><requestVersion>" + version +
           "</requestVersion><headerVersion>1.0</headerVersion></header>";
}

// funcCode is always present; errorCode and message appear only when non-empty.
std::string result(const std::string& funcCode, const std::string& errorCode = "",
                   const std::string& message = "") {
    std::string r = "<result><funcCode>" + funcCode + "</funcCode>";
    if (!errorCode.empty()) r += "<errorCode>" + escape(errorCode) + "</errorCode>";
    if (!message.empty()) r += "<message>" + escape(message) + "</message>";
    return r + "</result>";
}

// The software block of the request, echoed with the answer's prefix.
std::string softwareOf(xmlNode* root, const std::string& prefix) {
    // Each element child of the request's software block is copied with the answer's prefix, so
    // prefix "ns2:" turns softwareId into ns2:softwareId. With no block, a placeholder software
    // description is answered.
    xmlNode* sw = child(root, "software");
    std::string out = "<" + prefix + "software>";
    if (!sw) {
        return out + "<" + prefix + "softwareId>HU00000000FAKE0001</" + prefix + "softwareId><" +
               prefix + "softwareName>unknown</" + prefix + "softwareName><" + prefix +
               "softwareOperation>LOCAL_SOFTWARE</" + prefix + "softwareOperation><" + prefix +
               "softwareMainVersion>0</" + prefix + "softwareMainVersion><" + prefix +
               "softwareDevName>unknown</" + prefix + "softwareDevName><" + prefix +
               "softwareDevContact>unknown</" + prefix + "softwareDevContact></" + prefix +
               "software>";
    }
    for (xmlNode* c = sw->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            out += "<" + prefix + localName(c) + ">" + escape(text(c)) + "</" + prefix +
                   localName(c) + ">";
    return out + "</" + prefix + "software>";
}

const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// The root is in the ns2 API namespace while header and result carry no prefix, which puts them in
// the default common namespace; the echoed software block uses ns2.
std::string answerV3(const std::string& root, const Request& rq, const std::string& res,
                     const std::string& body) {
    return std::string(kDecl) + "<ns2:" + root + " xmlns=\"" + kCommonNs + "\" xmlns:ns2=\"" +
           kApiNs3 +
           "\" xmlns:ns3=\"http://schemas.nav.gov.hu/OSA/3.0/base\" "
           "xmlns:ns4=\"http://schemas.nav.gov.hu/OSA/3.0/data\">" +
           header(rq.requestId, "3.0") + res + softwareOf(rq.root, "ns2:") + body +
           "</ns2:" + root + ">";
}

// Version-2 answers have the API namespace as their default, so header, result and software need
// no prefix; ns2 is bound to the data namespace.
std::string answerV2(const std::string& root, const Request& rq, const std::string& res,
                     const std::string& body) {
    return std::string(kDecl) + "<" + root + " xmlns=\"" + kApiNs2 +
           "\" xmlns:ns2=\"http://schemas.nav.gov.hu/OSA/2.0/data\">" +
           header(rq.requestId, "2.0") + res + softwareOf(rq.root, "") + body + "</" + root + ">";
}

void send(httplib::Response& res, int status, const std::string& xml) {
    res.status = status;
    res.set_content(xml, "application/xml;charset=UTF-8");
}

// Version 3 adds a technical validation block when there are schema errors, cut to their first
// 1000 characters; version 2 never carries one.
void sendError(httplib::Response& res, bool v3, const Request& rq, const Failure& f) {
    std::string validation;
    if (!f.validation.empty())
        validation =
            "<ns2:technicalValidationMessages><validationResultCode>ERROR</"
            "validationResultCode><validationErrorCode>SCHEMA_VIOLATION</"
            "validationErrorCode><message>" +
            escape(f.validation.substr(0, 1000)) + "</message></ns2:technicalValidationMessages>";
    std::string r = result("ERROR", f.errorCode, f.message);
    send(res, f.status,
         v3 ? answerV3("GeneralErrorResponse", rq, r, validation)
            : answerV2("GeneralErrorResponse", rq, r, ""));
}

// --- checks -------------------------------------------------------------------------------

// The 14 digits of the header timestamp the signature covers.
std::string signatureTimestamp(const std::string& ts) {
    // Keeps the digits of the first 19 characters: a YYYY-MM-DDThh:mm:ss.sssZ value gives
    // YYYYMMDDhhmmss, and milliseconds and zone are dropped.
    std::string d;
    for (char c : ts.substr(0, 19))
        if (c >= '0' && c <= '9') d += c;
    return d;
}

bool sameHex(std::string a, std::string b) {
    return upperHex(a) == upperHex(b);
}

// Parses and checks a request: schema (version 3), root, version, user and signature.
std::optional<Failure> check(NavState& st, Schemas* schemas, bool v3, const std::string& body,
                             const char* rootName, Request& rq,
                             const std::vector<std::string>& documentHashes) {
    // rq is filled as far as the checks get, so an error answer can still echo the request id and
    // software. The first failing check decides the answer, in this order: well-formedness, schema
    // (version 3 only), root name and namespace, version, user, signature.
    rq.doc = parse(body);
    if (!rq.doc) return Failure{400, "INVALID_REQUEST", "A kérés nem jól formált XML.", ""};
    rq.root = xmlDocGetRootElement(rq.doc.get());
    rq.requestId = text(path(rq.root, {"header", "requestId"}));
    if (v3) {
        // Without loaded schemas, every version-3 request fails with 500 instead of passing
        // unchecked.
        if (!schemas || !schemas->loaded())
            return Failure{500, "OPERATION_FAILED", "A szolgáltatás sémái hiányoznak.", ""};
        std::string errors = schemas->validate(Schemas::Api, body);
        if (!errors.empty())
            return Failure{400, "INVALID_REQUEST", "Séma validációs hiba.", errors};
    }
    if (localName(rq.root) != rootName || namespaceOf(rq.root) != (v3 ? kApiNs3 : kApiNs2))
        return Failure{400, "INVALID_REQUEST",
                       std::string("A végponton ") + rootName + " kérés várható.", ""};
    if (text(path(rq.root, {"header", "requestVersion"})) != (v3 ? "3.0" : "2.0"))
        return Failure{400, "INVALID_REQUEST_VERSION", "Nem támogatott kérés verzió.", ""};

    xmlNode* user = child(rq.root, "user");
    xmlNode* hash = child(user, "passwordHash");
    // The lock guards the credentials read below and is held until the check returns.
    std::lock_guard<std::mutex> lock(st.mu);
    // The user passes only when login, password hash, tax number and, for version 3, the hash's
    // cryptoType attribute all match.
    bool userOk = text(child(user, "login")) == st.login &&
                  sameHex(text(hash), sha512Upper(st.password)) &&
                  text(child(user, "taxNumber")) == st.taxNumber &&
                  (!v3 || attr(hash, "cryptoType") == "SHA-512");
    if (!userOk)
        return Failure{401, "INVALID_SECURITY_USER", "Helytelen authentikációs adatok!", ""};
    xmlNode* sig = child(user, "requestSignature");
    // The signature input is requestId, the 14 timestamp digits and the signing key, followed by
    // each document hash in request order. The request's signature must match sha3Upper of that
    // text, and version 3 also needs cryptoType SHA3-512.
    std::string partial = rq.requestId +
                          signatureTimestamp(text(path(rq.root, {"header", "timestamp"}))) +
                          st.signKey;
    for (const auto& h : documentHashes) partial += h;
    if ((v3 && attr(sig, "cryptoType") != "SHA3-512") || !sameHex(text(sig), sha3Upper(partial)))
        return Failure{400, "INVALID_REQUEST_SIGNATURE", "Helytelen kérés aláírás!", ""};
    return std::nullopt;
}

// A planned failure of the path, counted down.
std::optional<Failure> planned(NavState& st, const std::string& path) {
    std::lock_guard<std::mutex> lock(st.mu);
    auto it = st.planned.find(path);
    if (it == st.planned.end()) return std::nullopt;
    Failure f{500, it->second.errorCode, it->second.message, ""};
    // The count is used before the entry is removed: times 2 fails two requests, and 0 or below
    // still fails one.
    if (--it->second.times <= 0) st.planned.erase(it);
    return f;
}

// Takes an unused, unexpired token; false when there is none.
bool takeToken(NavState& st, const std::string& token) {
    std::lock_guard<std::mutex> lock(st.mu);
    auto it = st.tokens.find(token);
    if (it == st.tokens.end()) return false;
    // An expired token is removed just like a used one, so each token is accepted at most once and
    // only within its 5 minutes.
    bool fresh = it->second > Clock::now();
    st.tokens.erase(it);
    return fresh;
}

std::string issueToken(NavState& st) {
    // The plain token is hex groups of 8-4-4-4-12 from separate randomToken calls, followed by 10
    // characters from randomUpper. It is stored as it is; the client receives it encrypted with
    // the exchange key and Base64-encoded, and must send back the plain text.
    std::string token = randomToken().substr(0, 8) + "-" + randomToken().substr(0, 4) + "-" +
                        randomToken().substr(0, 4) + "-" + randomToken().substr(0, 4) + "-" +
                        randomToken().substr(0, 12) + randomUpper(10);
    std::lock_guard<std::mutex> lock(st.mu);
    st.tokens[token] = Clock::now() + std::chrono::minutes(5);
    return base64(aesEncrypt(token, st.exchangeKey));
}

// Escapes the value but not the name, which always comes from this code.
std::string el(const std::string& name, const std::string& v) {
    return "<" + name + ">" + escape(v) + "</" + name + ">";
}

// v3 selects ns2 for API elements and ns3 for base types; version 2 leaves API elements unprefixed
// and puts base types in ns2. An unknown or invalid taxpayer gets only infoDate and validity
// false.
std::string taxpayerBody(const std::string& id, const Taxpayer* t, bool v3) {
    const std::string a = v3 ? "ns2:" : "", b = v3 ? "ns3:" : "ns2:";
    // infoDate is the current date from utcStamp, at midnight.
    std::string x = el(a + "infoDate", utcStamp().substr(0, 10) + "T00:00:00.000Z");
    if (!t || !t->valid) return x + el(a + "taxpayerValidity", "false");
    x += el(a + "taxpayerValidity", "true") + "<" + a + "taxpayerData>";
    if (!t->name.empty()) x += el(a + "taxpayerName", t->name);
    x += "<" + a + "taxNumberDetail>" + el(b + "taxpayerId", id) + el(b + "vatCode", t->vatCode) +
         el(b + "countyCode", t->countyCode) + "</" + a + "taxNumberDetail>";
    // incorporation is only part of the version-3 answer.
    if (v3) x += el(a + "incorporation", t->incorporation);
    x += "<" + a + "taxpayerAddressList>";
    // The main address comes first, then the further ones in stored order.
    std::vector<const Address*> all{&t->address};
    for (const Address& more : t->more) all.push_back(&more);
    for (const Address* ad : all) {
        x += "<" + a + "taxpayerAddressItem>" + el(a + "taxpayerAddressType", ad->type) + "<" + a +
             "taxpayerAddress>" + el(b + "countryCode", "HU") +
             el(b + "postalCode", ad->postalCode) + el(b + "city", ad->city) +
             el(b + "streetName", ad->streetName) +
             el(b + "publicPlaceCategory", ad->publicPlaceCategory);
        if (!ad->number.empty()) x += el(b + "number", ad->number);
        x += "</" + a + "taxpayerAddress></" + a + "taxpayerAddressItem>";
    }
    return x + "</" + a + "taxpayerAddressList></" + a + "taxpayerData>";
}

// The documents of a submission or annulment: (operation, Base64 text) in request order.
struct Operation {
    int index = 0;
    std::string operation, base64;
};

// A missing list or field gives empty text, and an index that is not a number reads as 0 through
// atoi.
std::vector<Operation> operationsOf(xmlNode* root, bool annulment) {
    std::vector<Operation> ops;
    xmlNode* list = child(root, annulment ? "annulmentOperations" : "invoiceOperations");
    for (xmlNode* op : children(list, annulment ? "annulmentOperation" : "invoiceOperation"))
        ops.push_back({std::atoi(text(child(op, "index")).c_str()),
                       text(child(op, annulment ? "annulmentOperation" : "invoiceOperation")),
                       text(child(op, annulment ? "invoiceAnnulment" : "invoiceData"))});
    return ops;
}

// The first element of that local name anywhere in a document ("" when none).
std::string firstText(const std::string& xml, const char* local) {
    Doc d = parse(xml);
    if (!d) return "";
    // Pre-order depth-first walk with an explicit stack. Children are pushed last to first so the
    // first child is popped next, which makes the result the first match in document order.
    std::vector<xmlNode*> todo{xmlDocGetRootElement(d.get())};
    while (!todo.empty()) {
        xmlNode* n = todo.back();
        todo.pop_back();
        if (!n) continue;
        if (n->type == XML_ELEMENT_NODE && localName(n) == local) return text(n);
        for (xmlNode* c = n->last; c; c = c->prev) todo.push_back(c);
    }
    return "";
}

// Lists the documents under the lock, one JSON object per line, in submission order.
std::string documentsJson(NavState& st) {
    std::lock_guard<std::mutex> lock(st.mu);
    std::string out = "[";
    for (size_t i = 0; i < st.documents.size(); ++i) {
        const Document& d = st.documents[i];
        out += (i ? ",\n" : "") + std::string("{\"transactionId\":") + jsonString(d.transactionId) +
               ",\"kind\":" + jsonString(d.kind) + ",\"index\":" + std::to_string(d.index) +
               ",\"operation\":" + jsonString(d.operation) +
               ",\"invoiceNumber\":" + jsonString(d.invoiceNumber) +
               ",\"status\":" + jsonString(d.status) + ",\"error\":" + jsonString(d.error) +
               ",\"document\":" + jsonString(d.decoded) + "}";
    }
    return out + "]";
}

}  // namespace

void installTaxAuthority(FakeServer& s) {
    // State and schemas live in shared_ptrs that every handler copies, so they outlive this
    // function.
    auto st = std::make_shared<NavState>();
    st->login = s.setting("nav.login", "telvariotech01");
    st->password = s.setting("nav.password", "Nav-Teszt-Jelszo-1");
    st->signKey = s.setting("nav.signKey", "a1-m8e3-d7z4q2i3f6q6OYZMXRMWDN92");
    st->exchangeKey = s.setting("nav.exchangeKey", "CSEREKULCS-12345");
    st->taxNumber = s.setting("nav.taxNumber", "12345676");
    // Called without the lock because no route is serving yet.
    st->defaults();
    auto schemas = std::make_shared<Schemas>();
    // POST /_control/reset restores the sample data through this hook.
    s.onReset([st] {
        std::lock_guard<std::mutex> lock(st->mu);
        st->defaults();
    });

    // One version-3 or version-2 operation: planned failure, checks, then the handler.
    using Handler = std::function<void(Request&, httplib::Response&)>;
    // Registers a POST route through s.route, so journalling and /_control/fail failures apply
    // before anything here. documents is 0 for none, 1 for invoice operations and 2 for annulment
    // operations; it decides which document hashes enter the signature.
    auto operation = [&s, st, schemas](const std::string& route, bool v3, const char* root,
                                       int documents, Handler h) {
        s.route("POST", route, [=](const httplib::Request& req, httplib::Response& res) {
            Request rq;
            std::vector<std::string> hashes;
            // The hashes must be known before check() verifies the signature, so the body is
            // parsed once here just to read the operations. An unparsable body gives no hashes and
            // then fails in check().
            if (documents) {
                Doc pre = parse(req.body);
                if (pre)
                    for (const auto& op :
                         operationsOf(xmlDocGetRootElement(pre.get()), documents == 2))
                        hashes.push_back(sha3Upper(op.operation + op.base64));
            }
            if (auto f = check(*st, schemas.get(), v3, req.body, root, rq, hashes))
                return sendError(res, v3, rq, *f);
            // A planned failure is used up only by requests that pass the checks, so a malformed
            // request leaves it in place.
            if (auto f = planned(*st, req.path)) return sendError(res, v3, rq, *f);
            h(rq, res);
        });
    };

    // Token exchange and taxpayer query are served under both version paths by the same handlers.
    for (bool v3 : {true, false}) {
        const std::string base = v3 ? "/invoiceService/v3/" : "/invoiceService/v2/";
        operation(base + "tokenExchange", v3, "TokenExchangeRequest", 0,
                  [st, v3](Request& rq, httplib::Response& res) {
                      std::string b = v3 ? "ns2:" : "";
                      // tokenValidityTo is 300 seconds ahead, matching the 5-minute expiry that
                      // issueToken stores.
                      std::string body = el(b + "encodedExchangeToken", issueToken(*st)) +
                                         el(b + "tokenValidityFrom", utcStamp()) +
                                         el(b + "tokenValidityTo", utcStamp(300));
                      send(res, 200,
                           v3 ? answerV3("TokenExchangeResponse", rq, result("OK"), body)
                              : answerV2("TokenExchangeResponse", rq, result("OK"), body));
                  });
        operation(base + "queryTaxpayer", v3, "QueryTaxpayerRequest", 0,
                  [st, v3](Request& rq, httplib::Response& res) {
                      // A tax number with no entry is answered as an invalid taxpayer.
                      std::string id = text(child(rq.root, "taxNumber"));
                      std::string body;
                      {
                          // taxpayerBody reads the record through a pointer, so the lock is held
                          // while the body is built.
                          std::lock_guard<std::mutex> lock(st->mu);
                          auto it = st->taxpayers.find(id);
                          body = taxpayerBody(id, it == st->taxpayers.end() ? nullptr : &it->second,
                                              v3);
                      }
                      send(res, 200,
                           v3 ? answerV3("QueryTaxpayerResponse", rq, result("OK"), body)
                              : answerV2("QueryTaxpayerResponse", rq, result("OK"), body));
                  });
    }

    // Submissions and annulments: the token is used up, each document decoded and checked
    // against its schema; a document the schema refuses ends ABORTED, as the real service
    // reports it in the status query.
    auto submit = [st, schemas](Request& rq, httplib::Response& res, bool annulment) {
        // The exchange token is used up first. A missing, unknown, expired or already used token
        // fails the whole submission before any document is stored.
        if (!takeToken(*st, text(child(rq.root, "exchangeToken"))))
            return sendError(res, true, rq,
                             {400, "INVALID_EXCHANGE_TOKEN", "Helytelen vagy lejárt token!", ""});
        // One transaction id covers all documents of this request.
        std::string id = randomUpper(16);
        std::vector<Document> docs;
        for (const auto& op : operationsOf(rq.root, annulment)) {
            Document d;
            d.transactionId = id;
            d.kind = annulment ? "annulment" : "invoice";
            d.index = op.index;
            d.operation = op.operation;
            d.base64 = op.base64;
            // A document that is not Base64 keeps an empty decoded text and gets a fixed error
            // message instead of schema errors.
            auto decoded = unbase64(op.base64);
            d.decoded = decoded.value_or("");
            d.error = decoded
                          ? schemas->validate(annulment ? Schemas::Annul : Schemas::Data, d.decoded)
                          : "A dokumentum nem Base64.";
            // The first such element anywhere in the decoded document; queryInvoiceData looks
            // invoices up by it.
            d.invoiceNumber =
                firstText(d.decoded, annulment ? "annulmentReference" : "invoiceNumber");
            // The lock here only guards reading invoiceStatus; the status set now is what later
            // status queries report for a finished document.
            std::lock_guard<std::mutex> lock(st->mu);
            d.status = d.error.empty() ? st->invoiceStatus : "ABORTED";
            docs.push_back(d);
        }
        bool omit;
        {
            std::lock_guard<std::mutex> lock(st->mu);
            // All documents of the request are stored together under one lock, so a status query
            // never sees half a submission.
            for (auto& d : docs) st->documents.push_back(d);
            // With missingTransactionId set, the answer leaves out transactionId although the
            // documents are stored.
            omit = st->missingTransactionId;
        }
        send(res, 200,
             answerV3(annulment ? "ManageAnnulmentResponse" : "ManageInvoiceResponse", rq,
                      result("OK"), omit ? "" : el("ns2:transactionId", id)));
    };
    // manageInvoice hashes invoice operations into the signature, and manageAnnulment hashes
    // annulment operations.
    operation("/invoiceService/v3/manageInvoice", true, "ManageInvoiceRequest", 1,
              [submit](Request& rq, httplib::Response& res) { submit(rq, res, false); });
    operation("/invoiceService/v3/manageAnnulment", true, "ManageAnnulmentRequest", 2,
              [submit](Request& rq, httplib::Response& res) { submit(rq, res, true); });

    operation(
        "/invoiceService/v3/queryTransactionStatus", true, "QueryTransactionStatusRequest", 0,
        [st](Request& rq, httplib::Response& res) {
            std::string id = text(child(rq.root, "transactionId"));
            bool original = text(child(rq.root, "returnOriginalRequest")) == "true";
            std::string list;
            bool annulment = false;
            {
                std::lock_guard<std::mutex> lock(st->mu);
                // Counts queries per transaction id; the first pendingQueries of them answer as
                // still processing. With pendingQueries 2, queries 1 and 2 get PROCESSING and the
                // third gets the stored status. Unknown ids are counted too.
                bool pending = ++st->statusQueries[id] <= st->pendingQueries;
                for (const Document& d : st->documents) {
                    if (d.transactionId != id) continue;
                    annulment = d.kind == "annulment";
                    // An ABORTED document always reports ABORTED. Otherwise a pending query gives
                    // PROCESSING, a finished annulment DONE, and a finished invoice the status
                    // stored at submission.
                    std::string status = pending && d.status != "ABORTED"     ? "PROCESSING"
                                         : annulment && d.status != "ABORTED" ? "DONE"
                                                                              : d.status;
                    list += "<ns2:processingResult>" + el("ns2:index", std::to_string(d.index)) +
                            el("ns2:invoiceStatus", status);
                    if (!d.error.empty())
                        list += "<ns2:technicalValidationMessages>" +
                                el("validationResultCode", "ERROR") +
                                el("validationErrorCode", "SCHEMA_VIOLATION") +
                                el("message", d.error.substr(0, 1000)) +
                                "</ns2:technicalValidationMessages>";
                    // The warning goes only to invoices reported DONE.
                    if (status == "DONE" && !st->warning.empty() && !annulment)
                        list += "<ns2:businessValidationMessages>" +
                                el("ns2:validationResultCode", "WARN") +
                                el("ns2:validationErrorCode", "INCORRECT_VALUE") +
                                el("ns2:message", st->warning) +
                                "</ns2:businessValidationMessages>";
                    list += el("ns2:compressedContentIndicator", "false");
                    if (original) list += el("ns2:originalRequest", d.base64);
                    list += "</ns2:processingResult>";
                }
                // An unknown transaction gets an OK answer with no processingResults element.
                if (!list.empty()) {
                    list =
                        "<ns2:processingResults>" + list + el("ns2:originalRequestVersion", "3.0");
                    // annulment holds the kind of the last matching document; its verification
                    // status stays pending while queries are pending.
                    if (annulment)
                        list += "<ns2:annulmentData>" +
                                el("ns2:annulmentVerificationStatus",
                                   pending ? "VERIFICATION_PENDING" : st->annulmentStatus) +
                                "</ns2:annulmentData>";
                    list += "</ns2:processingResults>";
                }
            }
            send(res, 200, answerV3("QueryTransactionStatusResponse", rq, result("OK"), list));
        });

    operation(
        "/invoiceService/v3/queryInvoiceData", true, "QueryInvoiceDataRequest", 0,
        [st](Request& rq, httplib::Response& res) {
            std::string number = text(path(rq.root, {"invoiceNumberQuery", "invoiceNumber"}));
            std::string body;
            std::lock_guard<std::mutex> lock(st->mu);
            // Searches newest first, so the latest accepted invoice with that number answers;
            // ABORTED documents and annulments are skipped. No match answers OK with an empty
            // body.
            for (auto it = st->documents.rbegin(); it != st->documents.rend(); ++it) {
                if (it->kind != "invoice" || it->status == "ABORTED" || it->invoiceNumber != number)
                    continue;
                body = "<ns2:invoiceDataResult>" + el("ns2:invoiceData", it->base64) +
                       "<ns2:auditData>" + el("ns2:insdate", utcStamp()) +
                       el("ns2:insCusUser", st->login) + el("ns2:source", "XML") +
                       el("ns2:transactionId", it->transactionId) +
                       el("ns2:index", std::to_string(it->index)) +
                       el("ns2:originalRequestVersion", "3.0") + "</ns2:auditData>" +
                       el("ns2:compressedContentIndicator", "false") + "</ns2:invoiceDataResult>";
                break;
            }
            send(res, 200, answerV3("QueryInvoiceDataResponse", rq, result("OK"), body));
        });

    // --- test controls ---------------------------------------------------------------------
    s.route("POST", "/_nav/taxpayer", [st](const httplib::Request& req, httplib::Response& res) {
        // Replaces the whole record for the tax number, or deletes it with remove=1. Missing
        // vatCode, countyCode and addressType fall back to 2, 17 and HQ, and valid is true unless
        // it is "0".
        Fields f = tlv::HttpClient::formDecode(req.body);
        std::string id = field(f, "taxNumber");
        std::lock_guard<std::mutex> lock(st->mu);
        if (field(f, "remove") == "1") {
            st->taxpayers.erase(id);
        } else {
            Taxpayer t;
            t.name = field(f, "name");
            t.vatCode = field(f, "vatCode").empty() ? "2" : field(f, "vatCode");
            t.countyCode = field(f, "countyCode").empty() ? "17" : field(f, "countyCode");
            if (!field(f, "incorporation").empty()) t.incorporation = field(f, "incorporation");
            t.valid = field(f, "valid") != "0";
            t.address = {field(f, "addressType").empty() ? "HQ" : field(f, "addressType"),
                         field(f, "postalCode"),
                         field(f, "city"),
                         field(f, "streetName"),
                         field(f, "publicPlaceCategory"),
                         field(f, "number")};
            // A second address is added only when site.city is given; its type defaults to SITE.
            if (!field(f, "site.city").empty())
                t.more.push_back(
                    {field(f, "site.addressType").empty() ? "SITE" : field(f, "site.addressType"),
                     field(f, "site.postalCode"), field(f, "site.city"),
                     field(f, "site.streetName"), field(f, "site.publicPlaceCategory"),
                     field(f, "site.number")});
            st->taxpayers[id] = t;
        }
        res.set_content("ok", "text/plain");
    });
    s.route("POST", "/_nav/error", [st](const httplib::Request& req, httplib::Response& res) {
        Fields f = tlv::HttpClient::formDecode(req.body);
        // times defaults to 1. The path must equal the request path exactly, because planned()
        // looks entries up by req.path.
        int times = field(f, "times").empty() ? 1 : std::atoi(field(f, "times").c_str());
        std::lock_guard<std::mutex> lock(st->mu);
        st->planned[field(f, "path")] = {field(f, "errorCode"), field(f, "message"), times};
        res.set_content("ok", "text/plain");
    });
    s.route("POST", "/_nav/options", [st](const httplib::Request& req, httplib::Response& res) {
        Fields f = tlv::HttpClient::formDecode(req.body);
        std::lock_guard<std::mutex> lock(st->mu);
        // Only the options present in the form change, and unknown keys are ignored.
        // pendingQueries is compared with per-transaction counts, which a reset clears.
        for (const auto& [k, v] : f) {
            if (k == "missingTransactionId") st->missingTransactionId = v == "1";
            if (k == "invoiceStatus") st->invoiceStatus = v;
            if (k == "annulmentStatus") st->annulmentStatus = v;
            if (k == "pendingQueries") st->pendingQueries = std::atoi(v.c_str());
            if (k == "warning") st->warning = v;
        }
        res.set_content("ok", "text/plain");
    });
    s.route("POST", "/_nav/validate",
            [schemas](const httplib::Request& req, httplib::Response& res) {
                std::string which = req.get_param_value("schema");
                // Any schema value other than data or annul validates against the API schema.
                std::string errors = schemas->validate(which == "data"    ? Schemas::Data
                                                       : which == "annul" ? Schemas::Annul
                                                                          : Schemas::Api,
                                                       req.body);
                // Answers 422 with the validator's text when it finds errors, and 200 with an
                // empty body otherwise.
                res.status = errors.empty() ? 200 : 422;
                res.set_content(errors, "text/plain; charset=utf-8");
            });
    s.route("GET", "/_nav/documents", [st](const httplib::Request&, httplib::Response& res) {
        res.set_content(documentsJson(*st), "application/json");
    });
}

}  // namespace fakes
