/*
 * Builds the pieces of online-invoice requests and reads values out of answers. headerBlocks
 * combines the times from headerTimes, an id from GENERATEREQUESTIDV3, the password hash, a
 * SHA3-512 signature over the sign key and any document hashes, and the user settings from NAV().
 * It also stores the times in NAV().AHEADERDATA. Values placed into elements are escaped by
 * DEMARKV3. Answers are read by text search, not a parser: searchedText trims the prologue, lookup
 * finds a main element and then a sub element (adopting namespace prefixes seen in the text), and
 * xmlText resolves entities.
 */
#include "taxauthority/nav_xml.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/codepage.h"
#include "common/hashing.h"
#include "common/logs.h"
#include "common/text.h"

namespace taxauthority {

const char* const kCommonNamespace = "http://schemas.nav.gov.hu/NTCA/1.0/common";
const char* const kApiNamespaceV3 = "http://schemas.nav.gov.hu/OSA/3.0/api";
const char* const kApiNamespaceV2 = "http://schemas.nav.gov.hu/OSA/2.0/api";
const char* const kMissingXmlKey = "* * * HIÁNYZÓ XML ALKULCS * * *";

namespace {

// Upper-cases ASCII only: hex digits a-f become A-F, and every other byte stays as it is.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Returns the millisecond part of t. The double modulo keeps it in 0..999 for times before the
// epoch, so -1 ms gives 999.
int millis(tlv::TimePoint t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return static_cast<int>(((ms % 1000) + 1000) % 1000);
}

// Formats up to three ints. Formats that use fewer ignore the extra arguments, and snprintf cuts
// output longer than 31 characters.
std::string fmt(const char* f, int a, int b, int c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// Every value placed in an element is escaped, so "A&B" is sent as "A&#38;B".
std::string element(const std::string& name, const std::string& value) {
    return "<" + name + ">" + DEMARKV3(value) + "</" + name + ">";
}

// The items come from the session's current settings, so configured values appear only after
// LOADNAVSETTINGS has run.
std::string softwareBlock() {
    const SoftwareBlock& s = NAV().CSOFTWARE;
    std::string x = "<software>" + element("softwareId", s.softwareId) +
                    element("softwareName", s.softwareName) +
                    element("softwareOperation", s.softwareOperation) +
                    element("softwareMainVersion", s.softwareMainVersion) +
                    element("softwareDevName", s.softwareDevName) +
                    element("softwareDevContact", s.softwareDevContact);
    // The last two are optional in the schema, and an empty element would be refused.
    if (!s.softwareDevCountryCode.empty())
        x += element("softwareDevCountryCode", s.softwareDevCountryCode);
    if (!s.softwareDevTaxNumber.empty())
        x += element("softwareDevTaxNumber", s.softwareDevTaxNumber);
    return x + "</software>";
}

bool notBlank(const std::string& v) {
    return !tlv::trim(v).empty();
}

// Records the header times in AHEADERDATA, so the request id and timestamp of the last request
// built remain readable after the call. An empty documentHashes gives the simple signature.
std::string headerBlocks(Api api, const std::vector<std::string>& documentHashes) {
    NavSession& n = NAV();
    HeaderData h = headerTimes(tlv::Clock::now());
    h.requestId = GENERATEREQUESTIDV3();
    n.AHEADERDATA = h;
    std::string hash = NAVPASSWORDHASHV3(n.CNAVPASSWORD);
    std::string sig =
        NAVREQUESTSIGNATUREV3(h.requestId, h.signatureTimestamp, n.CNAVSIGNKEY, documentHashes);
    // Version 2 uses unprefixed elements and no cryptoType attributes, but the hash and the
    // signature are computed the same way in both versions.
    if (api == Api::V2) {
        return "<header>" + element("requestId", h.requestId) + element("timestamp", h.timestamp) +
               element("requestVersion", "2.0") + element("headerVersion", "1.0") +
               "</header><user>" + element("login", n.CNAVUSERNAME) +
               element("passwordHash", hash) + element("taxNumber", n.CNAVTAXNUMBER) +
               element("requestSignature", sig) + "</user>" + softwareBlock();
    }
    // The hash and the signature are inserted unescaped, because upper-case hex needs no escaping.
    return "<common:header>" + element("common:requestId", h.requestId) +
           element("common:timestamp", h.timestamp) + element("common:requestVersion", "3.0") +
           element("common:headerVersion", "1.0") + "</common:header><common:user>" +
           element("common:login", n.CNAVUSERNAME) +
           "<common:passwordHash cryptoType=\"SHA-512\">" + hash + "</common:passwordHash>" +
           element("common:taxNumber", n.CNAVTAXNUMBER) +
           "<common:requestSignature cryptoType=\"SHA3-512\">" + sig +
           "</common:requestSignature></common:user>" + softwareBlock();
}

// Prefix detection of a lookup: the name as it is written in the text ("ns2:funcCode").
std::string qualified(std::string_view text, const std::string& name) {
    // Only the first occurrence of name is examined, and if it does not follow ':' the bare name
    // is used. For example, in "<ns2:funcCode>" the match follows ':', the nearest '<' before it
    // opens "ns2", and the result is "ns2:funcCode".
    size_t at = text.find(name);
    if (at == std::string_view::npos || at == 0 || text[at - 1] != ':') return name;
    size_t open = text.rfind('<', at);
    size_t start = open == std::string_view::npos ? 0 : open + 1;
    return std::string(text.substr(start, at - 1 - start)) + ":" + name;
}

// An element's text as the answer means it: the predefined entities and character
// references resolved ("Kovács &amp; Tsa" is "Kovács & Tsa"); anything else unchanged.
std::string xmlText(std::string_view raw) {
    // Text without '&' is returned without scanning.
    if (raw.find('&') == std::string_view::npos) return std::string(raw);
    static const std::pair<const char*, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"apos", '\''}, {"quot", '"'}};
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        size_t semi = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        // A '&' with no ';' after it, or with the ';' more than ten characters away, is copied as
        // a literal character.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += raw[i];
            continue;
        }
        std::string ref(raw.substr(i + 1, semi - i - 1));
        bool done = false;
        // For example, "&amp;" gives ref "amp" and appends '&'.
        for (const auto& [name, c] : named)
            if (ref == name) {
                out += c;
                done = true;
            }
        // Numeric references such as "&#233;" (decimal) or "&#xE9;" (hex) are appended as UTF-8
        // bytes. Zero, values above 0x10FFFF and trailing non-digits are not resolved.
        if (!done && ref.size() > 1 && ref[0] == '#') {
            char* end = nullptr;
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            unsigned long cp = std::strtoul(ref.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
            if (end && *end == '\0' && cp > 0 && cp <= 0x10FFFF) {
                out += tlv::utf8Encode(std::u32string(1, static_cast<char32_t>(cp)));
                done = true;
            }
        }
        // An unknown name such as "&nbsp;" keeps its '&', and the scan resumes at the next
        // character, so the rest is copied unchanged.
        if (!done) {
            out += raw[i];
            continue;
        }
        // Jumps to the ';', and the loop's ++i then moves past it.
        i = semi;
    }
    return out;
}

struct Lookup {
    std::string mainName, subName, value;
    bool found = false;
};

// The text a lookup searches: after the declaration and the first "<" (read once per
// answer, a view into it).
std::string_view searchedText(std::string_view answer) {
    // Drops everything through the XML declaration and then through the first '<' (the root's
    // own). Text that has neither is searched whole.
    if (size_t q = answer.find("?>"); q != std::string_view::npos) answer.remove_prefix(q + 2);
    if (size_t lt = answer.find('<'); lt != std::string_view::npos) answer.remove_prefix(lt + 1);
    return answer;
}

// The first `sub` element after the opening tag of `main` (the whole text when there is none);
// `within`: only inside the first `main` element, nothing when there is none.
Lookup lookup(std::string_view t, const std::string& main, const std::string& sub, bool prefixes,
              bool within = false) {
    Lookup r;
    // main's prefix is detected in the whole text, while sub's prefix is detected later in the
    // narrowed text.
    r.mainName = prefixes ? qualified(t, main) : main;
    const std::string open = "<" + r.mainName + ">";
    // The opening tag must match "<name>" exactly, so an element that carries attributes is not
    // matched.
    if (size_t m = t.find(open); m != std::string_view::npos) {
        t.remove_prefix(m + open.size());
        // The text is cut at the first closing tag of main. If there is no closing tag, find gives
        // npos and substr keeps everything.
        if (within) t = t.substr(0, t.find("</" + r.mainName + ">"));
    } else if (within) {
        r.subName = sub;
        return r;
    }
    r.subName = prefixes ? qualified(t, sub) : sub;
    const std::string subOpen = "<" + r.subName + ">";
    size_t s = t.find(subOpen);
    if (s == std::string_view::npos) return r;
    size_t b = s + subOpen.size();
    // If the closing tag is missing, the value runs to the end of the text.
    size_t e = t.find("</" + r.subName + ">", b);
    r.value = xmlText(t.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
    r.found = true;
    return r;
}

// Strips one namespace prefix for the secret-element check, so "ns2:password" becomes "password".
std::string localName(const std::string& name) {
    size_t c = name.find(':');
    return c == std::string::npos ? name : name.substr(c + 1);
}

}  // namespace

// The date, time and timestamp all come from one local-time conversion of now, so they agree with
// each other; only the milliseconds are taken from now directly.
HeaderData headerTimes(tlv::TimePoint now) {
    tlv::LocalTime t = tlv::toLocal(now);
    HeaderData h;
    h.dateText = fmt("%04d.%02d.%02d", t.year, t.month, t.day);
    h.timeText = fmt("%02d:%02d:%02d", t.hour, t.minute, t.second);
    // Local wall-clock time with the "Z" the interface expects.
    h.timestamp = fmt("%04d-%02d-%02d", t.year, t.month, t.day) + "T" + h.timeText + "." +
                  fmt("%03d", millis(now), 0, 0) + "Z";
    // Fourteen digits, year through second, with no separators.
    h.signatureTimestamp = fmt("%04d%02d%02d", t.year, t.month, t.day) +
                           fmt("%02d%02d%02d", t.hour, t.minute, t.second);
    return h;
}

std::string GENERATEREQUESTIDV3() {
    tlv::TimePoint now = tlv::Clock::now();
    // Reads the clock again, separately from any header's timestamp. The zero-padded milliseconds
    // make the id 3 + 14 + 3 = 20 characters.
    return "RID" + headerTimes(now).signatureTimestamp + fmt("%03d", millis(now), 0, 0);
}

std::string NAVPASSWORDHASHV3(std::string_view password) {
    return upper(tlv::sha512Hex(password));
}

// The operation is upper-cased before hashing, so "create" and "CREATE" give the same hash.
std::string NAVDOCUMENTHASHV3(std::string_view operation, std::string_view base64) {
    return upper(tlv::sha3_512Hex(upper(std::string(operation)) + std::string(base64)));
}

std::string NAVREQUESTSIGNATUREV3(std::string_view requestId, std::string_view signatureTimestamp,
                                  std::string_view signKey,
                                  const std::vector<std::string>& documentHashes) {
    std::string text =
        std::string(requestId) + std::string(signatureTimestamp) + std::string(signKey);
    // The hashes are appended in the given order with no separator, so reordering the documents
    // changes the signature.
    for (const auto& h : documentHashes) text += h;
    return upper(tlv::sha3_512Hex(text));
}

std::string requestOpen(Api api, const std::string& root) {
    std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Version 2 has only a default namespace; version 3 adds the common prefix that the header
    // elements use.
    if (api == Api::V2) return decl + "<" + root + " xmlns=\"" + kApiNamespaceV2 + "\">";
    return decl + "<" + root + " xmlns:common=\"" + kCommonNamespace + "\" xmlns=\"" +
           kApiNamespaceV3 + "\">";
}

std::string XMLSIMPLEHEADERV3() {
    return headerBlocks(Api::V3, {});
}

std::string XMLFULLHEADERV3(const std::string& operation,
                            const std::vector<std::string>& documents) {
    std::vector<std::string> hashes;
    // Each document is hashed with the same operation, in the given order.
    for (const auto& d : documents) hashes.push_back(NAVDOCUMENTHASHV3(operation, d));
    return headerBlocks(Api::V3, hashes);
}

std::string XMLFULLHEADERV3(const std::string& operation, const std::string& document) {
    return XMLFULLHEADERV3(operation, std::vector<std::string>{document});
}

std::string XMLSIMPLEHEADERV2() {
    return headerBlocks(Api::V2, {});
}

std::string base64Encode(std::string_view bytes) {
    // Reserves four characters per started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock writes. For example, 5 bytes give 8 + 1, and the string is then resized to
    // the returned length.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string in;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') in += c;
    // After whitespace is removed, the length must be a multiple of 4; empty text passes and
    // decodes to "".
    if (in.size() % 4 != 0) return std::nullopt;
    std::string out(in.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(in.data()),
                            static_cast<int>(in.size()));
    // EVP_DecodeBlock counts '=' padding as zero bytes, so one or two trailing '=' are subtracted:
    // four characters ending "==" give 3 − 2 = 1 byte.
    if (n < 0) return std::nullopt;
    size_t pad = 0;
    if (!in.empty() && in.back() == '=') ++pad;
    if (in.size() > 1 && in[in.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::string NAVDECRYPTV3(std::string_view base64, std::string_view key) {
    auto cipher = base64Decode(base64);
    // Unreadable Base64, an empty ciphertext or a key that is not exactly 16 bytes gives "".
    if (!cipher || cipher->empty() || key.size() != 16) return "";
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()), nullptr) != 1)
        return "";
    // The buffer has one spare 16-byte block beyond the ciphertext for EVP_DecryptUpdate to write
    // into.
    std::string plain(cipher->size() + 16, '\0');
    int len = 0, fin = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // EVP_DecryptFinal_ex checks and removes the padding, and a failure there gives "".
    if (EVP_DecryptUpdate(ctx.get(), out, &len,
                          reinterpret_cast<const unsigned char*>(cipher->data()),
                          static_cast<int>(cipher->size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + len, &fin) != 1)
        return "";
    // len + fin is the plaintext length after padding removal; for example, 32 ciphertext bytes
    // whose last block is all padding give 16.
    plain.resize(static_cast<size_t>(len + fin));
    return plain;
}

namespace {

// The four xml.log lines of a lookup (credentials shortened).
void logLookup(const Lookup& r, const std::string& value) {
    tlv::SQLLOG("pMainKey: " + r.mainName, "xml.log");
    tlv::SQLLOG("pSubKey: " + r.subName, "xml.log");
    // Only found values of secret elements are masked; the missing-element marker is logged as it
    // is.
    tlv::SQLLOG(
        "cRet: " + (r.found && isSecretElement(localName(r.subName)) ? maskSecret(value) : value),
        "xml.log");
    tlv::SQLLOG("-", "xml.log");
}

}  // namespace

std::string GETXMLVALUEV3(const std::string& answer, const std::string& main,
                          const std::string& sub) {
    // Unlike NavAnswer, each call rescans the answer from its start.
    Lookup r = lookup(searchedText(answer), main, sub, true);
    // A missing element returns the marker text itself, so callers must compare against
    // kMissingXmlKey, not "".
    std::string value = r.found ? r.value : kMissingXmlKey;
    logLookup(r, value);
    return value;
}

std::string navValue(const std::string& answer, const std::string& main, const std::string& sub) {
    // The NavAnswer views the caller's string only for the length of this call.
    return NavAnswer(answer).value(main, sub);
}

std::string navValueV2(const std::string& answer, const std::string& main, const std::string& sub) {
    return NavAnswer(answer).valueV2(main, sub);
}

NavAnswer::NavAnswer(std::string_view text) : text_(searchedText(text)) {}

std::string NavAnswer::value(const std::string& main, const std::string& sub) const {
    // r.value stays "" when the element is not found, while the log shows the marker.
    Lookup r = lookup(text_, main, sub, true);
    logLookup(r, r.found ? r.value : kMissingXmlKey);
    return r.value;
}

std::string NavAnswer::valueWithin(const std::string& main, const std::string& sub) const {
    Lookup r = lookup(text_, main, sub, true, true);
    logLookup(r, r.found ? r.value : kMissingXmlKey);
    return r.value;
}

std::string NavAnswer::valueV2(const std::string& main, const std::string& sub, bool within) const {
    // Adopts no prefixes and writes no xml.log entry.
    return lookup(text_, main, sub, false, within).value;
}

std::string softwareBlockProblem() {
    const SoftwareBlock& s = NAV().CSOFTWARE;
    std::vector<std::string> wrong;
    // The identifier must be exactly 18 bytes, each an upper-case ASCII letter, a digit or '-', so
    // an empty identifier fails on length.
    bool idOk = s.softwareId.size() == 18;
    for (char c : s.softwareId)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-')) idOk = false;
    if (!idOk) wrong.push_back("softwareId (18 karakter: nagybetű, számjegy vagy kötőjel)");
    // The limits count UTF-8 characters via utf8Length, and a value of only whitespace counts as
    // blank.
    const struct {
        const char* name;
        const std::string& value;
        size_t max;
    } texts[] = {{"softwareName", s.softwareName, 50},
                 {"softwareMainVersion", s.softwareMainVersion, 15},
                 {"softwareDevName", s.softwareDevName, 512},
                 {"softwareDevContact", s.softwareDevContact, 200}};
    if (s.softwareOperation != "LOCAL_SOFTWARE" && s.softwareOperation != "ONLINE_SERVICE")
        wrong.push_back("softwareOperation (LOCAL_SOFTWARE vagy ONLINE_SERVICE)");
    for (const auto& t : texts)
        if (!notBlank(t.value) || tlv::utf8Length(t.value) > t.max)
            wrong.push_back(std::string(t.name) + " (nem üres, legfeljebb " +
                            std::to_string(t.max) + " karakter)");
    // The country code may be empty, because softwareBlock then leaves it out; otherwise it must
    // be two letters A-Z.
    const std::string& cc = s.softwareDevCountryCode;
    if (!cc.empty() && (cc.size() != 2 || cc[0] < 'A' || cc[0] > 'Z' || cc[1] < 'A' || cc[1] > 'Z'))
        wrong.push_back("softwareDevCountryCode (két nagybetű, pl. HU)");
    // An empty tax number is allowed, but one made only of spaces or longer than 50 characters is
    // not.
    if (!s.softwareDevTaxNumber.empty() &&
        (!notBlank(s.softwareDevTaxNumber) || tlv::utf8Length(s.softwareDevTaxNumber) > 50))
        wrong.push_back("softwareDevTaxNumber (legfeljebb 50 karakter)");
    if (wrong.empty()) return "";
    std::string list;
    // Problems are joined with ", " in the order they are checked: id, operation, texts, country,
    // tax number.
    for (const auto& w : wrong) list += (list.empty() ? "" : ", ") + w;
    return "A NAV felé nem küldhető kérés: a számlázó program adatai (" + navPrefix() +
           "_SoftWareArray rendszerparaméter) hiányosak vagy hibásak: " + list + ".";
}

// Uses numeric references rather than named entities; each of the five characters grows to five
// bytes, and all other bytes, UTF-8 sequences included, pass through.
std::string DEMARKV3(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
            case '&':
                out += "&#38;";
                break;
            case '<':
                out += "&#60;";
                break;
            case '>':
                out += "&#62;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '"':
                out += "&#34;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string NAVTIMESTAMPV3() {
    return NAVTIMESTAMPV3(tlv::Clock::now());
}

// Has seconds precision only: the milliseconds are always written as 000, unlike in headerTimes.
std::string NAVTIMESTAMPV3(tlv::TimePoint t) {
    tlv::LocalTime l = tlv::toLocal(t);
    return fmt("%04d-%02d-%02d", l.year, l.month, l.day) + "T" +
           fmt("%02d:%02d:%02d", l.hour, l.minute, l.second) + ".000Z";
}

std::string NAVTIMESTAMPV3(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char sep1 = 0, sep2 = 0;
    std::string v = tlv::trim(text);
    // sscanf stops at the first mismatch, so n is 5 for a date alone and 8 with a full time. A
    // date with only "hh:mm" gives 7 and is rejected.
    int n =
        std::sscanf(v.c_str(), "%4d%c%2d%c%2d %2d:%2d:%2d", &y, &sep1, &mo, &sep2, &d, &h, &mi, &s);
    // Both separators must be the same character, '-' or '.', so mixed separators fail.
    bool sepOk = (sep1 == '-' || sep1 == '.') && sep2 == sep1;
    // For a date alone, h, mi and s keep their 0, so the timestamp is local midnight.
    if ((n != 5 && n != 8) || !sepOk || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 ||
        s > 59)
        return "";
    return NAVTIMESTAMPV3(tlv::fromLocal(y, mo, d, h, mi, s));
}

}  // namespace taxauthority
